#pragma once
// What the route watch reads from a connection's statistics: the audio received so far and the
// way the selected candidate pair runs. Reports differ between platforms (byte counts as
// numbers or as texts, "kind" or "mediaType", a pair marked selected or only nominated and
// succeeded); this reads them all the same way.
#include "chat_advanced/src/calls/call_route.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct CallStats {
    // The audio bytes received over all audio streams; none when the report has no audio stream.
    std::optional<qint64> audioBytesReceived;
    // How the selected pair runs; none while no pair is selected.
    std::optional<CallRoute> route;
};

// Throws when a byte count is not a number.
CallStats readCallStats(const RtcStatsReport& report);
// Asks the connection for its statistics and reads them; throws when either fails.
QCoro::Task<CallStats> readCallStats(RtcPeerConnection& connection);

}  // namespace velto
