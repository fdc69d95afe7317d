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
    // What the sync hands its messages to: every touch is counted.
    struct CountedPages final : ReceivedPages {
        explicit CountedPages(int& touched) : touched(touched) {}
        QList<ServerMessage> parsed(const Json&) override {
            ++touched;
            return {};
        }
        void noteSealed(const QList<ServerMessage>&) override { ++touched; }
        void take(QList<ServerMessage>, qint64, bool) override { ++touched; }
        std::vector<qint64> receive(const QList<ServerMessage>&) override {
            ++touched;
            return {};
        }
        bool holding() const override { return false; }
        int& touched;
    };

    struct CountedEvents final : ChatEvents {
        explicit CountedEvents(int& notices) : notices(notices) {}
        void changed() override {}
        void keep() override {}
        void notice() override { ++notices; }
        void transcriptCleared(qint64) override {}
        int& notices;
    };

    void SetUp() override {
        prepare = [this](Json) -> QCoro::Task<> {
            ++prepared;
            auto gate = opening;
            co_await gate->wait();
        };
        sync = std::make_unique<MessageSync>(fake, session, cursor, pages, events, hooks, pollEvery, prepare, owner.get());
    }

    void ownerGoes() {
        session.end();
        sync->close();
        sync.reset();
        owner.reset();
    }

    VirtualTime time;
    FakeMessageTransport fake;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    AccountSession session{[] {
                               DeviceAccount account;
                               account.userId = 7;
                               account.deviceToken = QStringLiteral("token-7");
                               return std::optional<DeviceAccount>(account);
                           },
                           {}};
    SyncState cursor;
    int prepared = 0;
    int touched = 0;
    int notices = 0;
    CountedPages pages{touched};
    CountedEvents events{notices};
    ChatHooks hooks{};
    std::optional<std::chrono::milliseconds> pollEvery;
    MessageSync::Prepare prepare;
    std::unique_ptr<MessageSync> sync;
    std::shared_ptr<Completion<>> opening = std::make_shared<Completion<>>();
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
