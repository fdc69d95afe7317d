#pragma once
// The media editor's file operations on the way in: what a file holds before it becomes a
// track, and several photos turned into one video. Downloads from a link are in
// media_download.h.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace velto {

struct MediaProbe {
    double duration = 0;    // seconds, above 0
    bool hasVideo = false;  // a real video stream, not a cover picture
    bool hasAudio = false;
};

// None when the file cannot be read as timed media; never throws.
QCoro::Task<std::optional<MediaProbe>> probeMedia(QString path);

// One 1280×720 MP4 at 24 frames a second from the photos in order, each shown for its seconds,
// fitted inside the frame on black; no sound. Throws CameraMediaException, and leaves no file.
QCoro::Task<QString> makeSlideshow(std::vector<std::pair<QString, double>> photos);

}  // namespace velto
