#pragma once
// The media layer's slots that start-up fills; an empty slot leaves its part as it is.
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

struct MediaHooks {
    // Makes a video fit to hand to other apps and answers the copy's path (FFmpeg's
    // whatsappReady); without it videos go to the photo library as they are.
    static inline std::function<QCoro::Task<QString>(QString path)> videoReadyHook;

    // Puts the slots back as they were when it is destroyed (tests).
    class Scope {
    public:
        Scope() : videoReady_(videoReadyHook) {}
        ~Scope() { videoReadyHook = videoReady_; }

    private:
        std::function<QCoro::Task<QString>(QString)> videoReady_;
    };
};

}  // namespace velto
