/*
 * Builds the media error, holding its sentence both as QString and as the UTF-8 text that what()
 * returns.
 */
#include "media/src/camera_media_exception.h"

namespace velto {

// utf8_ is converted from message_, so message_ must stay declared first.
CameraMediaException::CameraMediaException(QString message)
    : message_(std::move(message)), utf8_(message_.toStdString()) {}

}  // namespace velto
