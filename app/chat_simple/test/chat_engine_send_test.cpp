#include "chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

class ChatSendTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
    }
    void TearDown() override {
        if (chat) waitForTask(chat->stop());
        QTest::qWait(100);  // calls still on their way end before the engine goes
    }

    int posts() const { return int(service.requestsTo("POST", "/api/messages").size()); }
    // Moves virtual time on a second at a time, letting every call to the service be answered
    // and handled in between, so no call meets a time-out that only virtual time made.
    void pass(VirtualTime& time, std::chrono::seconds span) {
        for (qint64 i = 0; i < span.count(); ++i) {
            const qsizetype from = service.requests().size();
            time.advance(1s);
            // A dropped call is never answered; the cap keeps it from stalling every step.
            static_cast<void>(QTest::qWaitFor([&] {
                for (qsizetype at = from; at < service.requests().size(); ++at) {
                    if (service.requests()[at].status == 0) return false;
                }
                return true;
            }, 300));
            QTest::qWait(2);
        }
    }
    // Waits (in real time) until the attempt after `before` posts has been answered and handled.
    void attemptHandled(int before) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return posts() > before; }, 5000)) << "no attempt";
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.requestsTo("POST", "/api/messages").last().status != 0; }, 5000))
            << "the attempt was not answered";
        QTest::qWait(20);  // for the engine to take the answer in
    }
    // The line of the last send (settled lines take the service's time, which runs apart
    // from virtual time, so the latest line is found by id).
    const ChatLine& only(const QString& key = "u5") const {
        for (const ChatLine& line : chat->conversation(key)->lines()) {
            if (line.id == lastId) return line;
        }
        return chat->conversation(key)->lines().back();
    }
    void sendNow(const QString& text) {
        const auto added = waitForTask(chat->sendTo(5, text));
        ASSERT_TRUE(added);
        lastId = added->id;
    }

    // Sends one line while the service echoes client ids, so the engine learns that it drops repeats.
    void learnDedupes() {
        waitForTask(chat->sendTo(5, "first"));
        ASSERT_TRUE(chat->dedupes());
    }

    std::unique_ptr<VeltoChat> chat;
    QString lastId;
};

}  // namespace

TEST_F(ChatSendTest, LineIsSentSealedWithItsClientIdAndSettles) {
    const auto added = waitForTask(chat->sendTo(5, "  hello  "));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, ChatStatus::sending);
    EXPECT_EQ(added->text, "hello");
    EXPECT_EQ(added->clientId.size(), 16);
    const Json posted = *json::parse(service.requestsTo("POST", "/api/messages").last().body);
    EXPECT_EQ(posted["to"], 5);
    EXPECT_EQ(posted["body"], "BWE2E1 u5:hello");
    EXPECT_EQ(json::text(posted, "clientId"), added->clientId);
    const ChatLine& settled = only();
    EXPECT_EQ(settled.id, added->id);
    EXPECT_EQ(settled.status, ChatStatus::sent);
    EXPECT_GT(settled.serverId, 0);
    EXPECT_TRUE(settled.clientId.isEmpty());
    EXPECT_TRUE(chat->dedupes());

    EXPECT_FALSE(waitForTask(chat->sendTo(5, " \n ")));
    const QString long4001 = QString(4000, QLatin1Char('a')) + QStringLiteral("\U0001F600");
    EXPECT_EQ(waitForTask(chat->sendTo(5, long4001))->text, QString(4000, QLatin1Char('a')));
}

TEST_F(ChatSendTest, UnavailableServiceIsRetriedOnTheScheduleUntilTheLineIsAWeekOld) {
    VirtualTime time;
    learnDedupes();
    waitForTask(chat->start());
    service.injectFault("POST", "/api/messages", ServiceFault::answer(503, Json{{"message", "busy"}}));
    const int before = posts();
    sendNow("later");
    ASSERT_EQ(posts(), before + 1);
    EXPECT_EQ(only().heldDetail, "Waiting to send");
    for (const auto wait : {10s, 20s, 40s, 80s, 160s, 300s, 300s}) {
        const int now = posts();
        pass(time, wait - 1s);
        ASSERT_EQ(posts(), now) << "too early before the wait of " << wait.count() << " s";
        pass(time, 1s);
        attemptHandled(now);
        EXPECT_EQ(only().status, ChatStatus::sending);
    }
    // Once the line is a week old the next failure is final: here the week passes while the
    // engine is stopped, and its start tries the line again at once.
    waitForTask(chat->stop());
    time.advance(std::chrono::hours(24 * 7));
    const int beforeStart = posts();
    waitForTask(chat->start());
    time.advance(0ms);
    attemptHandled(beforeStart);
    EXPECT_EQ(only().status, ChatStatus::failed);
    const int settledPosts = posts();

    service.clearFaults();
    waitForTask(chat->retry("u5", only().id));
    EXPECT_EQ(posts(), settledPosts + 1);
    EXPECT_EQ(only().status, ChatStatus::sent);
}

TEST_F(ChatSendTest, ServerErrorsAreRetriedFourTimesAndOtherRefusalsFailAtOnce) {
    VirtualTime time;
    learnDedupes();
    waitForTask(chat->start());
    service.injectFault("POST", "/api/messages", ServiceFault::answer(500, Json{{"message", "oops"}}));
    sendNow("five tries");
    for (const auto wait : {10s, 20s, 40s, 80s}) {
        const int now = posts();
        pass(time, wait);
        attemptHandled(now);
    }
    EXPECT_EQ(only().status, ChatStatus::failed);
    EXPECT_FALSE(only().heldDetail.isEmpty());
    const int now = posts();
    pass(time, 400s);
    EXPECT_EQ(posts(), now);

    service.clearFaults();
    service.injectFault("POST", "/api/messages", ServiceFault::answer(403, Json{{"message", "You may not write to them."}}));
    sendNow("refused");
    EXPECT_EQ(only().status, ChatStatus::failed);
    EXPECT_TRUE(only().heldDetail.contains("403"));
}

TEST_F(ChatSendTest, WithoutKnownDedupingTheFirstFailureIsFinal) {
    waitForTask(chat->start());
    service.injectFault("POST", "/api/messages", ServiceFault::answer(503, Json{{"message", "busy"}}));
    sendNow("once");
    EXPECT_EQ(only().status, ChatStatus::failed);
    EXPECT_FALSE(chat->dedupes());
}

TEST_F(ChatSendTest, LineSentWhileTheServiceIsDownGoesOutOnceWhenItIsBack) {
    VirtualTime time;
    learnDedupes();
    waitForTask(chat->start());
    service.injectFault("POST", "/api/messages", ServiceFault::drop());
    const int before = posts();
    auto sending = chat->sendTo(5, "through the outage");  // the client's own short repeats run on the clock
    for (const ChatLine& line : chat->conversation("u5")->lines()) {
        if (line.text == "through the outage") lastId = line.id;
    }
    pass(time, 60s);
    EXPECT_EQ(only().status, ChatStatus::sending);
    service.clearFaults();
    for (int i = 0; i < 400 && only().status != ChatStatus::sent; ++i) pass(time, 1s);
    waitForTask(std::move(sending));
    EXPECT_EQ(only().status, ChatStatus::sent);
    EXPECT_GT(posts(), before + 1);
    int copies = 0;
    for (const Json& message : service.store("messages")) copies += json::text(message, "body") == "BWE2E1 u5:through the outage";
    EXPECT_EQ(copies, 1);
}

TEST_F(ChatSendTest, LocalChatsAndTheSelfChat) {
    chat->here();
    const auto kept = waitForTask(chat->send("here", "note to self"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, ChatStatus::sent);
    EXPECT_LT(kept->serverId, 0);
    EXPECT_EQ(posts(), 0);
    EXPECT_LT(chat->localServerId(), kept->serverId);

    const auto toDevices = waitForTask(chat->sendToOtherDevices("to my laptop"));
    ASSERT_TRUE(toDevices);
    const Json posted = *json::parse(service.requestsTo("POST", "/api/messages").last().body);
    EXPECT_EQ(posted["to"], 7);
    EXPECT_EQ(posted["thread"]["id"], "other-devices");
    EXPECT_EQ(posted["thread"]["name"], "To Your Other Devices");
}
