// What the call says over its control channel (call_control.h) when it is open, else as chat
// lines: signals, byes and their acknowledgements; and the renegotiations that add or drop
// video during a call.
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// The same list limits what `controlHeard` accepts: a signal of another type heard on the channel
// is dropped there, so a new type meant for the fast route has to be added here too.
bool ridesOnControl(const QString& type) {
    return type == QLatin1String("video-offer") || type == QLatin1String("video-answer") || type == QLatin1String("video");
}

}  // namespace

CallControl::Heard VeltoCalls::controlHeard() {
    CallControl::Heard heard;
    heard.opened = [this] { notify(); };
    heard.signal = [this](const QString& callId, const QString& body) {
        // `callId` and `body` are captured by value because the task can run on after this
        // callback has returned and its references are gone.
        startOwnedTask(this, QStringLiteral("call control signal"), [this, callId, body] {
            return signalChain_.submit<void>([this, callId, body]() -> QCoro::Task<> {
                const std::optional<CallSignal> signal = CallSignal::fromJson(json::fromText(body));
                // The call id stands both beside the JSON and inside it, and the two must agree. A
                // signal without an id is refused because the duplicate check below needs one.
                if (!signal || signal->call != callId || !ridesOnControl(signal->type) || signal->id.isEmpty()) co_return;
                // Nothing suspends between this check and the marking, so a second copy is dropped
                // even while the first is still being handled.
                if (known_.seen(signal->id)) co_return;
                known_.rememberSeen(signal->id);
                auto handling = guarded(this, on(*signal, state_.peerUserId, Clock::nowUtc()));
                co_await handling;
            });
        });
    };
    heard.bye = [this](const QString& callId, const QString& reason) {
        CallSignal bye = CallSignal::of(callId, QStringLiteral("bye"));
        bye.reason = reason;
        // Errors are caught and logged here so that none leaves through the channel's callback.
        try {
            onBye(bye, state_.peerUserId);
        } catch (...) {
            debugLine(QStringLiteral("call control bye: ") + errorText(std::current_exception()));
        }
    };
    heard.byeAck = [this](const QString& callId) { byeAnswered(callId, state_.peerUserId); };
    return heard;
}

QCoro::Task<> VeltoCalls::signalFast(CallSignal signal) {
    // The id is set before the routes part, so the control copy and the one given to `signalLater`
    // carry the same id and a receiver can drop whichever comes second.
    if (signal.id.isEmpty()) signal = signal.withNonce(CallSignalPost::newId());
    if (control_.open() && signal.call == state_.callId) {
        control_.say(QStringLiteral("sig ") + signal.call + QLatin1Char(' ') + QString::fromUtf8(json::dump(signal.toJson())));
        signalLater(signal);
        co_return;
    }
    auto sending = guarded(this, post_->signal(signal, state_.peerUserId));
    co_await sending;
}

void VeltoCalls::sendBye(const QString& callId, const QString& reason, qint64 to) {
    if (to <= 0) return;
    // The control channel only adds a quicker copy for the current call; the bye through `post_`
    // goes out in either case.
    if (callId == state_.callId && control_.open()) control_.sayBye(QStringLiteral("bye ") + callId + QLatin1Char(' ') + reason);
    startOwnedTask(this, QStringLiteral("call bye"), [this, callId, reason, to] { return post_->sendBye(callId, reason, to); });
}

void VeltoCalls::ackBye(const QString& callId, qint64 fromUserId) {
    if (callId == state_.callId) control_.say(QStringLiteral("bye-ack ") + callId);
    post_->ackBye(callId, fromUserId);
}

void VeltoCalls::byeAnswered(const QString& callId, qint64 fromUserId) {
    post_->byeAnswered(callId, fromUserId);
    // `post_` hears of every acknowledgement, but the channel only of one for the current call
    // from its peer, so a late answer to an earlier call leaves it alone.
    if (callId == state_.callId && fromUserId == state_.peerUserId) control_.byeAcknowledged();
}

QCoro::Task<> VeltoCalls::onVideoOffer(CallSignal signal) {
    // `attempt` turns an exception into a value, so a failed negotiation can still be answered: a
    // video-answer with reason "failed" and no SDP.
    auto answering = attempt(answerVideo(signal));
    if (const Attempt<> answered = co_await answering; !answered) {
        debugLine(QStringLiteral("video offer: ") + errorText(answered.failure()));
        CallSignal failed = CallSignal::of(signal.call, QStringLiteral("video-answer"));
        failed.reason = QStringLiteral("failed");
        startOwnedTask(this, QStringLiteral("call signal"), [this, failed] { return signalFast(failed); });
    }
}

QCoro::Task<> VeltoCalls::answerVideo(CallSignal signal) {
    auto answering = guarded(this, connection_.answerVideoOffer(signal.sdp, state_.outgoing));
    const std::optional<QString> sdp = co_await answering;
    // No SDP is not treated as a failure: nothing is sent and their video state stays as it was.
    if (!sdp) co_return;
    theirState(signal.reason.isEmpty() ? QStringLiteral("on") : signal.reason);
    auto sending = guarded(this, signalFast(CallSignal::of(signal.call, QStringLiteral("video-answer"), *sdp)));
    co_await sending;
    auto lan = guarded(this, connection_.sendLan());
    co_await lan;
}

void VeltoCalls::theirState(const QString& word) {
    if (word == QLatin1String("on")) {
        // Compares with the previous word, so `theirVideo_` may only be overwritten afterwards.
        // While connected with our video off, the words on, on, screen, on after an "off" count
        // two starts: the repeat adds none, the return from "screen" does.
        if (theirVideo_ != QLatin1String("on") && !connection_.videoOn() && state_.phase == CallPhase::connected)
            ++state_.theirVideoStarts;
        state_.theirVideoOn = true;
        state_.theirScreen = false;
    } else if (word == QLatin1String("screen")) {
        state_.theirVideoOn = true;
        state_.theirScreen = true;
    } else if (word == QLatin1String("off")) {
        state_.theirVideoOn = false;
        state_.theirScreen = false;
    } else {
        // An unknown word changes nothing and notifies nobody.
        return;
    }
    theirVideo_ = word;
    notify();
}

}  // namespace velto
