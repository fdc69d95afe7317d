#pragma once
// What webrtcbin speaks, translated to and from the W3C shapes: its one STUN server and its
// TURN URIs from a configuration, its hyphenated statistics as camel-case reports, the ICE
// user fragment of a description.
#include "webrtc/src/rtc_stats_report.h"
#include "webrtc/src/rtc_types.h"

#include <QString>
#include <QStringList>
#include <optional>

typedef struct _GstStructure GstStructure;

namespace velto::gst {

// "stun://host:port" of the first STUN URL of the configuration (webrtcbin takes one).
std::optional<QString> stunServer(const RtcConfiguration& configuration);
// "turn://user:password@host:port" (or "turns://…"), credentials percent-encoded, for each TURN
// URL, with its "?transport=" kept.
QStringList turnServers(const RtcConfiguration& configuration);
// How a TURN URL's clients reach the server: "udp" or "tcp" as its "?transport=" says, "tls"
// for "turns:"; empty when it does not say (both are tried) or for another URL.
QString relayTransport(const QString& url);
// The host of a STUN or TURN URL, without brackets or port.
QString relayHost(const QString& url);

// "bytes-received" → "bytesReceived".
QString camelCase(const QString& hyphenated);
// The statistics structure of "get-stats" as reports (the streaming thread may call it).
RtcStatsReport statsReport(const GstStructure* stats);

// The "a=ice-ufrag:" of a description, or none.
std::optional<QString> iceUfrag(const QString& sdp);
// The stream id of the first "a=msid:" of the media section of that kind, or none.
std::optional<QString> streamIdOf(const QString& sdp, const QString& kind);

}  // namespace velto::gst
