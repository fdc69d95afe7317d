#pragma once
// A stand-in for the chat service under the chat engine: the sync and the sender's transport
// and the engine's other calls. It notes every call with the project clock's time and opens
// sockets the test drives. It holds the member's messages as the service would: a poll, and a
// socket as it opens, hand on those after their cursor, and a delivered one goes to the open
// socket as well; history pages are cut from them. It keeps scheduled sends, conversation
// settings, transcripts, system events and groups the way the service does, and answers
// each call from them unless the test gave that call's next answer. With it engine tests run
// on the virtual clock alone.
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

class FakeMessageTransport : public MessageTransport, public ChatCalls {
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
    QCoro::Task<TextSent> sendText(MessageTarget to, QString body, QString, TextSendOptions options) override {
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
            kept.append(Sent{body, clientId, Clock::nowUtc(), id, to.text(), options});
        }
        co_await meet(outcome);
        if (onDedupes && options.clientId) onDedupes(true);
        TextSent sent;
        sent.id = id;
        sent.sentAt = Clock::nowUtc();
        co_return sent;
    }
    // Held on the service until its minute comes (at least one), as a pending entry.
    QCoro::Task<ScheduledSend> sendDelayed(MessageTarget to, QString body, std::chrono::milliseconds delay, QString,
                                           TextSendOptions options) override {
        const qint64 minutes = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::minutes>(delay).count());
        Json entry{{"scheduledId", ++lastScheduledId}, {"fromUserId", me}, {"body", body.toStdString()},
                   {"createdAt", iso(Clock::nowUtc())}, {"sendAt", iso(Clock::nowUtc().plusSeconds(minutes * 60))},
                   {"status", "pending"}};
        addTarget(entry, to);
        if (options.clientId) entry["clientId"] = options.clientId->toStdString();
        if (options.thread) entry["thread"] = Json{{"id", options.thread->id.toStdString()}, {"name", options.thread->name.toStdString()}};
        if (options.hidden) entry["hidden"] = true;
        if (options.replyTo) entry["replyTo"] = *options.replyTo;
        Json args = entry;
        args["delayMinutes"] = minutes;
        const Outcome outcome = arrive("sendDelayed", args);
        if (outcome.done()) scheduledHeld.append(entry);
        const Json answer = co_await reply(outcome, entry);
        co_return ScheduledSend::fromJson(answer).value_or(ScheduledSend());
    }

    // The engine's other calls.
    QCoro::Task<HistoryPage> history(std::optional<qint64> before, qint64 limit, qint64 with, QString) override {
        Json args{{"with", with}, {"limit", limit}};
        if (before) args["before"] = *before;
        const Outcome outcome = arrive("history", args);
        const Json own_ = pageOf([with](const Json& m) {
            return !m.contains("groupId") && (json::integerOr(m, "fromUserId") == with || json::integerOr(m, "toUserId") == with);
        }, before, limit);
        const Json answer = co_await reply(outcome, own_);
        co_return HistoryPage{.messages = opened(answer.value("messages", Json())),
                              .more = json::flag(answer, "more"),
                              .before = ApiClient::asInt(json::member(answer, "before"))};
    }
    QCoro::Task<QList<Json>> systemEvents(qint64 after, QString) override {
        const Outcome outcome = arrive("systemEvents", Json{{"after", after}, {"limit", 500}});
        Json page = Json::array();
        for (const Json& event : events) {
            if (json::integerOr(event, "id") > after && page.size() < 500) page.push_back(event);
        }
        Json own = Json::object();
        own["events"] = page;
        const Json answer = co_await reply(outcome, own);
        QList<Json> found;
        if (const Json* list = json::member(answer, "events"); list && list->is_array())
            for (const Json& entry : *list)
                if (entry.is_object()) found.append(entry);
        co_return found;
    }
    QCoro::Task<qint64> send(MessageTarget to, QString body, QString, std::optional<qint64> replyTo,
                             std::optional<QString> clientId) override {
        Json args{{"to", to.text().toStdString()}, {"body", body.toStdString()}};
        if (replyTo) args["replyTo"] = *replyTo;
        if (clientId) args["clientId"] = clientId->toStdString();
        const Outcome outcome = arrive("send", args);
        const qint64 id = outcome.done() ? ++lastId : 0;
        const Json own_ = Json{{"id", id}};
        const Json answer = co_await reply(outcome, own_);
        co_return ApiClient::asInt(json::member(answer, "id")).value_or(0);
    }
    QCoro::Task<SentMessage> sendPing(qint64 to, QString body, QString, std::optional<qint64> deviceId,
                                      std::optional<QString> clientId) override {
        Json args{{"to", to}, {"body", body.toStdString()}, {"ping", true}};
        if (deviceId) args["deviceId"] = *deviceId;
        if (clientId) args["clientId"] = clientId->toStdString();
        const Outcome outcome = arrive("sendPing", args);
        const qint64 id = outcome.done() ? ++lastId : 0;
        const Json own_ = Json{{"id", id}};
        const Json answer = co_await reply(outcome, own_);
        co_return SentMessage::fromJson(answer);
    }
    // The service answers with the place as it keeps it.
    QCoro::Task<SentMessage> sendLocation(MessageTarget to, QString body, double latitude, double longitude, QString clientId,
                                          QString, LocationSendOptions options) override {
        Json place{{"latitude", latitude}, {"longitude", longitude}};
        if (options.accuracy) place["accuracy"] = std::llround(*options.accuracy);
        if (options.liveMinutes != 0) {
            place["liveMinutes"] = options.liveMinutes;
            place["live"] = true;
        }
        Json args{{"to", to.text().toStdString()}, {"body", body.toStdString()}, {"location", place}, {"clientId", clientId.toStdString()}};
        if (options.thread) args["thread"] = Json{{"id", options.thread->id.toStdString()}, {"name", options.thread->name.toStdString()}};
        const Outcome outcome = arrive("sendLocation", args);
        const qint64 id = outcome.done() ? ++lastId : 0;
        if (outcome.done()) locations[id] = place;
        Json own = Json::object();
        own["id"] = id;
        own["location"] = place;
        const Json answer = co_await reply(outcome, own);
        co_return SentMessage::fromJson(answer);
    }
    QCoro::Task<> editSent(QString body, qint64 id, MessageTarget to, QString) override {
        const Outcome outcome_ = arrive("editSent", Json{{"id", id}, {"body", body.toStdString()}, {"to", to.text().toStdString()}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    QCoro::Task<> deleteSent(qint64 id, QString) override {
        const Outcome outcome_ = arrive("deleteSent", Json{{"id", id}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    QCoro::Task<> setPinned(qint64 id, bool pinned, QString) override {
        const Outcome outcome_ = arrive("setPinned", Json{{"id", id}, {"pinned", pinned}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    QCoro::Task<QList<MessagePin>> pins(std::optional<qint64> with, std::optional<qint64> group, QString) override {
        Json args = Json::object();
        if (with) args["with"] = *with;
        if (group) args["group"] = *group;
        const Outcome outcome_ = arrive("pins", args);
        const Json own_ = Json{{"pins", Json::array()}};
        const Json answer = co_await reply(outcome_, own_);
        QList<MessagePin> found;
        if (const Json* list = json::member(answer, "pins"); list && list->is_array())
            for (const Json& entry : *list)
                if (auto pin = MessagePin::fromJson(entry)) found.append(*pin);
        co_return found;
    }
    QCoro::Task<QList<ChatReaction>> reactions(qint64 id, QString) override {
        const Outcome outcome_ = arrive("reactions", Json{{"id", id}});
        const Json own_ = Json{{"reactions", reactionsOf.value(id, Json::array())}};
        const Json answer = co_await reply(outcome_, own_);
        co_return reactionsIn(answer);
    }
    // The member's reactions take the place of those the member had on the message.
    QCoro::Task<QList<ChatReaction>> setReactions(QStringList emojis, qint64 id, QMap<QString, qint64> times, MessageTarget to,
                                                  QString) override {
        Json counts = Json::object();
        Json list = Json::array();
        for (const QString& emoji : emojis) {
            list.push_back(emoji.toStdString());
            counts[emoji.toStdString()] = times.value(emoji, 1);
        }
        const Outcome outcome = arrive("setReactions", Json{{"id", id}, {"emojis", list}, {"times", counts}, {"to", to.text().toStdString()}});
        Json all = Json::array();
        for (const Json& entry : reactionsOf.value(id, Json::array()))
            if (json::integerOr(entry, "userId") != me) all.push_back(entry);
        for (const QString& emoji : emojis)
            all.push_back(Json{{"userId", me}, {"emoji", emoji.toStdString()}, {"times", times.value(emoji, 1)}});
        if (outcome.done()) reactionsOf[id] = all;
        const Json own_ = Json{{"reactions", all}};
        const Json answer = co_await reply(outcome, own_);
        co_return reactionsIn(answer);
    }
    QCoro::Task<> markRead(qint64 from, qint64 upTo, QString) override {
        const Outcome outcome_ = arrive("markRead", Json{{"from", from}, {"upTo", upTo}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    QCoro::Task<MessageInfo> info(qint64 id, QString) override {
        const Outcome outcome_ = arrive("info", Json{{"id", id}});
        const Json own_ = Json::object();
        const Json answer = co_await reply(outcome_, own_);
        co_return MessageInfo::fromJson(answer);
    }
    // The body of a hidden message the service holds; none held is refused as missing.
    QCoro::Task<RevealedBody> reveal(qint64 id, QString) override {
        Outcome outcome = arrive("reveal", Json{{"id", id}});
        const Json* message = heldMessage(id);
        if (!message && outcome.body.is_null() && outcome.status == 200) outcome = Outcome::refused(404);
        const Json own_ = message ? Json{{"body", json::text(*message, "body").toStdString()}} : Json();
        const Json answer = co_await reply(outcome, own_);
        const Json* body = json::member(answer, "body");
        if (!body || !body->is_string()) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
        co_return RevealedBody{keys ? keys->open(json::toText(*body)) : json::toText(*body), chatjson::serverDate(answer, "revealedAt")};
    }
    QCoro::Task<> moveToThread(qint64 id, std::optional<QString> threadId, QString name, QString) override {
        const Json thread = threadId ? Json{{"id", threadId->toStdString()}, {"name", name.toStdString()}} : Json();
        const Outcome outcome_ = arrive("moveToThread", Json{{"id", id}, {"thread", thread}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    // Keeps the title as the client sends it: trimmed and cut to 100 code points.
    QCoro::Task<QString> renameVoiceNote(qint64 id, QString title, QString) override {
        const QString kept = MessageService::fitBody(title.trimmed(), 100).trimmed();
        const Outcome outcome_ = arrive("renameVoiceNote", Json{{"id", id}, {"title", title.toStdString()}});
        const Json own_ = Json{{"title", kept.toStdString()}};
        const Json answer = co_await reply(outcome_, own_);
        co_return json::text(answer, "title");
    }
    QCoro::Task<MessageLocation> location(qint64 id, QString) override {
        const Outcome outcome_ = arrive("location", Json{{"id", id}});
        co_return co_await placeOf(outcome_, id);
    }
    QCoro::Task<MessageLocation> locationUnable(qint64 id, qint64 tries, QString) override {
        const Outcome outcome_ = arrive("locationUnable", Json{{"id", id}, {"tries", tries}});
        co_return co_await placeOf(outcome_, id);
    }
    QCoro::Task<ConversationLimits> settings(qint64 userId, QString) override {
        const Outcome outcome_ = arrive("settings", Json{{"userId", userId}});
        const Json own_ = settingsOf.value(userId, Json::object());
        const Json answer = co_await reply(outcome_, own_);
        co_return ConversationLimits::fromJson(answer);
    }
    // The changes are kept over what was there; the answer is the whole of it.
    QCoro::Task<ConversationLimits> setSettings(Json changes, qint64 userId, QString) override {
        const Outcome outcome = arrive("setSettings", Json{{"userId", userId}, {"changes", changes}});
        Json all = settingsOf.value(userId, Json::object());
        if (changes.is_object())
            for (const auto& [key, value] : changes.items()) all[key] = value;
        if (outcome.done()) settingsOf[userId] = all;
        const Json answer = co_await reply(outcome, all);
        co_return ConversationLimits::fromJson(answer);
    }
    QCoro::Task<qint64> clearChat(bool deleteToo, std::optional<qint64> group, bool self, std::optional<qint64> with, QString) override {
        Json args{{"delete", deleteToo}};
        if (with) args["with"] = *with;
        if (group) args["group"] = *group;
        if (self) args["self"] = true;
        const Outcome outcome_ = arrive("clearChat", args);
        const Json own_ = Json{{"upTo", lastId}};
        const Json answer = co_await reply(outcome_, own_);
        co_return ApiClient::asInt(json::member(answer, "upTo")).value_or(0);
    }
    QCoro::Task<qint64> deleteFromServer(qint64 userId, QString) override {
        const Outcome outcome_ = arrive("deleteFromServer", Json{{"userId", userId}});
        const Json own_ = Json{{"requestId", ++lastRequestId}};
        const Json answer = co_await reply(outcome_, own_);
        co_return ApiClient::asInt(json::member(answer, "requestId")).value_or(0);
    }
    QCoro::Task<> answerDeleteRequest(bool deleteToo, qint64 requestId, QString) override {
        const Outcome outcome_ = arrive("answerDeleteRequest", Json{{"requestId", requestId}, {"delete", deleteToo}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    QCoro::Task<QList<UserDeviceInfo>> devicesOf(qint64 userId, QString) override {
        const Outcome outcome_ = arrive("devicesOf", Json{{"userId", userId}});
        const Json own_ = Json{{"devices", devices.value(userId, Json::array())}};
        const Json answer = co_await reply(outcome_, own_);
        QList<UserDeviceInfo> found;
        if (const Json* list = json::member(answer, "devices"); list && list->is_array())
            for (const Json& entry : *list)
                if (auto device = UserDeviceInfo::fromJson(entry)) found.append(*device);
        co_return found;
    }

    // A scheduled send the service no longer holds is refused as missing.
    QCoro::Task<ScheduledSend> scheduled(qint64 scheduledId, QString) override {
        const Outcome outcome_ = onScheduled(arrive("scheduled", Json{{"scheduledId", scheduledId}}), scheduledId, false);
        const Json own_ = entryOr(scheduledId);
        const Json answer = co_await reply(outcome_, own_);
        co_return ScheduledSend::fromJson(answer).value_or(ScheduledSend());
    }
    QCoro::Task<QList<PendingScheduled>> listScheduled(QString) override {
        const Outcome outcome = arrive("listScheduled", Json::object());
        Json pending = Json::array();
        for (const Json& entry : scheduledHeld)
            if (json::text(entry, "status") == QLatin1String("pending")) pending.push_back(entry);
        const Json own_ = Json{{"scheduled", pending}};
        const Json answer = co_await reply(outcome, own_);
        QList<PendingScheduled> found;
        if (const Json* list = json::member(answer, "scheduled"); keys && list && list->is_array())
            for (const Json& entry : *list)
                if (auto one = PendingScheduled::fromJson(entry, *keys)) found.append(*one);
        co_return found;
    }
    // Only a pending send changes; one that went or was cancelled is missing.
    QCoro::Task<ScheduledSend> editScheduled(QString body, qint64 scheduledId, MessageTarget to, QString) override {
        const Outcome outcome = onScheduled(arrive("editScheduled", Json{{"scheduledId", scheduledId}, {"body", body.toStdString()},
                                                                  {"to", to.text().toStdString()}}), scheduledId, true);
        if (Json* entry = scheduledEntry(scheduledId); entry && outcome.done()) (*entry)["body"] = body.toStdString();
        const Json own_ = entryOr(scheduledId);
        const Json answer = co_await reply(outcome, own_);
        co_return ScheduledSend::fromJson(answer).value_or(ScheduledSend());
    }
    QCoro::Task<> cancelScheduled(qint64 scheduledId, QString) override {
        const Outcome outcome = onScheduled(arrive("cancelScheduled", Json{{"scheduledId", scheduledId}}), scheduledId, true);
        if (Json* entry = scheduledEntry(scheduledId); entry && outcome.done()) (*entry)["status"] = "cancelled";
        const Json own_ = Json::object();
        co_await reply(outcome, own_);
    }

    QCoro::Task<> setTranscript(qint64 id, QString text, MessageTarget to, QString) override {
        const Outcome outcome = arrive("setTranscript", Json{{"id", id}, {"text", text.toStdString()}, {"to", to.text().toStdString()}});
        if (outcome.done()) transcriptOf(id)["transcript"] = text.toStdString();
        const Json own_ = Json::object();
        co_await reply(outcome, own_);
    }
    QCoro::Task<TranscriptState> setTranscriptPiece(QList<Json> cues, qint64 id, qint64 minute, QString text, MessageTarget to,
                                                    qint64 unit, qint64 units, QString) override {
        Json cueList = Json::array();
        for (const Json& cue : cues) cueList.push_back(cue);
        const Outcome outcome = arrive("setTranscriptPiece", Json{{"id", id}, {"minute", minute}, {"text", text.toStdString()},
                                                                 {"cues", cueList}, {"to", to.text().toStdString()},
                                                                 {"unit", unit}, {"units", units}});
        if (outcome.done()) {
            Json& kept = transcriptOf(id);
            const QString before = json::text(kept, "transcript");
            kept["transcript"] = (before.isEmpty() ? text : before + QLatin1Char(' ') + text).toStdString();
        }
        const Json own_ = transcriptOf(id);
        const Json answer = co_await reply(outcome, own_);
        co_return keys ? TranscriptState::fromJson(answer, *keys) : TranscriptState();
    }
    QCoro::Task<TranscriptState> transcriptSoFar(qint64 id, QString) override {
        const Outcome outcome_ = arrive("transcriptSoFar", Json{{"id", id}});
        const Json own_ = transcriptOf(id);
        const Json answer = co_await reply(outcome_, own_);
        co_return keys ? TranscriptState::fromJson(answer, *keys) : TranscriptState();
    }
    QCoro::Task<> resetTranscript(qint64 id, QString) override {
        const Outcome outcome = arrive("resetTranscript", Json{{"id", id}});
        if (outcome.done()) transcripts.remove(id);
        const Json own_ = Json::object();
        co_await reply(outcome, own_);
    }

    // The groups: `groups` the member is in, `invitations` open to the member.
    QCoro::Task<GroupList> groupList(QString) override {
        Json inList = Json::array();
        for (const Json& group : groups) inList.push_back(group);
        Json invited = Json::array();
        for (const Json& invitation : invitations) invited.push_back(invitation);
        const Outcome outcome_ = arrive("groupList", Json::object());
        const Json own_ = Json{{"groups", inList}, {"invitations", invited}};
        const Json answer = co_await reply(outcome_, own_);
        GroupList found;
        if (const Json* list = json::member(answer, "groups"); list && list->is_array())
            for (const Json& entry : *list)
                if (auto group = GroupInfo::fromJson(entry)) found.groups.append(*group);
        if (const Json* list = json::member(answer, "invitations"); list && list->is_array())
            for (const Json& entry : *list)
                if (auto invitation = GroupInvitation::fromJson(entry)) found.invitations.append(*invitation);
        co_return found;
    }
    QCoro::Task<GroupInfo> groupDetails(qint64 groupId, QString) override {
        Outcome outcome = arrive("groupDetails", Json{{"groupId", groupId}});
        const Outcome met = inGroup(outcome, groupId);
        const Json own = groups.value(groupId);
        co_return co_await groupFrom(met, own);
    }
    QCoro::Task<GroupInfo> createGroup(QString name, QList<Json> members, QString kind, std::optional<QString> welcome, QString) override {
        Json memberList = Json::array();
        for (const Json& member : members) memberList.push_back(member);
        Json args{{"name", name.toStdString()}, {"members", memberList}, {"kind", kind.toStdString()}};
        if (welcome) args["welcome"] = welcome->toStdString();
        const Outcome outcome = arrive("createGroup", args);
        const qint64 id = ++lastGroupId;
        Json group{{"id", id}, {"name", name.trimmed().toStdString()}, {"kind", kind.toStdString()}, {"role", "admin"},
                   {"owner", true}, {"memberCount", 1}, {"members", Json::array({Json{{"userId", me}, {"role", "admin"}, {"owner", true}}})}};
        if (welcome && !welcome->trimmed().isEmpty()) group["welcome"] = welcome->trimmed().toStdString();
        if (outcome.done()) groups[id] = group;
        co_return co_await groupFrom(outcome, group);
    }
    // An open invitation makes the member one of the group.
    QCoro::Task<GroupInfo> acceptInvite(qint64 groupId, QString) override {
        Outcome outcome = arrive("acceptInvite", Json{{"groupId", groupId}});
        if (!invitations.contains(groupId) && outcome.status == 200 && outcome.body.is_null()) outcome = Outcome::refused(404);
        const Json invitation = invitations.value(groupId, Json::object());
        Json group{{"id", groupId}, {"name", json::text(invitation, "name").toStdString()}, {"role", "member"},
                   {"memberCount", json::integerOr(invitation, "memberCount") + 1}};
        if (outcome.done() && invitations.contains(groupId)) {
            invitations.remove(groupId);
            groups[groupId] = group;
        }
        co_return co_await groupFrom(outcome, group);
    }
    QCoro::Task<> declineInvite(qint64 groupId, QString) override {
        Outcome outcome = arrive("declineInvite", Json{{"groupId", groupId}});
        if (!invitations.contains(groupId) && outcome.status == 200 && outcome.body.is_null()) outcome = Outcome::refused(404);
        if (outcome.done()) invitations.remove(groupId);
        const Json own_ = Json::object();
        co_await reply(outcome, own_);
    }
    QCoro::Task<> removeFromGroup(qint64 groupId, qint64 userId, QString) override {
        const Outcome outcome = inGroup(arrive("removeFromGroup", Json{{"groupId", groupId}, {"userId", userId}}), groupId);
        if (outcome.done() && userId == me) groups.remove(groupId);
        const Json own_ = Json::object();
        co_await reply(outcome, own_);
    }
    // Only a member of the group may delete it.
    QCoro::Task<> deleteGroup(qint64 groupId, QString) override {
        const Outcome outcome = inGroup(arrive("deleteGroup", Json{{"groupId", groupId}}), groupId, 403);
        if (outcome.done()) groups.remove(groupId);
        const Json own_ = Json::object();
        co_await reply(outcome, own_);
    }
    QCoro::Task<> markGroupRead(qint64 groupId, qint64 upTo, QString) override {
        const Outcome outcome_ = arrive("markGroupRead", Json{{"groupId", groupId}, {"upTo", upTo}});
        const Json own_ = Json::object();
        co_await reply(outcome_, own_);
    }
    QCoro::Task<GroupMessageInfo> groupMessageInfo(qint64 messageId, QString) override {
        Outcome outcome = arrive("groupMessageInfo", Json{{"id", messageId}});
        const Json* message = heldMessage(messageId);
        if ((!message || !message->contains("groupId")) && outcome.status == 200 && outcome.body.is_null()) outcome = Outcome::refused(404);
        const Json own = message ? Json{{"groupId", json::integerOr(*message, "groupId")}, {"sentAt", json::text(*message, "sentAt").toStdString()},
                                        {"members", Json::array()}}
                                 : Json();
        const Json answer = co_await reply(outcome, own);
        const auto found = GroupMessageInfo::fromJson(answer);
        if (!found) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
        co_return *found;
    }
    QCoro::Task<HistoryPage> groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit, QString) override {
        Json args{{"groupId", groupId}, {"limit", limit}};
        if (before) args["before"] = *before;
        const Outcome outcome_ = arrive("groupHistory", args);
        const Json own_ = pageOf([groupId](const Json& m) {
            return json::integerOr(m, "groupId") == groupId;
        }, before, limit);
        const Json answer = co_await reply(outcome_, own_);
        Json messages = Json::array();
        if (const Json* list = json::member(answer, "messages"); list && list->is_array())
            for (const Json& entry : *list) {
                if (!entry.is_object()) continue;
                Json copy = Json{{"groupId", groupId}};
                for (const auto& [key, value] : entry.items()) copy[key] = value;
                messages.push_back(copy);
            }
        co_return HistoryPage{.messages = opened(messages),
                              .more = json::flag(answer, "more"),
                              .before = ApiClient::asInt(json::member(answer, "before"))};
    }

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
    QCoro::Task<GroupInfo> groupFrom(Outcome outcome, Json own) {
        const Json answer = co_await reply(outcome, own);
        const auto group = GroupInfo::fromJson(answer);
        if (!group) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
        co_return *group;
    }
    QCoro::Task<MessageLocation> placeOf(Outcome outcome, qint64 id) {
        if (!locations.contains(id) && outcome.status == 200 && outcome.body.is_null() && !outcome.silent) outcome = Outcome::refused(404);
        const Json own_ = locations.value(id);
        const Json answer = co_await reply(outcome, own_);
        const auto place = MessageParts::location(answer);
        if (!place) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
        co_return *place;
    }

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
    QCoro::Task<Json> reply(Outcome outcome, Json own) {
        auto turn = std::make_shared<Completion<>>();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [turn, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) turn->complete();
        }, Qt::QueuedConnection);
        co_await turn->wait();
        if (outcome.silent) co_await meet(outcome);
        if (outcome.status < 200 || outcome.status >= 300) {
            HttpAnswer answer;
            answer.status = outcome.status;
            answer.body = outcome.body.is_null() ? QByteArray("{}") : QByteArray::fromStdString(outcome.body.dump());
            static ApiClient reading(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), std::chrono::seconds(10));
            reading.body(answer, QString());
        }
        co_return outcome.body.is_null() ? own : outcome.body;
    }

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
    QMap<QString, QList<Outcome>> next_;
    QMap<QString, Outcome> always_;
    QMap<QString, QList<std::pair<std::function<bool(const Json&)>, Outcome>>> when_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velto::testing
