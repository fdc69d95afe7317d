#pragma once
// How a call ends: the status sentence and outcome of the other side's bye, and the teardown
// after the engine has ended (the screens see the end first): the media and the connection go
// down after a short wait for the control channel, then the call is logged with the service and
// as a line in the conversation. The call engine (velto_calls.h) owns one.
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_control.h"
#include "chat_advanced/src/calls/call_log.h"
#include "chat_advanced/src/calls/call_state.h"
#include "platform/src/json.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CallHost;

class CallEnding {
public:
    static constexpr std::chrono::milliseconds byeAckWait{800};
    static constexpr std::chrono::milliseconds ctlSettle{250};

    // What a bye of the other side ends the call with.
    struct AfterBye {
        QString statusText;
        QString outcome;
        std::optional<QString> refusal;
    };
    static AfterBye afterBye(const CallState& call, const QString& reason);

    // Logs the call through `host`. Tasks stop with `owner`.
    CallEnding(const CallState& call, CallControl& control, CallHost& host, QObject* owner);

    // Takes down what the call `callId` leaves and logs it, in the background.
    void tearDown(QString callId, CallConnection::Down down, std::optional<CallLogEntry> entry);

private:
    QCoro::Task<> finish(QString callId, CallConnection::Down down, std::optional<CallLogEntry> entry);
    // The media stopped, then the control channel and the connection closed.
    QCoro::Task<> closeDown(QString callId, CallConnection::Down down);
    QCoro::Task<> writeLog(CallLogEntry entry);

    const CallState& call_;
    CallControl& control_;
    CallHost& host_;
    QObject* owner_;
};

}  // namespace velto
