#pragma once
// A stand-in for the chat service under the chat sync and the line sender: it notes every
// call with the project clock's time, answers at once unless told otherwise, and opens
// sockets the test drives. With it engine tests run on the virtual clock alone.
#include "api_client/src/api_exception.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

namespace velto::testing {

// One background socket as the fake service holds it.
class FakeChannel : public MessageChannel {
public:
    void ping() override { ++pings; }
    void abort() override { drop(); }
    void close() override { closedHere = true; }

    // The service's side.
    void accept(const QString& connectionId = QStringLiteral("conn-1")) {
        emit opened();
        push(SocketFrame{SocketFrame::Connected{connectionId}});
    }
    void push(const SocketFrame& sent) { emit frame(sent); }
    void drop() {
        if (dropped) return;
        dropped = true;
        emit closed();
    }

    int pings = 0;
    bool closedHere = false;
    bool dropped = false;
};

class FakeMessageTransport : public MessageTransport {
public:
    // How the service meets a call: answering, refusing with a status, or never answering
    // (the client gives up after its time limit, on the clock, as unreachable).
    struct Outcome {
        int status = 200;
        bool silent = false;
        static Outcome refused(int status) { return Outcome{status, false}; }
        static Outcome unanswered() { return Outcome{0, true}; }
    };
    struct Sent {
        QString body;
        QString clientId;
        Timestamp at;
    };

    QCoro::Task<MessagePage> poll(qint64 cursor, std::optional<QString>, QString) override {
        pollTimes.append(Clock::nowUtc());
        co_await meet(pollOutcome);
        MessagePage page;
        page.cursor = cursor;
        co_return page;
    }
    QCoro::Task<ServerConnection> connect(bool, QString) override {
        connectTimes.append(Clock::nowUtc());
        co_await meet(connectOutcome);
        co_return ServerConnection{QStringLiteral("conn-front")};
    }
    QCoro::Task<> disconnect(QString, QString) override {
        ++disconnects;
        co_return;
    }
    std::unique_ptr<MessageChannel> openChannel(qint64, bool, QString) override {
        openTimes.append(Clock::nowUtc());
        auto channel = std::make_unique<FakeChannel>();
        channels.append(channel.get());
        // Like a real socket: up (or cut off) once the event loop turns.
        const bool accept = acceptSockets;
        QMetaObject::invokeMethod(channel.get(), [opened = channel.get(), accept] {
            if (accept) opened->accept();
            else opened->drop();
        }, Qt::QueuedConnection);
        return channel;
    }
    QCoro::Task<TextSent> sendText(MessageTarget, QString body, QString, TextSendOptions options) override {
        sendTimes.append(Clock::nowUtc());
        const QString clientId = options.clientId.value_or(QString());
        // The service keeps one message per client id, also of a call it never answered.
        qint64 id = 0;
        for (qsizetype at = 0; at < kept.size(); ++at) {
            if (!clientId.isEmpty() && kept[at].clientId == clientId) id = at + 1;
        }
        const Outcome outcome = sendOutcome;
        if (id == 0 && (outcome.status == 200 || outcome.silent)) {
            kept.append(Sent{body, clientId, Clock::nowUtc()});
            id = kept.size();
        }
        co_await meet(outcome);
        if (onDedupes && options.clientId) onDedupes(true);
        TextSent sent;
        sent.id = id;
        sent.sentAt = Clock::nowUtc();
        co_return sent;
    }
    QCoro::Task<ScheduledSend> sendDelayed(MessageTarget, QString, std::chrono::milliseconds, QString, TextSendOptions) override {
        co_await meet(Outcome::refused(501));
        co_return ScheduledSend();
    }

    int sends() const { return int(sendTimes.size()); }
    FakeChannel* lastChannel() const { return channels.isEmpty() ? nullptr : channels.last().data(); }

    Outcome sendOutcome;
    Outcome pollOutcome;
    Outcome connectOutcome;
    bool acceptSockets = true;
    // How long the client waits for an answer that never comes.
    std::chrono::milliseconds answerLimit{10000};

    QList<Timestamp> pollTimes;
    QList<Timestamp> connectTimes;
    QList<Timestamp> openTimes;
    QList<Timestamp> sendTimes;
    int disconnects = 0;
    QList<QPointer<FakeChannel>> channels;
    QList<Sent> kept;

private:
    QCoro::Task<> meet(Outcome outcome) {
        if (outcome.silent) {
            auto never = std::make_shared<Completion<>>();
            try {
                auto waiting = never->wait(answerLimit);
                co_await waiting;
            } catch (const TimeoutException&) {
            }
            throw ApiException(ApiError::unreachable, QStringLiteral("The service did not answer."));
        }
        if (outcome.status != 200) {
            throw ApiException(ApiError::server, QStringLiteral("The service refused (%1).").arg(outcome.status), outcome.status);
        }
        co_return;
    }
};

}  // namespace velto::testing
