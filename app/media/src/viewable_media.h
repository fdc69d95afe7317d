#pragma once
// One picture or video that the media viewer pages through and that thumbnails draw: bytes in
// memory, a local file or a network address with its request headers, with loaders that fetch
// a local copy only when the item is shown. Callers make it; nothing changes it afterwards.
// Its picture view is viewableImage (media/src/ui/picture_view.h).
#include "media/src/timed_words.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct ViewableMedia {
    using FileLoader = std::function<QCoro::Task<std::optional<QString>>()>;

    std::optional<QByteArray> bytes;
    std::optional<QString> path;
    std::optional<QString> url;
    QMap<QString, QString> headers;
    bool isVideo = false;
    QString name;
    std::optional<QString> mime;
    // Fetches a local copy of the picture and answers its path.
    FileLoader pictureFile;
    // Answers a playable local file of the video.
    FileLoader videoFile;
    std::function<void()> onEdit;
    std::optional<QList<TimedWords>> captions;

    // The item that stands in once `pictureFile` answered: the file when there is one, else
    // the network picture, else an empty picture that draws as broken. It has no loader and no
    // captions, so it is never resolved again.
    ViewableMedia read(const std::optional<QString>& answer) const;

    // Waits for a picture loader before it can draw.
    bool needsPictureFile() const { return pictureFile && !path && !bytes; }
    // Bytes, or a file with a name, to share, copy or save.
    bool hasPicture() const { return bytes || (path && !path->isEmpty()); }
    // Its own type, else the type its name's extension gives.
    QString mimeOrGuess() const;
};

}  // namespace velto
