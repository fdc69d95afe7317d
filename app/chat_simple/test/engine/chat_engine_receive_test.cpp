#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "e2e/src/device_keys.h"
#include "routes/message_store.h"
#include "socket_hub.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"


using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

const ChatLine* lineIn(const VeltoChat& chat, const QString& key, const QString& id) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) return nullptr;
    for (const ChatLine& line : conversation->lines()) {
        if (line.id == id) return &line;
    }
    return nullptr;
}

QString sealedForMe(const QString& text) { return QStringLiteral("BWE2E1 u7:") + text; }

// The receive road over the local service: its socket, its stored messages and the receipts
// posted back to it.
class ChatReceiveTest : public ChatEngineTest {
protected:
    void TearDown() override {
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    void startEngine() {
        chat = makeEngine();
        waitForTask(chat->start());
        ASSERT_TRUE(test::waitUntil([&] { return chat->sync().socketOpen() && !service.sockets().open("background").isEmpty(); }));
    }

    // A message from a friend that the service hands to the open socket.
    qint64 fromFriend(const QString& body, qint64 from = 5) {
        const Json& stored = messagestore::add(service, Json{{"fromUserId", from}, {"toUserId", 7}, {"body", body.toStdString()}});
        return json::integerOr(stored, "id");
    }
    const ChatLine* lineIn(const QString& key, const QString& id) const { return ::lineIn(*chat, key, id); }

    std::unique_ptr<VeltoChat> chat;
};

// What the engine makes of the lines that come, over the fake service: each frame is taken
// within the clock step that brings it.
class ChatReceiveFakeTest : public ChatEngineFakeTest {
    ScopedRestore<VeltoNotifications::Hooks> veltoNotificationsHooks{VeltoNotifications::hooks};
protected:
    void TearDown() override {
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    void startEngine() {
        chat = makeEngine();
        QObject::connect(chat.get(), &VeltoChat::changed, [this] {
            ++told;
            if (chat->sync().holding()) ++toldWhileHolding;
        });
        startOnFake(*chat);
        ASSERT_TRUE(chat->sync().socketOpen());
    }

    // A message from a friend (or the service, which writes its lines in the clear) that the
    // service hands to the open socket.
    qint64 fromFriend(const QString& body, qint64 from = 5) {
        const qint64 id = fake.deliver(Json{{"fromUserId", from}, {"toUserId", 7}, {"body", body.toStdString()}});
        time.advance(0ms);
        return id;
    }

    // Old messages the service already holds, as a first catch-up finds them: sent a day
    // before the clock's start.
    static Json oldMessages(qint64 firstId, int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) {
            list.push_back(Json{{"id", firstId + i}, {"fromUserId", 5}, {"toUserId", 7},
                                {"body", QStringLiteral("old line %1").arg(i).toStdString()}, {"sentAt", "2023-12-31T00:00:00Z"}});
        }
        return list;
    }

    const ChatLine* lineIn(const QString& key, const QString& id) const { return ::lineIn(*chat, key, id); }

    std::unique_ptr<VeltoChat> chat;
    int told = 0;
    int toldWhileHolding = 0;
};

}  // namespace

TEST_F(ChatReceiveTest, FriendsLineArrivesOverTheSocketAndIsAcknowledged) {
    startEngine();
    const qint64 id = fromFriend(sealedForMe("hi there"));
    const QString lineId = QStringLiteral("r%1").arg(id);
    ASSERT_TRUE(test::waitUntil([&] { return lineIn("u5", lineId); }));
    EXPECT_EQ(lineIn("u5", lineId)->text, "hi there");
    EXPECT_EQ(lineIn("u5", lineId)->fromUserId, 0);
    EXPECT_EQ(chat->sync().cursor(), id);
    const auto receiptSent = [&] {
        for (const Json& message : messagestore::messages(service)) {
            if (json::text(message, "body") == QStringLiteral("BWDLVR1 %1").arg(id) && json::integerOr(message, "toUserId") == 5) return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(receiptSent));

    // The same message again adds nothing: once a later one is in, the repeat was taken too
    // (the socket's batches are taken in order).
    Json again = *messagestore::find(service, id);
    service.sockets().push("background", QString::fromUtf8(json::dump(Json{{"type", "messages"}, {"messages", Json::array({messagestore::served(again)})}, {"cursor", id}})), 7);
    const qint64 later = fromFriend(sealedForMe("after it"));
    ASSERT_TRUE(test::waitUntil([&] { return lineIn("u5", QStringLiteral("r%1").arg(later)); }));
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 2);
}

// An engine set up without keys is a device without any: a plain line shows as it came, a
// sealed one as locked, and an own line fails at once without leaving the device.
TEST_F(ChatReceiveTest, AnEngineSetUpWithoutKeysShowsSealedLinesLockedAndSendsNothing) {
    VeltoChat::Setup setup;
    setup.account = [this] { return account; };
    setup.storePath = storePath();
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    chat = std::make_unique<VeltoChat>(std::move(setup));
    const qint64 plain = fromFriend("plain words");
    const qint64 sealed = fromFriend(sealedForMe("sealed words"));
    waitForTask(chat->start());
    ASSERT_TRUE(test::waitUntil([&] { return lineIn("u5", QStringLiteral("r%1").arg(sealed)); }));
    ASSERT_TRUE(lineIn("u5", QStringLiteral("r%1").arg(plain)));
    EXPECT_EQ(lineIn("u5", QStringLiteral("r%1").arg(plain))->text, "plain words");
    EXPECT_EQ(lineIn("u5", QStringLiteral("r%1").arg(sealed))->text, DeviceKeys::lockedText);

    const auto added = waitForTask(chat->sendTo(5, "hello"));
    ASSERT_TRUE(added);
    ASSERT_TRUE(test::waitUntil([&] { return lineIn("u5", added->id)->status == ChatStatus::failed; }));
    for (const Json& message : messagestore::messages(service)) EXPECT_FALSE(json::text(message, "body").contains("hello"));
}

// An engine destroyed while a delivery receipt and an own line are on the wire: both answers
// come back after it and end quietly, touching nothing of the engine, its message service or
// its service client.
TEST_F(ChatReceiveTest, AnEngineThatWentWhileItsCallsWereOnTheWireIsLeftAlone) {
    startEngine();
    chat->conversationWith(5);
    waitForCalls();
    // Held until the engine is gone: the answers come back to nothing.
    service.injectFault("POST", "/api/messages", ServiceFault::delayed(std::chrono::minutes(1)));
    const qint64 id = fromFriend(sealedForMe("hi there"));
    ASSERT_TRUE(test::waitUntil([&] { return lineIn("u5", QStringLiteral("r%1").arg(id)); }));
    startTask(QStringLiteral("send"), [](VeltoChat& chat) -> QCoro::Task<> { co_await chat.sendTo(5, "on its way"); }(*chat));
    ASSERT_TRUE(test::waitUntil([] { return SharedHttp::client().busy() >= 2; }));

    DebugLineCapture lines;
    chat.reset();
    service.clearFaults();
    service.answerDelayed();
    waitForCalls();
    // The calls did reach the service: the engine went while they were under way.
    QStringList bodies;
    for (const Json& message : messagestore::messages(service)) bodies << json::text(message, "body");
    EXPECT_TRUE(bodies.contains(QStringLiteral("BWDLVR1 %1").arg(id))) << bodies.join(", ").toStdString();
    EXPECT_TRUE(bodies.join("\n").contains("on its way")) << bodies.join(", ").toStdString();
    EXPECT_EQ(lines.lines(), QStringList());
}

TEST_F(ChatReceiveFakeTest, FriendsReceiptMarksOwnLinesDelivered) {
    startEngine();
    chat->conversationWith(5);
    const auto sent = waitForTask(chat->sendTo(5, "did you get it"));
    ASSERT_TRUE(lineIn("u5", sent->id) && lineIn("u5", sent->id)->serverId > 0);
    const qint64 serverId = lineIn("u5", sent->id)->serverId;
    fromFriend(QStringLiteral("BWDLVR1 %1").arg(serverId));
    EXPECT_TRUE(lineIn("u5", sent->id)->deliveredAt.has_value());
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 1);  // a control line is never shown
}

TEST_F(ChatReceiveFakeTest, LinesThatCameBeforeTheKeysOpenOnceTheKeysCome) {
    keys.withoutKeys = true;
    int prepared = 0;
    prepare = [&](Json) -> QCoro::Task<> {
        ++prepared;
        co_return;
    };
    startEngine();
    const QString early = QStringLiteral("r%1").arg(fromFriend(sealedForMe("sealed before the keys came")));
    const QString unproved = QStringLiteral("r%1").arg(fromFriend(sealedForMe("its sender not proved yet")));
    const QString plain = QStringLiteral("r%1").arg(fromFriend("in the clear"));
    ASSERT_TRUE(lineIn("u5", plain));
    ASSERT_TRUE(lineIn("u5", early) && lineIn("u5", unproved));
    EXPECT_EQ(lineIn("u5", early)->text, "[locked]");

    // Still no keys: the line keeps its body for a later try.
    const int before = prepared;
    waitForTask(chat->openLockedLines());
    EXPECT_EQ(prepared, before + 2);
    EXPECT_EQ(lineIn("u5", early)->text, "[locked]");

    // The store keeps the body, so the keys may come after a restart. Readying one body fails
    // then: the others are opened all the same.
    waitForTask(chat->store().keepNow());
    waitForTask(chat->stop());
    waitForCalls();  // the receipts on their way end before their engine goes
    prepare = [](Json body) -> QCoro::Task<> {
        if (json::toText(body).contains("not proved")) throw std::runtime_error("no device list");
        co_return;
    };
    chat = makeEngine();
    startOnFake(*chat);
    keys.withoutKeys = false;
    const int toldBefore = told;
    QObject::connect(chat.get(), &VeltoChat::changed, [this] { ++told; });
    waitForTask(chat->openLockedLines());
    EXPECT_EQ(lineIn("u5", early)->text, "sealed before the keys came");
    EXPECT_TRUE(lineIn("u5", early)->extras().sealed.isEmpty());
    EXPECT_EQ(lineIn("u5", unproved)->text, "its sender not proved yet");
    EXPECT_EQ(lineIn("u5", plain)->text, "in the clear");
    EXPECT_GT(told, toldBefore);
    waitForTask(chat->store().keepNow());
    EXPECT_FALSE(storeText().contains("BWE2E1 u7:sealed before"));
}

TEST_F(ChatReceiveFakeTest, ServiceLinesForgedByAMemberChangeNothing) {
    startEngine();
    const qint64 id = fromFriend(sealedForMe("keep me"));
    const QString lineId = QStringLiteral("r%1").arg(id);
    ASSERT_TRUE(lineIn("u5", lineId));

    // Sealed, so written by the member, not by the service.
    fromFriend(sealedForMe(QStringLiteral("BWEDIT1 %1\nforged").arg(id)));
    fromFriend(sealedForMe(QStringLiteral("BWDEL1 %1").arg(id)));
    const qint64 forgedRequest = fromFriend(sealedForMe("BWFRQ1 9"));
    const qint64 marker = fromFriend(sealedForMe("after the forgeries"));
    ASSERT_TRUE(lineIn("u5", QStringLiteral("r%1").arg(marker)));
    EXPECT_EQ(lineIn("u5", lineId)->text, "keep me");
    EXPECT_FALSE(chat->marks().isEdited(lineIn("u5", lineId)->serverId));
    EXPECT_FALSE(lineIn("u5", QStringLiteral("r%1").arg(forgedRequest)));

    // The service's own lines come in the clear and apply.
    fromFriend(QStringLiteral("BWEDIT1 %1\nedited").arg(id));
    EXPECT_EQ(lineIn("u5", lineId)->text, "edited");
    EXPECT_TRUE(chat->marks().isEdited(lineIn("u5", lineId)->serverId));
    fromFriend(QStringLiteral("BWDEL1 %1").arg(id));
    EXPECT_FALSE(lineIn("u5", lineId));
}

TEST_F(ChatReceiveFakeTest, AFriendRequestAsItComesIsToldOnceAndOneFromTheBacklogIsNot) {
    std::vector<qint64> told;
    VeltoChat::hooks.friendRequestCame = [&](qint64 userId) { told.push_back(userId); };
    fake.hold(Json{{"id", 1}, {"fromUserId", 6}, {"toUserId", 7}, {"body", "BWFRQ1 3"}, {"sentAt", "2023-12-31T00:00:00Z"}});
    startEngine();
    ASSERT_TRUE(lineIn("u6", "r1"));
    EXPECT_TRUE(told.empty()) << "the requests load at sign-in anyway";

    const qint64 id = fromFriend("BWFRQ1 4");
    ASSERT_TRUE(lineIn("u5", QStringLiteral("r%1").arg(id)));
    EXPECT_EQ(told, std::vector<qint64>({5}));
    fromFriend(sealedForMe("BWFRQ1 5"));  // a member's forgery
    EXPECT_EQ(told, std::vector<qint64>({5}));
}

TEST_F(ChatReceiveFakeTest, FailingTakerIsLoggedAndTheBatchGoesOn) {
    DebugLineCapture lines;
    fake.hold(Json{{"id", 1}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "BWCALL1 offer"}, {"sentAt", "2024-01-01T00:00:00Z"}});
    fake.hold(Json{{"id", 2}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "after the call signal"}, {"sentAt", "2024-01-01T00:00:01Z"}});
    chat = makeEngine();
    int offered = 0;
    chat->otherTakers.push_back([](const ServerMessage&) -> bool { throw std::runtime_error("taker broke"); });
    chat->otherTakers.push_back([&](const ServerMessage& message) {
        ++offered;
        return message.body.startsWith("BWCALL1 ");
    });
    startOnFake(*chat);
    ASSERT_TRUE(lineIn("u5", "r2"));
    EXPECT_TRUE(lines.contains("chat taker: taker broke"));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(chat->sync().cursor(), 2);
    EXPECT_FALSE(lineIn("u5", "r1"));
}

TEST_F(ChatReceiveFakeTest, MessageThatAlwaysFailsToApplyIsGivenUpAfterThreeTries) {
    DebugLineCapture lines;
    VeltoChat::hooks.pictureChanged = [](qint64) { throw std::runtime_error("picture store broke"); };
    startEngine();
    // The page a poll or a reopened socket gives again and again while the cursor stays.
    const Json page = Json::array({Json{{"id", 10}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "BWPIC1 5"}, {"sentAt", "2030-01-01T00:00:00Z"}},
                                   Json{{"id", 11}, {"fromUserId", 5}, {"toUserId", 7}, {"body", sealedForMe("after the picture").toStdString()},
                                        {"sentAt", "2030-01-01T00:00:01Z"}}});
    const auto tries = [&] { return lines.lines().filter("chat receive: message 10: picture store broke").size(); };
    for (int attempt = 1; attempt <= 2; ++attempt) {
        fake.push(page, 11);
        time.advance(0ms);
        ASSERT_EQ(tries(), attempt);
        EXPECT_EQ(chat->sync().cursor(), 9);  // held for the message that failed: it comes again
    }
    fake.push(page, 11);
    time.advance(0ms);
    ASSERT_EQ(chat->sync().cursor(), 11);
    EXPECT_TRUE(lines.contains("chat receive: gave up on message 10 after 3 tries"));
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 1);
}

TEST_F(ChatReceiveFakeTest, FirstCatchUpHoldsNoticesAndRaisesNoNotificationForTheBacklog) {
    DebugLineCapture lines;
    inFront = false;
    VeltoNotifications::hooks.available = true;
    for (const Json& message : oldMessages(1, 250)) fake.hold(message);
    startEngine();
    ASSERT_EQ(chat->sync().cursor(), 250);
    EXPECT_TRUE(chat->sync().holding());
    EXPECT_EQ(toldWhileHolding, 1);

    fake.push(oldMessages(251, 50), 300);
    time.advance(0ms);
    ASSERT_EQ(chat->sync().cursor(), 300);
    EXPECT_FALSE(chat->sync().holding());
    EXPECT_EQ(toldWhileHolding, 1);
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 300);
    EXPECT_EQ(chat->conversation("u5")->unseen(), 0);  // backlog lines count as read
    EXPECT_FALSE(lines.contains("notification: "));
    waitForTask(chat->synced());
}

namespace {

class ChatOwnAndGroupTest : public ChatReceiveFakeTest {
protected:
    // Hands one message to the engine's socket as the service would.
    void push(Json message) {
        message["sentAt"] = "2030-01-01T00:00:00Z";
        const qint64 id = fake.deliver(message);
        time.advance(0ms);
        ASSERT_GE(chat->sync().cursor(), id);
    }
};

}  // namespace

TEST_F(ChatOwnAndGroupTest, OwnDevicesLinesAndSeenElsewhere) {
    startEngine();
    push(Json{{"id", 10}, {"fromUserId", 7}, {"toUserId", 7}, {"body", "from the office"},
              {"thread", {{"id", "other-devices"}, {"name", "To Your Other Devices · from Office"}}}});
    const ChatLine* fromOffice = lineIn("self", "r10");
    ASSERT_TRUE(fromOffice);
    EXPECT_FALSE(fromOffice->fromMe);
    EXPECT_EQ(fromOffice->fromName, "Office");
    EXPECT_EQ(fromOffice->threads, QStringList({"other-devices"}));

    push(Json{{"id", 11}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "unread"}});
    push(Json{{"id", 12}, {"fromUserId", 7}, {"toUserId", 5}, {"body", "my answer from the phone"}});
    EXPECT_TRUE(lineIn("u5", "s12") && lineIn("u5", "s12")->fromMe);
    EXPECT_EQ(chat->conversation("u5")->unseen(), 1);
    push(Json{{"id", 13}, {"fromUserId", 7}, {"body", "BWSEEN1 5 11"}});
    EXPECT_EQ(chat->conversation("u5")->unseen(), 0);
    push(Json{{"id", 14}, {"fromUserId", 7}, {"body", "BWCLEAR1 {\"by\":7,\"with\":5,\"upTo\":12}"}});
    EXPECT_TRUE(chat->conversation("u5")->lines().empty());
}

TEST_F(ChatOwnAndGroupTest, GroupInvitationLinesAndNoticesOnlyFromTheService) {
    startEngine();
    push(Json{{"id", 20}, {"fromUserId", 9}, {"toUserId", 7}, {"body", "BWGRPINV1 3"}});
    const Conversation* group = chat->conversation("g3");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), "Group #3");
    EXPECT_TRUE(group->fields().muted);
    ASSERT_TRUE(lineIn("g3", "r20"));
    EXPECT_EQ(lineIn("g3", "r20")->extras().groupInvite, 3);

    push(Json{{"id", 21}, {"fromUserId", 9}, {"groupId", 3}, {"body", "BWE2E1 g3:hello group"}, {"fromNickname", "Nia"}});
    ASSERT_TRUE(lineIn("g3", "r21"));
    EXPECT_EQ(lineIn("g3", "r21")->fromName, "Nia");
    EXPECT_EQ(lineIn("g3", "r21")->fromUserId, 9);

    // Another member seals a notice that the line was deleted: nothing happens.
    push(Json{{"id", 22}, {"fromUserId", 8}, {"groupId", 3}, {"body", "BWE2E1 g3:BWGRP1 {\"e\":\"deleted\",\"id\":21}"}});
    EXPECT_TRUE(lineIn("g3", "r21"));
    push(Json{{"id", 23}, {"fromUserId", 9}, {"groupId", 3}, {"body", "BWGRP1 {\"e\":\"renamed\",\"name\":\"Hikers\"}"}});
    EXPECT_EQ(chat->conversation("g3")->name(), "Hikers");
    ASSERT_TRUE(lineIn("g3", "r23"));
    EXPECT_EQ(lineIn("g3", "r23")->text, "Nia renamed the group to \"Hikers\"");
    push(Json{{"id", 24}, {"fromUserId", 9}, {"groupId", 3}, {"body", "BWGRP1 {\"e\":\"deleted\",\"id\":21}"}});
    EXPECT_FALSE(lineIn("g3", "r21"));
    push(Json{{"id", 25}, {"fromUserId", 0}, {"toUserId", 7}, {"body", "BWGRPOUT1 3"}});
    EXPECT_EQ(chat->conversation("g3")->fields().groupStatus, "removed");
    EXPECT_EQ(lineIn("g3", "r25")->text, "You were removed from this group");
}

namespace {

// As deep as a hostile friend might nest a field. The test's own copies of such a value recurse
// in the JSON library, whose frames under AddressSanitizer are several times larger: there a
// tenth of it, still far past the receiving bound, keeps the test's own stack whole.
#ifdef __SANITIZE_ADDRESS__
constexpr int hostileDepth = 4000;
#else
constexpr int hostileDepth = 40000;
#endif

// A value nested `levels` deep (an object and a list on each step), read from its text.
Json nestedJson(int levels) {
    std::string text;
    for (int i = 0; i < levels / 2; ++i) text += R"({"a":[)";
    text += '1';
    for (int i = 0; i < levels / 2; ++i) text += "]}";
    return json::parse(QByteArray::fromStdString(text)).value();
}

std::string repeated(char c, qsizetype count) { return std::string(size_t(count), c); }

// The texts of a chat's lines in a written store, by line id.
QMap<QString, QString> storedTexts(const QByteArray& store, const QString& key) {
    QMap<QString, QString> texts;
    const std::optional<Json> parsed = json::parse(store);
    if (!parsed) return texts;
    for (const Json& conversation : (*parsed)["conversations"]) {
        if (json::text(conversation, "key") != key) continue;
        for (const Json& line : conversation["lines"]) texts.insert(json::text(line, "id"), json::text(line, "text"));
    }
    return texts;
}

}  // namespace

// A friend's device that skips its own cuts: a text past 4,000 code points is cut there (never
// inside a character), other texts to their own bounds, and a line past the hard size or
// nested past 64 levels is refused with a debug line, never stored; the lines after it come.
TEST_F(ChatReceiveFakeTest, OversizedAndDeepLinesAreCutOrRefusedAndStoredBounded) {
    DebugLineCapture debug;
    const std::string thumbsUpWithTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // two code points, one character
    const std::string eWithAcute = "e\xCC\x81";
    struct Case {
        const char* name;
        Json message;
        std::string text;  // the line's text as applied
    };
    const std::vector<Case> cases = {
        {"3,999", Json{{"body", repeated('a', 3999)}}, repeated('a', 3999)},
        {"4,000", Json{{"body", repeated('a', 4000)}}, repeated('a', 4000)},
        {"4,001", Json{{"body", repeated('a', 4001)}}, repeated('a', 4000)},
        {"emoji across the cut", Json{{"body", repeated('a', 3999) + thumbsUpWithTone}}, repeated('a', 3999)},
        {"combining mark across the cut", Json{{"body", repeated('a', 3999) + eWithAcute}}, repeated('a', 3999)},
        {"10 MB", Json{{"body", repeated('x', 10'000'000)}}, repeated('x', 4000)},
        {"1 MB caption",
         Json{{"body", repeated('c', 1'000'000)},
              {"attachment", {{"kind", "image"}, {"name", repeated('n', 5000) + ".jpg"}, {"mime", "image/jpeg"}, {"bytes", 10}}}},
         repeated('c', 4000)},
        {"long thread name", Json{{"body", "in a thread"}, {"thread", {{"id", "t1"}, {"name", repeated('t', 100'000)}}}},
         "in a thread"},
    };
    qint64 id = 0;
    for (const Case& each : cases) {
        Json message = each.message;
        message["id"] = ++id;
        message["fromUserId"] = 5;
        message["toUserId"] = 7;
        fake.hold(message);
    }
    const qint64 firstRefused = id + 1;
    fake.hold(Json{{"id", ++id}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "named"}, {"fromNickname", repeated('m', 2'000'000)}});
    fake.hold(Json{{"id", ++id}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "large"},
                   {"location", {{"latitude", 1.0}, {"longitude", 2.0}, {"label", repeated('l', 5'000'000)}}}});
    for (const char* part : {"location", "thread", "attachment"})
        fake.hold(Json{{"id", ++id}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "deep"}, {part, nestedJson(hostileDepth)}});
    const qint64 lastRefused = id;
    fake.hold(Json{{"id", ++id}, {"fromUserId", 5}, {"toUserId", 7}, {"body", "after them"}});

    startEngine();
    EXPECT_EQ(chat->sync().cursor(), id);
    for (qint64 refused = firstRefused; refused <= lastRefused; ++refused) {
        EXPECT_FALSE(lineIn("u5", QStringLiteral("r%1").arg(refused))) << refused;
        EXPECT_TRUE(debug.contains(QStringLiteral("chat receive: message %1: refused").arg(refused))) << refused;
    }
    ASSERT_TRUE(lineIn("u5", QStringLiteral("r%1").arg(id)));
    for (size_t i = 0; i < cases.size(); ++i) {
        const ChatLine* line = lineIn("u5", QStringLiteral("r%1").arg(i + 1));
        ASSERT_TRUE(line) << cases[i].name;
        EXPECT_EQ(line->text, QString::fromStdString(cases[i].text)) << cases[i].name;
    }
    const ChatLine* caption = lineIn("u5", "r7");
    ASSERT_TRUE(caption->attachment);
    EXPECT_EQ(caption->attachment->name.size(), 1000);
    const std::optional<ChatThread> thread = chat->conversation("u5")->threadById("t1");
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->name, QString(100, u't'));

    waitForTask(chat->store().keepNow());
    const QMap<QString, QString> stored = storedTexts(storeText(), "u5");
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(stored.value(QStringLiteral("r%1").arg(i + 1)), QString::fromStdString(cases[i].text)) << cases[i].name;
    for (qint64 refused = firstRefused; refused <= lastRefused; ++refused)
        EXPECT_FALSE(stored.contains(QStringLiteral("r%1").arg(refused))) << refused;
    EXPECT_LT(storeText().size(), 100'000);
}
