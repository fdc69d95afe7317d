// What the call says over its control channel (call_control.h) when it is open, else as chat
// lines: signals, byes and their acknowledgements; and the renegotiations that add or drop
// video during a call.
#include "chat_advanced/src/services/calls/call_tries.h"
#include "chat_advanced/src/services/calls/velto_calls.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

CallSignal signalOf(const QString& callId, const QString& type) {
    CallSignal signal;
    signal.call = callId;
    signal.type = type;
    return signal;
}

// These are the signal types taken from the control channel; controlHeard drops other types that
// arrive there as signals. Byes and their acknowledgements have callbacks of their own.
bool ridesOnControl(const QString& type) {
    return type == QLatin1String("video-offer") || type == QLatin1String("video-answer") || type == QLatin1String("video");
}

}  // namespace

bool VeltoCalls::controlOpen() const { return control_.open(); }

CallControl::Heard VeltoCalls::controlHeard() {
    CallControl::Heard heard;
    heard.opened = [this] { notify(); };
    heard.signal = [this](const QString& callId, const QString& body) {
        startOwnedTask(this, QStringLiteral("call control signal"), [this, callId, body] {
            return signalChain_.submit<void>([this, callId, body]() -> QCoro::Task<> {
                const std::optional<CallSignal> signal = CallSignal::fromJson(json::fromText(body));
                // The body must name the same call as the line that carried it, and it needs an
                // id, because the check for repeats below works by id.
                if (!signal || signal->call != callId || !ridesOnControl(signal->type) || signal->id.isEmpty()) co_return;
                if (known_.seen(signal->id)) co_return;
                // The id is remembered before the handling starts, so a second copy that comes
                // while on() is suspended is dropped too.
                known_.rememberSeen(signal->id);
                auto handling = guarded(this, on(*signal, peerUserId_, Clock::nowUtc()));
                co_await handling;
            });
        });
    };
    heard.bye = [this](const QString& callId, const QString& reason) {
        CallSignal bye = signalOf(callId, QStringLiteral("bye"));
        bye.reason = reason;
        // A failure in onBye ends here as a debug line, so it doesn't travel up into the channel
        // that called back.
        try {
            onBye(bye, peerUserId_);
        } catch (...) {
            debugLine(QStringLiteral("call control bye: ") + failureText(std::current_exception()));
        }
    };
    heard.byeAck = [this](const QString& callId) { byeAnswered(callId, peerUserId_); };
    return heard;
}

QCoro::Task<> VeltoCalls::signalFast(CallSignal signal) {
    // The id is set before the way is chosen, so the copy said on the channel and the one given to
    // signalLater carry the same id and a receiver can tell them for one signal.
    if (signal.id.isEmpty()) signal = signal.withNonce(CallSignalPost::newId());
    if (controlOpen() && signal.call == callId_) {
        control_.say(QStringLiteral("sig ") + signal.call + QLatin1Char(' ') + QString::fromUtf8(json::dump(signal.toJson())));
        signalLater(signal);
        co_return;
    }
    // With no open channel, or for a call other than the current one, the chat post is the one
    // way, and the caller waits for it.
    auto sending = guarded(this, post_->signal(signal, peerUserId_));
    co_await sending;
}

void VeltoCalls::sendBye(const QString& callId, const QString& reason, qint64 to) {
    if (to <= 0) return;
    // The channel belongs to the current call, so a bye for another call goes by chat alone. The
    // chat bye below is sent in both cases.
    if (callId == callId_ && controlOpen()) control_.sayBye(QStringLiteral("bye ") + callId + QLatin1Char(' ') + reason);
    startOwnedTask(this, QStringLiteral("call bye"), [this, callId, reason, to] { return post_->sendBye(callId, reason, to); });
}

void VeltoCalls::ackBye(const QString& callId, qint64 fromUserId) {
    if (callId == callId_) control_.say(QStringLiteral("bye-ack ") + callId);
    post_->ackBye(callId, fromUserId);
}

void VeltoCalls::byeAnswered(const QString& callId, qint64 fromUserId) {
    post_->byeAnswered(callId, fromUserId);
    // An acknowledgement for an earlier call, or from somebody else, still reaches post_ but must
    // not settle the bye of this call's channel.
    if (callId == callId_ && fromUserId == peerUserId_) control_.byeAcknowledged();
}

QCoro::Task<> VeltoCalls::onVideoOffer(CallSignal signal) {
    // The copy keeps this connection alive across the waits below, even if connection_ is replaced
    // meanwhile.
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    if (!connection) co_return;
    const QString id = signal.call;
    try {
        // Both sides may turn video on at once, and each then holds a local offer when the other's
        // arrives. The caller ignores the offer it gets; the called side rolls its own back and
        // answers, so one offer is left.
        if (connection->signalingState() == RtcSignalingState::haveLocalOffer) {
            if (outgoing_) co_return;  // the caller's own video offer wins
            auto rolling = guarded(this, connection->setLocalDescription(RtcSessionDescription{QStringLiteral("rollback"), {}}));
            co_await rolling;
        }
        const QString plain = CallTries::pick(signal.sdp, tryKind_);
        auto applying = guarded(this, connection->setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), plain}));
        co_await applying;
        auto answering = guarded(this, connection->createAnswer());
        const RtcSessionDescription answer = co_await answering;
        auto setting = guarded(this, connection->setLocalDescription(answer));
        co_await setting;
        // The connection's own description is preferred, as it can hold more than createAnswer
        // returned, such as gathered candidates. The plain answer serves when it is missing or
        // empty.
        const std::optional<RtcSessionDescription> local = connection->localDescription();
        const QString sdp = publicPart(local && !local->sdp.isEmpty() ? local->sdp : answer.sdp);
        // An offer without a reason counts as "on". Their state changes after the answer is set,
        // so an offer that fails before this leaves it as it was.
        theirState(signal.reason.isEmpty() ? QStringLiteral("on") : signal.reason);
        CallSignal reply = signalOf(id, QStringLiteral("video-answer"));
        reply.sdp = CallTries::wrap(sdp, tryKind_);
        auto sending = guarded(this, signalFast(reply));
        co_await sending;
        auto lan = guarded(this, sendLan());
        co_await lan;
    } catch (const OwnerGone&) {
        // The owner no longer exists, so the handler below, which uses its members, must not run.
        throw;
    } catch (...) {
        debugLine(QStringLiteral("video offer: ") + failureText(std::current_exception()));
        CallSignal failed = signalOf(id, QStringLiteral("video-answer"));
        failed.reason = QStringLiteral("failed");
        // A co_await isn't allowed inside a catch block, so the failed answer goes out as a task
        // of its own.
        startOwnedTask(this, QStringLiteral("call signal"), [this, failed] { return signalFast(failed); });
    }
}

QCoro::Task<> VeltoCalls::onVideoAnswer(CallSignal signal) {
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    // An answer without a description, such as the "failed" one of onVideoOffer, leaves the
    // connection untouched.
    if (!connection || signal.sdp.isEmpty()) co_return;
    auto applying = applyAnswer(connection, signal.sdp, QStringLiteral("video answer"));
    co_await applying;
}

void VeltoCalls::theirState(const QString& word) {
    if (word == QLatin1String("on")) {
        // Counts a start of their camera while ours is off; CallPage compares the count to ask
        // once for each start. "on" repeated adds nothing, but "on", "off", "on" adds two, and so
        // does a change from "screen" to "on" add one.
        if (theirVideo_ != QLatin1String("on") && !videoOn_ && phase_ == CallPhase::connected) ++theirVideoStarts_;
        theirVideoOn_ = true;
        theirScreen_ = false;
    } else if (word == QLatin1String("screen")) {
        theirVideoOn_ = true;
        theirScreen_ = true;
    } else if (word == QLatin1String("off")) {
        theirVideoOn_ = false;
        theirScreen_ = false;
    } else {
        // An unknown word changes nothing and notifies nobody.
        return;
    }
    theirVideo_ = word;
    notify();
}

}  // namespace velto
