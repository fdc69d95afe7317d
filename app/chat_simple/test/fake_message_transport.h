#pragma once
// A stand-in for the chat service under the chat sync and the line sender: it notes every
// call with the project clock's time, answers at once unless told otherwise, and opens
// sockets the test drives. It holds the member's messages as the service would: a poll, and a
// socket as it opens, hand on those after their cursor, and a delivered one goes to the open
// socket as well. With it engine tests run on the virtual clock alone.
#include "api_client/src/api_exception.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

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

    // Neither cut off nor closed from this side: frames still reach the client.
    bool up() const { return !dropped && !closedHere; }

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
        qint64 id = 0;
    };

    // Keeps a message for the member (its "id", unless it has one, and its "sentAt", unless it
    // has one, are added), for the next poll or opening socket; gives its id.
    qint64 hold(const Json& message) {
        const qint64 id = message.contains("id") ? json::integerOr(message, "id") : lastId + 1;
        lastId = std::max(lastId, id);
        Json stored{{"id", id}};
        for (const auto& [key, value] : message.items()) stored[key] = value;
        if (!stored.contains("sentAt")) stored["sentAt"] = Clock::nowUtc().toUtc().toString(Qt::ISODateWithMs).toStdString();
        held.append(stored);
        return id;
    }
    // A new message, as the service hands it to the open socket; gives its id.
    qint64 deliver(const Json& message) {
        const qint64 id = hold(message);
        push(Json::array({held.last()}), id);
        return id;
    }
    // A page of messages as they are, to the open socket.
    void push(const Json& messages, std::optional<qint64> cursor) {
        if (FakeChannel* channel = lastChannel(); channel && channel->up()) {
            channel->push(SocketFrame{SocketFrame::Messages{messages, cursor}});
        }
    }
    // Lets every poll held by holdPolls answer.
    void answerPolls() { std::exchange(pollsHeld_, std::make_shared<Completion<>>())->complete(); }

    QCoro::Task<MessagePage> poll(qint64 cursor, std::optional<QString>, QString) override {
        pollTimes.append(Clock::nowUtc());
        // The service reads its answer when the call arrives.
        MessagePage page;
        if (keys) page.messages = MessageService::messagesIn(heldAfter(cursor), *keys);
        page.cursor = std::max(cursor, lastId);
        if (holdPolls) {
            auto gate = pollsHeld_;
            co_await gate->wait();
        }
        co_await meet(pollOutcome);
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
    std::unique_ptr<MessageChannel> openChannel(qint64 cursor, bool, QString) override {
        openTimes.append(Clock::nowUtc());
        auto channel = std::make_unique<FakeChannel>();
        channels.append(channel.get());
        // Like a real socket: up (or cut off) once the event loop turns; then the messages
        // after its cursor come in one frame.
        const bool accept = acceptSockets;
        QMetaObject::invokeMethod(channel.get(), [this, opened = channel.get(), accept, cursor] {
            if (!accept) {
                opened->drop();
                return;
            }
            const QPointer<FakeChannel> still = opened;
            opened->accept();
            if (const Json waiting = heldAfter(cursor); still && still->up() && !waiting.empty()) {
                still->push(SocketFrame{SocketFrame::Messages{waiting, lastId}});
            }
        }, Qt::QueuedConnection);
        return channel;
    }
    QCoro::Task<TextSent> sendText(MessageTarget, QString body, QString, TextSendOptions options) override {
        sendTimes.append(Clock::nowUtc());
        const QString clientId = options.clientId.value_or(QString());
        // The service keeps one message per client id, also of a call it never answered.
        qint64 id = 0;
        for (const Sent& sent : kept) {
            if (!clientId.isEmpty() && sent.clientId == clientId) id = sent.id;
        }
        const Outcome outcome = sendOutcome;
        if (id == 0 && (outcome.status == 200 || outcome.silent)) {
            id = ++lastId;
            kept.append(Sent{body, clientId, Clock::nowUtc(), id});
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

    // Opens the bodies of polled pages, as the message service does with the device keys; polls
    // hand on no messages without it.
    const MessageKeys* keys = nullptr;
    Outcome sendOutcome;
    Outcome pollOutcome;
    Outcome connectOutcome;
    bool acceptSockets = true;
    // While set, each poll waits with its answer until answerPolls().
    bool holdPolls = false;
    // How long the client waits for an answer that never comes.
    std::chrono::milliseconds answerLimit{10000};

    QList<Timestamp> pollTimes;
    QList<Timestamp> connectTimes;
    QList<Timestamp> openTimes;
    QList<Timestamp> sendTimes;
    int disconnects = 0;
    QList<QPointer<FakeChannel>> channels;
    // The member's own posted texts, and the messages the service holds for the member; one
    // run of ids for both, as on the service.
    QList<Sent> kept;
    QList<Json> held;
    qint64 lastId = 0;

private:
    Json heldAfter(qint64 cursor) const {
        Json after = Json::array();
        for (const Json& message : held) {
            if (json::integerOr(message, "id") > cursor) after.push_back(message);
        }
        return after;
    }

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

    std::shared_ptr<Completion<>> pollsHeld_ = std::make_shared<Completion<>>();
};

}  // namespace velto::testing
