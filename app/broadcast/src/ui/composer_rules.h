#pragma once
// What the post composer decides without a screen: which picked files it takes and why it leaves
// the others, its text limit, its heading and publish label, whether it counts as changed, and
// the lines of its who-sees-it question. The composer sheet (broadcast_composer.h) shows them.
#include "broadcast/src/models/broadcast_audience.h"
#include "broadcast/src/models/broadcast_place.h"
#include "device_contacts/src/models/contact_palette.h"
#include "media/src/viewable_media.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

struct ComposerLimits {
    static constexpr int files = 10;
    static constexpr qint64 picture = 10'485'760;
    static constexpr qint64 video = 52'428'800;
    static constexpr qint64 total = 61'865'984;
    static constexpr int title = 120;
    static constexpr int text = 2000;
};

// A file the member picked: only its size is read, never its contents.
struct PickedMedia {
    QString path;
    qint64 size = 0;
    bool video = false;

    ViewableMedia viewable() const;
};

struct FilesAdded {
    QList<PickedMedia> files;  // the picked files with the new ones at the end
    QString note;             // "Not added: …." or empty when nothing was left out
};

// Adds `paths` one by one after `picked`: at most ten in all, none twice, each within the limit
// of its kind and all within the limit together.
FilesAdded addPickedFiles(QList<PickedMedia> picked, const QStringList& paths);
qint64 pickedTotal(const QList<PickedMedia>& picked);
// One decimal and " MB".
QString megabytes(qint64 bytes);
// "3 of 10 · 12.4 MB".
QString pickedLine(const QList<PickedMedia>& picked);

// The body's limit: with a palette what its wire line leaves of the post's text.
int composerTextLimit(const std::optional<ContactPalette>& palette);
// A wire line this long or longer cannot go in a post.
inline constexpr int paletteWireLimit = 2000;

// How the sheet was opened and what is chosen in it now.
struct ComposerCase {
    bool editing = false;
    bool repost = false;
    bool palette = false;
    bool direct = false;  // a direct send applies
    BroadcastAudience audience = BroadcastAudience::zavevid;
    int people = 0;
};
QString composerHeading(const ComposerCase& shown);
QString composerBodyHint(const ComposerCase& shown);
QString publishLabel(const ComposerCase& shown);
QString publishIcon(const ComposerCase& shown);
// The people button's words, for a direct send and the audiences selected and except.
QString peopleButtonLabel(const ComposerCase& shown);
// The small line under the audience.
QString audienceNote(const ComposerCase& shown);

// The audiences offered, in their order.
QList<BroadcastAudience> offeredAudiences(bool palette);
// The audiences whose people may not know the member.
bool reachesBeyondZavevid(BroadcastAudience audience);
// The place chip's words.
QString placeChipText(const BroadcastPlace& place);

// What the changed test compares: taken once at the start and again at every redraw.
struct ComposerValues {
    QString title{};
    QString text{};
    int picked = 0;
    bool keepOld = false;
    BroadcastAudience audience = BroadcastAudience::zavevid;
    QList<qint64> people{};
    std::optional<BroadcastPlace> place{};
    bool permanent = false;
    bool direct = false;
    QString paletteWire{};  // empty without a palette
    bool lastsTouched = false;
};
// Changed unless everything is as it started, no file is picked, the message choice is not
// taken and "Lasts" was not touched.
bool composerChanged(const ComposerValues& start, const ComposerValues& now);

struct WhoSeesLine {
    QString icon;
    QString text;
};
// The lines of the question asked before a post reaches people the member may not know or shows
// where it is; none means the post goes without asking.
QList<WhoSeesLine> whoSeesLines(BroadcastAudience audience, const std::optional<BroadcastPlace>& place);

}  // namespace velto
