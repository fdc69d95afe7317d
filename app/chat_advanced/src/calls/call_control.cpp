/*
 * Carries short text messages over a call's data channel and sorts what arrives into signals, byes
 * and bye acknowledgements for the listener. A channel is tied to one call id by watch, and texts
 * for another call are dropped. At the end of a call, sayBye starts a wait that byeAcknowledged
 * completes, and settle has to run before close so that the last text can leave.
 */
#include "chat_advanced/src/calls/call_control.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"

#include <QStringList>

namespace velto {

void CallControl::watch(std::shared_ptr<RtcDataChannel> channel, const QString& callId) {
    ctl_ = channel;
    callId_ = callId;
    channel->onOpen = [this] { heard_.controlOpened(); };
    channel->onMessage = [this, callId](const QString& text) {
        // After close, forget or a watch for another call the ids differ, so a late message from
        // the old channel is ignored.
        if (callId_ == callId) heard(callId, text);
    };
}

bool CallControl::open() const { return ctl_ && ctl_->readyState() == RtcDataChannelState::open; }

void CallControl::heard(const QString& callId, const QString& text) {
    const QString sig = QStringLiteral("sig ") + callId + QLatin1Char(' ');
    if (text.startsWith(sig)) {
        // The body is cut out whole rather than split, because its JSON may contain spaces.
        heard_.signalOnControl(callId, text.mid(sig.size()));
        return;
    }
    const QStringList parts = text.trimmed().split(QLatin1Char(' '));
    if (parts.size() < 2 || parts[1] != callId) return;
    if (parts[0] == QLatin1String("bye")) {
        // "bye c1 busy" gives the reason busy, and "bye c1" gives hangup.
        heard_.byeOnControl(callId, parts.size() > 2 ? parts[2] : QStringLiteral("hangup"));
    } else if (parts[0] == QLatin1String("bye-ack")) {
        heard_.byeAckOnControl(callId);
    }
}

void CallControl::say(const QString& text) {
    if (!open()) return;
    lastSaidAt_ = Clock::nowUtc();
    try {
        ctl_->send(text);
    } catch (...) {
        debugLine(QStringLiteral("call control: ") + errorText(std::current_exception()));
    }
}

void CallControl::sayBye(const QString& text) {
    // Made before the text is sent, so a quick acknowledgement finds something to complete.
    byeAck_ = std::make_shared<Completion<>>();
    say(text);
}

void CallControl::byeAcknowledged() {
    if (byeAck_) byeAck_->complete();
}

QCoro::Task<> CallControl::settle(const QObject* owner, std::chrono::milliseconds ackWait, std::chrono::milliseconds settleFor) {
    // The copy outlives a forget during the wait.
    const std::shared_ptr<Completion<>> ack = byeAck_;
    if (ack && !ack->isCompleted()) {
        try {
            auto waiting = guarded(owner, ack->wait(ackWait));
            co_await waiting;
        } catch (const TimeoutException&) {
        }
    } else if (lastSaidAt_) {
        // Also reached when the bye is already acknowledged. With settleFor at 300 ms and a text
        // said 100 ms ago, 200 ms remain.
        const qint64 since = Clock::nowUtc().millis() - lastSaidAt_->millis();
        if (since < settleFor.count()) {
            auto settling = guarded(owner, delay(std::chrono::milliseconds(settleFor.count() - since)));
            co_await settling;
        }
    }
}

void CallControl::close() {
    if (ctl_) ctl_->close();
    ctl_.reset();
    callId_.reset();
}

void CallControl::forget() {
    ctl_.reset();
    callId_.reset();
    lastSaidAt_.reset();
    byeAck_.reset();
    words_.reset();
}

}  // namespace velto
