/*
 * Runs the peer connection of a call from opening the microphone to handing everything over at the
 * end. open() builds the connection, then makeOffer() and takeAnswer() on one side and
 * answerOffer() on the other carry the descriptions across; the video and restart methods
 * renegotiate later. Our descriptions pass through publicPart(), which holds private addresses
 * back for a separate signal. A wait may outlast the call, so methods keep their own pointer to
 * the connection and several check the call again afterwards. restarting_ marks our own restart as
 * unanswered and settles who yields when both sides restart.
 */
#include "chat_advanced/src/calls/call_connection.h"

#include "chat_advanced/src/calls/call_option.h"
#include "chat_advanced/src/calls/call_host.h"
#include "chat_advanced/src/calls/call_tries.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>

namespace velto {

CallConnection::CallConnection(const CallState& call, CallControl& control, RtcDevice* device, CallHost& host,
                               CallEvents& events, QObject* owner)
    : call_(call), control_(control), device_(device), host_(host), events_(events), owner_(owner),
      candidates_(call, connection_, events, owner) {}

RtcDevice& CallConnection::device() const {
    if (!device_) throw std::runtime_error("calls are not available on this device");
    return *device_;
}

// Covers a call that was not taken down; after takeDown() both pointers are null and nothing is
// done.
CallConnection::~CallConnection() {
    if (connection_) connection_->close();
    if (localStream_)
        for (const auto& track : localStream_->getTracks()) track->stop();
}

// Clears what the last call left behind, but neither closes the connection nor stops our tracks;
// those leave through takeDown().
void CallConnection::forget() {
    videoOn_ = false;
    theirStream_.reset();
    candidates_.forget();
    tryKind_.reset();
    relayOnly_ = false;
    storedRoute_.reset();
    restarting_ = false;
}

// Hands the connection and our stream to the caller, which has to close and stop them, as the
// destructor no longer will. The null connection_ is also how a suspended restart() sees that its
// connection is gone.
CallConnection::Down CallConnection::takeDown() {
    candidates_.stop();
    audioSender_.reset();
    videoSender_.reset();
    videoTrack_.reset();
    Down down{std::exchange(connection_, nullptr), std::exchange(localStream_, nullptr)};
    theirStream_.reset();
    return down;
}

RtcConfiguration CallConnection::configurationWith(const std::vector<RtcIceServer>& relays,
                                                   std::optional<QString> policy) const {
    RtcConfiguration configuration;
    if (QStringList stun = host_.stunServers(); !stun.isEmpty()) configuration.iceServers.push_back(RtcIceServer{std::move(stun), {}, {}});
    for (const RtcIceServer& relay : relays) configuration.iceServers.push_back(relay);
    if (policy) configuration.iceTransportPolicy = *policy;
    return configuration;
}

// A refusal or a timeout comes back as an empty list, so a call can go on without relays. With no
// limit it waits as long as the host takes.
QCoro::Task<std::vector<RtcIceServer>> CallConnection::relaysWithin(std::optional<std::chrono::milliseconds> limit) {
    auto asking = attempt([&] {
        // Named, and no conditional between two tasks: see the g++ 12 note in tasks.h.
        QCoro::Task<std::vector<RtcIceServer>> call = host_.relayServers();
        if (limit) call = withTimeLimit(std::move(call), *limit);
        return guarded(owner_, std::move(call));
    });
    Attempt<std::vector<RtcIceServer>> relays = co_await asking;
    if (relays) co_return std::move(*relays);
    debugLine(QStringLiteral("call relay: ") + errorText(relays.failure()));
    co_return std::vector<RtcIceServer>();
}

QCoro::Task<std::shared_ptr<RtcPeerConnection>> CallConnection::open(QString callId, bool video) {
    RtcDevice& device = this->device();
    storedRoute_ = host_.storedRoute(call_.peerUserId);
    std::vector<RtcIceServer> relays;
    // A route stored as direct spares the wait for relays; with another route or none stored, they
    // are waited for up to relayWait.
    if (storedRoute_ != CallRoute::direct) {
        auto asking = relaysWithin(relayWait);
        relays = co_await asking;
    }
    CallStereo::load();
    MediaConstraints constraints = micSettings(call_.musicMode);
    constraints.video = video;
    // The outcome is kept as a value, since a catch block may not contain co_await and the second
    // try below has to wait.
    auto opening = attempt([&] { return guarded(owner_, device.getUserMedia(constraints)); });
    const Attempt<std::shared_ptr<MediaStream>> opened = co_await opening;
    std::shared_ptr<MediaStream> stream = opened ? *opened : nullptr;
    if (!opened) {
        if (!video) std::rethrow_exception(opened.failure());
        // A computer without a camera still takes a video call: it goes on with sound, the far
        // side's picture still comes, and the camera can be tried again with the video button.
        // When the sound fails too, the first failure is the call's.
        const std::exception_ptr refused = opened.failure();
        constraints.video = false;
        auto sound = attempt([&] { return guarded(owner_, device.getUserMedia(constraints)); });
        const Attempt<std::shared_ptr<MediaStream>> heard = co_await sound;
        if (!heard) std::rethrow_exception(refused);
        stream = *heard;
        debugLine(QStringLiteral("call camera: ") + errorText(refused));
        video = false;
    }
    // Opening the devices can take long enough for the call to end. The stream is not in
    // localStream_ yet, so takeDown() could not have handed it over and its tracks are stopped
    // here.
    if (call_.callId != callId || !call_.inProgress()) {
        for (const auto& track : stream->getTracks()) track->stop();
        throw std::runtime_error("the call is over");
    }
    // Stored before the connection is made, so that if making it fails the tracks are still found
    // by takeDown() or the destructor.
    localStream_ = stream;
    std::shared_ptr<RtcPeerConnection> connection = device.createPeerConnection(configurationWith(relays, std::nullopt));
    if (!connection) throw std::runtime_error("calls are not available on this device");
    connection_ = connection;
    for (const auto& track : stream->getTracks()) {
        std::shared_ptr<RtcRtpSender> sender = connection->addTrack(track, stream);
        if (track->kind() == QLatin1String("audio")) audioSender_ = sender;
        else if (!videoSender_) {
            videoSender_ = sender;
            videoTrack_ = track;
        }
    }
    // A camera that opened without a picture counts as none.
    videoOn_ = video && videoTrack_;
    try {
        RtcDataChannelInit control;
        // Negotiated means that both sides create the channel themselves under the same id and no
        // onDataChannel comes for it. A failure is logged and the call goes on without it.
        control.negotiated = true;
        control.id = controlChannelId;
        control_.watch(connection->createDataChannel(controlLabel, control), callId);
    } catch (...) {
        debugLine(QStringLiteral("call control channel: ") + errorText(std::current_exception()));
    }
    // Done before a description is applied: addresses and tracks begin to arrive from then on, and
    // an event without its handler would be lost.
    watchConnection(*connection, callId);
    co_return connection;
}

QCoro::Task<QString> CallConnection::makeOffer(std::shared_ptr<RtcPeerConnection> connection, bool video) {
    RtcDataChannelInit announced;
    control_.watchWords(connection->createDataChannel(wordsLabel, announced));
    RtcOfferOptions options;
    options.offerToReceiveAudio = true;
    // Asks for their picture by the argument and not by videoOn_, so a side whose camera failed
    // can still receive one.
    options.offerToReceiveVideo = video;
    auto offering = guarded(owner_, connection->createOffer(options));
    const RtcSessionDescription made = co_await offering;
    auto gathering = guarded(owner_, gather(connection, made, gatherFor));
    co_return candidates_.publicPart(co_await gathering);
}

QCoro::Task<QString> CallConnection::answerOffer(std::shared_ptr<RtcPeerConnection> connection, QString offer) {
    const QString plain = CallTries::pick(offer, tryKind_);
    // The offer goes first: WebRTC refuses both a remote address and an answer while no remote
    // description is set.
    auto applying = guarded(owner_, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), plain}));
    co_await applying;
    auto taking = guarded(owner_, candidates_.theirDescription(connection, plain));
    co_await taking;
    const std::chrono::milliseconds limit = tryKind_ ? std::chrono::milliseconds(gatherKnownKind) : gatherFor;
    auto answering = guarded(owner_, answerOn(connection, limit));
    const QString sdp = candidates_.publicPart(co_await answering);
    co_return CallTries::wrap(sdp, tryKind_);
}

QCoro::Task<bool> CallConnection::takeAnswer(QString callId, QString sdp) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection) throw std::runtime_error("the call has no connection");
    const QString plain = CallTries::pick(sdp, tryKind_);
    auto applying = guarded(owner_, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("answer"), plain}));
    co_await applying;
    // The call may have ended or moved on while the answer was applied; false tells the caller so,
    // and their parked addresses stay untouched.
    if (!call_.still(callId, CallPhase::connecting)) co_return false;
    auto taking = guarded(owner_, candidates_.theirDescription(connection, plain));
    co_await taking;
    // What went out before the answer may have reached a callee that had no call yet.
    candidates_.sendLanAgain();
    co_return true;
}

QCoro::Task<std::optional<QString>> CallConnection::answerVideoOffer(QString sdp, bool outgoing) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection) co_return std::nullopt;
    // A local offer still open means that both sides offered at once. The side that placed the
    // call returns nothing and keeps its own offer, while the callee takes its offer back if it
    // can.
    if (connection->signalingState() == RtcSignalingState::haveLocalOffer) {
        if (outgoing) co_return std::nullopt;  // the caller's own video offer wins
        if (!connection->rollbackKeepsSession()) {
            // Taking our offer back would start this side afresh under the caller's session:
            // the crossing is settled by a restart from here, which carries both pictures.
            startOwnedTask(owner_, QStringLiteral("call restart"), [this] { return restart(false, false); });
            co_return std::nullopt;
        }
        auto rolling = guarded(owner_, connection->setLocalDescription(RtcSessionDescription{QStringLiteral("rollback"), {}}));
        co_await rolling;
    }
    const QString plain = CallTries::pick(sdp, tryKind_);
    auto applying = guarded(owner_, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), plain}));
    co_await applying;
    auto answering = guarded(owner_, connection->createAnswer());
    const RtcSessionDescription answer = co_await answering;
    // No wait for gathering here: the answer carries what the local description holds so far, and
    // later addresses can trickle through found().
    auto setting = guarded(owner_, connection->setLocalDescription(stereo(answer)));
    co_await setting;
    const std::optional<RtcSessionDescription> local = connection->localDescription();
    const QString kept = candidates_.publicPart(local && !local->sdp.isEmpty() ? local->sdp : answer.sdp);
    co_return CallTries::wrap(kept, tryKind_);
}

QCoro::Task<> CallConnection::takeVideoAnswer(QString sdp) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection || sdp.isEmpty()) co_return;
    auto applying = applyAnswer(connection, sdp, QStringLiteral("video answer"));
    co_await applying;
}

// The address and state callbacks carry the call id of their own connection, so a late event from
// an earlier call can be told apart; CallCandidates::found() drops such addresses.
void CallConnection::watchConnection(RtcPeerConnection& connection, const QString& callId) {
    connection.onIceCandidate = [this, callId](const std::optional<RtcIceCandidate>& candidate) {
        candidates_.found(callId, candidate);
    };
    connection.onDataChannel = [this](std::shared_ptr<RtcDataChannel> channel) {
        if (channel->label() == wordsLabel) control_.watchWords(std::move(channel));
    };
    connection.onTrack = [this](const RtcTrackEvent& event) { theirTrack(event); };
    connection.onConnectionStateChange = [this, callId](RtcPeerConnectionState state) {
        events_.connectionStateChanged(callId, state);
    };
    connection.onIceConnectionStateChange = [this, callId](RtcIceConnectionState state) {
        events_.iceStateChanged(callId, state);
    };
}

void CallConnection::theirTrack(const RtcTrackEvent& event) {
    if (event.streams.empty() || event.streams.front()->id() == QLatin1String("bw-bubble")) return;
    // Their sound and picture stay in one stream whichever of them came last, as they come
    // again after a restart in either order: a new track takes the place of the one of its kind.
    auto joined = std::make_shared<MediaStream>(event.streams.front()->id());
    // With sound A1 and picture V1 held, a new sound A2 gives a stream of V1 and A2. The result is
    // stored before the event goes out, so a listener finds it complete.
    if (theirStream_)
        for (const auto& track : theirStream_->getTracks())
            if (track->kind() != event.track->kind()) joined->addTrack(track);
    joined->addTrack(event.track);
    theirStream_ = std::move(joined);
    events_.theirTrack(event);
}

QCoro::Task<QString> CallConnection::gather(std::shared_ptr<RtcPeerConnection> connection,
                                            RtcSessionDescription description, std::chrono::milliseconds limit) {
    auto gathered = std::make_shared<Completion<>>();
    gathering_ = gathered;
    // Put in place before setLocalDescription(), which starts the gathering; a quick finish would
    // otherwise be missed and the wait would run to its limit.
    connection->onIceGatheringStateChange = [gathered](RtcIceGatheringState state) {
        if (state == RtcIceGatheringState::complete) gathered->complete();
    };
    description = stereo(std::move(description));
    auto setting = guarded(owner_, connection->setLocalDescription(description));
    co_await setting;
    try {
        auto waiting = guarded(owner_, gathered->wait(limit));
        co_await waiting;
    } catch (const TimeoutException&) {
        // Running out of time is no failure: what was found so far goes, the rest trickles.
    }
    // Nothing suspends between this switch and reading the description, so no address is missed by
    // both the text and found().
    candidates_.gathered();
    const std::optional<RtcSessionDescription> local = connection->localDescription();
    co_return local && !local->sdp.isEmpty() ? local->sdp : description.sdp;
}

QCoro::Task<QString> CallConnection::answerOn(std::shared_ptr<RtcPeerConnection> connection,
                                              std::chrono::milliseconds limit) {
    auto answering = guarded(owner_, connection->createAnswer());
    const RtcSessionDescription answer = co_await answering;
    auto gathering = guarded(owner_, gather(connection, answer, limit));
    co_return co_await gathering;
}

// relayOnly wins when both flags are set, and with neither the configuration stays as it is. A
// refused configuration is logged and not thrown, so restart() goes on to its offer either way.
QCoro::Task<> CallConnection::reconfigure(std::shared_ptr<RtcPeerConnection> connection, bool relayOnly, bool allWays) {
    if (relayOnly) {
        relayOnly_ = true;
        // Also a connected call: the member sees that its sound now takes the server's way.
        events_.showStatus(QStringLiteral("Connecting through the server…"));
        // Asked without a limit, since a relay-only configuration is useless without a relay.
        auto asking = relaysWithin(std::nullopt);
        const std::vector<RtcIceServer> relays = co_await asking;
        if (relays.empty()) {
            debugLine(QStringLiteral("call relay only: the server gave no relay; restarting with what there is"));
            co_return;
        }
        try {
            RtcConfiguration configuration;
            configuration.iceServers = relays;
            // Under this policy WebRTC uses relayed addresses alone, which is why the STUN servers
            // are left out.
            configuration.iceTransportPolicy = QStringLiteral("relay");
            connection->setConfiguration(configuration);
        } catch (...) {
            debugLine(QStringLiteral("call relay only: ") + errorText(std::current_exception()));
        }
    } else if (allWays) {
        auto asking = relaysWithin(relayWait);
        const std::vector<RtcIceServer> relays = co_await asking;
        try {
            connection->setConfiguration(configurationWith(relays, QStringLiteral("all")));
            // Cleared after the configuration is accepted, so a refusal leaves the flag as it was.
            relayOnly_ = false;
        } catch (...) {
            debugLine(QStringLiteral("call all ways: ") + errorText(std::current_exception()));
        }
    }
}

// After an offer went out the flag stays up beyond this method, until onRestarted() takes the
// answer, onRestart() yields to theirs or forget() clears it.
QCoro::Task<> CallConnection::restart(bool relayOnly, bool allWays) {
    if (!connection_ || !call_.callId || restarting_) co_return;
    const QString id = *call_.callId;
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    // Out from here on, so that no second restart starts while the relays are asked for.
    restarting_ = true;
    auto configuring = guarded(owner_, reconfigure(connection, relayOnly, allWays));
    co_await configuring;
    // The relays may have taken long; with another call or connection in place this restart is no
    // longer wanted. forget() lowers the flag for a new call.
    if (call_.callId != id || connection_ != connection) co_return;
    try {
        // A failure here is survivable, since offerRestart() asks for an ICE restart in its offer
        // options as well.
        connection->restartIce();
    } catch (...) {
        debugLine(QStringLiteral("call restart: ") + errorText(std::current_exception()));
    }
    auto offering = attempt(offerRestart(connection, id, relayOnly));
    const Attempt<bool> offered = co_await offering;
    // False means that the call ended during the gathering, so nothing is announced. A failed
    // offer lowers the flag for another try, yet restartStarted() still goes out while the call is
    // connecting.
    if (offered && !*offered) co_return;
    if (!offered) {
        restarting_ = false;
        debugLine(QStringLiteral("call restart: ") + errorText(offered.failure()));
    }
    if (call_.still(id, CallPhase::connecting)) events_.restartStarted();
}

QCoro::Task<bool> CallConnection::offerRestart(std::shared_ptr<RtcPeerConnection> connection, QString id, bool relayOnly) {
    RtcOfferOptions options;
    options.iceRestart = true;
    auto offering = guarded(owner_, connection->createOffer(options));
    const RtcSessionDescription made = co_await offering;
    auto gathering = guarded(owner_, gather(connection, made, relayOnly ? std::chrono::milliseconds(gatherRelayOnly)
                                                                        : std::chrono::milliseconds(gatherRestart)));
    const QString sdp = candidates_.publicPart(co_await gathering);
    if (call_.callId != id || !call_.inProgress()) co_return false;
    auto sending = guarded(owner_, events_.postSignal(CallSignal::of(id, QStringLiteral("restart"), CallTries::wrap(sdp, tryKind_))));
    co_await sending;
    auto lan = guarded(owner_, sendLan());
    co_await lan;
    co_return true;
}

QCoro::Task<> CallConnection::onRestart(CallSignal signal) {
    if (call_.phase != CallPhase::connecting && call_.phase != CallPhase::connected) co_return;
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection) co_return;
    // Both restarted at once: the caller's restart wins.
    if (call_.outgoing && restarting_) co_return;
    // The callee gets here even with its own restart pending: lowering the flag makes
    // onRestarted() ignore a late answer to the offer that answerRestart() takes back.
    restarting_ = false;
    auto answering = attempt(answerRestart(connection, signal.call, signal.sdp));
    if (const Attempt<> answered = co_await answering; !answered)
        debugLine(QStringLiteral("call restart answer: ") + errorText(answered.failure()));
}

QCoro::Task<> CallConnection::answerRestart(std::shared_ptr<RtcPeerConnection> connection, QString id, QString offer) {
    if (connection->signalingState() == RtcSignalingState::haveLocalOffer) {
        auto rolling = guarded(owner_, connection->setLocalDescription(RtcSessionDescription{QStringLiteral("rollback"), {}}));
        co_await rolling;
    }
    const QString plain = CallTries::pick(offer, tryKind_);
    auto applying = guarded(owner_, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), plain}));
    co_await applying;
    auto answering = guarded(owner_, answerOn(connection, gatherRestart));
    const QString sdp = candidates_.publicPart(co_await answering);
    // Another call may have begun during the gathering; this answer must not go out for it.
    if (call_.callId != id) co_return;
    auto sending = guarded(owner_, events_.postSignal(CallSignal::of(id, QStringLiteral("restarted"), CallTries::wrap(sdp, tryKind_))));
    co_await sending;
    // Counted once the answer was posted; if posting throws, onRestart() logs it and the restart
    // is not counted.
    restartDone();
    auto lan = guarded(owner_, sendLan());
    co_await lan;
}

void CallConnection::restartDone() {
    ++restarts_;
    events_.restartCompleted();
}

QCoro::Task<> CallConnection::onRestarted(CallSignal signal) {
    // Without a pending restart an answer has no offer to match, so a repeated or late signal is
    // dropped.
    if (!restarting_ || !connection_) co_return;
    restarting_ = false;
    auto applying = applyAnswer(connection_, signal.sdp, QStringLiteral("call restarted"));
    if (co_await applying) restartDone();
}

// The lambda covers pick() too, so a failure there is logged like a refused description. The
// result tells onRestarted() whether the restart counts as done.
QCoro::Task<bool> CallConnection::applyAnswer(std::shared_ptr<RtcPeerConnection> connection, QString sdp, QString area) {
    auto applying = attempt([&] {
        const QString plain = CallTries::pick(sdp, tryKind_);
        return guarded(owner_, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("answer"), plain}));
    });
    const Attempt<> applied = co_await applying;
    if (!applied) debugLine(area + QStringLiteral(": ") + errorText(applied.failure()));
    co_return bool(applied);
}

}  // namespace velto
