/*
 * Runs one call at a time, from placing or ringing to its end. Messages enter through take(),
 * which collects their pieces and queues the whole signal on signalChain_; on() then sends it by
 * type to the part that handles it. The member's own actions change state_ and send signals
 * through sender_ and post_. The parts work on the same state_, so it is overwritten in place for
 * a new call. Coroutines check call id and phase again after their waits, since a hang-up or
 * another call can come between. Endings meet in end(), and known_ remembers settled calls so that
 * late signals do not revive them.
 */
#include "chat_advanced/src/calls/velto_calls.h"

#include "chat_simple/src/server/server_message.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// Cut to whole seconds: 1,999,999 µs gives 1. A time ahead of this clock gives zero or less, so
// take() treats such a message as fresh.
qint64 secondsSince(Timestamp then) { return (Clock::nowUtc().micros() - then.micros()) / 1000000; }

// The types signalOnControl accepts; a bye and its answer reach the engine by callbacks of their
// own.
bool ridesOnControl(const QString& type) {
    return type == QLatin1String("video-offer") || type == QLatin1String("video-answer") || type == QLatin1String("video");
}

// Looks at the raw piece, before any decoding. The space at the end keeps a longer word such as
// bye-ack from matching.
bool isByeFor(const CallState& call, const QString& text) {
    return call.callId && text.startsWith(CallPiece::prefix + *call.callId + QStringLiteral(".bye "));
}

}  // namespace

// The parts are handed references to each other. Members are initialised in the order the class
// declares them, not in the order of this list, so moving a declaration can hand a part something
// not yet built.
VeltoCalls::VeltoCalls(CallHost& host, RtcDevice* device, QObject* parent)
    : QObject(parent),
      host_(host),
      codec_(host_.keys(), [this](Json value) { return host_.prepare(std::move(value)); }),
      post_(new CallSignalPost(codec_, [this](qint64 to, QString body) { return host_.post(to, std::move(body)); }, this)),
      control_(controlHeard_),
      sender_(state_, *post_, control_, this),
      connection_(state_, control_, device, host_, *this, this),
      escalation_(state_, connection_, host_, *this, this),
      routeWatch_(state_, connection_, host_, *this, this),
      ending_(state_, control_, host_, this),
      media_(state_, connection_, sender_, device, *this, this),
      qualities_(state_, connection_, leveler_, *this, this),
      recorder_(state_, connection_, host_, *this, this) {}

void VeltoCalls::ControlHeard::controlOpened() { calls_.notify(); }

void VeltoCalls::ControlHeard::signalOnControl(const QString& callId, const QString& body) {
    // The task belongs to the engine, so it captures the engine and not this listener.
    VeltoCalls* calls = &calls_;
    startOwnedTask(calls, QStringLiteral("call control signal"), [calls, callId, body] {
        // Shares the chain with posted signals, so the two routes are handled one at a time and
        // cannot interleave at a wait.
        return calls->signalChain_.submit<void>([calls, callId, body]() -> QCoro::Task<> {
            const std::optional<CallSignal> signal = CallSignal::fromJson(json::fromText(body));
            // An id is required here, because without one a copy arriving by the other route could
            // not be recognised.
            if (!signal || signal->call != callId || !ridesOnControl(signal->type) || signal->id.isEmpty()) co_return;
            // openAndHandle() records its ids in the same memory, so whichever copy arrives first
            // is the one handled.
            if (calls->known_.seen(signal->id)) co_return;
            calls->known_.rememberSeen(signal->id);
            auto handling = guarded(calls, calls->on(*signal, calls->state_.peerUserId, Clock::nowUtc()));
            co_await handling;
        });
    });
}

// Handled at once instead of through signalChain_, so a bye ends the call even while an earlier
// signal is still being waited for.
void VeltoCalls::ControlHeard::byeOnControl(const QString& callId, const QString& reason) {
    CallSignal bye = CallSignal::of(callId, QStringLiteral("bye"));
    bye.reason = reason;
    try {
        calls_.onBye(bye, calls_.state_.peerUserId);
    } catch (...) {
        debugLine(QStringLiteral("call control bye: ") + errorText(std::current_exception()));
    }
}

void VeltoCalls::ControlHeard::byeAckOnControl(const QString& callId) { calls_.sender_.byeAnswered(callId, calls_.state_.peerUserId); }

QCoro::Task<> VeltoCalls::postSignal(CallSignal signal) { return sender_.signal(signal); }

void VeltoCalls::signalLater(CallSignal signal) { sender_.signalLater(signal); }

void VeltoCalls::applyQualities() {
    connection_.applyVideoQuality();
    connection_.applyAudioQuality();
}

void VeltoCalls::theirTrack(const RtcTrackEvent& event) {
    // A video track shows that their camera is on; another kind is taken as sound and goes to the
    // leveler.
    if (event.track->kind() == QLatin1String("video")) state_.theirVideoOn = true;
    else leveler_.start(connection_.peerConnection(), event.track);
    notify();
}

void VeltoCalls::connectionStateChanged(const QString& callId, RtcPeerConnectionState state) {
    // A report from the connection of an earlier call carries another id and is dropped. Before
    // the call is connected, escalation_ gets the state; afterwards routeWatch_ watches over it.
    if (state_.callId != callId) return;
    if (state_.phase == CallPhase::connected) routeWatch_.connectionStateChanged(state);
    else escalation_.connectionStateChanged(callId, state);
}

void VeltoCalls::iceStateChanged(const QString& callId, RtcIceConnectionState state) {
    if (state_.callId == callId) routeWatch_.iceStateChanged(state);
}

void VeltoCalls::restartStarted() { escalation_.awaitConnection(); }

void VeltoCalls::restartCompleted() { Q_EMIT restartDone(); }

// Needs a current call id. The bye goes out first, because end() takes the connection down.
void VeltoCalls::endWithBye(const QString& byeReason, const QString& statusText, const QString& outcome) {
    sender_.sendBye(*state_.callId, byeReason, state_.peerUserId);
    end(statusText, outcome);
}

void VeltoCalls::dropped() {
    endWithBye(QStringLiteral("dropped"), QStringLiteral("The call dropped."), QStringLiteral("completed"));
}

VeltoCalls::~VeltoCalls() {
    // Closed while every part is still here: closing may report the connection's state at once.
    const CallConnection::Down down = connection_.takeDown();
    if (down.connection) down.connection->close();
    if (down.stream)
        for (const auto& track : down.stream->getTracks()) track->stop();
}

void VeltoCalls::showStatus(const QString& words) {
    state_.status = words;
    notify();
}

// Prepares a fresh state but leaves the phase alone, so the caller must set it right afterwards;
// until then inProgress() answers as before. Callers make sure beforehand that no call is in
// progress.
void VeltoCalls::begin(qint64 peerUserId, const QString& callId, bool outgoing, bool video, const QString& name) {
    recorder_.forget();
    CallState next;
    next.callId = callId;
    next.peerUserId = peerUserId;
    next.peerName = !name.isEmpty() ? name : host_.nameOf(peerUserId);
    next.outgoing = outgoing;
    next.videoCall = video;
    next.startedAt = Clock::nowUtc();
    next.theirVideoOn = video;
    // The phase and its status stay until the caller moves on; their video starts are counted
    // over the life of the engine.
    next.phase = state_.phase;
    next.status = state_.status;
    next.theirVideoStarts = state_.theirVideoStarts;
    next.speakerOn = state_.speakerOn;
    next.frontCamera = state_.frontCamera;
    // Assigned in place because the parts were given this very object when they were built.
    state_ = next;
    // From here on, leftovers of the previous call go: its stored offer, connection, timers and
    // control words.
    offer_.clear();
    connection_.forget();
    escalation_.stop();
    routeWatch_.stop();
    control_.forget();
    media_.begin(video);
    host_.quickPoll(pollWhileSettingUp);
    // The host gets a question to ask, not a fixed answer, so it sees the call's end without being
    // told here.
    host_.busyWithCall([this] { return inProgress(); });
    // Listens once for the engine's life. Without a binding the flag stays false and the next call
    // tries again.
    if (!observing_ && AppLifecycle::hasBinding()) {
        observing_ = true;
        AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::detached && inProgress()) hangUp();
        });
    }
}

void VeltoCalls::markConnected(const QString& words) {
    state_.phase = CallPhase::connected;
    // Besides feeding the talk time, this being set is what makes hangUp() report the call as
    // completed.
    state_.connectedAt = Clock::nowUtc();
    state_.status = words;
    host_.quickPoll(pollWhileConnected);
    // The call clock on the screens moves once a second.
    ticker_ = Timer::periodic(std::chrono::seconds(1), [this] { notify(); }, this);
    state_.channelCount = connection_.readChannels();
    connection_.applyAudioQuality();
    routeWatch_.connected();
    media_.connected();
    notify();
}

// ---- Placing, answering, declining, hanging up ----

QCoro::Task<> VeltoCalls::call(qint64 peerUserId, QString name, bool video) {
    // A second call while one is in progress is ignored without a word, as is an id that is not
    // positive.
    if (inProgress() || peerUserId <= 0) co_return;
    const QString id = CallSignalPost::newId();
    begin(peerUserId, id, true, video, name);
    state_.phase = CallPhase::calling;
    state_.status = QStringLiteral("Calling…");
    notify();
    auto placing = attempt(placeCall(id, peerUserId, video));
    const Attempt<> placed = co_await placing;
    // A failure that arrives after the member hung up, or once another call has begun, must not
    // end the current one.
    if (placed || state_.callId != id || !inProgress()) co_return;
    const QString failure = errorText(placed.failure());
    // Voicemail is told from other failures by this word in the error text alone, so changing that
    // text changes the outcome.
    if (failure.contains(QLatin1String("voicemail"))) {
        state_.refusal = QStringLiteral("voicemail");
        end(QStringLiteral("Your call went to ") + state_.peerName + QStringLiteral("'s voicemail."), QStringLiteral("refused"));
    } else {
        end(QStringLiteral("Could not start the call: ") + failure, QStringLiteral("failed"));
    }
}

// Errors are left to call(), which turns them into the call's ending.
QCoro::Task<> VeltoCalls::placeCall(QString id, qint64 peerUserId, bool video) {
    auto opening = guarded(this, connection_.open(id, video));
    const std::shared_ptr<RtcPeerConnection> connection = co_await opening;
    auto offering = guarded(this, connection_.makeOffer(connection, video));
    const QString sdp = co_await offering;
    // Opening the connection and making the offer take time. If the member hung up meanwhile, no
    // offer goes out and the other side does not ring.
    if (state_.still(id, CallPhase::calling)) {
        CallSignal offer = CallSignal::of(id, QStringLiteral("offer"), sdp);
        offer.video = video;
        offer.canAddVideo = true;
        auto sending = guarded(this, post_->signal(offer, peerUserId));
        co_await sending;
        // Sent after the offer: the receiver's on() drops addresses for a call it does not have
        // yet.
        auto lan = guarded(this, connection_.sendLan());
        co_await lan;
    }
    // Checked again because the answer can arrive during the sends. onAnswer() has then already
    // cancelled the ring timer, and it must not be started afresh.
    if (state_.still(id, CallPhase::calling)) {
        ringTimer_ = Timer::singleShot(ringFor, [this, id] {
            if (!state_.still(id, CallPhase::calling)) return;
            sender_.sendBye(id, QStringLiteral("timeout"), state_.peerUserId);
            end(QStringLiteral("No answer."), QStringLiteral("missed"));
        });
    }
}

QCoro::Task<> VeltoCalls::accept() {
    if (state_.phase != CallPhase::ringing || !state_.callId) co_return;
    // A copy, since state_ may hold another call by the time the waits below are over.
    const QString id = *state_.callId;
    ringTimer_.cancel();
    state_.phase = CallPhase::connecting;
    state_.status = QStringLiteral("Connecting…");
    notify();
    // Told before the connection stands, so the member's other devices stop ringing at once.
    settledHere(id, QStringLiteral("answered"));
    auto answering = attempt(answerCall(id));
    const Attempt<> answered = co_await answering;
    if (answered || state_.callId != id || !inProgress()) co_return;
    const QString failure = errorText(answered.failure());
    // The bye goes ahead of end(), so the caller learns of the failure instead of waiting for a
    // connection.
    sender_.sendBye(id, QStringLiteral("error"), state_.peerUserId);
    end(QStringLiteral("Could not answer: ") + failure, QStringLiteral("failed"));
}

QCoro::Task<> VeltoCalls::answerCall(QString id) {
    auto opening = guarded(this, connection_.open(id, state_.videoCall));
    const std::shared_ptr<RtcPeerConnection> connection = co_await opening;
    // Answers the offer that onOffer() stored; begin() clears it for each new call.
    auto answering = guarded(this, connection_.answerOffer(connection, offer_));
    const QString sdp = co_await answering;
    if (!state_.still(id, CallPhase::connecting)) co_return;
    CallSignal answer = CallSignal::of(id, QStringLiteral("answer"), sdp);
    answer.canAddVideo = true;
    auto sending = guarded(this, post_->signal(answer, state_.peerUserId));
    co_await sending;
    auto lan = guarded(this, connection_.sendLan());
    co_await lan;
    // The call may have connected or ended during the sends, and then there is nothing left to
    // wait for.
    if (state_.still(id, CallPhase::connecting)) escalation_.awaitConnection();
}

// Works in the ringing phase alone. The caller gets a bye, the member's other devices get word,
// and then the call ends here.
void VeltoCalls::decline() {
    if (state_.phase != CallPhase::ringing || !state_.callId) return;
    const QString id = *state_.callId;
    sender_.sendBye(id, QStringLiteral("declined"), state_.peerUserId);
    settledHere(id, QStringLiteral("declined"));
    end(QStringLiteral("Declined."), QStringLiteral("declined"));
}

// Declines a call by its id without ringing it here.
QCoro::Task<> VeltoCalls::declineUnrung(qint64 fromUserId, QString callId) {
    if (known_.isOver(callId) || fromUserId <= 0) co_return;
    // Marked as over before the wait, so an offer that arrives while the bye is being sent is
    // ignored by onOffer().
    known_.putOver(callId);
    known_.unexpect(callId);
    auto sending = attempt([&] { return guarded(this, post_->sendBye(callId, QStringLiteral("declined"), fromUserId)); });
    // A failed bye is only logged; the member's other devices are still told below.
    if (const Attempt<> sent = co_await sending; !sent) debugLine(QStringLiteral("call bye: ") + errorText(sent.failure()));
    settledHere(callId, QStringLiteral("declined"));
}

void VeltoCalls::hangUp() {
    // Hanging up on a call that still rings is a decline, which also tells the member's other
    // devices.
    if (state_.phase == CallPhase::ringing) {
        decline();
        return;
    }
    if (!inProgress() || !state_.callId) return;
    sender_.sendBye(*state_.callId, QStringLiteral("hangup"), state_.peerUserId);
    // Connected at some time gives completed, still calling gives cancelled, and giving up while
    // connecting gives failed.
    const QString outcome = state_.connectedAt                   ? QStringLiteral("completed")
                            : state_.phase == CallPhase::calling ? QStringLiteral("cancelled")
                                                                 : QStringLiteral("failed");
    end(std::nullopt, outcome);
}

void VeltoCalls::reset() {
    // Leaves a running call untouched; the ended phase and its words stay for the screens until
    // this is called.
    if (state_.phase != CallPhase::ended) return;
    state_.phase = CallPhase::idle;
    state_.status.reset();
    notify();
}

// Keeps the member's choice for a call whose offer may not have arrived; onOffer() uses up a
// stored answer as soon as the call rings.
void VeltoCalls::expect(const QString& callId, bool answer) {
    known_.expect(callId, answer);
    if (answer) settledHere(callId, QStringLiteral("answered"));
}

void VeltoCalls::settledHere(const QString& callId, const QString& word) {
    const qint64 me = host_.me();
    // The first announcement for a call wins: when expect() has told it, the later accept() sends
    // nothing. The id is tested first, so without a valid one the single chance is not used up.
    if (me <= 0 || !known_.tellOnce(callId)) return;
    // Our own copy of the announcement comes back to this device too; it is dropped as seen.
    const QString nonce = CallSignalPost::newId();
    known_.rememberSeen(nonce);
    CallSignal told = CallSignal::of(callId, QStringLiteral("elsewhere"));
    told.reason = word;
    told.id = nonce;
    // Posted to the member's own id, which is how the other devices get it; onElsewhere() accepts
    // it from that id alone.
    startOwnedTask(this, QStringLiteral("call elsewhere"), [this, told, me] { return post_->send(told, me); });
}

void VeltoCalls::end(std::optional<QString> statusText, const QString& outcome, bool log) {
    // Makes a second ending harmless: a bye that crosses with our own hang-up finds the call over,
    // and the first outcome stands.
    if (!inProgress()) return;
    ringTimer_.cancel();
    escalation_.stop();
    routeWatch_.stop();
    leveler_.stop();
    leveler_.held = false;
    ticker_.cancel();
    recorder_.finish();
    state_.phase = CallPhase::ended;
    state_.musicMode = false;
    state_.status = std::move(statusText);
    state_.outcome = outcome;
    host_.quickPoll(std::nullopt);
    host_.callEnded();
    // A repeat of the offer that arrives late is then ignored instead of ringing again.
    if (state_.callId) known_.putOver(*state_.callId);
    notify();
    state_.theyRecord = false;
    state_.theyMuted = false;

    std::optional<CallLogEntry> entry;
    // Filled in before takeDown() below, while connection_ can still say whether our video is on.
    // Video on either side at the end is enough for that field.
    if (log && state_.callId) {
        entry = CallLogEntry{*state_.callId,    state_.peerUserId,  state_.outgoing,
                             state_.videoCall,  connection_.videoOn() || state_.theirVideoOn,
                             state_.startedAt,  state_.connectedAt, Clock::nowUtc(),
                             state_.outcome,    state_.refusal};
    }
    state_.theirScreen = false;
    control_.dropWords();
    // takeDown() passes the connection on to ending_, which receives it together with the log
    // entry, empty when nothing is to be logged.
    ending_.tearDown(state_.callId.value_or(QString()), connection_.takeDown(), entry);
}

// ---- Receiving ----

bool VeltoCalls::take(const ServerMessage& message) {
    // False means an ordinary message. True means the line belonged to a call, even when it is too
    // old, incomplete or a repeat.
    if (!CallSignalCodec::isSignal(message.body)) return false;
    if (secondsSince(message.sentAt) > linesKept.count()) {
        // Late pieces of a bye of the current call still end it.
        if (!inProgress() || !isByeFor(state_, message.body)) return true;
    }
    const std::optional<QString> payload = codec_.feed(message.body);
    // Pieces are still missing; the codec keeps what it has until the rest arrives.
    if (!payload) return true;
    const qint64 from = message.fromUserId;
    const Timestamp at = message.sentAt;
    // Copied out because the task below may run after message is gone.
    const QString whole = *payload;
    startOwnedTask(this, QStringLiteral("call signal"), [this, whole, from, at] {
        // One signal is finished before the next is opened, so addresses sent behind an offer are
        // not handled ahead of it.
        return signalChain_.submit<void>([this, whole, from, at] { return openAndHandle(whole, from, at); });
    });
    return true;
}

QCoro::Task<> VeltoCalls::openAndHandle(QString payload, qint64 fromUserId, Timestamp at) {
    auto opening = guarded(this, codec_.open(payload, fromUserId));
    const std::optional<CallSignal> signal = co_await opening;
    if (!signal) co_return;
    if (!signal->id.isEmpty()) {
        if (known_.seen(signal->id)) co_return;
        // Remembered before handling, so a signal whose handling fails is not tried again when a
        // copy arrives. A signal without an id skips this check.
        known_.rememberSeen(signal->id);
    }
    auto handling = guarded(this, on(*signal, fromUserId, at));
    co_await handling;
}

QCoro::Task<> VeltoCalls::on(CallSignal signal, qint64 fromUserId, Timestamp at) {
    // Refers into the by-value parameter, which the coroutine keeps alive across its waits.
    const QString& type = signal.type;
    // File signals go to their hook whatever the call is doing; without a hook they are dropped.
    if (type.startsWith(QLatin1String("file-"))) {
        if (hooks.onFileSignal) hooks.onFileSignal(signal, fromUserId);
        co_return;
    }
    if (type == QLatin1String("offer")) {
        if (!signal.only.isEmpty()) co_return;
        auto offered = onOffer(signal, fromUserId, at);
        co_await offered;
        co_return;
    }
    if (type == QLatin1String("elsewhere")) {
        onElsewhere(signal, fromUserId);
        co_return;
    }
    // Offers and word from other devices were dealt with above, since they may concern a call this
    // device does not have.
    const bool ofThisCall = state_.callId && signal.call == *state_.callId;
    // Whoever is not the other party has no say in this call.
    if (ofThisCall && fromUserId != state_.peerUserId) co_return;
    if (ofThisCall && signal.canAddVideo) state_.theyAddVideo = true;
    // A bye and its answer are let through for other calls too: one for a call already over here
    // must still be acknowledged.
    if (type == QLatin1String("bye")) {
        onBye(signal, fromUserId);
    } else if (type == QLatin1String("bye-ack")) {
        sender_.byeAnswered(signal.call, fromUserId);
    } else if (!ofThisCall) {
        co_return;
    } else if (type == QLatin1String("ringing")) {
        if (state_.phase == CallPhase::calling) showStatus(QStringLiteral("Ringing…"));
    } else if (type == QLatin1String("answer")) {
        // onAnswer() leaves the calling phase before its first wait, so a second answer is dropped
        // here.
        if (!state_.outgoing || state_.phase != CallPhase::calling) co_return;
        auto answered = onAnswer(signal);
        co_await answered;
    } else if (type == QLatin1String("candidate") || type == QLatin1String("lan")) {
        auto taking = connection_.takeAddresses(signal.sdp);
        co_await taking;
    } else if (type == QLatin1String("restart")) {
        auto restarting = connection_.onRestart(signal);
        co_await restarting;
    } else if (type == QLatin1String("restarted")) {
        auto restarted = connection_.onRestarted(signal);
        co_await restarted;
    } else if (type == QLatin1String("video-offer")) {
        auto offered = media_.onVideoOffer(signal);
        co_await offered;
    } else if (type == QLatin1String("video-answer")) {
        auto answered = connection_.takeVideoAnswer(signal.sdp);
        co_await answered;
    } else if (type == QLatin1String("video")) {
        media_.theirState(signal.reason);
    } else if (type == QLatin1String("rec") || type == QLatin1String("mute")) {
        (type == QLatin1String("rec") ? state_.theyRecord : state_.theyMuted) = signal.reason == QLatin1String("on");
        notify();
    } else if (type == QLatin1String("quality")) {
        qualities_.theirQuality(signal.reason);
    } else if (type == QLatin1String("busy")) {
        // Once the call has been answered, a late busy no longer ends it.
        if (state_.outgoing && state_.phase == CallPhase::calling)
            end(state_.peerName + QStringLiteral(" is on another call."), QStringLiteral("busy"));
    }
}

QCoro::Task<> VeltoCalls::onOffer(CallSignal signal, qint64 fromUserId, Timestamp at) {
    const QString id = signal.call;
    if (known_.isOver(id)) co_return;
    std::optional<QString> settled;
    // An answer the member has already given here goes first; otherwise the hook may know that the
    // call was settled elsewhere.
    if (!known_.answers(id) && hooks.settled) settled = hooks.settled(id);
    if (settled) {
        known_.putOver(id);
        if (*settled == QLatin1String("declined")) {
            settledHere(id, QStringLiteral("declined"));
            auto sending = guarded(this, post_->sendBye(id, QStringLiteral("declined"), fromUserId));
            co_await sending;
        }
        co_return;
    }
    // A caller the member hides from gets neither the busy nor the ringing signal, though the call
    // can still ring here.
    const bool hidden = host_.hidesFrom(fromUserId);
    if (inProgress()) {
        // A repeat of the current offer is ignored; anyone else hears that the line is busy.
        if (id != state_.callId && !hidden) {
            auto sending = guarded(this, post_->signal(CallSignal::of(id, QStringLiteral("busy")), fromUserId));
            co_await sending;
        }
        co_return;
    }
    begin(fromUserId, id, false, signal.video, QString());
    // Counted from when the offer was sent, but not later than now: sent at 12:00:00 and handled
    // at 12:00:20 it starts at 12:00:00, while a sender's clock running ahead gives the present
    // time.
    state_.startedAt = std::min(at, Clock::nowUtc());
    state_.theyAddVideo = signal.canAddVideo;
    // Set after begin(), which empties it, and kept for answerCall().
    offer_ = signal.sdp;
    state_.phase = CallPhase::ringing;
    state_.status = (signal.video ? QStringLiteral("Velto video call from ") : QStringLiteral("Velto call from ")) + state_.peerName;
    notify();
    if (!hidden) signalLater(CallSignal::of(id, QStringLiteral("ringing")));
    // Runs out on this side without sending a bye; the caller's own timer in placeCall() sends
    // one.
    ringTimer_ = Timer::singleShot(ringFor, [this, id] {
        if (state_.still(id, CallPhase::ringing))
            end(QStringLiteral("Missed call from ") + state_.peerName + QLatin1Char('.'), QStringLiteral("missed"));
    });
    if (hooks.onRing) hooks.onRing();
    // Comes last because accept() does nothing unless the phase is already ringing.
    if (known_.takeAnswer(id)) startOwnedTask(this, QStringLiteral("call answer"), [this] { return accept(); });
}

QCoro::Task<> VeltoCalls::onAnswer(CallSignal signal) {
    // on() has checked that the signal belongs to the current call, so the id is there.
    const QString id = *state_.callId;
    ringTimer_.cancel();
    state_.phase = CallPhase::connecting;
    state_.status = QStringLiteral("Connecting…");
    notify();
    auto taking = attempt(guarded(this, connection_.takeAnswer(id, signal.sdp)));
    const Attempt<bool> taken = co_await taking;
    if (taken) {
        // False from takeAnswer() is not treated as a failure: the phase stays as it is and no
        // wait for the connection begins.
        if (*taken && state_.still(id, CallPhase::connecting)) escalation_.awaitConnection();
        co_return;
    }
    if (!state_.still(id, CallPhase::connecting)) co_return;
    sender_.sendBye(id, QStringLiteral("failed"), state_.peerUserId);
    end(QStringLiteral("Could not connect: ") + errorText(taken.failure()), QStringLiteral("failed"));
}

void VeltoCalls::onBye(const CallSignal& signal, qint64 fromUserId) {
    // Acknowledged whatever the state here, so a repeated bye gets its answer too.
    sender_.ackBye(signal.call, fromUserId);
    // Done for unknown calls as well: when the bye overtakes its offer, the offer no longer rings.
    known_.putOver(signal.call);
    if (signal.call != state_.callId || !inProgress()) return;
    // Worked out before end() changes the phase, as the words and the outcome are drawn from the
    // state the call was in.
    const CallEnding::AfterBye after = CallEnding::afterBye(state_, signal.reason);
    if (after.refusal) state_.refusal = *after.refusal;
    end(after.statusText, after.outcome);
}

void VeltoCalls::onElsewhere(const CallSignal& signal, qint64 fromUserId) {
    // Only the member's own devices speak for the member.
    const qint64 me = host_.me();
    if (fromUserId != me || me <= 0) return;
    const bool ofThisCall = signal.call == state_.callId;
    // The word can arrive before the offer does; marking the call as over keeps this device from
    // ringing later.
    if (!ofThisCall) {
        known_.putOver(signal.call);
        return;
    }
    const CallPhase phase = state_.phase;
    // An incoming call that is connecting or connected was taken on this very device, so it is not
    // marked as over.
    if (phase != CallPhase::connecting && phase != CallPhase::connected && !state_.outgoing) known_.putOver(signal.call);
    if (state_.outgoing || phase != CallPhase::ringing) return;
    // Another device of the member took the call: this one ends quietly, with no call log.
    end(signal.reason == QLatin1String("declined") ? QStringLiteral("Declined on another device.")
                                                   : QStringLiteral("Answered on another device."),
        QStringLiteral("elsewhere"), false);
}

}  // namespace velto
