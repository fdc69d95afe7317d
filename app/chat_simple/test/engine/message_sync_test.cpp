#include "chat_simple/src/engine/message_sync.h"

#include "chat_simple/test/engine/fake_message_transport.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>
#include <memory>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// A sync on the fake service whose owner (and account scope) the test destroys the way the
// engine goes: the socket closed first, then the sync, then the owner. What the sync does for
// its owner afterwards is counted, so a test sees that nothing is.
class MessageSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageSync::Engine engine;
        engine.signedIn = [] { return true; };
        engine.token = [] { return QStringLiteral("token-7"); };
        engine.accountScope = [this]() -> const QObject* { return owner.get(); };
        engine.prepare = [this](Json) -> QCoro::Task<> {
            ++prepared;
            auto gate = opening;
            co_await gate->wait();
        };
        engine.read = [this](const Json&) {
            ++touched;
            return QList<ServerMessage>();
        };
        engine.noteSealed = [this](const QList<ServerMessage>&) { ++touched; };
        engine.take = [this](QList<ServerMessage>, qint64, bool) { ++touched; };
        engine.receive = [this](const QList<ServerMessage>&) { ++touched; };
        engine.holding = [] { return false; };
        engine.pollEvery = [] { return std::optional<std::chrono::milliseconds>(); };
        engine.notify = [this] { ++notices; };
        sync = std::make_unique<MessageSync>(fake, std::move(engine), owner.get());
    }

    void ownerGoes() {
        sync->close();
        sync.reset();
        owner.reset();
    }

    VirtualTime time;
    FakeMessageTransport fake;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::unique_ptr<MessageSync> sync;
    std::shared_ptr<Completion<>> opening = std::make_shared<Completion<>>();
    int prepared = 0;
    int touched = 0;
    int notices = 0;
};

}  // namespace

TEST_F(MessageSyncTest, PollAnsweredAfterItsOwnerWentEndsQuietly) {
    fake.acceptSockets = false;
    fake.pollOutcome = FakeMessageTransport::Outcome::unanswered();
    startTask("sync", sync->start());
    time.advance(0ms);
    ASSERT_EQ(fake.pollTimes.size(), 1);
    ASSERT_FALSE(sync->socketOpen());
    const int noticesBefore = notices;
    DebugLineCapture lines;
    ownerGoes();
    // The poll gives up after its time limit and the reconnect timer's time passes.
    time.advance(30s);
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(notices, noticesBefore);
    EXPECT_EQ(fake.pollTimes.size(), 1);
    EXPECT_EQ(fake.openTimes.size(), 1);
    EXPECT_TRUE(lines.lines().isEmpty());
}

TEST_F(MessageSyncTest, FramesReadiedOrQueuedWhenTheOwnerWentAreDropped) {
    startTask("sync", sync->start());
    time.advance(0ms);
    ASSERT_TRUE(sync->socketOpen());
    FakeChannel* channel = fake.lastChannel();
    channel->push(SocketFrame{SocketFrame::Messages{Json::array(), 5}});
    channel->push(SocketFrame{SocketFrame::Messages{Json::array(), 6}});
    // The first frame's bodies are being readied; the second waits its turn behind it.
    ASSERT_EQ(prepared, 1);
    DebugLineCapture lines;
    ownerGoes();
    opening->complete();
    time.advance(1s);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(touched, 0);
    EXPECT_TRUE(lines.lines().isEmpty());
}
