#pragma once
// File names under which pictures and videos are handed to the photo library, and the MIME
// type of a file from its extension.
#include <QDateTime>
#include <QString>
#include <optional>

namespace velto {

class MediaNames {
public:
    // The file name of `path` without folders or leading time-stamp prefixes; a dated name
    // ("VID_20240307_090503.mp4") when nothing meaningful is left. `kind` is "video", "audio"
    // or anything else for a picture.
    static QString clean(const QString& path, const QString& kind, std::optional<QDateTime> at = std::nullopt);
    // 20240307_090503, in the time's own zone.
    static QString stamp(const QDateTime& time);
    // A name from outside (a sender, a peer, a thread's name) reduced to its last part, so
    // joined to a folder it stays there: "../../x.txt" and "/etc/x" give "x.txt" and "x";
    // `fallback` when nothing is left.
    static QString plain(const QString& name, const QString& fallback = QStringLiteral("file"));
};

// The MIME type of a file name or path; "application/octet-stream" when unknown.
QString mimeFor(const QString& name);

}  // namespace velto
