/*
 * Turns a picture loader's answer into a new item and settles an item's mime type.
 */
#include "media/src/viewable_media.h"

#include "media/src/media_names.h"

namespace velto {

ViewableMedia ViewableMedia::read(const std::optional<QString>& answer) const {
    ViewableMedia resolved;
    resolved.name = name;
    if (answer) {
        resolved.path = answer;
        resolved.isVideo = isVideo;
        resolved.mime = mime;
        resolved.onEdit = onEdit;
    } else if (url) {
        // Only this branch carries videoFile over; pictureFile is copied in none, which ends the
        // resolving.
        resolved.url = url;
        resolved.headers = headers;
        resolved.isVideo = isVideo;
        resolved.videoFile = videoFile;
        resolved.mime = mime;
    } else {
        // Present but empty, so hasPicture() is still true.
        resolved.bytes = QByteArray();
    }
    return resolved;
}

QString ViewableMedia::mimeOrGuess() const { return mime ? *mime : mimeFor(name); }

}  // namespace velto
