// The call's media and peer connection: opening them, making and gathering descriptions, the
// candidates that go out (private-network ones apart, in "lan" signals) and come in, and the
// ICE restarts.
#include "chat_advanced/src/services/calls/call_addresses.h"
#include "chat_advanced/src/services/calls/call_tries.h"
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>

namespace velto {

namespace {

CallSignal signalOf(const QString& callId, const QString& type, QString sdp) {
    CallSignal signal;
    signal.call = callId;
    signal.type = type;
    signal.sdp = std::move(sdp);
    return signal;
}

}  // namespace

// STUN servers come first, then the relays. Without a policy the configuration keeps its default,
// and an empty STUN list adds no server entry.
RtcConfiguration VeltoCalls::configurationWith(const std::vector<RtcIceServer>& relays, std::optional<QString> policy) const {
    RtcConfiguration configuration;
    if (!setup_.stunServers.isEmpty()) configuration.iceServers.push_back(RtcIceServer{setup_.stunServers, {}, {}});
    for (const RtcIceServer& relay : relays) configuration.iceServers.push_back(relay);
    if (policy) configuration.iceTransportPolicy = *policy;
    return configuration;
}

// Asks for relay servers without letting a failure stop the call: no provider, an error or a
// passed limit all give an empty list. With no limit it waits as long as the request takes.
QCoro::Task<std::vector<RtcIceServer>> VeltoCalls::relaysWithin(std::optional<std::chrono::milliseconds> limit) {
    if (!setup_.relayServers) co_return std::vector<RtcIceServer>();
    try {
        // Named, and no conditional between two tasks: see the g++ 12 note in tasks.h.
        QCoro::Task<std::vector<RtcIceServer>> call = setup_.relayServers();
        if (limit) call = withTimeLimit(std::move(call), *limit);
        auto asking = guarded(this, std::move(call));
        const std::vector<RtcIceServer> relays = co_await asking;
        co_return relays;
    } catch (const OwnerGone&) {
        // Must stand before the catch-all, which would otherwise swallow it and let the coroutine
        // carry on for an owner that is gone. The other handlers in these coroutines keep the same
        // order.
        throw;
    } catch (...) {
        debugLine(QStringLiteral("call relay: ") + failureText(std::current_exception()));
    }
    co_return std::vector<RtcIceServer>();
}

// Prepares a call in a fixed order: route, relays, media, connection. It throws when the device
// cannot call or the call ended meanwhile. The tracks and handlers are in place before it returns,
// so the first description covers the media and no early event is missed.
QCoro::Task<std::shared_ptr<RtcPeerConnection>> VeltoCalls::open(QString callId, bool video) {
    if (!setup_.openMedia || !setup_.openConnection) throw std::runtime_error("calls are not available on this device");
    storedRoute_ = setup_.storedRoute ? setup_.storedRoute(peerUserId_) : std::nullopt;
    std::vector<RtcIceServer> relays;
    // A peer last reached directly is tried without relays, which saves the wait for them. If that
    // stalls, `stalled` restarts with relays included.
    if (storedRoute_ != CallRoute::direct) {
        auto asking = relaysWithin(relayWait);
        relays = co_await asking;
    }
    MediaConstraints constraints;
    constraints.audio = true;
    constraints.video = video;
    auto opening = guarded(this, setup_.openMedia(constraints));
    const std::shared_ptr<MediaStream> stream = co_await opening;
    // The call can end while the media is being opened. `end` could not stop this stream, as
    // `localStream_` was not set yet, so its tracks are stopped here; otherwise the microphone or
    // camera would stay on.
    if (callId_ != callId || !inProgress()) {
        for (const auto& track : stream->getTracks()) track->stop();
        throw std::runtime_error("the call is over");
    }
    localStream_ = stream;
    videoOn_ = video;
    std::shared_ptr<RtcPeerConnection> connection = setup_.openConnection(configurationWith(relays, std::nullopt));
    if (!connection) throw std::runtime_error("calls are not available on this device");
    connection_ = connection;
    for (const auto& track : stream->getTracks()) connection->addTrack(track, stream);
    try {
        RtcDataChannelInit control;
        // A negotiated channel is created by both sides under the same id and is not announced
        // through `onDataChannel`. That handler therefore only has to look for the words channel.
        control.negotiated = true;
        control.id = controlChannelId;
        control_.watch(connection->createDataChannel(controlLabel, control), callId);
    } catch (...) {
        // The call can do without its control channel, so a failure here is logged and the media
        // goes on.
        debugLine(QStringLiteral("call control channel: ") + failureText(std::current_exception()));
    }
    watchConnection(*connection, callId);
    co_return connection;
}

// The candidate and state handlers carry the call id they were made for, so a late report from an
// earlier call's connection is dropped when it no longer matches `callId_`.
void VeltoCalls::watchConnection(RtcPeerConnection& connection, const QString& callId) {
    connection.onIceCandidate = [this, callId](const std::optional<RtcIceCandidate>& candidate) { foundOne(callId, candidate); };
    connection.onDataChannel = [this](std::shared_ptr<RtcDataChannel> channel) {
        if (channel->label() == wordsLabel) control_.watchWords(std::move(channel));
    };
    connection.onTrack = [this](const RtcTrackEvent& event) { theirTrack(event); };
    connection.onConnectionStateChange = [this, callId](RtcPeerConnectionState state) { connectionStateChanged(callId, state); };
}

void VeltoCalls::theirTrack(const RtcTrackEvent& event) {
    // A track without a stream has nothing to show, and the stream with this id must not replace
    // the peer's own in `theirStream_`.
    if (event.streams.empty() || event.streams.front()->id() == QLatin1String("bw-bubble")) return;
    theirStream_ = event.streams.front();
    if (event.track->kind() == QLatin1String("video")) theirVideoOn_ = true;
    notify();
}

// Sets the local description and waits up to `limit` for addresses, so that most can travel inside
// the description. A completed gathering ends the wait early.
QCoro::Task<QString> VeltoCalls::gather(std::shared_ptr<RtcPeerConnection> connection, RtcSessionDescription description,
                                        std::chrono::milliseconds limit) {
    auto gathered = std::make_shared<Completion<>>();
    gathering_ = gathered;
    // Set before the local description, because setting that starts the gathering, which could
    // otherwise complete unseen and leave the wait to run its full limit.
    connection->onIceGatheringStateChange = [gathered](RtcIceGatheringState state) {
        if (state == RtcIceGatheringState::complete) gathered->complete();
    };
    auto setting = guarded(this, connection->setLocalDescription(description));
    co_await setting;
    try {
        auto waiting = guarded(this, gathered->wait(limit));
        co_await waiting;
    } catch (const TimeoutException&) {
        // Running out of time is no failure: what was found so far goes, the rest trickles.
    }
    // From here `foundOne` passes candidates on. Those found earlier are already in the local
    // description read next.
    gathered_ = true;
    const std::optional<RtcSessionDescription> local = connection->localDescription();
    // The connection's own copy holds the candidates gathered so far; the description passed in is
    // only the fallback.
    co_return local && !local->sdp.isEmpty() ? local->sdp : description.sdp;
}

// The remote offer must already be set on the connection, since an answer is made from it.
QCoro::Task<QString> VeltoCalls::answerOn(std::shared_ptr<RtcPeerConnection> connection, std::chrono::milliseconds limit) {
    auto answering = guarded(this, connection->createAnswer());
    const RtcSessionDescription answer = co_await answering;
    auto gathering = guarded(this, gather(connection, answer, limit));
    co_return co_await gathering;
}

// Returns the description without its private-network addresses and queues those in `lanToSend_`.
// They reach the peer only when `sendLan` runs, so callers post the description first and then
// call that.
QString VeltoCalls::publicPart(const QString& sdp) {
    auto [kept, lan] = CallAddresses::split(sdp);
    lanToSend_.append(lan);
    return kept;
}

QCoro::Task<> VeltoCalls::sendLan() {
    if (!callId_ || lanToSend_.isEmpty()) co_return;
    // Emptied before the wait, so an overlapping call cannot send the same lines twice and lines
    // added meanwhile stay queued for the next one.
    const QStringList lines = std::exchange(lanToSend_, QStringList());
    lanSent_.append(lines);
    auto sending = guarded(this, post_->signal(signalOf(*callId_, QStringLiteral("lan"), lines.join(QLatin1Char('\n'))), peerUserId_));
    co_await sending;
}

QCoro::Task<> VeltoCalls::theirDescription(std::shared_ptr<RtcPeerConnection> connection, QString sdp) {
    // The mid is taken before any parked address is added, because the address lines arrive
    // without one and `addTheir` fills it in.
    if (const auto mid = CallAddresses::firstMid(sdp)) theirMid_ = *mid;
    theirSet_ = true;
    // With `theirSet_` already true, addresses that arrive during this loop go straight to the
    // connection instead of into the parked list.
    const QStringList parked = std::exchange(theirPending_, QStringList());
    for (const QString& line : parked) co_await addTheir(connection, line);
}

// Takes one address per line and skips blank ones. Addresses can overtake the description they
// belong to, and a connection refuses candidates before its remote description is set, so early
// ones are parked.
QCoro::Task<> VeltoCalls::takeAddresses(QString text) {
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (connection_ && theirSet_) co_await addTheir(connection_, line);
        else theirPending_.append(line);
    }
}

QCoro::Task<> VeltoCalls::addTheir(std::shared_ptr<RtcPeerConnection> connection, QString line) {
    // An address copied from a description reads "a=candidate:…", while the connection expects it
    // to begin at "candidate:".
    if (line.startsWith(QLatin1String("a="))) line = line.mid(2);
    try {
        auto adding = connection->addIceCandidate(RtcIceCandidate{line, theirMid_, 0});
        co_await adding;
    } catch (...) {
        // One refused address is logged and the others are still tried.
        debugLine(QStringLiteral("call address: ") + failureText(std::current_exception()));
    }
}

void VeltoCalls::foundOne(const QString& callId, const std::optional<RtcIceCandidate>& candidate) {
    // A missing or empty candidate only marks the end of gathering. Before `gathered_` is set,
    // candidates travel in the description, so sending them here too would be needless.
    if (!candidate || candidate->candidate.isEmpty() || !gathered_ || callId_ != callId) return;
    found_.append(candidate->candidate);
    // The first candidate starts the timer and later ones do not push it back, so a steady stream
    // of them cannot delay the batch.
    if (!foundTimer_.isActive()) foundTimer_ = Timer::singleShot(candidateBatch, [this] { sendFound(); }, this);
}

// Sends one batch as at most two signals. With one private and two other addresses, the two go
// together as "candidate", joined by a line break, and the private one joins the "lan" queue.
void VeltoCalls::sendFound() {
    const QStringList batch = std::exchange(found_, QStringList());
    if (!callId_ || batch.isEmpty()) return;
    QStringList open;
    for (const QString& line : batch) {
        if (CallAddresses::isPrivateV4(line)) lanToSend_.append(line);
        else open.append(line);
    }
    if (!open.isEmpty()) signalLater(signalOf(*callId_, QStringLiteral("candidate"), open.join(QLatin1Char('\n'))));
    // Started even when this batch had no private address: the queue may hold some from a
    // description, and an empty queue returns at once.
    startOwnedTask(this, QStringLiteral("call signal"), [this] { return sendLan(); });
}

// Changes which ways the connection may use before a restart. `relayOnly` takes precedence over
// `allWays`, and with neither the configuration stays as it is. Failures are logged and the
// restart goes ahead.
QCoro::Task<> VeltoCalls::reconfigure(std::shared_ptr<RtcPeerConnection> connection, bool relayOnly, bool allWays) {
    if (relayOnly) {
        // Set before the relays are known, and kept even if none come, so that the next stall ends
        // in `giveUp` rather than another relay restart.
        relayOnly_ = true;
        status_ = QStringLiteral("Connecting through the server…");
        notify();
        // No time limit here, unlike when opening: without a relay this step has nothing to switch
        // to.
        auto asking = relaysWithin(std::nullopt);
        const std::vector<RtcIceServer> relays = co_await asking;
        if (relays.empty()) {
            debugLine(QStringLiteral("call relay only: the server gave no relay; restarting with what there is"));
            co_return;
        }
        try {
            // Built afresh without the STUN servers, since the "relay" policy uses only relayed
            // addresses.
            RtcConfiguration configuration;
            configuration.iceServers = relays;
            configuration.iceTransportPolicy = QStringLiteral("relay");
            connection->setConfiguration(configuration);
        } catch (...) {
            debugLine(QStringLiteral("call relay only: ") + failureText(std::current_exception()));
        }
    } else if (allWays) {
        auto asking = relaysWithin(relayWait);
        const std::vector<RtcIceServer> relays = co_await asking;
        try {
            // The policy is named outright so that an earlier "relay" does not linger, and
            // `relayOnly_` is cleared only once the change was accepted.
            connection->setConfiguration(configurationWith(relays, QStringLiteral("all")));
            relayOnly_ = false;
        } catch (...) {
            debugLine(QStringLiteral("call all ways: ") + failureText(std::current_exception()));
        }
    }
}

// Makes a fresh ICE offer on the same connection and posts it as "restart". `restarting_` stays
// set until the answer comes, the attempt fails or the peer's own restart is accepted; until then
// further restarts return at once.
QCoro::Task<> VeltoCalls::restart(bool relayOnly, bool allWays) {
    if (!connection_ || !callId_ || restarting_) co_return;
    const QString id = *callId_;
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    // Out from here on, so that no second restart starts while the relays are asked for.
    restarting_ = true;
    auto configuring = guarded(this, reconfigure(connection, relayOnly, allWays));
    co_await configuring;
    // While the relays were asked for, the call may have ended or been given another connection,
    // which this restart must leave alone.
    if (callId_ != id || connection_ != connection) co_return;
    try {
        connection->restartIce();
    } catch (...) {
        // Not fatal, as the offer below asks for an ICE restart through its own option too.
        debugLine(QStringLiteral("call restart: ") + failureText(std::current_exception()));
    }
    try {
        RtcOfferOptions options;
        options.iceRestart = true;
        auto offering = guarded(this, connection->createOffer(options));
        const RtcSessionDescription made = co_await offering;
        auto gathering = guarded(this, gather(connection, made, relayOnly ? std::chrono::milliseconds(gatherRelayOnly)
                                                                          : std::chrono::milliseconds(gatherRestart)));
        const QString sdp = publicPart(co_await gathering);
        if (callId_ != id || !inProgress()) co_return;
        auto sending = guarded(this, post_->signal(signalOf(id, QStringLiteral("restart"), CallTries::wrap(sdp, tryKind_)), peerUserId_));
        co_await sending;
        auto lan = guarded(this, sendLan());
        co_await lan;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // No answer will come for an offer that failed, so the flag is cleared to let the next
        // restart start.
        restarting_ = false;
        debugLine(QStringLiteral("call restart: ") + failureText(std::current_exception()));
    }
    // A call still connecting gets new time limits, even after a failed attempt, so the escalation
    // goes on. A call that was already connected is not put back under them.
    if (still(id, CallPhase::connecting)) awaitConnection();
}

QCoro::Task<> VeltoCalls::onRestart(CallSignal signal) {
    if (phase_ != CallPhase::connecting && phase_ != CallPhase::connected) co_return;
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection) co_return;
    // Both restarted at once: the caller's restart wins.
    if (outgoing_ && restarting_) co_return;
    // An own restart gives way here, so a late "restarted" for it is ignored by `onRestarted`.
    restarting_ = false;
    const QString id = signal.call;
    try {
        // With an own offer still open, the connection is not ready for the peer's, so that offer
        // is rolled back first.
        if (connection->signalingState() == RtcSignalingState::haveLocalOffer) {
            auto rolling = guarded(this, connection->setLocalDescription(RtcSessionDescription{QStringLiteral("rollback"), {}}));
            co_await rolling;
        }
        const QString plain = CallTries::pick(signal.sdp, tryKind_);
        auto applying = guarded(this, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), plain}));
        co_await applying;
        auto answering = guarded(this, answerOn(connection, gatherRestart));
        const QString sdp = publicPart(co_await answering);
        // The call may have changed during the gathering; an answer for the old one is not sent.
        if (callId_ != id) co_return;
        auto sending = guarded(this, post_->signal(signalOf(id, QStringLiteral("restarted"), CallTries::wrap(sdp, tryKind_)), peerUserId_));
        co_await sending;
        auto lan = guarded(this, sendLan());
        co_await lan;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("call restart answer: ") + failureText(std::current_exception()));
    }
}

QCoro::Task<> VeltoCalls::onRestarted(CallSignal signal) {
    if (!restarting_ || !connection_) co_return;
    // Cleared before the answer is applied, so a repeated "restarted" that arrives during the wait
    // is ignored.
    restarting_ = false;
    auto applying = applyAnswer(connection_, signal.sdp, QStringLiteral("call restarted"));
    co_await applying;
}

// Applies the peer's answer. A refused one is only logged under `area`; the caller gets no error,
// and a call that is still connecting is left to its timers.
QCoro::Task<> VeltoCalls::applyAnswer(std::shared_ptr<RtcPeerConnection> connection, QString sdp, QString area) {
    try {
        const QString plain = CallTries::pick(sdp, tryKind_);
        auto applying = guarded(this, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("answer"), plain}));
        co_await applying;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(area + QStringLiteral(": ") + failureText(std::current_exception()));
    }
}

}  // namespace velto
