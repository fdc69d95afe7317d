#pragma once
// What webrtcbin's statistics leave out, filled in from what the connection knows: the selected
// candidate pair, how a relay was reached, and the far side's sound level.
#include "webrtc/src/rtc_stats_report.h"

#include <QStringList>

typedef struct _GstElement GstElement;

namespace velto::gst {

// For a connection that is up: the one pair webrtcbin reports is the selected one; without
// media there is none, and the ICE agent's selected pair is added.
void completeSelectedPair(RtcStatsReport& report, GstElement* webrtc);
// The relay candidates' transport, from the relay addresses the connection was built with.
void markRelayTransports(RtcStatsReport& report, const QStringList& relays);
// webrtcbin reports no audio level: the receive side's level element gives it.
void setFarAudioLevel(RtcStatsReport& report, double level);

}  // namespace velto::gst
