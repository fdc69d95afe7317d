#pragma once
// The media and the peer connection of the current call: opening them, making and gathering
// descriptions, with their addresses going out and coming in (call_candidates.h), the renegotiations that add or drop video, and the ICE restarts. The call engine
// (velto_calls.h) owns one and reaches the other side through CallEvents.
#include "chat_advanced/src/calls/call_candidates.h"
#include "chat_advanced/src/calls/call_control.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_route.h"
#include "chat_advanced/src/calls/call_signal.h"
#include "chat_advanced/src/calls/call_state.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class CallHost;

class CallConnection {
public:
    static constexpr std::chrono::milliseconds gatherFor{1200};
    static constexpr std::chrono::seconds gatherKnownKind{3};
    static constexpr std::chrono::seconds gatherRestart{3};
    static constexpr std::chrono::seconds gatherRelayOnly{6};
    static constexpr std::chrono::seconds relayWait{3};
    static constexpr int controlChannelId = 7;
    static inline const QString controlLabel = QStringLiteral("velto-ctl");
    static inline const QString wordsLabel = QStringLiteral("bw-choose");
    // Three public STUN servers of one provider; the first is the one webrtcbin takes.
    static inline const QStringList builtInStun = {QStringLiteral("stun:stun.l.google.com:19302"),
                                                   QStringLiteral("stun:stun1.l.google.com:19302"),
                                                   QStringLiteral("stun:stun.l.google.com:3478")};

    // What the end of a call takes down: its connection and its own media.
    struct Down {
        std::shared_ptr<RtcPeerConnection> connection;
        std::shared_ptr<MediaStream> stream;
    };

    // Media and connections open on `device`; without one a call does not open. The STUN URLs,
    // the stored route and the relays come from `host`. Tasks and timers stop with `owner`.
    CallConnection(const CallState& call, CallControl& control, RtcDevice* device, CallHost& host,
                   CallEvents& events, QObject* owner);
    ~CallConnection();

    // The peer connection of the call while it has one (the call details read it).
    const std::shared_ptr<RtcPeerConnection>& peerConnection() const { return connection_; }
    bool videoOn() const { return videoOn_; }
    const std::shared_ptr<MediaStream>& localStream() const { return localStream_; }
    const std::shared_ptr<MediaStream>& theirStream() const { return theirStream_; }
    const std::shared_ptr<MediaStreamTrack>& videoTrack() const { return videoTrack_; }
    bool relayOnly() const { return relayOnly_; }
    const std::optional<CallRoute>& storedRoute() const { return storedRoute_; }
    // The restarts completed since the engine began.
    int restarts() const { return restarts_; }

    // Forgets the last call, before a new one.
    void forget();
    // The media and the connection of the call, with its control channel.
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> open(QString callId, bool video);
    // The caller's offer, gathered, without its private-network candidates.
    QCoro::Task<QString> makeOffer(std::shared_ptr<RtcPeerConnection> connection, bool video);
    // The callee's answer to their offer, as it is sent.
    QCoro::Task<QString> answerOffer(std::shared_ptr<RtcPeerConnection> connection, QString offer);
    // Their answer to the caller's offer; false when the call moved on meanwhile.
    QCoro::Task<bool> takeAnswer(QString callId, QString sdp);
    // Their offer to add or drop video, answered here; none when there is no connection, or
    // when this side's own offer wins. The answer goes as it is returned.
    QCoro::Task<std::optional<QString>> answerVideoOffer(QString sdp, bool outgoing);
    QCoro::Task<> takeVideoAnswer(QString sdp);
    QCoro::Task<> takeAddresses(QString text) { return candidates_.take(std::move(text)); }
    QCoro::Task<> sendLan() { return candidates_.sendLan(); }
    // Restarts ICE of the connected or connecting call: through relay servers only, or with
    // every kind of address (the route watch uses it when a direct way turns up).
    QCoro::Task<> restart(bool relayOnly, bool allWays = false);
    // A restart that got no answer in time is given up, so a later one may start.
    void stopRestart() { restarting_ = false; }
    QCoro::Task<> onRestart(CallSignal signal);
    QCoro::Task<> onRestarted(CallSignal signal);
    // The call ended: hands over what is to be taken down and forgets their media.
    Down takeDown();

    // The microphone request: with its voice processing, or in Music mode without it and with
    // two channels when stereo is on.
    static MediaConstraints micSettings(bool musicMode);
    // A local description with the stereo edit; an empty one as it is.
    static RtcSessionDescription stereo(RtcSessionDescription description);
    // Sets the senders' encodings for the call's presets and route.
    void applyVideoQuality();
    void applyAudioQuality();
    // Every microphone track is on exactly when not muted.
    void setMuted(bool muted);
    // Opens the microphone again with the settings of the call's mode, in place of the old one.
    QCoro::Task<> reviveMicrophone();
    // Turns the camera off or, with a camera track, on again; false when there is no track to
    // turn on (turnVideoOn opens one).
    bool turnVideo(bool on);
    // Opens the camera and sends it: on the video sender when there is one (none returned), else
    // on a new one, with the offer that adds it, as it is sent.
    QCoro::Task<std::optional<QString>> turnVideoOn();
    // The number of channels the microphone track delivers.
    int readChannels();

private:
    RtcDevice& device() const;
    RtcConfiguration configurationWith(const std::vector<RtcIceServer>& relays, std::optional<QString> policy) const;
    QCoro::Task<std::vector<RtcIceServer>> relaysWithin(std::optional<std::chrono::milliseconds> limit);
    void watchConnection(RtcPeerConnection& connection, const QString& callId);
    void theirTrack(const RtcTrackEvent& event);
    QCoro::Task<QString> gather(std::shared_ptr<RtcPeerConnection> connection, RtcSessionDescription description,
                                std::chrono::milliseconds limit);
    QCoro::Task<QString> answerOn(std::shared_ptr<RtcPeerConnection> connection, std::chrono::milliseconds limit);
    // The restart's offer, sent with the addresses found; false when the call ended meanwhile.
    QCoro::Task<bool> offerRestart(std::shared_ptr<RtcPeerConnection> connection, QString id, bool relayOnly);
    // Their restart's offer taken and answered, the answer sent.
    QCoro::Task<> answerRestart(std::shared_ptr<RtcPeerConnection> connection, QString id, QString offer);
    // The configuration of a restart: relay servers only, or every kind of address.
    QCoro::Task<> reconfigure(std::shared_ptr<RtcPeerConnection> connection, bool relayOnly, bool allWays);
    // Sets the peer's answer on the connection; a failure is a debug line under `area`.
    QCoro::Task<bool> applyAnswer(std::shared_ptr<RtcPeerConnection> connection, QString sdp, QString area);
    void restartDone();
    // The microphone opened anew and put in place of the old one on the sender.
    QCoro::Task<> reopenMicrophone();

    const CallState& call_;
    CallControl& control_;
    RtcDevice* device_;
    CallHost& host_;
    CallEvents& events_;
    QObject* owner_;

    std::shared_ptr<RtcPeerConnection> connection_;
    std::shared_ptr<MediaStream> localStream_;
    std::shared_ptr<MediaStream> theirStream_;
    std::shared_ptr<RtcRtpSender> audioSender_;
    std::shared_ptr<RtcRtpSender> videoSender_;
    std::shared_ptr<MediaStreamTrack> videoTrack_;
    bool videoOn_ = false;
    std::optional<QString> tryKind_;
    bool relayOnly_ = false;
    std::optional<CallRoute> storedRoute_;
    bool restarting_ = false;
    int restarts_ = 0;
    std::shared_ptr<Completion<>> gathering_;
    CallCandidates candidates_;
};

}  // namespace velto
