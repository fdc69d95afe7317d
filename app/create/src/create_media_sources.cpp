/*
 * Sorts media references by their "blob:" beginning into network addresses and local files.
 */
#include "create/src/create_media_sources.h"

namespace velto {

namespace {
bool isBlob(const QString& path) { return path.startsWith(QLatin1String("blob:")); }
}  // namespace

// "blob:x#2" opens as "blob:x", while a file called "a#2.mp4" keeps its full name.
QString createAddressOf(const QString& path) {
    if (!isBlob(path)) return path;
    const qsizetype mark = path.indexOf(QLatin1Char('#'));
    return mark < 0 ? path : path.left(mark);
}

MediaSource createSoundSource(const QString& path) {
    if (isBlob(path)) return MediaSource{createAddressOf(path), MediaSource::Kind::network};
    return MediaSource{path, MediaSource::Kind::localFile};
}

ViewableMedia createViewable(const QString& path, bool isVideo) {
    ViewableMedia item;
    // Just one of url and path is set, which tells the two sorts apart.
    if (isBlob(path)) item.url = createAddressOf(path);
    else item.path = path;
    item.isVideo = isVideo;
    return item;
}

}  // namespace velto
