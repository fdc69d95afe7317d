// The media layer's slots: an inline video does not play over a call in progress, and video
// thumbnails take their frame from FFmpeg.
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/media_hooks.h"
#include "media/src/ui/inline_video.h"
#include "one/src/service_wiring.h"

namespace velto {

SubsystemWiring mediaWiring() {
    using wiring::set;
    return {QStringLiteral("media layer"),
            {
                set(VELTO_SLOT(InlineVideo::hooks.callInProgress),
                    std::function<bool()>([] { return VeltoCalls::instance().inProgress(); })),
                set(VELTO_SLOT(MediaHooks::hooks.videoFrames),
                    std::function<QCoro::Task<QList<QByteArray>>(QString, int, int)>(
                        [](QString path, int count, int width) { return videoFrames(std::move(path), count, width); })),
            }};
}

}  // namespace velto
