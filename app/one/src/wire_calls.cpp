// The calls' slots: the device's microphone, camera and peer connections, on GStreamer; the
// direct signals of the chat socket and the route warm-up of member pages.
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "chat_advanced/src/services/direct_links/call_probe.h"
#include "chat_advanced/src/services/direct_links/direct_signals.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "one/src/service_wiring.h"
#include "profile/src/ui/member_page_hooks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

namespace velto {

namespace {

GstWebRtc& device() {
    static GstWebRtc rtc;
    return rtc;
}

}  // namespace

SubsystemWiring callsWiring() {
    using wiring::set;
    return {QStringLiteral("calls"),
            {
                set(VELTO_SLOT(VeltoCalls::hooks.openMedia), VeltoCalls::MediaOpener([](MediaConstraints constraints) {
                        return device().getUserMedia(constraints);
                    })),
                set(VELTO_SLOT(VeltoCalls::hooks.openConnection),
                    VeltoCalls::ConnectionMaker([](RtcConfiguration configuration) {
                        return device().createPeerConnection(std::move(configuration));
                    })),
                set(VELTO_SLOT(VeltoChat::hooks.probes),
                    std::function<void(const std::vector<Json>&)>(DirectSignals::dispatch)),
                // Opening a member's page or quick actions finds the way to them before a call.
                set(VELTO_SLOT(MemberPageHooks::hooks.memberShown),
                    std::function<void(qint64)>([](qint64 userId) { CallProbe::instance().warm(userId); })),
            }};
}

}  // namespace velto
