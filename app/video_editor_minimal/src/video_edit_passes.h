#pragma once
// Makes the edited copy of a video in up to three FFmpeg passes of the media layer, each only
// when the edit needs it: a filter pass for the mirror, the turns and the crop; a render pass
// for the trim, the words picture, the song and the sound; and a caption pass that burns the
// spoken captions in. Only the filtered intermediate is deleted here, and only when it is not
// the result. Failures are the passes' own CameraMediaException sentences.
#include "video_editor_minimal/src/video_edit.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QImage;

namespace velto {

// The path of the edited copy of the video at `path`; `picture` is the words layer as TGA.
QCoro::Task<QString> makeEditedVideo(QString path, VideoEdit edit, std::optional<QByteArray> picture);

// The words layer drawn alone, as the TGA picture the render pass lays over the whole frame;
// none for a picture without pixels.
std::optional<QByteArray> wordsPictureOf(const QImage& layer);

}  // namespace velto
