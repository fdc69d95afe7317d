#include "chat_advanced/src/calls/call_signal_post.h"

#include "chat_advanced/src/calls/call_signal_codec.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QRandomGenerator>

namespace velto {

namespace {

qint64 secondsSince(Timestamp then) { return (Clock::nowUtc().micros() - then.micros()) / 1000000; }

}  // namespace

CallSignalPost::CallSignalPost(CallSignalCodec& codec, std::function<QCoro::Task<>(qint64, QString)> post, QObject* parent)
    : QObject(parent), codec_(codec), post_(std::move(post)) {}

QString CallSignalPost::newId() {
    static const char digits[] = "0123456789abcdef";
    QString id;
    for (int i = 0; i < 16; ++i) id.append(QLatin1Char(digits[QRandomGenerator::system()->bounded(16)]));
    return id;
}

QCoro::Task<> CallSignalPost::signal(CallSignal signal, qint64 to) {
    auto queued = sendChain_.submit<void>([this, signal, to] { return send(signal, to); });
    co_await queued;
}

QCoro::Task<> CallSignalPost::send(CallSignal signal, qint64 to) {
    if (to <= 0) co_return;
    if (signal.id.isEmpty()) signal = signal.withNonce(newId());
    const QStringList texts = co_await codec_.encode(signal, to);
    for (const QString& text : texts) co_await post_(to, text);
}

QCoro::Task<> CallSignalPost::sendBye(QString callId, QString reason, qint64 to) {
    if (to <= 0) co_return;
    byesAnswered_.remove(callId);
    const quint64 generation = ++byeGenerations_;
    ByeRepeat& bye = byes_[callId];
    bye.start = Clock::nowUtc();
    bye.reason = reason;
    bye.to = to;
    bye.posting = false;
    bye.generation = generation;
    bye.timer = Timer::periodic(byeEvery, [this, callId, generation] { repeatBye(callId, generation); }, this);
    co_await postBye(callId, generation);
}

void CallSignalPost::repeatBye(const QString& callId, quint64 generation) {
    const auto bye = byes_.find(callId);
    if (bye == byes_.end() || bye->second.generation != generation) return;
    if (byesAnswered_.contains(callId) || secondsSince(bye->second.start) >= byeFor.count()) {
        byes_.erase(bye);  // cancels the timer from inside its own callback, which Timer allows
        return;
    }
    startOwnedTask(this, QStringLiteral("call bye"), [this, callId, generation] { return postBye(callId, generation); });
}

QCoro::Task<> CallSignalPost::postBye(QString callId, quint64 generation) {
    auto bye = byes_.find(callId);
    if (bye == byes_.end() || bye->second.generation != generation || bye->second.posting) co_return;
    bye->second.posting = true;
    CallSignal signal;
    signal.call = callId;
    signal.type = QStringLiteral("bye");
    signal.reason = bye->second.reason;
    const qint64 to = bye->second.to;
    auto sending = attempt([&] { return guarded(this, send(signal, to)); });
    if (const Attempt<> sent = co_await sending; !sent) debugLine(QStringLiteral("call bye: ") + errorText(sent.failure()));
    bye = byes_.find(callId);
    if (bye != byes_.end() && bye->second.generation == generation) bye->second.posting = false;
}

void CallSignalPost::ackBye(const QString& callId, qint64 fromUserId) {
    const Timestamp now = Clock::nowUtc();
    if (const auto last = ackedAt_.find(callId); last != ackedAt_.end() && secondsSince(last->second) < ackAtMostEvery.count())
        return;
    ackedAt_[callId] = now;
    std::erase_if(ackedAt_, [](const auto& note) { return secondsSince(note.second) > ackNotesKept.count(); });
    if (fromUserId <= 0) return;
    CallSignal ack;
    ack.call = callId;
    ack.type = QStringLiteral("bye-ack");
    startOwnedTask(this, QStringLiteral("call bye-ack"), [this, ack, fromUserId] { return send(ack, fromUserId); });
}

void CallSignalPost::byeAnswered(const QString& callId, qint64 fromUserId) {
    if (const auto bye = byes_.find(callId); bye != byes_.end() && bye->second.to != fromUserId) return;
    byesAnswered_.insert(callId);
    while (byesAnswered_.size() > answeredKept) byesAnswered_.remove(byesAnswered_.values().front());
    byes_.erase(callId);
}

}  // namespace velto
