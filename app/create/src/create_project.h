#pragma once
// A post being made in the create studio: the strip of clips shown one after another, the
// overlays drawn over them, the song, voice-overs and captions, the title, words and links,
// the frame shape and the cover. Its JSON form is the one project format of drafts, the account
// copy and the studio. Times inside a project are seconds from the start of its first clip.
#include "create/src/create_clip.h"
#include "create/src/create_kinds.h"
#include "create/src/create_link.h"
#include "create/src/create_overlay.h"
#include "create/src/create_sound.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/json_value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velto {

// The clip shown at a moment and how far into it the moment lies.
struct CreateClipAt {
    int index = 0;
    const CreateClip* clip = nullptr;
    double offset = 0;
};

class CreateProject {
public:
    // A new project; `created` and `changed` default to now.
    CreateProject(QString id, QString name, std::optional<QDateTime> created = std::nullopt,
                  std::optional<QDateTime> changed = std::nullopt);

    QString id;
    QString name;
    QDateTime created;
    QDateTime changed;  // when the member last saved it (times are held in UTC)
    std::optional<QDateTime> published;  // when it was last posted
    CreateShape shape = CreateShape::tall;
    std::vector<CreateClip> clips;  // in showing order
    std::vector<CreateOverlay> overlays;  // in drawing order, later ones on top
    std::optional<CreateMusic> music;
    std::vector<CreateVoice> voices;
    std::vector<TimedWords> captions;
    bool captionsOn = true;
    QString title;
    QString text;
    std::vector<CreateLink> links;
    std::optional<QString> coverClip;  // id of the clip whose picture is the cover
    double coverAt = 0;  // seconds into the cover clip
    bool coverFirst = false;  // the made post opens on the cover, held for one second
    qint64 ids = 0;  // the last number nextId handed out

    // The sum of the clips' lengths.
    double total() const;
    // The sum of the lengths before the clip, matched by identity or by id; `total` for a
    // clip that is not in the project.
    double startOf(const CreateClip& clip) const;
    // The first clip that ends after `t`, or the last one when `t` is at or past the end; the
    // offset is kept within the clip. None without clips; the clip is valid until the strip
    // changes.
    std::optional<CreateClipAt> clipAt(double t) const;
    // The overlays shown at `t`, in list order, with a millisecond of give at both ends.
    std::vector<CreateOverlay> overlaysAt(double t) const;
    // The first caption whose whole-millisecond span holds `t` to the nearest millisecond.
    std::optional<TimedWords> captionAt(double t) const;
    // The words as posted: the trimmed text, then each link's line, one a line.
    QString words() const;
    // Every media reference in use: clips' files, the song's, the voice-overs'; repeats kept.
    QStringList files() const;
    // No clips, and no title or words.
    bool isEmpty() const;

    // A new id for a clip, overlay or voice-over: now in milliseconds, "-", the next counter.
    QString nextId();
    // Brings overlays, voice-overs, captions and the cover back into the post after its clips
    // changed.
    void tidy();

    Json toJson() const;
    // None for a value that is not an object or lacks a string "id" or "name"; every other
    // field is read leniently, and unusable list entries are dropped.
    static std::optional<CreateProject> fromJson(const Json& value);
    // This project (through its JSON) under a new id and name, made and changed now, never
    // posted.
    CreateProject copyAs(const QString& newId, const QString& newName) const;

    bool operator==(const CreateProject&) const = default;
};

}  // namespace velto
