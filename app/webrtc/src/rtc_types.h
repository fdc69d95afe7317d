#pragma once
// The plain records of a peer connection, shaped as the W3C WebRTC API has them: the
// configuration with its ICE servers, descriptions, candidates, the offer options, the
// data-channel options and the four states a connection reports.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velto {

struct RtcIceServer {
    QStringList urls;  // "stun:host:port", "turn:host:port?transport=udp", "turns:host:port"
    QString username;
    QString credential;
};

struct RtcConfiguration {
    std::vector<RtcIceServer> iceServers;
    QString iceTransportPolicy = QStringLiteral("all");  // "all" or "relay"
    QString bundlePolicy = QStringLiteral("max-bundle");
    QString sdpSemantics = QStringLiteral("unified-plan");
};

struct RtcSessionDescription {
    QString type;  // "offer", "answer", "pranswer" or "rollback"
    QString sdp;
};

struct RtcIceCandidate {
    QString candidate;  // "candidate:…", without "a="
    QString sdpMid;
    int sdpMLineIndex = 0;
};

struct RtcOfferOptions {
    bool offerToReceiveAudio = false;
    bool offerToReceiveVideo = false;
    bool iceRestart = false;
};

struct RtcDataChannelInit {
    bool ordered = true;
    bool negotiated = false;
    std::optional<int> id;  // with negotiated: the stream id both sides agreed on
    std::optional<int> maxRetransmits;
    std::optional<int> maxPacketLifeTime;  // ms
};

enum class RtcSignalingState { stable, haveLocalOffer, haveRemoteOffer, haveLocalPranswer, haveRemotePranswer, closed };
enum class RtcPeerConnectionState { newState, connecting, connected, disconnected, failed, closed };
enum class RtcIceConnectionState { newState, checking, connected, completed, failed, disconnected, closed };
enum class RtcIceGatheringState { newState, gathering, complete };
enum class RtcDataChannelState { connecting, open, closing, closed };

}  // namespace velto
