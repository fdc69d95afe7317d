/*
 * Drives one call at a time from placing or ringing to its end, and turns incoming chat lines into
 * steps of that call. Lines enter through take(), which joins their pieces; a serial queue then
 * opens each signal and on() sends it to its handler. call() and onOffer() both start from
 * begin(), which clears the state of the call before. The phase and the call id are the shared
 * state: the coroutines here check them again after waiting, because a hang-up, a bye or a new
 * call can come in between. Finished calls are remembered in known_, so late or repeated signals
 * do not revive them.
 */
#include "chat_advanced/src/services/calls/velto_calls.h"

#include "chat_advanced/src/services/calls/call_tries.h"
#include "chat_simple/src/server/server_message.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>

namespace velto {

namespace {

// Whole seconds, with the fraction dropped: a line sent 120.9 s ago counts as 120 and still passes
// a limit of 120. A time ahead of this clock gives zero or less, so it never counts as old.
qint64 secondsSince(Timestamp then) { return (Clock::nowUtc().micros() - then.micros()) / 1000000; }

CallSignal signalOf(const QString& callId, const QString& type) {
    CallSignal signal;
    signal.call = callId;
    signal.type = type;
    return signal;
}

}  // namespace

// Members are built in the order the class declares them, so setup_ is ready when codec_
// dereferences setup_.keys, which must not be null. controlHeard() runs before the call state
// below control_ exists: its callbacks may capture this object, but it must not read that state
// yet.
VeltoCalls::VeltoCalls(Setup setup, QObject* parent)
    : QObject(parent),
      setup_(std::move(setup)),
      codec_(*setup_.keys, setup_.prepare),
      post_(new CallSignalPost(codec_, setup_.post, this)),
      control_(controlHeard()) {}

// Releases the connection and the local media only. No bye is sent and no outcome is set here; a
// call that should end properly has to go through hangUp() first.
VeltoCalls::~VeltoCalls() {
    if (connection_) connection_->close();
    if (localStream_)
        for (const auto& track : localStream_->getTracks()) track->stop();
}

// The phase is checked as well as the connect time, so an ended call reads zero even while
// connectedAt_ is still set.
std::chrono::milliseconds VeltoCalls::length() const {
    if (!connectedAt_ || phase_ != CallPhase::connected) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(Clock::nowUtc().millis() - connectedAt_->millis());
}

QString VeltoCalls::failureText(std::exception_ptr error) { return errorText(error); }

// Clears what the previous call left behind, for outgoing and incoming calls alike; a new field
// that belongs to one call needs its reset here. The phase, the status and the ring timer are left
// to the caller, which sets them right after. An empty name is looked up through nameOf, and stays
// empty without that hook.
void VeltoCalls::begin(qint64 peerUserId, const QString& callId, bool outgoing, bool video, const QString& name) {
    callId_ = callId;
    peerUserId_ = peerUserId;
    peerName_ = !name.isEmpty() ? name : setup_.nameOf ? setup_.nameOf(peerUserId) : QString();
    outgoing_ = outgoing;
    videoCall_ = video;
    outcome_.clear();
    refusal_.clear();
    startedAt_ = Clock::nowUtc();
    connectedAt_.reset();
    videoOn_ = false;
    theirVideoOn_ = video;
    theirScreen_ = false;
    theyRecord_ = false;
    theyMuted_ = false;
    theyAddVideo_ = false;
    offer_.clear();
    theirStream_.reset();
    gathered_ = false;
    found_.clear();
    foundTimer_.cancel();
    lanToSend_.clear();
    lanSent_.clear();
    theirPending_.clear();
    theirSet_ = false;
    theirMid_ = QStringLiteral("0");
    tryKind_.reset();
    relayOnly_ = false;
    storedRoute_.reset();
    triedAllWays_ = false;
    restarting_ = false;
    control_.forget();
    theirVideo_ = video ? QStringLiteral("on") : QString();
    if (setup_.quickPoll) setup_.quickPoll(pollWhileSettingUp);
    // Hands over a question, not a value: the answer follows phase_, so nothing has to be
    // withdrawn when the call ends.
    if (setup_.busyWithCall) setup_.busyWithCall([this] { return inProgress(); });
    // The listener is added once and serves all later calls. Without a binding the flag stays
    // false, and the next call tries again.
    if (!observing_ && AppLifecycle::hasBinding()) {
        observing_ = true;
        AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
    }
}

void VeltoCalls::signalLater(CallSignal signal) {
    // The addressee is copied now, since a later call may have replaced peerUserId_ by the time
    // the signal goes out.
    const qint64 to = peerUserId_;
    startOwnedTask(this, QStringLiteral("call signal"), [this, signal, to] { return post_->signal(signal, to); });
}

// ---- Placing, answering, declining, hanging up ----

QCoro::Task<> VeltoCalls::call(qint64 peerUserId, QString name, bool video) {
    // Nothing is awaited between this check and the change to the calling phase, so a second tap
    // finds the call in progress and returns without a status.
    if (inProgress() || peerUserId <= 0) co_return;
    const QString id = CallSignalPost::newId();
    begin(peerUserId, id, true, video, name);
    phase_ = CallPhase::calling;
    status_ = QStringLiteral("Calling…");
    notify();
    std::optional<QString> failure;
    try {
        auto opening = guarded(this, open(id, video));
        const std::shared_ptr<RtcPeerConnection> connection = co_await opening;
        RtcDataChannelInit announced;
        // The channel has to exist before the offer is made; otherwise the offer would not
        // describe a data channel.
        control_.watchWords(connection->createDataChannel(wordsLabel, announced));
        RtcOfferOptions options;
        options.offerToReceiveAudio = true;
        options.offerToReceiveVideo = video;
        auto offering = guarded(this, connection->createOffer(options));
        const RtcSessionDescription made = co_await offering;
        auto gathering = guarded(this, gather(connection, made, gatherFor));
        const QString sdp = publicPart(co_await gathering);
        // The member may have hung up while the media opened or the addresses were gathered; then
        // no offer goes out and the other side never rings.
        if (still(id, CallPhase::calling)) {
            CallSignal offer = signalOf(id, QStringLiteral("offer"));
            offer.sdp = sdp;
            offer.video = video;
            offer.canAddVideo = true;
            auto sending = guarded(this, post_->signal(offer, peerUserId));
            co_await sending;
            // Goes after the offer because the receiving side drops address signals for a call it
            // does not have yet.
            auto lan = guarded(this, sendLan());
            co_await lan;
        }
        if (still(id, CallPhase::calling)) {
            // Ringing time counts from when the offer is out, not from the tap: the slow opening
            // of media takes nothing from the 45 s. The timer checks the phase again, so an
            // answered call is not ended by it.
            deadline_ = Timer::singleShot(ringFor, [this, id] {
                if (!still(id, CallPhase::calling)) return;
                sendBye(id, QStringLiteral("timeout"), peerUserId_);
                end(QStringLiteral("No answer."), QStringLiteral("missed"));
            });
        }
    } catch (const OwnerGone&) {
        // Has to leave the coroutine before the general catch: the code after the try reads
        // members of an object that is gone.
        throw;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // A failure that surfaces after the call ended or gave way to another must not overwrite its
    // outcome or end the new call.
    if (!failure || callId_ != id || !inProgress()) co_return;
    // This refusal is known only by the word in the error text; if that wording changes, the call
    // is reported as failed instead.
    if (failure->contains(QLatin1String("voicemail"))) {
        refusal_ = QStringLiteral("voicemail");
        end(QStringLiteral("Your call went to ") + peerName_ + QStringLiteral("'s voicemail."), QStringLiteral("refused"));
    } else {
        end(QStringLiteral("Could not start the call: ") + *failure, QStringLiteral("failed"));
    }
}

QCoro::Task<> VeltoCalls::accept() {
    if (phase_ != CallPhase::ringing || !callId_) co_return;
    const QString id = *callId_;
    deadline_.cancel();
    // Changed before the first wait, so a second accept() returns at once, and the ring timer
    // cannot report the call as missed.
    phase_ = CallPhase::connecting;
    status_ = QStringLiteral("Connecting…");
    notify();
    // Told before the media opens, so the member's other devices stop ringing without waiting for
    // it. It stays told even if answering fails afterwards.
    settledHere(id, QStringLiteral("answered"));
    std::optional<QString> failure;
    try {
        auto opening = guarded(this, open(id, videoCall_));
        const std::shared_ptr<RtcPeerConnection> connection = co_await opening;
        const QString plain = CallTries::pick(offer_, tryKind_);
        auto applying = guarded(this, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), plain}));
        co_await applying;
        auto taking = guarded(this, theirDescription(connection, plain));
        co_await taking;
        // With a known kind, gathering may take up to 3 s instead of 1.2 s, and the same kind is
        // passed to wrap() for the answer below.
        const std::chrono::milliseconds limit = tryKind_ ? std::chrono::milliseconds(gatherKnownKind) : gatherFor;
        auto answering = guarded(this, answerOn(connection, limit));
        const QString sdp = publicPart(co_await answering);
        if (still(id, CallPhase::connecting)) {
            CallSignal answer = signalOf(id, QStringLiteral("answer"));
            answer.sdp = CallTries::wrap(sdp, tryKind_);
            answer.canAddVideo = true;
            auto sending = guarded(this, post_->signal(answer, peerUserId_));
            co_await sending;
            auto lan = guarded(this, sendLan());
            co_await lan;
            // Checked once more, because the call can end or connect during the two sends; waiting
            // for a connection would then be out of place.
            if (still(id, CallPhase::connecting)) awaitConnection();
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure || callId_ != id || !inProgress()) co_return;
    // The caller's onBye() turns this reason into the sentence that the phone could not answer,
    // rather than letting it ring until its timer runs out.
    sendBye(id, QStringLiteral("error"), peerUserId_);
    end(QStringLiteral("Could not answer: ") + *failure, QStringLiteral("failed"));
}

void VeltoCalls::decline() {
    if (phase_ != CallPhase::ringing || !callId_) return;
    const QString id = *callId_;
    sendBye(id, QStringLiteral("declined"), peerUserId_);
    settledHere(id, QStringLiteral("declined"));
    end(QStringLiteral("Declined."), QStringLiteral("declined"));
}

// For a call that never rang here, so phase and status stay untouched. It is marked over before
// the send is awaited: an offer arriving meanwhile is dropped by onOffer(). If the bye fails, that
// is only a debug line, and the other devices are still told.
QCoro::Task<> VeltoCalls::declineUnrung(qint64 fromUserId, QString callId) {
    if (known_.isOver(callId) || fromUserId <= 0) co_return;
    known_.putOver(callId);
    known_.unexpect(callId);
    try {
        auto sending = guarded(this, post_->sendBye(callId, QStringLiteral("declined"), fromUserId));
        co_await sending;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("call bye: ") + failureText(std::current_exception()));
    }
    settledHere(callId, QStringLiteral("declined"));
}

void VeltoCalls::hangUp() {
    if (phase_ == CallPhase::ringing) {
        decline();
        return;
    }
    if (!inProgress() || !callId_) return;
    sendBye(*callId_, QStringLiteral("hangup"), peerUserId_);
    // The connect time is looked at first, so a call that was once up counts as completed whatever
    // its phase is now. Before that, hanging up while calling gives "cancelled" and while
    // connecting gives "failed".
    const QString outcome = connectedAt_ ? QStringLiteral("completed")
                            : phase_ == CallPhase::calling ? QStringLiteral("cancelled")
                                                           : QStringLiteral("failed");
    end(std::nullopt, outcome);
}

void VeltoCalls::reset() {
    // Only an ended call goes back to idle. The id, name and outcome stay readable until begin()
    // starts the next one.
    if (phase_ != CallPhase::ended) return;
    phase_ = CallPhase::idle;
    status_.reset();
    notify();
}

void VeltoCalls::expect(const QString& callId, bool answer) {
    known_.expect(callId, answer);
    // The choice is announced before the offer has even arrived. accept() announces it again
    // later, and the tellOnce() check in settledHere() is what keeps that from going out twice.
    if (answer) settledHere(callId, QStringLiteral("answered"));
}

void VeltoCalls::unexpect(const QString& callId) { known_.unexpect(callId); }

bool VeltoCalls::isOver(const QString& callId) { return known_.isOver(callId); }

void VeltoCalls::didChangeAppLifecycleState(AppLifecycleState state) {
    // Only detaching ends the call; other state changes, such as going to the background, leave it
    // running.
    if (state == AppLifecycleState::detached && inProgress()) hangUp();
}

void VeltoCalls::settledHere(const QString& callId, const QString& word) {
    const qint64 me = setup_.me ? setup_.me() : 0;
    // The order matters: while signed out, tellOnce() is not asked, so the one announcement is not
    // used up.
    if (me <= 0 || !known_.tellOnce(callId)) return;
    // Our own copy of the announcement comes back to this device too; it is dropped as seen.
    const QString nonce = CallSignalPost::newId();
    known_.rememberSeen(nonce);
    CallSignal told = signalOf(callId, QStringLiteral("elsewhere"));
    told.reason = word;
    told.id = nonce;
    startOwnedTask(this, QStringLiteral("call elsewhere"), [this, told, me] { return post_->send(told, me); });
}

// ---- Receiving ----

bool VeltoCalls::isByeFor(const QString& text) const {
    // Reads the start of a single piece, before the codec has joined the whole. For the call id
    // "abc" the text must begin with the prefix followed by "abc.bye" and a space.
    return callId_ && text.startsWith(CallPiece::prefix + *callId_ + QStringLiteral(".bye "));
}

bool VeltoCalls::take(const ServerMessage& message) {
    if (!CallSignalCodec::isSignal(message.body)) return false;
    // Keeps an old offer from ringing: one read three minutes after it was sent is 180 s old, over
    // the limit of 120. The line is still consumed, so it does not pass on as an ordinary message.
    if (secondsSince(message.sentAt) > linesKept.count()) {
        // Late pieces of a bye of the current call still end it.
        if (!inProgress() || !isByeFor(message.body)) return true;
    }
    const std::optional<QString> payload = codec_.feed(message.body);
    if (!payload) return true;
    const qint64 from = message.fromUserId;
    const Timestamp at = message.sentAt;
    const QString whole = *payload;
    // The values are captured as copies because the work runs on after take() has returned. The
    // queue handles one signal at a time in order of arrival, so an address that follows an offer
    // waits until the offer has set up its call.
    startOwnedTask(this, QStringLiteral("call signal"), [this, whole, from, at] {
        return signalChain_.submit<void>([this, whole, from, at] { return openAndHandle(whole, from, at); });
    });
    return true;
}

QCoro::Task<> VeltoCalls::openAndHandle(QString payload, qint64 fromUserId, Timestamp at) {
    auto opening = guarded(this, codec_.open(payload, fromUserId));
    const std::optional<CallSignal> signal = co_await opening;
    if (!signal) co_return;
    if (!signal->id.isEmpty()) {
        // Remembered before it is handled, so a repeat is dropped even if the first handling
        // failed. Signals without an id skip this check.
        if (known_.seen(signal->id)) co_return;
        known_.rememberSeen(signal->id);
    }
    auto handling = guarded(this, on(*signal, fromUserId, at));
    co_await handling;
}

QCoro::Task<> VeltoCalls::on(CallSignal signal, qint64 fromUserId, Timestamp at) {
    // Refers into the by-value parameter, which lives in the coroutine frame and so outlasts the
    // waits below.
    const QString& type = signal.type;
    if (type.startsWith(QLatin1String("file-"))) {
        if (hooks.onFileSignal) hooks.onFileSignal(signal, fromUserId);
        co_return;
    }
    // Comes before the check for the current call, since a new offer carries an id this engine
    // does not know yet. Offers with a non-empty "only" are ignored.
    if (type == QLatin1String("offer")) {
        if (signal.only.isEmpty()) co_await onOffer(signal, fromUserId, at);
        co_return;
    }
    const qint64 me = setup_.me ? setup_.me() : 0;
    if (type == QLatin1String("elsewhere")) {
        // Only the member's own devices speak for the member.
        if (fromUserId == me && me > 0) onElsewhere(signal);
        co_return;
    }
    const bool ofThisCall = callId_ && signal.call == *callId_;
    // Whoever is not the other party has no say in this call.
    if (ofThisCall && fromUserId != peerUserId_) co_return;
    // Any signal of the call may carry this flag, and one without it does not take it back; the
    // next begin() does.
    if (ofThisCall && signal.canAddVideo) theyAddVideo_ = true;
    // Both bye types are handled ahead of the filter for other calls, because a bye for a call
    // that is not current still has to be acknowledged and recorded.
    if (type == QLatin1String("bye")) {
        onBye(signal, fromUserId);
    } else if (type == QLatin1String("bye-ack")) {
        byeAnswered(signal.call, fromUserId);
    } else if (!ofThisCall) {
        co_return;
    } else if (type == QLatin1String("ringing")) {
        if (phase_ != CallPhase::calling) co_return;
        status_ = QStringLiteral("Ringing…");
        notify();
    } else if (type == QLatin1String("answer")) {
        // The first answer moves the phase on, so a second one is ignored.
        if (outgoing_ && phase_ == CallPhase::calling) co_await onAnswer(signal);
    } else if (type == QLatin1String("candidate") || type == QLatin1String("lan")) {
        co_await takeAddresses(signal.sdp);
    } else if (type == QLatin1String("restart")) {
        co_await onRestart(signal);
    } else if (type == QLatin1String("restarted")) {
        co_await onRestarted(signal);
    } else if (type == QLatin1String("video-offer")) {
        co_await onVideoOffer(signal);
    } else if (type == QLatin1String("video-answer")) {
        co_await onVideoAnswer(signal);
    } else if (type == QLatin1String("video")) {
        theirState(signal.reason);
    } else if (type == QLatin1String("rec") || type == QLatin1String("mute")) {
        (type == QLatin1String("rec") ? theyRecord_ : theyMuted_) = signal.reason == QLatin1String("on");
        notify();
    } else if (type == QLatin1String("busy")) {
        if (outgoing_ && phase_ == CallPhase::calling) end(peerName_ + QStringLiteral(" is on another call."), QStringLiteral("busy"));
    }
}

QCoro::Task<> VeltoCalls::onOffer(CallSignal signal, qint64 fromUserId, Timestamp at) {
    const QString id = signal.call;
    if (known_.isOver(id)) co_return;
    std::optional<QString> settled;
    // Not asked when the member already chose to answer this call, so that choice wins over what a
    // notification settled.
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
    // A caller the member is hidden from hears neither "ringing" nor "busy", as either would show
    // that this device is online. The call itself still rings here.
    const bool hidden = setup_.hidesFrom && setup_.hidesFrom(fromUserId);
    if (inProgress()) {
        // A repeat of the current offer is ignored; anyone else hears that the line is busy.
        if (id != callId_ && !hidden) {
            auto sending = guarded(this, post_->signal(signalOf(id, QStringLiteral("busy")), fromUserId));
            co_await sending;
        }
        co_return;
    }
    begin(fromUserId, id, false, signal.video, QString());
    // Replaces the time set by begin() with the time the offer was sent: sent at 10:00:00 and
    // handled at 10:00:08, the call starts at 10:00:00. A sending time ahead of this clock is cut
    // to now.
    startedAt_ = std::min(at, Clock::nowUtc());
    // This and the stored offer must follow begin(), which clears both.
    theyAddVideo_ = signal.canAddVideo;
    offer_ = signal.sdp;
    phase_ = CallPhase::ringing;
    status_ = (signal.video ? QStringLiteral("Velto video call from ") : QStringLiteral("Velto call from ")) + peerName_;
    notify();
    if (!hidden) signalLater(signalOf(id, QStringLiteral("ringing")));
    deadline_ = Timer::singleShot(ringFor, [this, id] {
        if (still(id, CallPhase::ringing)) end(QStringLiteral("Missed call from ") + peerName_ + QLatin1Char('.'), QStringLiteral("missed"));
    });
    if (hooks.onRing) hooks.onRing();
    // Started as a task of its own, not awaited: the signal queue would otherwise stand still
    // while the call is answered, and a bye or an address could not get through.
    if (known_.takeAnswer(id)) startOwnedTask(this, QStringLiteral("call answer"), [this] { return accept(); });
}

QCoro::Task<> VeltoCalls::onAnswer(CallSignal signal) {
    const QString id = *callId_;
    deadline_.cancel();
    phase_ = CallPhase::connecting;
    status_ = QStringLiteral("Connecting…");
    notify();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<RtcPeerConnection> connection = connection_;
        if (!connection) throw std::runtime_error("the call has no connection");
        const QString plain = CallTries::pick(signal.sdp, tryKind_);
        auto applying = guarded(this, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("answer"), plain}));
        co_await applying;
        // A hang-up during the wait ends the handler quietly, as the call already has its outcome.
        if (!still(id, CallPhase::connecting)) co_return;
        auto taking = guarded(this, theirDescription(connection, plain));
        co_await taking;
        // What went out before the answer may have reached a callee that had no call yet.
        if (!lanSent_.isEmpty()) {
            // With a and b already sent and c waiting, the list becomes a, b, c and the sent list
            // is empty. It goes out as a separate task so the wait for the connection starts at
            // once.
            lanToSend_ = std::exchange(lanSent_, QStringList()) + lanToSend_;
            startOwnedTask(this, QStringLiteral("call signal"), [this] { return sendLan(); });
        }
        if (still(id, CallPhase::connecting)) awaitConnection();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Stricter than in call(): if the call has connected meanwhile, a late failure is ignored.
    if (!failure || !still(id, CallPhase::connecting)) co_return;
    sendBye(id, QStringLiteral("failed"), peerUserId_);
    end(QStringLiteral("Could not connect: ") + *failure, QStringLiteral("failed"));
}

void VeltoCalls::onBye(const CallSignal& signal, qint64 fromUserId) {
    ackBye(signal.call, fromUserId);
    // Recorded even when the call is unknown here, so an offer that arrives after its own bye does
    // not ring.
    known_.putOver(signal.call);
    if (signal.call != callId_ || !inProgress()) return;
    const QString& reason = signal.reason;
    const bool ringing = phase_ == CallPhase::ringing;
    const QString missed = QStringLiteral("Missed call from ") + peerName_ + QLatin1Char('.');
    QString text;
    // Reasons without a sentence of their own, "hangup" among them, reach the last branch: a
    // missed call while ringing, otherwise "Call ended."
    if (reason == QLatin1String("declined")) text = peerName_ + QStringLiteral(" declined the call.");
    else if (reason == QLatin1String("timeout")) text = ringing ? missed : QStringLiteral("No answer.");
    else if (reason == QLatin1String("failed")) text = QStringLiteral("The call could not connect.");
    else if (reason == QLatin1String("dnd")) text = peerName_ + QStringLiteral(" is not taking calls just now.");
    else if (reason == QLatin1String("voicemail")) text = QStringLiteral("Your call went to ") + peerName_ + QStringLiteral("'s voicemail.");
    else if (reason == QLatin1String("error")) text = peerName_ + QStringLiteral("'s phone could not answer.");
    else text = ringing ? missed : QStringLiteral("Call ended.");
    if (reason == QLatin1String("dnd") || reason == QLatin1String("voicemail")) refusal_ = reason;
    QString outcome;
    // Ringing comes first: a caller who gives up with "hangup" leaves "missed" here. The same
    // reason gives "completed" once the call was connected, and "failed" while it was still
    // connecting.
    if (ringing) outcome = QStringLiteral("missed");
    else if (connectedAt_) outcome = QStringLiteral("completed");
    else if (reason == QLatin1String("declined")) outcome = QStringLiteral("declined");
    else if (reason == QLatin1String("voicemail")) outcome = QStringLiteral("refused");
    else outcome = QStringLiteral("failed");
    end(text, outcome);
}

void VeltoCalls::onElsewhere(const CallSignal& signal) {
    const bool ofThisCall = signal.call == callId_;
    if (!ofThisCall) {
        // Keeps the call from ringing here if its offer arrives after the announcement.
        known_.putOver(signal.call);
        return;
    }
    // A call this device placed or already accepted is not marked over by another device's word.
    if (phase_ != CallPhase::connecting && phase_ != CallPhase::connected && !outgoing_) known_.putOver(signal.call);
    if (outgoing_ || phase_ != CallPhase::ringing) return;
    // Another device of the member took the call: this one ends quietly, with no call log.
    end(signal.reason == QLatin1String("declined") ? QStringLiteral("Declined on another device.")
                                                   : QStringLiteral("Answered on another device."),
        QStringLiteral("elsewhere"), false);
}

}  // namespace velto
