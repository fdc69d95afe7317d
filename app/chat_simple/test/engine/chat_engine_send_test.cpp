/*
 * Follows a text line from the send call to its end as sent or failed. One fixture posts to the
 * local service to show what goes over the wire; the other two use the fake service, where
 * sendOutcome decides how posts are answered until it is changed. The retry tests move a virtual
 * clock and count posts. Where repeats are expected they first send one line that succeeds,
 * because the sender repeats a failed post only once it knows that the service drops repeats.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// A line as it goes over the wire to the local service.
class ChatSendServiceTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
    }
    void TearDown() override {
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    // The line of the last send.
    const ChatLine& only() const { return chat->conversation("u5")->lines().back(); }

    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

TEST_F(ChatSendServiceTest, LineIsSentSealedWithItsClientIdAndSettles) {
    // The result is a snapshot from while the line was being sent, so it still says sending and
    // keeps the client id, whereas only() below reads the settled line.
    const auto added = waitForTask(chat->sendTo(5, "  hello  "));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, ChatStatus::sending);
    EXPECT_EQ(added->text, "hello");
    EXPECT_EQ(added->extras().clientId.size(), 16);
    const Json posted = *json::parse(service.requestsTo("POST", "/api/messages").last().body);
    EXPECT_EQ(posted["to"], 5);
    EXPECT_EQ(posted["body"], "BWE2E1 u5:hello");
    EXPECT_EQ(json::text(posted, "clientId"), added->extras().clientId);
    const ChatLine& settled = only();
    EXPECT_EQ(settled.id, added->id);
    EXPECT_EQ(settled.status, ChatStatus::sent);
    EXPECT_GT(settled.serverId, 0);
    EXPECT_TRUE(settled.extras().clientId.isEmpty());
    EXPECT_TRUE(chat->sender().dedupes());

    EXPECT_FALSE(waitForTask(chat->sendTo(5, " \n ")));
    // The emoji is one character but two UTF-16 units, so the text is 4002 units long; the cut to
    // 4000 drops the whole pair and leaves no half of it.
    const QString long4001 = QString(4000, QLatin1Char('a')) + QStringLiteral("\U0001F600");
    EXPECT_EQ(waitForTask(chat->sendTo(5, long4001))->text, QString(4000, QLatin1Char('a')));
}

namespace {

// The sender over the fake service, on the virtual clock: each attempt is answered within the
// clock step that makes it.
class ChatSendRetryTest : public ChatEngineFakeTest {
protected:
    using Outcome = FakeMessageTransport::Outcome;

    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
    }
    // Starts the engine, and lets the calls of its start be answered first.
    void start() {
        waitForTask(chat->start());
        waitForCalls();
    }
    void TearDown() override { waitForTask(chat->stop()); }

    int posts() const { return fake.sends(); }
    // Looks the line up again on each call, since its status changes as the clock moves. Before
    // lastId is set it falls back to the last line, so the chat must not be empty.
    const ChatLine& only() const {
        for (const ChatLine& line : chat->conversation("u5")->lines()) {
            if (line.id == lastId) return line;
        }
        return chat->conversation("u5")->lines().back();
    }
    void sendNow(const QString& text) {
        const auto added = waitForTask(chat->sendTo(5, text));
        ASSERT_TRUE(added);
        lastId = added->id;
    }
    // Sends one line while the service echoes client ids, so the engine learns that it drops repeats.
    void learnDedupes() {
        waitForTask(chat->sendTo(5, "first"));
        ASSERT_TRUE(chat->sender().dedupes());
    }

    std::unique_ptr<VeltoChat> chat;
    QString lastId;
};

// Sends that stay on this device or go to the member's own devices, on the fake service.
class ChatSendTest : public ChatEngineFakeTest {
protected:
    void SetUp() override { chat = makeEngine(); }
    void TearDown() override {
        waitForTask(chat->stop());
        settle();
    }

    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

TEST_F(ChatSendTest, LocalChatsAndTheSelfChat) {
    chat->here();
    const auto kept = waitForTask(chat->send("here", "note to self"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, ChatStatus::sent);
    EXPECT_LT(kept->serverId, 0);
    EXPECT_EQ(fake.sends(), 0);
    // Local ids count downwards below zero, apart from the positive ids of the service, so the
    // next one is lower than the one just used.
    EXPECT_LT(chat->sender().localServerId(), kept->serverId);

    const auto toDevices = waitForTask(chat->sendToOtherDevices("to my laptop"));
    ASSERT_TRUE(toDevices);
    ASSERT_EQ(fake.kept.size(), 1);
    const auto& posted = fake.kept.last();
    EXPECT_EQ(posted.to, "7");
    ASSERT_TRUE(posted.options.thread);
    EXPECT_EQ(posted.options.thread->id, "other-devices");
    EXPECT_EQ(posted.options.thread->name, "To Your Other Devices");
}

TEST_F(ChatSendRetryTest, UnavailableServiceIsRetriedOnTheScheduleUntilTheLineIsAWeekOld) {
    learnDedupes();
    start();
    fake.sendOutcome = Outcome::refused(503);
    const int before = posts();
    sendNow("later");
    ASSERT_EQ(posts(), before + 1);
    EXPECT_EQ(only().extras().heldDetail, "Waiting to send");
    // The wait doubles from 10 s to 160 s and is then held at 300 s, where doubling would give
    // 320. Each wait is checked from both sides: no post one second early, one post on the second.
    for (const auto wait : {10s, 20s, 40s, 80s, 160s, 300s, 300s}) {
        const int now = posts();
        time.advance(wait - 1s);
        ASSERT_EQ(posts(), now) << "too early before the wait of " << wait.count() << " s";
        time.advance(1s);
        EXPECT_EQ(posts(), now + 1);
        EXPECT_EQ(only().status, ChatStatus::sending);
    }
    // Once the line is a week old the next failure is final: here the week passes while the
    // engine is stopped, and its start tries the line again at once.
    waitForTask(chat->stop());
    time.advance(std::chrono::hours(24 * 7));
    const int beforeStart = posts();
    start();
    // Runs what is already due without moving the time, so the try made by the start gets its
    // refusal.
    time.advance(0ms);
    EXPECT_GT(posts(), beforeStart);
    EXPECT_EQ(only().status, ChatStatus::failed);
    const int settledPosts = posts();

    fake.sendOutcome = Outcome();
    waitForTask(chat->retry("u5", only().id));
    EXPECT_EQ(posts(), settledPosts + 1);
    EXPECT_EQ(only().status, ChatStatus::sent);
}

TEST_F(ChatSendRetryTest, ServerErrorsAreRetriedFourTimesAndOtherRefusalsFailAtOnce) {
    learnDedupes();
    start();
    fake.sendOutcome = Outcome::refused(500);
    sendNow("five tries");
    // With the first try this makes five posts over 150 s, and the fifth refusal settles the line
    // as failed.
    for (const auto wait : {10s, 20s, 40s, 80s}) {
        const int now = posts();
        time.advance(wait);
        EXPECT_EQ(posts(), now + 1);
    }
    EXPECT_EQ(only().status, ChatStatus::failed);
    EXPECT_FALSE(only().extras().heldDetail.isEmpty());
    const int now = posts();
    // Longer than the longest wait of the schedule, 300 s, so a sixth try would show up here.
    time.advance(400s);
    EXPECT_EQ(posts(), now);

    fake.sendOutcome = Outcome::refused(403);
    sendNow("refused");
    EXPECT_EQ(only().status, ChatStatus::failed);
    EXPECT_TRUE(only().extras().heldDetail.contains("403"));
}

TEST_F(ChatSendRetryTest, WithoutKnownDedupingTheFirstFailureIsFinal) {
    start();
    // No client id has been echoed yet, so a repeat might be kept twice; one 503 is therefore
    // enough to fail a line that would otherwise be retried.
    fake.sendOutcome = Outcome::refused(503);
    sendNow("once");
    EXPECT_EQ(only().status, ChatStatus::failed);
    EXPECT_FALSE(chat->sender().dedupes());
}

TEST_F(ChatSendRetryTest, LineSentWhileTheServiceIsDownGoesOutOnceWhenItIsBack) {
    learnDedupes();
    start();
    fake.sendOutcome = Outcome::unanswered();
    const int before = posts();
    auto sending = chat->sendTo(5, "through the outage");  // each unanswered try ends on the clock
    // The send is still under way and has returned no id, so the line is found by its text.
    for (const ChatLine& line : chat->conversation("u5")->lines()) {
        if (line.text == "through the outage") lastId = line.id;
    }
    time.advance(60s);
    EXPECT_EQ(only().status, ChatStatus::sending);
    fake.sendOutcome = Outcome();
    // The bound keeps a line that never settles from hanging the test; 400 s outlasts the longest
    // wait of 300 s.
    for (int i = 0; i < 400 && only().status != ChatStatus::sent; ++i) time.advance(1s);
    waitForTask(std::move(sending));
    EXPECT_EQ(only().status, ChatStatus::sent);
    EXPECT_GT(posts(), before + 1);
    int copies = 0;
    for (const auto& message : fake.kept) copies += message.body == "through the outage";
    EXPECT_EQ(copies, 1);
}

