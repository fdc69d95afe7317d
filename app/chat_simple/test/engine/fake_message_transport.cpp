// The fake service's answers to the engine's calls, compiled once for every test program that
// uses it rather than in each test file that includes it.
#include "chat_simple/test/engine/fake_message_transport.h"

#include <QUrlQuery>

namespace velto::testing {

// The answer is fixed before the first wait, so a message kept while the poll is held is neither
// in this page nor covered by its cursor, and the next poll from that cursor can still find it.
// The outcome is read after the hold, so a test can change pollOutcome while polls wait at the
// gate.
QCoro::Task<MessagePage> FakeMessageTransport::poll(qint64 cursor, std::optional<QString>, QString) {
    pollTimes.append(Clock::nowUtc());
    // The service reads its answer when the call arrives.
    MessagePage page;
    // Messages are read with the keys, so without keys the page stays empty while its cursor still
    // moves up to lastId.
    if (keys) page.messages = MessageService::messagesIn(heldAfter(cursor), *keys);
    // Taking the larger value keeps the cursor from going back: asked from 50 with lastId at 40,
    // the page says 50.
    page.cursor = std::max(cursor, lastId);
    if (holdPolls) {
        // The local copy ties this poll to the gate in place when it arrived, even if pollsHeld_
        // is given another one during the wait.
        auto gate = pollsHeld_;
        co_await gate->wait();
    }
    co_await meet(pollOutcome);
    co_return page;
}

// The time is noted before the outcome is met, so attempts that fail or go unanswered are counted
// in connectTimes too.
QCoro::Task<ServerConnection> FakeMessageTransport::connect(bool, QString) {
    connectTimes.append(Clock::nowUtc());
    co_await meet(connectOutcome);
    co_return ServerConnection{QStringLiteral("conn-front")};
}

QCoro::Task<> FakeMessageTransport::disconnect(QString, QString) {
    ++disconnects;
    co_return;
}

// The caller owns the channel, which is handed back before it is up. What happens to it next is
// queued, so the caller has a chance to attach its handlers first. The cursor and token go into
// the address, where a test can read them back.
std::unique_ptr<MessageChannel> FakeMessageTransport::openChannel(qint64 cursor, bool, QString token) {
    openTimes.append(Clock::nowUtc());
    QUrl address(QStringLiteral("ws://fake.invalid/ws/background"));
    address.setQuery(QUrlQuery{{QStringLiteral("token"), token}, {QStringLiteral("after"), QString::number(cursor)}});
    auto channel = std::make_unique<FakeChannel>(address);
    channels.append(channel.get());
    // Like a real socket: up (or cut off) once the event loop turns; then the messages
    // after its cursor come in one frame.
    const bool accept = acceptSockets;
    // The channel is the context object of the queued call, so Qt drops the call if the channel is
    // destroyed before the event loop turns, and the plain pointer is valid when the body runs.
    // acceptSockets was copied when the channel was opened, but failSockets is looked at when the
    // call runs, and it wins over acceptance.
    QMetaObject::invokeMethod(channel.get(), [this, opened = channel.get(), accept, cursor] {
        if (failSockets) {
            opened->failWith(failSockets(opened->address()));
            return;
        }
        if (!accept) {
            opened->drop();
            return;
        }
        // accept() can run the owner's handlers, and those may close or destroy the channel. The
        // QPointer turns null on destruction, so the test after accept() does not touch a dead
        // object.
        const QPointer<FakeChannel> still = opened;
        opened->accept();
        // The waiting messages are looked up now rather than at opening, so those kept in between
        // are included. With nothing after the cursor, no frame is pushed.
        if (const Json waiting = heldAfter(cursor); still && still->up() && !waiting.empty()) {
            still->push(SocketFrame{SocketFrame::Messages{waiting, lastId}});
        }
    }, Qt::QueuedConnection);
    return channel;
}

// The message is kept before the outcome is met, which lets a send fail for the caller and still
// have reached the service. With lastId at 7, a silent send under client id "c1" is kept as 8 and
// then throws; a retry under "c1" finds 8 again and adds no second entry.
QCoro::Task<TextSent> FakeMessageTransport::sendText(MessageTarget to, QString body, QString, TextSendOptions options) {
    sendTimes.append(Clock::nowUtc());
    const QString clientId = options.clientId.value_or(QString());
    // The service keeps one message per client id, also of a call it never answered.
    qint64 id = 0;
    for (const Sent& sent : kept) {
        // An empty client id matches nothing, so two sends without one are two messages.
        if (!clientId.isEmpty() && sent.clientId == clientId) id = sent.id;
    }
    // The outcome is copied once, so the choice to keep the message and the answer given for it
    // agree even if sendOutcome changes during the wait.
    const Outcome outcome = sendOutcome;
    // A silent outcome counts as received whatever its status. A plain refusal, such as 500, keeps
    // nothing and leaves lastId alone, so a later retry gets a fresh id.
    if (id == 0 && (outcome.status == 200 || outcome.silent)) {
        id = ++lastId;
        kept.append(Sent{body, clientId, Clock::nowUtc(), id, to.text(), options});
    }
    co_await meet(outcome);
    // Reached only when meet did not throw, so a refused or unanswered send does not report that
    // the service dedupes.
    if (onDedupes && options.clientId) onDedupes(true);
    TextSent sent;
    sent.id = id;
    sent.sentAt = Clock::nowUtc();
    co_return sent;
}

QCoro::Task<ScheduledSend> FakeMessageTransport::sendDelayed(MessageTarget to, QString body, std::chrono::milliseconds delay, QString,
                                                             TextSendOptions options) {
    // The delay is cut down to whole minutes, with one as the least: 30 seconds gives 1, 90
    // seconds gives 1 and 150 seconds gives 2. The entry's sendAt is worked out from this figure,
    // not from the delay asked for.
    const qint64 minutes = std::max<qint64>(1, std::chrono::duration_cast<std::chrono::minutes>(delay).count());
    // The scheduled id is used up even if the call is then refused, so ids can have gaps.
    Json entry{{"scheduledId", ++lastScheduledId}, {"fromUserId", me}, {"body", body.toStdString()},
               {"createdAt", iso(Clock::nowUtc())}, {"sendAt", iso(Clock::nowUtc().plusSeconds(minutes * 60))},
               {"status", "pending"}};
    addTarget(entry, to);
    if (options.clientId) entry["clientId"] = options.clientId->toStdString();
    if (options.thread) entry["thread"] = Json{{"id", options.thread->id.toStdString()}, {"name", options.thread->name.toStdString()}};
    if (options.hidden) entry["hidden"] = true;
    if (options.replyTo) entry["replyTo"] = *options.replyTo;
    // The recorded arguments are the entry plus delayMinutes. They are a copy, so that extra field
    // does not end up in the held entry or in the answer.
    Json args = entry;
    args["delayMinutes"] = minutes;
    const Outcome outcome = arrive("sendDelayed", args);
    // Held before the reply is awaited, so a listScheduled made while this answer is still on its
    // way already sees it.
    if (outcome.done()) scheduledHeld.append(entry);
    const Json answer = co_await reply(outcome, entry);
    co_return ScheduledSend::fromJson(answer).value_or(ScheduledSend());
}

// The page is cut before the reply is awaited, so messages that come in during the wait are not in
// it. A body set on the outcome takes the place of the whole page, and both kinds are read by the
// same code below.
QCoro::Task<HistoryPage> FakeMessageTransport::history(std::optional<qint64> before, qint64 limit, qint64 with, QString) {
    Json args{{"with", with}, {"limit", limit}};
    if (before) args["before"] = *before;
    const Outcome outcome = arrive("history", args);
    const Json own_ = pageOf([with](const Json& m) {
        // A chat with one user takes messages in both directions. Those with a groupId are left
        // out, or a group message from the same user would show up in the private history.
        return !m.contains("groupId") && (json::integerOr(m, "fromUserId") == with || json::integerOr(m, "toUserId") == with);
    }, before, limit);
    const Json answer = co_await reply(outcome, own_);
    co_return HistoryPage{.messages = opened(answer.value("messages", Json())),
                          .more = json::flag(answer, "more"),
                          .before = ApiClient::asInt(json::member(answer, "before"))};
}

QCoro::Task<QList<Json>> FakeMessageTransport::systemEvents(qint64 after, QString) {
    const Outcome outcome = arrive("systemEvents", Json{{"after", after}, {"limit", 500}});
    Json page = Json::array();
    for (const Json& event : events) {
        // The comparison is strict, so asking after 5 starts at 6. The cap is the same 500 that is
        // recorded as the limit above; events beyond it are left for a later call with a higher
        // id.
        if (json::integerOr(event, "id") > after && page.size() < 500) page.push_back(event);
    }
    Json own = Json::object();
    own["events"] = page;
    const Json answer = co_await reply(outcome, own);
    QList<Json> found;
    // A scripted answer without an events array gives an empty list rather than an error, and
    // entries that are not objects are skipped.
    if (const Json* list = json::member(answer, "events"); list && list->is_array())
        for (const Json& entry : *list)
            if (entry.is_object()) found.append(entry);
    co_return found;
}

// Unlike sendText, this adds nothing to kept and does not compare client ids: with lastId at 7,
// two successful sends under "c1" get 8 and 9.
QCoro::Task<qint64> FakeMessageTransport::send(MessageTarget to, QString body, QString, std::optional<qint64> replyTo,
                                               std::optional<QString> clientId) {
    Json args{{"to", to.text().toStdString()}, {"body", body.toStdString()}};
    if (replyTo) args["replyTo"] = *replyTo;
    if (clientId) args["clientId"] = clientId->toStdString();
    const Outcome outcome = arrive("send", args);
    // The id moves on only for a call that is done, so a refused send leaves no gap for the next
    // one.
    const qint64 id = outcome.done() ? ++lastId : 0;
    const Json own_ = Json{{"id", id}};
    const Json answer = co_await reply(outcome, own_);
    co_return ApiClient::asInt(json::member(answer, "id")).value_or(0);
}

// Takes its id from the same lastId counter as the other sends, so ids stay in one rising order
// across texts, pings and places. The ping flag in the arguments is what sets the recorded call
// apart.
QCoro::Task<SentMessage> FakeMessageTransport::sendPing(qint64 to, QString body, QString, std::optional<qint64> deviceId,
                                                        std::optional<QString> clientId) {
    Json args{{"to", to}, {"body", body.toStdString()}, {"ping", true}};
    if (deviceId) args["deviceId"] = *deviceId;
    if (clientId) args["clientId"] = clientId->toStdString();
    const Outcome outcome = arrive("sendPing", args);
    const qint64 id = outcome.done() ? ++lastId : 0;
    const Json own_ = Json{{"id", id}};
    const Json answer = co_await reply(outcome, own_);
    co_return SentMessage::fromJson(answer);
}

QCoro::Task<SentMessage> FakeMessageTransport::sendLocation(MessageTarget to, QString body, double latitude, double longitude, QString clientId,
                                                            QString, LocationSendOptions options) {
    Json place{{"latitude", latitude}, {"longitude", longitude}};
    // Accuracy is rounded to a whole number, so 12.6 is recorded and answered as 13.
    if (options.accuracy) place["accuracy"] = std::llround(*options.accuracy);
    // Zero minutes means a fixed place, and then neither live field is present, rather than being
    // there as 0 or false.
    if (options.liveMinutes != 0) {
        place["liveMinutes"] = options.liveMinutes;
        place["live"] = true;
    }
    Json args{{"to", to.text().toStdString()}, {"body", body.toStdString()}, {"location", place}, {"clientId", clientId.toStdString()}};
    if (options.thread) args["thread"] = Json{{"id", options.thread->id.toStdString()}, {"name", options.thread->name.toStdString()}};
    const Outcome outcome = arrive("sendLocation", args);
    const qint64 id = outcome.done() ? ++lastId : 0;
    // Stored under the new message id, which is what lets placeOf answer location and
    // locationUnable for it later.
    if (outcome.done()) locations[id] = place;
    Json own = Json::object();
    own["id"] = id;
    own["location"] = place;
    const Json answer = co_await reply(outcome, own);
    co_return SentMessage::fromJson(answer);
}

// The call is recorded and answered, but the method itself does not rewrite the kept message. A
// test that needs the new text in a later page has to put it there. deleteSent and setPinned work
// the same way.
QCoro::Task<> FakeMessageTransport::editSent(QString body, qint64 id, MessageTarget to, QString) {
    const Outcome outcome_ = arrive("editSent", Json{{"id", id}, {"body", body.toStdString()}, {"to", to.text().toStdString()}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

QCoro::Task<> FakeMessageTransport::deleteSent(qint64 id, QString) {
    const Outcome outcome_ = arrive("deleteSent", Json{{"id", id}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

QCoro::Task<> FakeMessageTransport::setPinned(qint64 id, bool pinned, QString) {
    const Outcome outcome_ = arrive("setPinned", Json{{"id", id}, {"pinned", pinned}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

QCoro::Task<QList<MessagePin>> FakeMessageTransport::pins(std::optional<qint64> with, std::optional<qint64> group, QString) {
    Json args = Json::object();
    if (with) args["with"] = *with;
    if (group) args["group"] = *group;
    const Outcome outcome_ = arrive("pins", args);
    // The default answer has no pins, whatever setPinned was told, so a test that wants some gives
    // them as the outcome's body. Entries that MessagePin cannot read are dropped one by one.
    const Json own_ = Json{{"pins", Json::array()}};
    const Json answer = co_await reply(outcome_, own_);
    QList<MessagePin> found;
    if (const Json* list = json::member(answer, "pins"); list && list->is_array())
        for (const Json& entry : *list)
            if (auto pin = MessagePin::fromJson(entry)) found.append(*pin);
    co_return found;
}

QCoro::Task<QList<ChatReaction>> FakeMessageTransport::reactions(qint64 id, QString) {
    const Outcome outcome_ = arrive("reactions", Json{{"id", id}});
    const Json own_ = Json{{"reactions", reactionsOf.value(id, Json::array())}};
    const Json answer = co_await reply(outcome_, own_);
    co_return reactionsIn(answer);
}

// Replaces this user's whole set and leaves everyone else's alone. If user 7 has a heart and this
// user a star, setting just a thumb with times 3 gives the heart of 7 followed by this user's
// thumb with 3. An empty list of emojis takes all of this user's reactions away.
QCoro::Task<QList<ChatReaction>> FakeMessageTransport::setReactions(QStringList emojis, qint64 id, QMap<QString, qint64> times, MessageTarget to,
                                                                    QString) {
    Json counts = Json::object();
    Json list = Json::array();
    for (const QString& emoji : emojis) {
        list.push_back(emoji.toStdString());
        // An emoji without an entry in times counts as one, here and in the stored reaction below.
        counts[emoji.toStdString()] = times.value(emoji, 1);
    }
    const Outcome outcome = arrive("setReactions", Json{{"id", id}, {"emojis", list}, {"times", counts}, {"to", to.text().toStdString()}});
    Json all = Json::array();
    for (const Json& entry : reactionsOf.value(id, Json::array()))
        if (json::integerOr(entry, "userId") != me) all.push_back(entry);
    for (const QString& emoji : emojis)
        all.push_back(Json{{"userId", me}, {"emoji", emoji.toStdString()}, {"times", times.value(emoji, 1)}});
    // The new set is worked out in any case, but replaces the stored one only when the call is
    // done, so after a refusal reactions() still gives the old one.
    if (outcome.done()) reactionsOf[id] = all;
    const Json own_ = Json{{"reactions", all}};
    const Json answer = co_await reply(outcome, own_);
    co_return reactionsIn(answer);
}

QCoro::Task<> FakeMessageTransport::markRead(qint64 from, qint64 upTo, QString) {
    const Outcome outcome_ = arrive("markRead", Json{{"from", from}, {"upTo", upTo}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

// The default answer is an empty object, so details of a message have to come from the outcome's
// body.
QCoro::Task<MessageInfo> FakeMessageTransport::info(qint64 id, QString) {
    const Outcome outcome_ = arrive("info", Json{{"id", id}});
    const Json own_ = Json::object();
    const Json answer = co_await reply(outcome_, own_);
    co_return MessageInfo::fromJson(answer);
}

QCoro::Task<RevealedBody> FakeMessageTransport::reveal(qint64 id, QString) {
    Outcome outcome = arrive("reveal", Json{{"id", id}});
    const Json* message = heldMessage(id);
    // Only a plain success without a scripted body turns into 404 for a message that is not held.
    // A status or body set by the test stands, so a test can reveal an id without holding its
    // message.
    if (!message && outcome.body.is_null() && outcome.status == 200) outcome = Outcome::refused(404);
    // The body is copied out of the held message here, before the wait, because the pointer may
    // not outlive changes to the held messages while this call is suspended.
    const Json own_ = message ? Json{{"body", json::text(*message, "body").toStdString()}} : Json();
    const Json answer = co_await reply(outcome, own_);
    const Json* body = json::member(answer, "body");
    if (!body || !body->is_string()) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
    // With keys the text is opened, whether it came from the held message or from a scripted body;
    // without keys it is handed on as it is.
    co_return RevealedBody{keys ? keys->open(json::toText(*body)) : json::toText(*body), chatjson::serverDate(answer, "revealedAt")};
}

QCoro::Task<> FakeMessageTransport::moveToThread(qint64 id, std::optional<QString> threadId, QString name, QString) {
    // No thread id gives a null thread in the recorded call, and the name is then left out as
    // well.
    const Json thread = threadId ? Json{{"id", threadId->toStdString()}, {"name", name.toStdString()}} : Json();
    const Outcome outcome_ = arrive("moveToThread", Json{{"id", id}, {"thread", thread}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

QCoro::Task<QString> FakeMessageTransport::renameVoiceNote(qint64 id, QString title, QString) {
    // The second trim takes off any space the shortening left at the end. The recorded call has
    // the title as the caller gave it, while the answer has this fitted form, so a test can tell
    // the two apart.
    const QString kept = MessageService::fitBody(title.trimmed(), 100).trimmed();
    const Outcome outcome_ = arrive("renameVoiceNote", Json{{"id", id}, {"title", title.toStdString()}});
    const Json own_ = Json{{"title", kept.toStdString()}};
    const Json answer = co_await reply(outcome_, own_);
    co_return json::text(answer, "title");
}

QCoro::Task<MessageLocation> FakeMessageTransport::location(qint64 id, QString) {
    const Outcome outcome_ = arrive("location", Json{{"id", id}});
    co_return co_await placeOf(outcome_, id);
}

// The number of tries is recorded and nothing more: the stored place is not changed, and the
// answer is the same as location() would give.
QCoro::Task<MessageLocation> FakeMessageTransport::locationUnable(qint64 id, qint64 tries, QString) {
    const Outcome outcome_ = arrive("locationUnable", Json{{"id", id}, {"tries", tries}});
    co_return co_await placeOf(outcome_, id);
}

QCoro::Task<ConversationLimits> FakeMessageTransport::settings(qint64 userId, QString) {
    const Outcome outcome_ = arrive("settings", Json{{"userId", userId}});
    const Json own_ = settingsOf.value(userId, Json::object());
    const Json answer = co_await reply(outcome_, own_);
    co_return ConversationLimits::fromJson(answer);
}

QCoro::Task<ConversationLimits> FakeMessageTransport::setSettings(Json changes, qint64 userId, QString) {
    const Outcome outcome = arrive("setSettings", Json{{"userId", userId}, {"changes", changes}});
    Json all = settingsOf.value(userId, Json::object());
    // Changes are laid over the stored settings key by key: {a: 1, b: 2} with {b: 3} becomes {a:
    // 1, b: 3}. A null value is stored as null and does not remove its key. The answer holds the
    // full merged settings, not just the changes.
    if (changes.is_object())
        for (const auto& [key, value] : changes.items()) all[key] = value;
    if (outcome.done()) settingsOf[userId] = all;
    const Json answer = co_await reply(outcome, all);
    co_return ConversationLimits::fromJson(answer);
}

// Only the fields that were given are recorded, so a test can tell which kind of chat was meant.
// The method removes no messages itself; its default answer says the chat is cleared up to lastId
// as it was when the call arrived.
QCoro::Task<qint64> FakeMessageTransport::clearChat(bool deleteToo, std::optional<qint64> group, bool self, std::optional<qint64> with, QString) {
    Json args{{"delete", deleteToo}};
    if (with) args["with"] = *with;
    if (group) args["group"] = *group;
    if (self) args["self"] = true;
    const Outcome outcome_ = arrive("clearChat", args);
    const Json own_ = Json{{"upTo", lastId}};
    const Json answer = co_await reply(outcome_, own_);
    co_return ApiClient::asInt(json::member(answer, "upTo")).value_or(0);
}

QCoro::Task<qint64> FakeMessageTransport::deleteFromServer(qint64 userId, QString) {
    const Outcome outcome_ = arrive("deleteFromServer", Json{{"userId", userId}});
    // The request id moves on even when the outcome is a refusal, so ids seen by a caller can
    // skip.
    const Json own_ = Json{{"requestId", ++lastRequestId}};
    const Json answer = co_await reply(outcome_, own_);
    co_return ApiClient::asInt(json::member(answer, "requestId")).value_or(0);
}

QCoro::Task<> FakeMessageTransport::answerDeleteRequest(bool deleteToo, qint64 requestId, QString) {
    const Outcome outcome_ = arrive("answerDeleteRequest", Json{{"requestId", requestId}, {"delete", deleteToo}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

QCoro::Task<QList<UserDeviceInfo>> FakeMessageTransport::devicesOf(qint64 userId, QString) {
    const Outcome outcome_ = arrive("devicesOf", Json{{"userId", userId}});
    const Json own_ = Json{{"devices", devices.value(userId, Json::array())}};
    const Json answer = co_await reply(outcome_, own_);
    QList<UserDeviceInfo> found;
    if (const Json* list = json::member(answer, "devices"); list && list->is_array())
        for (const Json& entry : *list)
            if (auto device = UserDeviceInfo::fromJson(entry)) found.append(*device);
    co_return found;
}

// The default answer is taken from the held entry before the wait, so an edit or a cancel that
// arrives in the meantime does not show in it.
QCoro::Task<ScheduledSend> FakeMessageTransport::scheduled(qint64 scheduledId, QString) {
    const Outcome outcome_ = onScheduled(arrive("scheduled", Json{{"scheduledId", scheduledId}}), scheduledId, false);
    const Json own_ = entryOr(scheduledId);
    const Json answer = co_await reply(outcome_, own_);
    co_return ScheduledSend::fromJson(answer).value_or(ScheduledSend());
}

QCoro::Task<QList<PendingScheduled>> FakeMessageTransport::listScheduled(QString) {
    const Outcome outcome = arrive("listScheduled", Json::object());
    Json pending = Json::array();
    for (const Json& entry : scheduledHeld)
        if (json::text(entry, "status") == QLatin1String("pending")) pending.push_back(entry);
    // Cancelled entries stay in scheduledHeld with another status, which is why the list is
    // filtered rather than sent whole.
    const Json own_ = Json{{"scheduled", pending}};
    const Json answer = co_await reply(outcome, own_);
    QList<PendingScheduled> found;
    // The keys are tested first because reading an entry dereferences them; without keys the list
    // comes back empty even if the service has entries.
    if (const Json* list = json::member(answer, "scheduled"); keys && list && list->is_array())
        for (const Json& entry : *list)
            if (auto one = PendingScheduled::fromJson(entry, *keys)) found.append(*one);
    co_return found;
}

QCoro::Task<ScheduledSend> FakeMessageTransport::editScheduled(QString body, qint64 scheduledId, MessageTarget to, QString) {
    const Outcome outcome = onScheduled(arrive("editScheduled", Json{{"scheduledId", scheduledId}, {"body", body.toStdString()},
                                                              {"to", to.text().toStdString()}}), scheduledId, true);
    // The body changes before the default answer is built, so the caller gets the entry with its
    // new text. The check uses the outcome onScheduled returned, not the raw one from arrive, so
    // whatever it decides for this id also decides the change. The pointer is not used past the
    // wait.
    if (Json* entry = scheduledEntry(scheduledId); entry && outcome.done()) (*entry)["body"] = body.toStdString();
    const Json own_ = entryOr(scheduledId);
    const Json answer = co_await reply(outcome, own_);
    co_return ScheduledSend::fromJson(answer).value_or(ScheduledSend());
}

QCoro::Task<> FakeMessageTransport::cancelScheduled(qint64 scheduledId, QString) {
    const Outcome outcome = onScheduled(arrive("cancelScheduled", Json{{"scheduledId", scheduledId}}), scheduledId, true);
    // The entry is marked and not removed: listScheduled then leaves it out, while it is still
    // there to be looked up by id.
    if (Json* entry = scheduledEntry(scheduledId); entry && outcome.done()) (*entry)["status"] = "cancelled";
    const Json own_ = Json::object();
    co_await reply(outcome, own_);
}

QCoro::Task<> FakeMessageTransport::setTranscript(qint64 id, QString text, MessageTarget to, QString) {
    const Outcome outcome = arrive("setTranscript", Json{{"id", id}, {"text", text.toStdString()}, {"to", to.text().toStdString()}});
    // Sets the whole text, replacing any pieces gathered so far, where setTranscriptPiece adds to
    // the end.
    if (outcome.done()) transcriptOf(id)["transcript"] = text.toStdString();
    const Json own_ = Json::object();
    co_await reply(outcome, own_);
}

QCoro::Task<TranscriptState> FakeMessageTransport::setTranscriptPiece(QList<Json> cues, qint64 id, qint64 minute, QString text, MessageTarget to,
                                                                      qint64 unit, qint64 units, QString) {
    Json cueList = Json::array();
    for (const Json& cue : cues) cueList.push_back(cue);
    const Outcome outcome = arrive("setTranscriptPiece", Json{{"id", id}, {"minute", minute}, {"text", text.toStdString()},
                                                             {"cues", cueList}, {"to", to.text().toStdString()},
                                                             {"unit", unit}, {"units", units}});
    if (outcome.done()) {
        Json& kept = transcriptOf(id);
        const QString before = json::text(kept, "transcript");
        // Pieces are joined with a space in the order the calls arrive: "good" and then "day"
        // gives "good day". The minute and unit numbers are recorded but do not sort anything, and
        // the same piece sent twice is added twice.
        kept["transcript"] = (before.isEmpty() ? text : before + QLatin1Char(' ') + text).toStdString();
    }
    // Copied after the piece is added, so the answer includes it, and before the wait, so later
    // pieces do not.
    const Json own_ = transcriptOf(id);
    const Json answer = co_await reply(outcome, own_);
    co_return keys ? TranscriptState::fromJson(answer, *keys) : TranscriptState();
}

QCoro::Task<TranscriptState> FakeMessageTransport::transcriptSoFar(qint64 id, QString) {
    const Outcome outcome_ = arrive("transcriptSoFar", Json{{"id", id}});
    const Json own_ = transcriptOf(id);
    const Json answer = co_await reply(outcome_, own_);
    co_return keys ? TranscriptState::fromJson(answer, *keys) : TranscriptState();
}

QCoro::Task<> FakeMessageTransport::resetTranscript(qint64 id, QString) {
    const Outcome outcome = arrive("resetTranscript", Json{{"id", id}});
    // With the entry gone, the next piece starts a new text instead of being added to the old one.
    if (outcome.done()) transcripts.remove(id);
    const Json own_ = Json::object();
    co_await reply(outcome, own_);
}

// Both lists are copied before the call is recorded and answered, so the answer shows the groups
// and invitations as they were when the call was made.
QCoro::Task<GroupList> FakeMessageTransport::groupList(QString) {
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

QCoro::Task<GroupInfo> FakeMessageTransport::groupDetails(qint64 groupId, QString) {
    Outcome outcome = arrive("groupDetails", Json{{"groupId", groupId}});
    const Outcome met = inGroup(outcome, groupId);
    const Json own = groups.value(groupId);
    co_return co_await groupFrom(met, own);
}

QCoro::Task<GroupInfo> FakeMessageTransport::createGroup(QString name, QList<Json> members, QString kind, std::optional<QString> welcome, QString) {
    Json memberList = Json::array();
    for (const Json& member : members) memberList.push_back(member);
    Json args{{"name", name.toStdString()}, {"members", memberList}, {"kind", kind.toStdString()}};
    if (welcome) args["welcome"] = welcome->toStdString();
    const Outcome outcome = arrive("createGroup", args);
    // An id is used up even if the group is refused, so the next group made does not get the same
    // one.
    const qint64 id = ++lastGroupId;
    // The new group has just this user in it, as admin and owner. The members asked for appear in
    // the recorded call alone, so memberCount is 1 however many were named.
    Json group{{"id", id}, {"name", name.trimmed().toStdString()}, {"kind", kind.toStdString()}, {"role", "admin"},
               {"owner", true}, {"memberCount", 1}, {"members", Json::array({Json{{"userId", me}, {"role", "admin"}, {"owner", true}}})}};
    // A welcome of nothing but spaces is left out of the group, though the recorded arguments
    // still have it as given.
    if (welcome && !welcome->trimmed().isEmpty()) group["welcome"] = welcome->trimmed().toStdString();
    if (outcome.done()) groups[id] = group;
    co_return co_await groupFrom(outcome, group);
}

QCoro::Task<GroupInfo> FakeMessageTransport::acceptInvite(qint64 groupId, QString) {
    Outcome outcome = arrive("acceptInvite", Json{{"groupId", groupId}});
    // Without an invitation a plain success becomes 404, but a refusal or body the test has set is
    // kept.
    if (!invitations.contains(groupId) && outcome.status == 200 && outcome.body.is_null()) outcome = Outcome::refused(404);
    // Copied before the invitation is removed below, since the new group takes its name and count
    // from it: an invitation with 4 members gives a group with 5.
    const Json invitation = invitations.value(groupId, Json::object());
    Json group{{"id", groupId}, {"name", json::text(invitation, "name").toStdString()}, {"role", "member"},
               {"memberCount", json::integerOr(invitation, "memberCount") + 1}};
    // The invitation is looked for again because a scripted body can make the call succeed without
    // one, and then no group should be added to the held ones.
    if (outcome.done() && invitations.contains(groupId)) {
        invitations.remove(groupId);
        groups[groupId] = group;
    }
    co_return co_await groupFrom(outcome, group);
}

QCoro::Task<> FakeMessageTransport::declineInvite(qint64 groupId, QString) {
    Outcome outcome = arrive("declineInvite", Json{{"groupId", groupId}});
    if (!invitations.contains(groupId) && outcome.status == 200 && outcome.body.is_null()) outcome = Outcome::refused(404);
    if (outcome.done()) invitations.remove(groupId);
    const Json own_ = Json::object();
    co_await reply(outcome, own_);
}

QCoro::Task<> FakeMessageTransport::removeFromGroup(qint64 groupId, qint64 userId, QString) {
    const Outcome outcome = inGroup(arrive("removeFromGroup", Json{{"groupId", groupId}, {"userId", userId}}), groupId);
    // Only leaving the group oneself changes what is held. Removing somebody else is recorded, but
    // the group's member list and count stay as they were.
    if (outcome.done() && userId == me) groups.remove(groupId);
    const Json own_ = Json::object();
    co_await reply(outcome, own_);
}

QCoro::Task<> FakeMessageTransport::deleteGroup(qint64 groupId, QString) {
    const Outcome outcome = inGroup(arrive("deleteGroup", Json{{"groupId", groupId}}), groupId, 403);
    if (outcome.done()) groups.remove(groupId);
    const Json own_ = Json::object();
    co_await reply(outcome, own_);
}

QCoro::Task<> FakeMessageTransport::markGroupRead(qint64 groupId, qint64 upTo, QString) {
    const Outcome outcome_ = arrive("markGroupRead", Json{{"groupId", groupId}, {"upTo", upTo}});
    const Json own_ = Json::object();
    co_await reply(outcome_, own_);
}

QCoro::Task<GroupMessageInfo> FakeMessageTransport::groupMessageInfo(qint64 messageId, QString) {
    Outcome outcome = arrive("groupMessageInfo", Json{{"id", messageId}});
    const Json* message = heldMessage(messageId);
    // A held message without a groupId is a private one and is refused just like a message that is
    // not held, unless the test has set a status or body.
    if ((!message || !message->contains("groupId")) && outcome.status == 200 && outcome.body.is_null()) outcome = Outcome::refused(404);
    const Json own = message ? Json{{"groupId", json::integerOr(*message, "groupId")}, {"sentAt", json::text(*message, "sentAt").toStdString()},
                                    {"members", Json::array()}}
                             : Json();
    const Json answer = co_await reply(outcome, own);
    const auto found = GroupMessageInfo::fromJson(answer);
    if (!found) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
    co_return *found;
}

QCoro::Task<HistoryPage> FakeMessageTransport::groupHistory(qint64 groupId, std::optional<qint64> before, qint64 limit, QString) {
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
            // The asked group's id goes in first and the entry's own fields are copied over it. An
            // entry without a groupId thus gets this one, which a scripted answer may rely on, and
            // an entry that names a group keeps its own.
            Json copy = Json{{"groupId", groupId}};
            for (const auto& [key, value] : entry.items()) copy[key] = value;
            messages.push_back(copy);
        }
    co_return HistoryPage{.messages = opened(messages),
                          .more = json::flag(answer, "more"),
                          .before = ApiClient::asInt(json::member(answer, "before"))};
}

// Shared end of the calls that answer with one group. An answer that cannot be read as a group
// throws a server error with status 200, because the call itself went through and only its content
// was wrong.
QCoro::Task<GroupInfo> FakeMessageTransport::groupFrom(Outcome outcome, Json own) {
    const Json answer = co_await reply(outcome, own);
    const auto group = GroupInfo::fromJson(answer);
    if (!group) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
    co_return *group;
}

QCoro::Task<MessageLocation> FakeMessageTransport::placeOf(Outcome outcome, qint64 id) {
    // A silent outcome is left as it is, so a call that is meant to go unanswered does not turn
    // into a quick 404 just because no place is stored.
    if (!locations.contains(id) && outcome.status == 200 && outcome.body.is_null() && !outcome.silent) outcome = Outcome::refused(404);
    const Json own_ = locations.value(id);
    const Json answer = co_await reply(outcome, own_);
    const auto place = MessageParts::location(answer);
    if (!place) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."), 200);
    co_return *place;
}

// The shared way back for the recorded calls. The caller is resumed from a later turn of the event
// loop, as with a real network, so this needs a running QCoreApplication. State changed before the
// call to reply is in place by then. Both parameters are taken by value because the coroutine
// keeps them across its waits, when a caller's temporaries may be gone.
QCoro::Task<Json> FakeMessageTransport::reply(Outcome outcome, Json own) {
    auto turn = std::make_shared<Completion<>>();
    // The queued call belongs to the application and so can outlive the transport. The weak
    // pointer shows whether the transport is still there; if it is gone, the waiting call is not
    // resumed into a destroyed object.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [turn, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) turn->complete();
    }, Qt::QueuedConnection);
    co_await turn->wait();
    if (outcome.silent) co_await meet(outcome);
    // Any status from 200 to 299 passes here, while meet lets through 200 alone; that is why meet
    // is called just for silent outcomes.
    if (outcome.status < 200 || outcome.status >= 300) {
        HttpAnswer answer;
        answer.status = outcome.status;
        answer.body = outcome.body.is_null() ? QByteArray("{}") : QByteArray::fromStdString(outcome.body.dump());
        static ApiClient reading(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), std::chrono::seconds(10));
        // Refusals are read by an ApiClient, so the caller sees the errors that class makes of a
        // status and body. Being static, it is built at the first refusal and shared by the later
        // ones.
        reading.body(answer, QString());
    }
    // A scripted body replaces the default answer entirely; the two are not merged, so a test has
    // to give each field it wants read.
    co_return outcome.body.is_null() ? own : outcome.body;
}

// Turns an outcome into a return or an exception. Silence is looked at first, so the status of a
// silent outcome plays no part.
QCoro::Task<> FakeMessageTransport::meet(Outcome outcome) {
    if (outcome.silent) {
        // Nothing completes this, so the wait can end only by running out after answerLimit. The
        // timeout is swallowed and reported as unreachable, which callers can tell apart from a
        // refusal with a status.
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

}  // namespace velto::testing
