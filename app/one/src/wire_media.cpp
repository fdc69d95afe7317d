// The media layer's slots: an inline video does not play over a call in progress, video
// thumbnails take their frame from FFmpeg, and sharing opens the desktop's own share sheet
// (after the copies an earlier run shared are cleared away).
#include "chat_advanced/src/calls/velto_calls.h"
#include "ffmpeg/src/media_probes.h"
#include "media/src/media_hooks.h"
#include "media/src/media_saving.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/desktop_share_sheet.h"
#include "media/src/ui/inline_video.h"
#include "one/src/service_wiring.h"

#include <QDir>

namespace velto {

SubsystemWiring mediaWiring() {
    using wiring::set;
    return {
        QStringLiteral("media layer"),
        {
            set(VELTO_SLOT(InlineVideo::hooks.callInProgress), [] { return VeltoCalls::instance().inProgress(); }),
            set(VELTO_SLOT(MediaHooks::hooks.videoFrames),
                [](QString path, int count, int width) { return videoFrames(std::move(path), count, width); }),
            wiring::step(QStringLiteral("clearShareCopies"), clearShareCopies,
                         [] { return QDir(shareCopiesFolder()).isEmpty(QDir::Files | QDir::Hidden | QDir::System); }),
            set(VELTO_SLOT(ShareSheet::hooks.backend), ShareSheet::Backend(DesktopShareSheet::open)),
        }};
}

}  // namespace velto
