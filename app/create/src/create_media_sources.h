#pragma once
// How the studio hands a media reference to a player or to the media viewer: a "blob:"
// reference is opened at its address up to the first "#", anything else as the file it names.
#include "media/src/media_player.h"
#include "media/src/viewable_media.h"

#include <QString>

namespace velto {

// The address a "blob:" reference is opened at; any other reference unchanged.
QString createAddressOf(const QString& path);
// A network source for a "blob:" reference, else a local file.
MediaSource createSoundSource(const QString& path);
// The viewer's item of the reference, with the video flag, no headers and no name.
ViewableMedia createViewable(const QString& path, bool isVideo);

}  // namespace velto
