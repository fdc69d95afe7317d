#pragma once
// The uploads of a new or changed post: the form fields in the order the service reads them,
// and one "media[]" part per picked file. Pictures are shrunk and sent as bytes; videos are
// streamed from their files. The posts service sends what this builds; the composer, the
// direct send and the create studio read files through readMedia and mediaName.
#include "broadcast/src/models/broadcast.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MultipartBody;

// What `post` sends.
struct NewBroadcast {
    BroadcastAudience audience = BroadcastAudience::zavevid;
    int hours = 24;
    QStringList files;  // local pictures and videos, in order
    bool permanent = false;
    std::optional<BroadcastPlace> place{};
    QString text;
    QString title;
    QList<qint64> people{};  // for the audiences selected and except
    std::optional<ContactPalette> palette{};
};

// What `update` sends about the post it changes.
struct BroadcastEdit {
    BroadcastAudience audience = BroadcastAudience::zavevid;
    int hours = 24;
    bool changeLifetime = false;
    QStringList files;
    std::optional<ContactPalette> palette{};
    QList<qint64> people{};
    bool permanent = false;
    std::optional<BroadcastPlace> place{};
    bool removeOldMedia = false;
    QString text;
    QString title;
};

// One "media[]" part: a picture's bytes, or a video read from `path` as it is sent.
struct BroadcastUploadPart {
    QString fileName;
    QString mime;
    QByteArray bytes;
    QString path;  // set for a streamed video
};

using FormFields = QList<QPair<QString, QString>>;

// The fields and parts of one upload, in the order they are sent.
struct BroadcastForm {
    FormFields fields;
    QList<BroadcastUploadPart> parts;

    // False when a streamed file can no longer be opened.
    bool fill(MultipartBody& body) const;
};

class BroadcastUploads {
public:
    static constexpr int kMaxFiles = 10;
    static constexpr int kMaxHours = 168;

    // The fields of `post` and `update` (without their media parts); the palette rides in the
    // text. `uploads` says whether any file goes with the change.
    static FormFields postFields(const NewBroadcast& draft);
    static FormFields updateFields(const Broadcast& post, const BroadcastEdit& edit, bool uploads);
    // Whether a change sends the palette's picture: its palette is new to the post.
    static bool newPalettePicture(const Broadcast& post, const BroadcastEdit& edit);

    // The whole forms: the palette picture first when one goes, then the first files up to
    // ten in all. A file that cannot be read fails them before anything is sent.
    static QCoro::Task<BroadcastForm> postForm(NewBroadcast draft);
    static QCoro::Task<BroadcastForm> updateForm(Broadcast post, BroadcastEdit edit);

    // The file's bytes, read off the UI loop; a missing file fails.
    static QCoro::Task<QByteArray> readMedia(QString path);
    // The last piece of a path split at "\" or "/".
    static QString mediaName(const QString& path);
    static QCoro::Task<BroadcastUploadPart> mediaPart(QString path);
    // The palette drawn as a PNG in the temporary folder; its path.
    static QCoro::Task<QString> palettePicture(ContactPalette palette);

    // The name with the text after its last dot (a dot that is not the first character)
    // replaced by `extension`, or with "." and `extension` added.
    static QString withExtension(const QString& name, const QString& extension);
    static bool isVideoName(const QString& name);

    // Gives a smaller copy of a video, or none to send it as picked; on this platform none.
    // Tests put a fake in its place.
    static std::function<QCoro::Task<std::optional<QString>>(QString path)> shrinkVideo;
};

}  // namespace velto
