#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QUrlQuery>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// The sync over the fake service, on the virtual clock.
using ChatSocketTest = ChatEngineFakeTest;

}  // namespace

TEST_F(ChatSocketTest, RefusedSocketIsReopenedAfter5Then15ThenEvery60Seconds) {
    // The service is there but cuts every socket off and answers every other call 503.
    fake.acceptSockets = false;
    fake.connectOutcome = FakeMessageTransport::Outcome::refused(503);
    fake.pollOutcome = FakeMessageTransport::Outcome::refused(503);
    auto chat = makeEngine();
    waitForTask(chat->start());
    ASSERT_EQ(fake.openTimes.size(), 1);
    const Timestamp first = fake.openTimes[0];
    // The start's own calls to the local service end before each step of the clock.
    advanceOverCalls(time, std::chrono::seconds(5 + 15 + 60 + 60));
    QList<qint64> waits;
    const QList<Timestamp> opened = fake.openTimes;
    for (qsizetype i = 1; i < opened.size(); ++i) waits.append((opened[i].micros() - opened[i - 1].micros()) / 1000000);
    EXPECT_EQ(waits, QList<qint64>({5, 15, 60, 60}));
    EXPECT_EQ((opened[0].micros() - first.micros()), 0);
    // Meanwhile the engine polls: at once after each refusal, then 15 s after each failed poll.
    EXPECT_GE(fake.pollTimes.size(), 5);
    EXPECT_TRUE(chat->sync().connectError());
    waitForTask(chat->stop());
}

// The socket's address carries the account's token; a failure that names the address never
// takes the token into a debug line.
TEST_F(ChatSocketTest, ASocketFailureThatNamesItsAddressShowsNoToken) {
    fake.failSockets = [](const QUrl& address) {
        return QStringLiteral("cannot reach %1 (%2, token %3)")
            .arg(address.toString(QUrl::FullyEncoded), address.toDisplayString(), QUrlQuery(address).queryItemValue("token"));
    };
    DebugLineCapture lines;
    auto chat = makeEngine();
    startOnFake(*chat);
    ASSERT_FALSE(fake.channels.isEmpty());
    ASSERT_TRUE(lines.contains(QStringLiteral("chat socket: cannot reach ws://fake.invalid/ws/background")))
        << lines.lines().join('\n').toStdString();
    for (const QString& line : lines.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("token-7"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("token="))) << line.toStdString();
    }
    waitForTask(chat->stop());
}

TEST_F(ChatSocketTest, SocketThatWentQuietIsDeclaredDeadAndPollingTakesOver) {
    auto chat = makeEngine();
    startOnFake(*chat);
    ASSERT_TRUE(chat->sync().socketOpen());
    const auto polls = [&] { return fake.pollTimes.size(); };
    EXPECT_EQ(polls(), 0);
    // The service sends no frame after "connected": the third ping tick finds it dead.
    advanceOverCalls(time, 74s);
    EXPECT_TRUE(chat->sync().socketOpen());
    EXPECT_EQ(fake.lastChannel()->pings, 2);
    advanceOverCalls(time, 1s);
    EXPECT_FALSE(chat->sync().socketOpen());
    EXPECT_EQ(fake.connectTimes.size(), 1);
    settle();
    EXPECT_EQ(polls(), 1);
    EXPECT_EQ(fake.connectTimes.size(), 1);
    advanceOverCalls(time, 5s);
    EXPECT_TRUE(chat->sync().socketOpen());  // reopened after 5 s
    EXPECT_EQ(fake.openTimes.size(), 2);
    waitForTask(chat->stop());
}

// The service took a line but its answer never came; the friend's device got it and its
// delivery receipt comes over the socket while the line still waits for its id. Once a later
// try learns that id, the line shows delivered, as the earlier line did at once.
TEST_F(ChatSocketTest, DeliveryReceiptThatCameBeforeTheLineHadItsIdMarksItWhenItSettles) {
    auto chat = makeEngine();
    startOnFake(*chat);
    ASSERT_TRUE(chat->sync().socketOpen());
    waitForTask(chat->sendTo(5, "before"));
    ASSERT_TRUE(chat->sender().dedupes());
    fake.sendOutcome = FakeMessageTransport::Outcome::unanswered();
    auto sending = chat->sendTo(5, "during the outage");
    ASSERT_EQ(fake.kept.size(), 2);
    const qint64 taken = fake.kept.last().id;
    fake.deliver(Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", "BWDLVR1 " + std::to_string(taken)}});
    settle();
    fake.sendOutcome = FakeMessageTransport::Outcome();
    advanceOverCalls(time, fake.answerLimit + 10s);
    waitForTask(std::move(sending));

    QStringList delivered;
    for (const ChatLine& line : chat->conversation("u5")->lines()) {
        EXPECT_EQ(line.status, ChatStatus::sent) << line.text.toStdString();
        if (line.fromMe && line.deliveredAt) delivered.append(line.text);
    }
    EXPECT_EQ(delivered.join(" | ").toStdString(), "before | during the outage");
    waitForTask(chat->stop());
}

namespace {

// An engine whose socket is open, with every page's bodies held at the door until the test
// lets them through, so the test can close the socket or sign out while they wait.
class ChatSocketRaceTest : public ChatEngineFakeTest {
protected:
    void SetUp() override {
        prepare = [this](Json) -> QCoro::Task<> {
            ++preparing;
            auto gate = opening;
            co_await gate->wait();
        };
        chat = makeEngine();
        startOnFake(*chat);
        ASSERT_TRUE(chat->sync().socketOpen());
    }
    void TearDown() override {
        opening->complete();
        fake.answerPolls();
        waitForTask(chat->stop());
        waitForCalls();
    }
    void signOut() {
        account.reset();
        waitForTask(chat->clear());
    }
    void fromFriend(const QString& body) {
        fake.deliver(Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", body.toStdString()}});
        time.advance(0ms);
    }

    std::shared_ptr<Completion<>> opening = std::make_shared<Completion<>>();
    int preparing = 0;
    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

TEST_F(ChatSocketRaceTest, SocketClosedWhileABatchIsReadiedIsLeftAlone) {
    fromFriend("BWE2E1 u7:held at the door");
    ASSERT_EQ(preparing, 1);
    waitForTask(chat->stop());
    settleEventLoop();  // the closed socket is deleted
    opening->fail(std::make_exception_ptr(std::runtime_error("sender not proved yet")));
    settleEventLoop();
    EXPECT_FALSE(chat->sync().socketOpen());
    EXPECT_EQ(chat->sync().cursor(), 0);
    EXPECT_FALSE(chat->conversation("u5"));
}

TEST_F(ChatSocketRaceTest, BatchOfTheSocketArrivingAfterSignOutChangesNothing) {
    fromFriend("BWE2E1 u7:for the old account");
    ASSERT_EQ(preparing, 1);
    signOut();
    opening->complete();
    settleEventLoop();
    EXPECT_EQ(chat->sync().cursor(), 0);
    EXPECT_FALSE(chat->conversation("u5"));
}

TEST_F(ChatSocketRaceTest, PollAnswerArrivingAfterSignOutChangesNothing) {
    opening->complete();
    // Two messages wait on the service; the socket goes down, and the poll that takes over
    // is held there.
    fake.hold(Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", "BWE2E1 u7:one"}});
    fake.hold(Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", "BWE2E1 u7:two"}});
    fake.holdPolls = true;
    fake.lastChannel()->drop();
    time.advance(0ms);
    ASSERT_FALSE(chat->sync().socketOpen());
    ASSERT_EQ(fake.connectTimes.size(), 1);
    ASSERT_EQ(fake.pollTimes.size(), 1);
    // The member signs out while the poll is with the service; its answer arrives afterwards.
    account.reset();
    startTask("sign out", chat->clear());
    fake.answerPolls();
    settle();
    EXPECT_EQ(chat->sync().cursor(), 0);
    EXPECT_FALSE(chat->conversation("u5"));
}
