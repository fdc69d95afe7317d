/*
 * Sorts and times the exchange of network addresses for one call. Our private ones go through
 * lanToSend_, whether taken from the description or found later; the others found later go in
 * timed batches. Theirs are parked until theirDescription() has run, then added directly. forget()
 * must come before a new call, or the last one's queues and flags carry over.
 */
#include "chat_advanced/src/calls/call_candidates.h"

#include "chat_advanced/src/calls/call_addresses.h"
#include "chat_advanced/src/calls/call_signal.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <utility>

namespace velto {

// connection_ refers to the owner's pointer and is no copy, so it follows a replaced or cleared
// connection.
CallCandidates::CallCandidates(const CallState& call, const std::shared_ptr<RtcPeerConnection>& connection,
                               CallEvents& events, QObject* owner)
    : call_(call), connection_(connection), events_(events), owner_(owner) {}

void CallCandidates::forget() {
    gathered_ = false;
    found_.clear();
    foundTimer_.cancel();
    lanToSend_.clear();
    lanSent_.clear();
    theirPending_.clear();
    theirSet_ = false;
    theirMid_ = QStringLiteral("0");
}

QString CallCandidates::publicPart(const QString& sdp) {
    auto [kept, lan] = CallAddresses::split(sdp);
    lanToSend_.append(lan);
    return kept;
}

QCoro::Task<> CallCandidates::sendLan() {
    if (!call_.callId || lanToSend_.isEmpty()) co_return;
    // Emptied before the wait, so a second sendLan() meanwhile does not send the same lines. They
    // count as sent even if posting fails, and so go again after the answer.
    const QStringList lines = std::exchange(lanToSend_, QStringList());
    lanSent_.append(lines);
    auto sending = guarded(owner_, events_.postSignal(CallSignal::of(*call_.callId, QStringLiteral("lan"), lines.join(QLatin1Char('\n')))));
    co_await sending;
}

void CallCandidates::sendLanAgain() {
    if (lanSent_.isEmpty()) return;
    lanToSend_ = std::exchange(lanSent_, QStringList()) + lanToSend_;
    startOwnedTask(owner_, QStringLiteral("call signal"), [this] { return sendLan(); });
}

QCoro::Task<> CallCandidates::theirDescription(std::shared_ptr<RtcPeerConnection> connection, QString sdp) {
    if (const auto mid = CallAddresses::firstMid(sdp)) theirMid_ = *mid;
    // Set before the loop, so addresses that arrive while it waits go straight on instead of being
    // parked again.
    theirSet_ = true;
    const QStringList parked = std::exchange(theirPending_, QStringList());
    for (const QString& line : parked) {
        auto adding = addTheir(connection, line);
        co_await adding;
    }
}

QCoro::Task<> CallCandidates::take(QString text) {
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (!connection_ || !theirSet_) {
            theirPending_.append(line);
            continue;
        }
        auto adding = addTheir(connection_, line);
        co_await adding;
    }
}

QCoro::Task<> CallCandidates::addTheir(std::shared_ptr<RtcPeerConnection> connection, QString line) {
    if (line.startsWith(QLatin1String("a="))) line = line.mid(2);
    try {
        auto adding = connection->addIceCandidate(RtcIceCandidate{line, theirMid_, 0});
        co_await adding;
    } catch (...) {
        // One refused address is logged and the rest still go on.
        debugLine(QStringLiteral("call address: ") + errorText(std::current_exception()));
    }
}

void CallCandidates::found(const QString& callId, const std::optional<RtcIceCandidate>& candidate) {
    // Until gathered() the description itself carries the addresses, so they are dropped here.
    if (!candidate || candidate->candidate.isEmpty() || !gathered_ || call_.callId != callId) return;
    found_.append(candidate->candidate);
    // A running timer is not restarted: addresses at 0, 100 and 240 ms go together at 250 ms.
    if (!foundTimer_.isActive()) foundTimer_ = Timer::singleShot(candidateBatch, [this] { sendFound(); }, owner_);
}

void CallCandidates::sendFound() {
    const QStringList batch = std::exchange(found_, QStringList());
    if (!call_.callId || batch.isEmpty()) return;
    QStringList open;
    for (const QString& line : batch) {
        if (CallAddresses::isPrivateV4(line)) lanToSend_.append(line);
        else open.append(line);
    }
    if (!open.isEmpty()) events_.signalLater(CallSignal::of(*call_.callId, QStringLiteral("candidate"), open.join(QLatin1Char('\n'))));
    startOwnedTask(owner_, QStringLiteral("call signal"), [this] { return sendLan(); });
}

}  // namespace velto
