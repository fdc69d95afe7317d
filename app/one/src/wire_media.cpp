// The media layer's slots: an inline video does not play over a call in progress.
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "media/src/ui/inline_video.h"
#include "one/src/service_wiring.h"

namespace velto {

SubsystemWiring mediaWiring() {
    using wiring::set;
    return {QStringLiteral("media layer"),
            {
                set(VELTO_SLOT(InlineVideo::hooks.callInProgress),
                    std::function<bool()>([] { return VeltoCalls::instance().inProgress(); })),
            }};
}

}  // namespace velto
