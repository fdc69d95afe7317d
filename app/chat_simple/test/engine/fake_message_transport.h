#pragma once
// A stand-in for the chat service under the chat engine: the sync and the sender's transport
// and the engine's other calls. It notes every call with the project clock's time and opens
// sockets the test drives. It holds the member's messages as the service would: a poll, and a
// socket as it opens, hand on those after their cursor, and a delivered one goes to the open
// socket as well; history pages are cut from them. It keeps scheduled sends, conversation
// settings, transcripts, system events and groups the way the service does, and answers
// each call from them unless the test gave that call's next answer. With it engine tests run
// on the virtual clock alone. Its answers are in fake_message_transport.cpp, the library
// velto_chat_engine_fake: a test program that includes this header lists it in its TEST_DEPS.
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_parts_json.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velto::testing {

// One background socket as the fake service holds it.
class FakeChannel : public MessageChannel {
public:
    explicit FakeChannel(QUrl address) : MessageChannel(std::move(address)) {}
    void ping() override { ++pings; }
    void abort() override { drop(); }
    void close() override { closedHere = true; }

    // The service's side.
    void accept(const QString& connectionId = QStringLiteral("conn-1")) {
        emit opened();
        push(SocketFrame{SocketFrame::Connected{connectionId}});
    }
    void push(SocketFrame sent) { emit frame(std::make_shared<const SocketFrame>(std::move(sent))); }
    void failWith(const QString& why) { fail(why); }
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

class FakeMessageTransport : public MessageTransport, public ChatCalls, public ScheduledCalls, public GroupCalls {
public:
    // How the service meets a call: answering, refusing with a status, or never answering
    // (the client gives up after its time limit, on the clock, as unreachable). `body` is what
    // the answer carries as the service would send it: for a refusal its error ("error",
    // "message"), for an answer the whole answer in place of the fake's own.
    struct Outcome {
        int status = 200;
        bool silent = false;
        Json body;
        static Outcome refused(int status, Json body = Json()) { return Outcome{status, false, std::move(body)}; }
        static Outcome unanswered() { return Outcome{0, true, Json()}; }
        static Outcome answering(Json body) { return Outcome{200, false, std::move(body)}; }
        // Whether the service did what was asked: it answered yes, or never answered at all.
        bool done() const { return silent || (status >= 200 && status < 300); }
    };
    struct Sent {
        QString body;
        QString clientId;
        Timestamp at;
        qint64 id = 0;
        QString to;
        TextSendOptions options;
    };
    // One of the engine's other calls as the service met it: what it asked, and when.
    struct Call {
        QString name;
        Json args;
        Timestamp at;
    };

    FakeMessageTransport() = default;
    ~FakeMessageTransport() { alive_.reset(); }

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

    QCoro::Task<MessagePage> poll(qint64 cursor, std::optional<QString>, QString) override;
    QCoro::Task<ServerConnection> connect(bool, QString) override;
    QCoro::Task<> disconnect(QString, QString) override;
    std::unique_ptr<MessageChannel> openChannel(qint64 cursor, bool, QString) override;
    QCoro::Task<TextSent> sendText(MessageTarget to, QString body, QString, TextSendOptions options) override;
    // Held on the service until its minute comes (at least one), as a pending entry.
    QCoro::Task<ScheduledSend> sendDelayed(MessageTarget to, QString body, std::chrono::milliseconds delay, QString,
                                           TextSendOptions options) override;

    // The engine's other calls.
    QCoro::Task<HistoryPage> history(std::optional<qint64> before, qint64 limit, qint64 with, QString) override;
    QCoro::Task<QList<Json>> systemEvents(qint64 after, QString) override;
    QCoro::Task<qint64> send(MessageTarget to, QString body, QString, std::optional<qint64> replyTo,
                             std::optional<QString> clientId) override;
    QCoro::Task<SentMessage> sendPing(qint64 to, QString body, QString, std::optional<qint64> deviceId,
                                      std::optional<QString> clientId) override;
    // The service answers with the place as it keeps it.
    QCoro::Task<SentMessage> sendLocation(MessageTarget to, QString body, double latitude, double longitude, QString clientId,
                                          QString, LocationSendOptions options) override;
    QCoro::Task<> editSent(QString body, qint64 id, MessageTarget to, QString) override;
    QCoro::Task<> deleteSent(qint64 id, QString) override;
    QCoro::Task<> setPinned(qint64 id, bool pinned, QString) override;
    QCoro::Task<QList<MessagePin>> pins(std::optional<qint64> with, std::optional<qint64> group, QString) override;
    QCoro::Task<QList<ChatReaction>> reactions(qint64 id, QString) override;
    // The member's reactions take the place of those the member had on the message.
    QCoro::Task<QList<ChatReaction>> setReactions(QStringList emojis, qint64 id, QMap<QString, qint64> times, MessageTarget to,
                                                  QString) override;
    QCoro::Task<> markRead(qint64 from, qint64 upTo, QString) override;
    QCoro::Task<MessageInfo> info(qint64 id, QString) override;
    // The body of a hidden message the service holds; none held is refused as missing.
    QCoro::Task<RevealedBody> reveal(qint64 id, QString) override;
    QCoro::Task<> moveToThread(qint64 id, std::optional<QString> threadId, QString name, QString) override;
    // Keeps the title as the client sends it: trimmed and cut to 100 code points.
    QCoro::Task<QString> renameVoiceNote(qint64 id, QString title, QString) override;
    QCoro::Task<MessageLocation> location(qint64 id, QString) override;
    QCoro::Task<MessageLocation> locationUnable(qint64 id, qint64 tries, QString) override;
    QCoro::Task<ConversationLimits> settings(qint64 userId, QString) override;
    // The changes are kept over what was there; the answer is the whole of it.
    QCoro::Task<ConversationLimits> setSettings(Json changes, qint64 userId, QString) override;
    QCoro::Task<qint64> clearChat(bool deleteToo, std::optional<qint64> group, bool self, std::optional<qint64> with, QString) override;
    QCoro::Task<qint64> deleteFromServer(qint64 userId, QString) override;
    QCoro::Task<> answerDeleteRequest(bool deleteToo, qint64 requestId, QString) override;
    QCoro::Task<QList<UserDeviceInfo>> devicesOf(qint64 userId, QString) override;

    // A scheduled send the service no longer holds is refused as missing.
    QCoro::Task<ScheduledSend> scheduled(qint64 scheduledId, QString) override;
    QCoro::Task<QList<PendingScheduled>> listScheduled(QString) override;
    // Only a pending send changes; one that went or was cancelled is missing.
    QCoro::Task<ScheduledSend> editScheduled(QString body, qint64 scheduledId, MessageTarget to, QString) override;
    QCoro::Task<> cancelScheduled(qint64 scheduledId, QString) override;

    QCoro::Task<> setTranscript(qint64 id, QString text, MessageTarget to, QString) override;
    QCoro::Task<TranscriptState> setTranscriptPiece(QList<Json> cues, qint64 id, qint64 minute, QString text, MessageTarget to,
                                                    qint64 unit, qint64 units, QString) override;
    QCoro::Task<TranscriptState> transcriptSoFar(qint64 id, QString) override;
    QCoro::Task<> resetTranscript(qint64 id, QString) override;

    // The groups: `groups` the member is in, `invitations` open to the member.
    QCoro::Task<GroupList> groupList(QString) override;
    QCoro::Task<GroupInfo> groupDetails(qint64 groupId, QString) override;
    QCoro::Task<GroupInfo> createGroup(QString name, QList<Json> members, QString kind, std::optional<QString> welcome, QString) override;
    // An open invitation makes the member one of the group.
    QCoro::Task<GroupInfo> acceptInvite(qint64 groupId, QString) override;
    QCoro::Task<> declineInvite(qint64 groupId, QString) override;
    QCoro::Task<> removeFromGroup(qint64 groupId, qint64 userId, QString) override;
    // Only a member of the group may delete it.
    QCoro::Task<> deleteGroup(qint64 groupId, QString) override;
    QCoro::Task<> markGroupRead(qint64 groupId, qint64 upTo, QString) override;
    QCoro::Task<GroupMessageInfo> groupMessageInfo(qint64 messageId, QString) override;
    QCoro::Task<HistoryPage> groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit, QString) override;

    // The next `times` answers to the call of that name, before the fake answers by itself again.
    void answerNext(const QString& name, Outcome outcome, int times = 1) {
        for (int i = 0; i < times; ++i) next_[name].append(outcome);
    }
    // Every answer to the call of that name from now on; with `asking`, to those calls of it
    // whose arguments it takes.
    void answerAlways(const QString& name, Outcome outcome, std::function<bool(const Json& args)> asking = {}) {
        if (asking) {
            when_[name].append({std::move(asking), std::move(outcome)});
            return;
        }
        always_[name] = std::move(outcome);
    }
    QList<Call> callsTo(const QString& name) const {
        QList<Call> found;
        for (const Call& call : calls)
            if (call.name == name) found.append(call);
        return found;
    }
    Json* scheduledEntry(qint64 scheduledId) {
        for (Json& entry : scheduledHeld)
            if (json::integerOr(entry, "scheduledId") == scheduledId) return &entry;
        return nullptr;
    }

    int sends() const { return int(sendTimes.size()); }
    FakeChannel* lastChannel() const { return channels.isEmpty() ? nullptr : channels.last().data(); }

    // Opens the bodies of polled pages, as the message service does with the device keys; polls
    // hand on no messages without it.
    const MessageKeys* keys = nullptr;
    // The member the service serves: the sender of the scheduled sends and own reactions.
    qint64 me = 7;
    Outcome sendOutcome;
    Outcome pollOutcome;
    Outcome connectOutcome;
    bool acceptSockets = true;
    // When set, each socket fails as it opens, with the text this gives for its address
    // (which carries the token as a real socket's does).
    std::function<QString(const QUrl& address)> failSockets;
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

    // The engine's other calls, in order.
    QList<Call> calls;
    // What the service keeps beside the messages, in the shapes it answers with.
    QList<Json> scheduledHeld;
    QList<Json> events;
    QMap<qint64, Json> settingsOf;
    QMap<qint64, Json> transcripts;
    QMap<qint64, Json> reactionsOf;
    QMap<qint64, Json> devices;
    QMap<qint64, Json> locations;
    QMap<qint64, Json> groups;
    QMap<qint64, Json> invitations;
    qint64 lastScheduledId = 0;
    qint64 lastRequestId = 0;
    qint64 lastGroupId = 100;

private:
    static std::string iso(const Timestamp& at) { return at.toUtc().toString(Qt::ISODateWithMs).toStdString(); }
    static void addTarget(Json& entry, const MessageTarget& to) {
        if (const auto userId = to.userId()) {
            entry["to"] = *userId;
            entry["toUserId"] = *userId;
        } else if (const auto groupId = to.groupId()) {
            entry["groupId"] = *groupId;
        }
    }
    static QList<ChatReaction> reactionsIn(const Json& answer) {
        QList<ChatReaction> found;
        if (const Json* list = json::member(answer, "reactions"); list && list->is_array())
            for (const Json& entry : *list) found.append(ChatReaction::allIn(entry));
        return found;
    }
    QList<ServerMessage> opened(const Json& messages) const {
        return keys ? MessageService::messagesIn(messages, *keys) : QList<ServerMessage>();
    }
    const Json* heldMessage(qint64 id) const {
        for (const Json& message : held)
            if (json::integerOr(message, "id") == id) return &message;
        return nullptr;
    }
    // The newest `limit` held messages that `belongs` takes, before the cursor, oldest first.
    template <typename Belongs>
    Json pageOf(Belongs belongs, std::optional<qint64> before, qint64 limit) const {
        QList<Json> found;
        for (const Json& message : held) {
            const qint64 id = json::integerOr(message, "id");
            if (belongs(message) && (!before || *before <= 0 || id < *before)) found.append(message);
        }
        const bool more = found.size() > limit;
        Json page = Json::array();
        for (qsizetype i = std::max<qsizetype>(0, found.size() - limit); i < found.size(); ++i) page.push_back(found[i]);
        return Json{{"messages", page}, {"more", more}};
    }
    Json& transcriptOf(qint64 id) {
        if (!transcripts.contains(id))
            transcripts[id] = Json{{"transcript", ""}, {"cues", Json::array()}, {"lockedPieces", Json::array()}, {"claimed", Json::array()}};
        return transcripts[id];
    }
    Json entryOr(qint64 scheduledId) {
        const Json* entry = scheduledEntry(scheduledId);
        return entry ? *entry : Json();
    }
    // A plain answer to a call on a scheduled send it does not hold (or, `pendingOnly`, that
    // is no longer pending) is refused as missing.
    Outcome onScheduled(Outcome outcome, qint64 scheduledId, bool pendingOnly) {
        const Json* entry = scheduledEntry(scheduledId);
        const bool there = entry && (!pendingOnly || json::text(*entry, "status") == QLatin1String("pending"));
        if (!there && outcome.status == 200 && outcome.body.is_null() && !outcome.silent) return Outcome::refused(404);
        return outcome;
    }
    // The same for a group the member is not in.
    Outcome inGroup(Outcome outcome, qint64 groupId, int status = 404) {
        if (!groups.contains(groupId) && outcome.status == 200 && outcome.body.is_null() && !outcome.silent) return Outcome::refused(status);
        return outcome;
    }
    QCoro::Task<GroupInfo> groupFrom(Outcome outcome, Json own);
    QCoro::Task<MessageLocation> placeOf(Outcome outcome, qint64 id);

    // Notes the call and gives how the service meets it: the answer the test set for it, else a plain one.
    Outcome arrive(const QString& name, Json args) {
        calls.append(Call{name, args, Clock::nowUtc()});
        if (auto found = next_.find(name); found != next_.end() && !found->isEmpty()) return found->takeFirst();
        for (const auto& [asking, outcome] : when_.value(name))
            if (asking(args)) return outcome;
        if (auto found = always_.find(name); found != always_.end()) return *found;
        return Outcome{};
    }
    // The answer as the client reads it, once the event loop turns as it does for an answer off
    // the wire: `own` unless the outcome carries one; a refusal becomes the client's failure for
    // that status and body, a silent call gives up after the time limit.
    QCoro::Task<Json> reply(Outcome outcome, Json own);

    Json heldAfter(qint64 cursor) const {
        Json after = Json::array();
        for (const Json& message : held) {
            if (json::integerOr(message, "id") > cursor) after.push_back(message);
        }
        return after;
    }

    QCoro::Task<> meet(Outcome outcome);

    std::shared_ptr<Completion<>> pollsHeld_ = std::make_shared<Completion<>>();
    QMap<QString, QList<Outcome>> next_;
    QMap<QString, Outcome> always_;
    QMap<QString, QList<std::pair<std::function<bool(const Json&)>, Outcome>>> when_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velto::testing
