// The message client against the local test service: the sealing rule, the request shapes of
// the sends, the reading of their answers, streamed uploads and receiving.
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/test/server/server_test_support.h"
#include "api_client/src/app_in_front.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/timers.h"

#include <QElapsedTimer>

#include <QWebSocket>
#include <limits>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

class MessageServiceTest : public ServiceFixture {
protected:
    // The base set-up has to come first, since the client is built on the api it provides and the
    // group goes into its service.
    void SetUp() override {
        ServiceFixture::SetUp();
        messages = std::make_unique<MessageService>(*api, keys, [this](bool echoed) { echoes.append(echoed); });
        messagestoreGroup(70, {me, 22});
    }
    // Writes the group straight into the service's store, with no request made, so the recorded
    // requests stay those of the test. A second call with the same id replaces the group.
    void messagestoreGroup(qint64 id, const std::vector<qint64>& members) {
        Json list = Json::array();
        for (qint64 member : members) list.push_back(Json{{"userId", member}, {"status", "member"}});
        service.store("groups")[std::to_string(id)] = Json{{"name", "Team"}, {"members", list}};
    }
    QString postedBody() const { return json::text(lastBody("POST", "/api/messages"), "body"); }

    // Declared before the client that is given it: members are destroyed in reverse order, so the
    // keys are still there while the client goes.
    FakeMessageKeys keys;
    std::unique_ptr<MessageService> messages;
    // One entry for each call of the hook, in order: true if the answer repeated the client id,
    // false if not.
    QList<bool> echoes;
};

TEST_F(MessageServiceTest, SealsOnlyTextsForAFriendOrAGroup) {
    // A user id or a numbered group gets its text sealed, and so does the user's own id 11. An
    // empty text stays empty, a control line such as "BWREAD1 42" passes unchanged, and a group
    // whose name is no number gets the text as given.
    const struct {
        MessageTarget to;
        QString body;
        QString posted;
    } cases[] = {
        {22, "hi", "BWE2E1 u22:hi"},
        {11, "to my devices", "BWE2E1 u11:to my devices"},
        {"group:70", "team", "BWE2E1 g70:team"},
        {22, "", ""},
        {22, "BWREAD1 42", "BWREAD1 42"},
        {"group:abc", "letters", "letters"},
    };
    for (const auto& c : cases) {
        // Without this, a case that posted nothing would be judged by the body of the case before
        // it.
        service.clearRequests();
        try {
            runToEnd(messages->sendText(c.to, c.body, token));
        } catch (const ApiException&) {
            // "group:abc" names no group the service knows; only the posted body matters here.
        }
        EXPECT_EQ(postedBody(), c.posted) << c.to.text().toStdString();
    }
    // canLock is a separate question from what sendText posts: "group:abc" passes here, though its
    // text went out unsealed above. The number 0 and a bare code in letters and digits do not
    // pass.
    EXPECT_TRUE(MessageService::canLock("group:abc"));
    EXPECT_FALSE(MessageService::canLock(0));
    EXPECT_FALSE(MessageService::canLock("AB12CD"));

    // Control lines go out through send exactly as given, and so do texts.
    runToEnd(messages->send(22, "plain", token));
    // The same text through sendText would have been posted as "BWE2E1 u22:plain".
    EXPECT_EQ(postedBody(), "plain");
}

TEST_F(MessageServiceTest, ASealingFailureSendsNothing) {
    // Makes sealing for user 33 fail. The error must reach the caller before a request is made;
    // falling back to the unsealed text would show up as a recorded POST.
    keys.refused.insert(33);
    EXPECT_THROW(runToEnd(messages->sendText(33, "hi", token)), std::runtime_error);
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty());
}

TEST_F(MessageServiceTest, TextRequestKeepsItsKeyOrder) {
    TextSendOptions options;
    options.replyTo = 5;
    options.thread = MessageThreadRef{"t1", "Plans"};
    options.hidden = true;
    options.addTo = 3;
    options.clientId = QStringLiteral("c1");
    options.audience = QStringLiteral("pair");
    runToEnd(messages->sendText(22, "hi", token, options));
    const Json body = lastBody("POST", "/api/messages");
    // Compared as a list, so the order of the keys counts and not just their presence.
    EXPECT_EQ(keysOf(body), QStringList({"to", "body", "replyTo", "thread", "hidden", "addTo", "clientId", "audience"}));
    EXPECT_EQ(body["thread"], (Json{{"id", "t1"}, {"name", "Plans"}}));

    runToEnd(messages->sendText(22, "plain", token));
    // Options left unset add no key at all, not even one with null or false.
    EXPECT_EQ(keysOf(lastBody("POST", "/api/messages")), QStringList({"to", "body"}));
}

TEST_F(MessageServiceTest, ReadsTheAnswersOfATextSend) {
    // An id that comes as text is still read, "42" giving 42, and a "held" of "other" does not
    // count as held.
    answerNext("POST", "/api/messages", Json{{"id", "42"}, {"held", "other"}});
    const TextSent byText = runToEnd(messages->sendText(22, "a", token));
    EXPECT_EQ(byText.id, 42);
    EXPECT_FALSE(byText.held);

    // An answer with a scheduledId means the message waits to be sent: the plain id stays 0 and
    // the details, with the reason in "held", are found under scheduled.
    answerNext("POST", "/api/messages",
               Json{{"scheduledId", 12}, {"sendAt", "2024-05-01T10:00:00Z"}, {"held", "messages"}});
    const TextSent scheduled = runToEnd(messages->sendText(22, "b", token));
    EXPECT_EQ(scheduled.id, 0);
    ASSERT_TRUE(scheduled.scheduled);
    EXPECT_EQ(scheduled.scheduled->scheduledId, 12);
    EXPECT_EQ(scheduled.scheduled->held, "messages");
    EXPECT_TRUE(scheduled.scheduled->sendAt);

    // A number with a fraction part is no id, even if its value is whole. The failure is reported
    // as the service's, not as a message with id 4.
    answerNext("POST", "/api/messages", Json::parse("{\"id\": 4.0}"));
    try {
        runToEnd(messages->sendText(22, "c", token));
        ADD_FAILURE() << "an id of 4.0 was taken";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind, ApiError::server);
        EXPECT_TRUE(error.message.endsWith(" sent back something unexpected."));
    }
}

TEST_F(MessageServiceTest, DelayedSendsAskForWholeMinutes) {
    // The delay is cut down to whole minutes but never below one: 119s is 1 minute and 59 seconds
    // and asks for 1, 120s asks for 2, and 0s still asks for 1.
    const std::pair<std::chrono::milliseconds, qint64> cases[] = {{0s, 1}, {59s, 1}, {119s, 1}, {120s, 2}};
    for (const auto& [delay, minutes] : cases) {
        const ScheduledSend sent = runToEnd(messages->sendDelayed(22, "later", delay, token));
        EXPECT_GT(sent.scheduledId, 0);
        const Json body = lastBody("POST", "/api/messages");
        // Just the first three keys are compared, so further keys may follow them.
        EXPECT_EQ(keysOf(body).mid(0, 3), QStringList({"to", "body", "delayMinutes"}));
        EXPECT_EQ(json::integerOr(body, "delayMinutes"), minutes);
    }
    // An id without a scheduledId would mean the message went out at once, so a delayed send must
    // not take it as success.
    answerNext("POST", "/api/messages", Json{{"id", 9}});
    EXPECT_THROW(runToEnd(messages->sendDelayed(22, "later", 60s, token)), ApiException);
}

TEST_F(MessageServiceTest, ReportsWhetherTheServiceEchoedTheClientId) {
    runToEnd(messages->sendText(22, "no id", token));
    // A send without a client id has nothing to echo, so the hook isn't called at all.
    EXPECT_TRUE(echoes.isEmpty());
    TextSendOptions options;
    options.clientId = QStringLiteral("c-1");
    const TextSent first = runToEnd(messages->sendText(22, "once", token, options));
    // The service drops the repeat and answers with the first message.
    const TextSent again = runToEnd(messages->sendText(22, "once", token, options));
    EXPECT_EQ(again.id, first.id);
    // This answer lacks the client id, which gives the closing false; the first send and its
    // repeat each gave a true.
    answerNext("POST", "/api/messages", Json{{"id", 80}});
    runToEnd(messages->sendText(22, "no echo", token, options));
    EXPECT_EQ(echoes, QList<bool>({true, true, false}));

    // The hook runs once the service has answered, so an exception from it must not turn a
    // finished send into a failed one. The send still returns its id, and the exception's text
    // ends up in a debug line. The capture has to exist before the send to catch that line.
    DebugLineCapture lines;
    MessageService throwing(*api, keys, [](bool) { throw std::runtime_error("hook broke"); });
    EXPECT_GT(runToEnd(throwing.send(22, "x", token, std::nullopt, QStringLiteral("c-2"))), 0);
    EXPECT_TRUE(lines.lines().contains("client id: hook broke"));
}

TEST_F(MessageServiceTest, RefusesALineOnlyTheServiceWrites) {
    try {
        // send passes the line on untouched, so the refusal comes from the service, and its 403
        // must survive in the exception's status.
        runToEnd(messages->send(22, "BWEDIT1 4\nforged", token));
        ADD_FAILURE() << "the service took a forged edit";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 403);
    }
}

TEST_F(MessageServiceTest, StreamsAnUploadInSlicesWithProgress) {
    // One byte more than 65536, so the upload takes a full slice and a second one of a single
    // byte.
    const QByteArray bytes(65537, 'x');
    QList<std::pair<qint64, qint64>> progress;
    AttachmentSendOptions options;
    options.onProgress = [&](qint64 sent, qint64 total) { progress.append({sent, total}); };
    options.thread = MessageThreadRef{"t1", "Trip"};
    options.hidden = true;
    const SentMessage sent = runToEnd(messages->files().sendAttachment(22, "caption", bytes, "notes.bin", "c-9", token, options));
    // Progress counts the bytes sent so far, not the size of each slice: 65536 first, then 65536 +
    // 1 = 65537, which equals the total.
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{65536, 65537}, {65537, 65537}}));
    EXPECT_GT(sent.id, 0);
    ASSERT_TRUE(sent.attachment);
    EXPECT_EQ(sent.attachment->bytes, 65537);
    EXPECT_EQ(sent.attachment->name, "notes.bin");
    const Json stored = service.store("messages").back();
    // The caption is sealed as a text would be, while the thread and the hidden flag are stored
    // readable beside it.
    EXPECT_EQ(json::text(stored, "body"), "BWE2E1 u22:caption");
    EXPECT_EQ(stored["thread"], (Json{{"id", "t1"}, {"name", "Trip"}}));
    EXPECT_TRUE(json::flag(stored, "hidden"));
    // An upload reports the echo of its client id through the same hook as a text.
    EXPECT_EQ(echoes, QList<bool>({true}));
}

TEST_F(MessageServiceTest, SendsAVoiceNoteWithItsTitleInTheClear) {
    VoiceNoteSendOptions options;
    options.seconds = 7;
    options.title = QStringLiteral("  Plans  ");
    const Json answer = runToEnd(messages->files().sendVoiceNote(22, "", QByteArray("OggS"), "note.m4a", "c-3", token, options));
    EXPECT_GT(json::integerOr(answer, "id"), 0);
    const Json stored = service.store("messages").back();
    // The title is stored without the spaces around it and without a seal, unlike a caption.
    EXPECT_EQ(json::text(stored["audio"], "title"), "Plans");
    EXPECT_EQ(json::integerOr(stored["audio"], "seconds"), 7);
}

TEST_F(MessageServiceTest, LocationAndPingRequests) {
    LocationSendOptions place;
    place.accuracy = 2.5;
    runToEnd(messages->sendLocation(22, "here", 52.5, 13.4, "c-4", token, place));
    Json body = lastBody("POST", "/api/messages");
    EXPECT_EQ(keysOf(body), QStringList({"to", "body", "location", "clientId"}));
    // The accuracy goes out as a whole number, 2.5 becoming 3, while the coordinates keep their
    // fractions.
    EXPECT_EQ(body["location"], (Json{{"latitude", 52.5}, {"longitude", 13.4}, {"accuracy", 3}}));
    place.accuracy.reset();
    // A live time of -1 is passed on as it is, not dropped or raised to zero, and the answer is
    // then read as a live location.
    place.liveMinutes = -1;
    const SentMessage live = runToEnd(messages->sendLocation(22, "live", 1, 2, "c-5", token, place));
    EXPECT_EQ(json::integerOr(lastBody("POST", "/api/messages")["location"], "liveMinutes"), -1);
    ASSERT_TRUE(live.location);
    EXPECT_TRUE(live.location->live);

    runToEnd(messages->sendPing(22, "", token, 4));
    body = lastBody("POST", "/api/messages");
    // The empty body still has its key, and deviceId appears because a device was named.
    EXPECT_EQ(keysOf(body), QStringList({"to", "body", "ping", "deviceId"}));
    // With pings from this sender paused in the service's store, the send succeeds and the result
    // says what was held.
    service.store("message_pauses") = Json{{"22", true}};
    EXPECT_EQ(runToEnd(messages->sendPing(22, "", token)).held, "pings");
}

TEST(MessageServiceFitBody, CutsByCodePoints) {
    // 3996 letters and 4 spaces make 4000 code points, which still fit and come back whole, spaces
    // included. One more letter makes 4001: the text is cut, and the spaces left at its end go
    // too, leaving the 3996 letters.
    const QString spaces = QString(3996, 'a') + "    ";
    EXPECT_EQ(MessageService::fitBody(spaces), spaces);
    EXPECT_EQ(MessageService::fitBody(spaces + "b"), QString(3996, 'a'));
    // One code point but two UTF-16 units in a QString. A limit of 2 therefore keeps two whole
    // emoji, four units, where counting units would keep one.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(MessageService::fitBody(emoji + emoji + emoji, 2), emoji + emoji);
}

TEST_F(MessageServiceTest, PollsAndReadsServerMessages) {
    // Binds a second token to user 22, so that a second client can write to the first one through
    // the same service.
    service.devices().add(ServiceDevice{"token-friend", 22, "5"});
    MessageService friendSide(*api, keys);
    runToEnd(friendSide.sendText(me, "hello", "token-friend"));
    runToEnd(friendSide.send(me, "BWREAD1 1", "token-friend"));

    const MessagePage page = runToEnd(messages->poll(0, QStringLiteral("conn-1"), token));
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages[0].body, "hello");
    EXPECT_EQ(page.messages[0].fromUserId, 22);
    // Control lines are handed on like texts; poll does not filter them out.
    EXPECT_EQ(page.messages[1].body, "BWREAD1 1");
    EXPECT_EQ(page.cursor, page.messages[1].id);
    EXPECT_EQ(page.pollAfter, 5s);
    const auto call = service.requestsTo("GET", "/api/messages").last();
    // The connection id travels as a header and stays out of the query. Header names have no fixed
    // case, hence the lower-casing in the check below.
    EXPECT_EQ(call.query.toString(), "after=0&mine=1");
    EXPECT_TRUE(std::any_of(call.headers.begin(), call.headers.end(),
                            [](const auto& h) { return h.first.toLower() == "x-connection-id" && h.second == "conn-1"; }));

    // With no cursor in the answer the one asked with, 9, is kept, so the next poll doesn't start
    // over from 0. The wait is read even when it comes as text.
    answerNext("GET", "/api/messages", Json{{"messages", Json::array()}, {"pollAfterSeconds", "7"}});
    const MessagePage lenient = runToEnd(messages->poll(9, std::nullopt, token));
    EXPECT_EQ(lenient.cursor, 9);
    EXPECT_EQ(lenient.pollAfter, 7s);
}

TEST_F(MessageServiceTest, ConnectsAndDisconnects) {
    const ServerConnection connection = runToEnd(messages->connect(true, token));
    EXPECT_FALSE(connection.connectionId.isEmpty());
    EXPECT_EQ(lastBody("POST", "/api/connection"), (Json{{"inFront", true}, {"takePlace", true}}));
    runToEnd(messages->disconnect(connection.connectionId, token));
    EXPECT_EQ(service.requestsTo("DELETE", "/api/connection").size(), 1);

    // Without a connection id there would be nothing to disconnect later, so an empty one counts
    // as a failed connect.
    answerNext("POST", "/api/connection", Json{{"connectionId", ""}});
    EXPECT_THROW(runToEnd(messages->connect(false, token)), ApiException);
}

TEST_F(MessageServiceTest, BackgroundSocketCarriesTheCursorAndNewMessages) {
    const QUrl address = backgroundUrl(messages->api(), 0, false, token);
    EXPECT_EQ(address.scheme(), "ws");
    EXPECT_EQ(address.path(), "/ws/background");
    // Anything other than a plain false is sent as 1, in front.
    const QString inFront = AppInFront::now() == false ? "0" : "1";
    EXPECT_EQ(address.query(), "token=token-me&after=0&mine=1&inFront=" + inFront + "&takePlace=0");
    // Serves just to build an address: https must turn into wss, as http turned into ws above.
    // Nothing connects to it.
    ApiClient secure(SharedHttp::client(), "https://chat.example", 10s);
    EXPECT_EQ(backgroundUrl(secure, 3, true, token).scheme(), "wss");

    std::vector<SharedSocketFrame> frames;
    auto channel = messages->openChannel(0, false, token);
    QObject::connect(channel.get(), &MessageChannel::frame, [&](SharedSocketFrame frame) { frames.push_back(frame); });
    // The first frame is the service's greeting with the connection id. Waiting for it also proves
    // the socket is open before the friend sends.
    ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }));
    const auto* connected = std::get_if<SocketFrame::Connected>(&frames[0]->kind);
    ASSERT_TRUE(connected);
    EXPECT_FALSE(connected->connectionId.isEmpty());

    service.devices().add(ServiceDevice{"token-friend", 22, "5"});
    MessageService friendSide(*api, keys);
    runToEnd(friendSide.sendText(me, "pushed", "token-friend"));
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 2; }));
    const auto* page = std::get_if<SocketFrame::Messages>(&frames[1]->kind);
    ASSERT_TRUE(page);
    // The frame holds the messages as raw JSON; messagesIn turns them into messages with a
    // readable body.
    const auto pushed = messages->messagesIn(page->messages);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0].body, "pushed");
    // (The service's socket hub must see the close before the service goes.)
    channel->close();
    EXPECT_TRUE(waitUntil([&] { return service.sockets().open().isEmpty(); }));
}

// A friend's sealed line of megabytes arrives in one frame of the socket: reading it must leave
// the UI loop free to draw.
TEST_F(MessageServiceTest, ReadsAFrameOfMegabytesWithoutHoldingTheLoop) {
    std::vector<SharedSocketFrame> frames;
    auto channel = messages->openChannel(0, false, token);
    QObject::connect(channel.get(), &MessageChannel::frame, [&](SharedSocketFrame frame) { frames.push_back(frame); });
    // Takes the greeting out of the count: one frame is here before the first try, so try 0 waits
    // for two frames in all, try 1 for three.
    ASSERT_TRUE(waitUntil([&] { return !frames.empty(); }));

    const QString body(13 * 1024 * 1024, u'A');
    const QString text = QStringLiteral(R"({"type":"messages","messages":[{"id":5,"fromUserId":22,"body":")") + body +
                         QStringLiteral(R"("}],"cursor":5})");
    // Another program on a busy machine can keep the loop off its core for a while; the best of
    // three tries is what reading the frame costs the loop.
    double bestStallMs = std::numeric_limits<double>::infinity();
    // Ends at the first try under 16 ms; the others are made only if that one was slow.
    for (int tries = 0; tries < 3 && bestStallMs >= 16; ++tries) {
        // The service sends from this loop too; the time counts from when it has handed the frame on.
        ASSERT_EQ(service.sockets().push("background", text), 1);
        QElapsedTimer sinceTick;
        sinceTick.start();
        double longestStallMs = 0;
        // A timer that should fire every millisecond: the longest gap between two ticks is the
        // longest time the loop was held.
        const Timer ticks = Timer::periodic(1ms, [&] {
            longestStallMs = std::max(longestStallMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        ASSERT_TRUE(waitUntil([&] { return frames.size() == size_t(tries) + 2; }));
        // The stretch since the last tick counts too, as the loop may have been held right up to
        // the frame's arrival with no tick after it.
        bestStallMs = std::min(bestStallMs, std::max(longestStallMs, sinceTick.nsecsElapsed() / 1e6));
        const auto* page = std::get_if<SocketFrame::Messages>(&frames.back()->kind);
        ASSERT_TRUE(page);
        EXPECT_EQ(json::text(page->messages.at(0), "body").size(), body.size());
    }
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    // Timed in optimised builds only: in the others the loop's own share is many times slower.
    EXPECT_LT(bestStallMs, 16.0);
#endif
    channel->close();
    EXPECT_TRUE(waitUntil([&] { return service.sockets().open().isEmpty(); }));
}

// Long frames are read away from the UI loop, and yet every frame, and the socket's end, is
// handed on in the order it came.
TEST_F(MessageServiceTest, HandsOnFramesInTheOrderTheyCame) {
    constexpr qsizetype MB = 1024 * 1024;
    // Both marks are negative, so they can't be mistaken for a cursor in the cases, which run from
    // 1 to 4.
    constexpr qint64 notJson = -1;
    constexpr qint64 end = -2;
    struct Sent {
        qint64 cursor;  // notJson: that many bytes of text that is no JSON
        qsizetype bodySize;
    };
    struct Case {
        const char* name;
        std::vector<Sent> frames;
        bool thenClosed = false;
    };
    const std::vector<Case> cases = {
        {"a short frame after a long one", {{1, 2 * MB}, {2, 10}}},
        {"a long frame between short ones", {{1, 10}, {2, 2 * MB}, {3, 10}}},
        {"long frames, each shorter than the one before", {{1, 3 * MB}, {2, MB}, {3, MB / 3}, {4, 10}}},
        {"a long frame that is no JSON keeps its place", {{notJson, MB}, {2, 10}}},
        {"the service closes the socket behind a long frame", {{1, 2 * MB}, {2, 10}}, true},
    };
    for (const Case& sent : cases) {
        SCOPED_TRACE(sent.name);
        // Declared before the channel, whose handlers write to it, so it outlives them.
        std::vector<qint64> said;
        auto channel = messages->openChannel(0, false, token);
        QObject::connect(channel.get(), &MessageChannel::frame, [&](SharedSocketFrame frame) {
            // The greeting is neither kind and leaves no entry. A page without a cursor would be
            // noted as 0, which no case expects.
            if (const auto* page = std::get_if<SocketFrame::Messages>(&frame->kind)) said.push_back(page->cursor.value_or(0));
            else if (std::holds_alternative<SocketFrame::Other>(frame->kind)) said.push_back(notJson);
        });
        QObject::connect(channel.get(), &MessageChannel::closed, [&] { said.push_back(end); });
        // A push reaches just the sockets that are open, so the frames must wait for this one.
        ASSERT_TRUE(waitUntil([&] { return service.sockets().open().size() == 1; }));

        std::vector<qint64> expected;
        for (const Sent& frame : sent.frames) {
            // Both places marked %1 take the cursor from the first arg, which leaves %2 for the
            // body.
            const QString text =
                frame.cursor == notJson
                    ? QString(frame.bodySize, u'x')
                    : QStringLiteral(R"({"type":"messages","messages":[{"id":%1,"fromUserId":22,"body":"%2"}],"cursor":%1})")
                          .arg(frame.cursor)
                          .arg(QString(frame.bodySize, u'A'));
            // The frames go out back to back with no waiting between them, so the short ones come
            // in while a long one may still be being read.
            service.sockets().push("background", text);
            expected.push_back(frame.cursor);
        }
        if (sent.thenClosed) {
            service.sockets().closeAll();
            expected.push_back(end);
        }
        // Waits for at least the expected number, so that a surplus entry fails in the comparison
        // below and not by running out of time.
        EXPECT_TRUE(waitUntil([&] { return said.size() >= expected.size(); }));
        EXPECT_EQ(said, expected);
        channel->close();
        EXPECT_TRUE(waitUntil([&] { return service.sockets().open().isEmpty(); }));
    }
}

TEST(SocketFrame, ReadsEachKindAndTakesAnythingElseAsASignOfLife) {
    const auto kindOf = [](const char* text) { return SocketFrame::decode(QString::fromUtf8(text)).kind.index(); };
    // The numbers are positions in the variant of kinds, 2 for Probes and 5 for Other, so
    // reordering its alternatives breaks these checks. Of the two probes the bare 2 is skipped as
    // it is no object, leaving one.
    EXPECT_EQ(kindOf(R"({"type":"probes","probes":[{"a":1},2]})"), 2u);
    EXPECT_EQ(std::get<SocketFrame::Probes>(SocketFrame::decode(R"({"type":"probes","probes":[{"a":1},2]})").kind).probes.size(), 1u);
    // A known type without its list is treated like an unknown type, a bare array, broken JSON or
    // an empty text: it becomes Other and throws nothing.
    for (const char* other : {R"({"type":"probes"})", R"({"type":"pong"})", "[1]", "not json", ""}) {
        EXPECT_EQ(kindOf(other), 5u) << other;
    }
    const auto messages = std::get<SocketFrame::Messages>(SocketFrame::decode(R"({"type":"messages","messages":[],"cursor":9})").kind);
    EXPECT_EQ(messages.cursor, 9);
    const auto replaced = std::get<SocketFrame::Replaced>(
        SocketFrame::decode(R"({"type":"replaced","reason":"too many online","retryAfterSeconds":30})").kind);
    EXPECT_TRUE(replaced.tooManyOnline);
    EXPECT_EQ(replaced.retryAfter, std::chrono::seconds(30));
    const auto failure = std::get<SocketFrame::Failure>(SocketFrame::decode(R"({"type":"error","status":409})").kind);
    EXPECT_EQ(failure.status, 409);
    // A missing wait stays unset and is not read as zero seconds.
    EXPECT_FALSE(failure.retryAfter);
}

TEST_F(MessageServiceTest, PagesHistoryAndSystemEvents) {
    service.devices().add(ServiceDevice{"token-friend", 22, "5"});
    for (const char* text : {"one", "two", "three"}) runToEnd(messages->sendText(22, text, token));
    const HistoryPage last = runToEnd(messages->history(std::nullopt, 2, 22, token));
    // A page holds the newest messages, oldest first: of one, two, three with a limit of 2 it is
    // two and three. Its before then leads to the page with one, where more turns false.
    ASSERT_EQ(last.messages.size(), 2);
    EXPECT_EQ(last.messages[0].body, "two");
    EXPECT_TRUE(last.more);
    ASSERT_TRUE(last.before);
    EXPECT_EQ(service.requestsTo("GET", "/api/messages/history").last().query.toString(), "with=22&limit=2");
    const HistoryPage first = runToEnd(messages->history(last.before, 2, 22, token));
    ASSERT_EQ(first.messages.size(), 1);
    EXPECT_EQ(first.messages[0].body, "one");
    EXPECT_FALSE(first.more);

    service.store("system_events") = Json::array({Json{{"id", 1}, {"kind", "login"}}, Json{{"id", 2}}});
    // Entries that are no objects are skipped, so one of these three counts. The last call below
    // gets the service's own answer and finds both stored events, even the one without a kind.
    answerNext("GET", "/api/system-events", Json{{"events", Json::array({Json{{"id", 2}}, 7, "x"})}});
    EXPECT_EQ(runToEnd(messages->systemEvents(1, token)).size(), 1);
    EXPECT_EQ(service.requestsTo("GET", "/api/system-events").last().query.toString(), "after=1&limit=500");
    EXPECT_EQ(runToEnd(messages->systemEvents(0, token)).size(), 2);
}

}  // namespace
}  // namespace velto::test
