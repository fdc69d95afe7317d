#pragma once
// The media layer's slots that start-up fills; an empty slot leaves its part as it is.
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

struct MediaHooks {
    // Makes a video fit to hand to other apps and answers the copy's path (FFmpeg's
    // whatsappReady); without it videos go to the photo library as they are.
    struct Hooks {
        std::function<QCoro::Task<QString>(QString path)> videoReadyHook;
        // Up to `count` encoded frames of the video, spread over its length, `width` pixels wide;
        // without it video thumbnails show their placeholder.
        std::function<QCoro::Task<QList<QByteArray>>(QString path, int count, int width)> videoFrames;
        VELTO_HOOK_FIELDS(videoReadyHook, videoFrames)
    };
    static inline Hooks hooks;
};

}  // namespace velto
