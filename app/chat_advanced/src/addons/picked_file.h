#pragma once
// A file on its way into a chat: taken with the camera, chosen in a picker, received through the
// share inbox or made by an editor. Everything the chat add-ons send as a file starts as one.
#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct PickedFile {
    QString path;  // empty for a file that exists only as received bytes
    QString name;  // what is shown and sent
    std::optional<QString> mime;
    qint64 size = 0;  // 0 when the length could not be read
    std::optional<QByteArray> bytes{};  // received bytes, read instead of the path

    // The file at `path` as a picker gives it: its own name, its length (0 when unreadable).
    static PickedFile of(const QString& path, std::optional<QString> mime = std::nullopt);
    // Received bytes under a name from outside, which is reduced to a plain file name first.
    static PickedFile received(QByteArray bytes, const QString& name, const QString& mime);
    // The last part of a path, split at "/" and "\"; "file" when nothing is left. A picked file's
    // folders never go to the recipient.
    static QString nameOf(const QString& path);

    bool isVideo() const;
    bool isImage() const;

    // The received bytes, else the file read off the UI loop; throws when it cannot be read.
    QCoro::Task<QByteArray> readAsBytes() const;
    // What is uploaded: a smaller copy of a video where the platform makes one, else the file.
    QCoro::Task<QByteArray> bytesToSend() const;
};

// The name with its last extension replaced by ".jpg": what an edited picture is sent as.
QString editedPictureName(const QString& name);

}  // namespace velto
