// Live links that follow a chat engine: what any screen shows live locations for is viewed, a
// chat change elsewhere reviews nothing, and a share that stops ends its serving links at once.
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "direct_links/live_links_devices.h"
#include "toolkit_core/src/listenable.h"

using namespace velto;
using namespace velto::testing;
using namespace velto::live_links_test;
using namespace std::chrono_literals;

namespace {

class LiveLinksShownTest : public ChatEngineFakeTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        Device plain(bea);
        sampleChats(plain, sharer);
        chat->conversationWith(ada);
        putLines(*chat, "u11", plain.chats["u11"]);
        viewer = std::make_unique<Device>(bea, nullptr, [this](LiveLinks::Setup& setup) {
            readChatsFrom(setup, *chat);
            setup.chat = [this, read = setup.chat](const QString& key) {
                ++chatReads;
                return read(key);
            };
        });
        followShown(*viewer->links, *chat);
        followShares(*sharer.links, shares);
        across(*viewer, sharer);
        across(sharer, *viewer);
    }
    void TearDown() override {
        viewer.reset();
        waitForCalls();
    }
    void across(Device& from, Device& to) {
        from.deliver = [this, &to](const Json& probe, qint64 toUserId) {
            if (toUserId == to.me) deliveries.push_back(Timer::singleShot(10ms, [&to, probe] { to.links->heard(probe); }));
        };
    }
    void advance(std::chrono::milliseconds span) {
        for (auto spent = 0ms; spent < span; spent += 10ms) time.advance(10ms);
    }
    double shownLatitude() {
        for (const ChatLine& line : chat->conversation("u11")->lines())
            if (line.id == "ada-live") return line.location->latitude;
        return 0;
    }

    std::unique_ptr<VeltoChat> chat;
    Device sharer{ada};
    std::unique_ptr<Device> viewer;
    Listenable shares;
    int chatReads = 0;
    std::vector<Timer> deliveries;
    const int mapTab = 0;  // the screen that shows the friends map
};

TEST_F(LiveLinksShownTest, ALiveLocationShownOnlyOnTheMapGetsALinkAndWithdrawingItEndsIt) {
    chat->liveLocations().showing(&mapTab, {"u11"});
    time.advance(0ms);
    EXPECT_TRUE(viewer->links->viewing(shared));
    advance(2s);
    ASSERT_TRUE(viewer->links->fed(shared));
    EXPECT_DOUBLE_EQ(shownLatitude(), 52.5);

    // A line arriving in another chat reviews nothing, so it reads no chat.
    const int reads = chatReads;
    chat->conversationWith(33);
    putLines(*chat, "u33", {lineOf("x1", 1, 901)});
    EXPECT_EQ(chatReads, reads);

    // The map is left for her chat, which shows the same live location within the turn: the
    // link goes on.
    const int openChat = 0;
    chat->liveLocations().showing(&mapTab, {});
    chat->liveLocations().showing(&openChat, {"u11"});
    advance(500ms);
    EXPECT_EQ(viewer->sent.size(), 1u);
    EXPECT_TRUE(viewer->links->fed(shared));

    chat->liveLocations().showing(&openChat, {});
    time.advance(0ms);
    EXPECT_FALSE(viewer->links->viewing(shared));
    advance(300ms);
    EXPECT_EQ(sharer.links->servingCount(), 0);  // the viewer said bye
    EXPECT_EQ(sharer.linkedCalls.back(), (std::pair<qint64, bool>{shared, false}));
}

TEST_F(LiveLinksShownTest, AShareThatStopsEndsItsServingLinksAtOnceWithABye) {
    chat->liveLocations().showing(&mapTab, {"u11"});
    advance(2s);
    ASSERT_EQ(sharer.links->servingCount(), 1);
    sharer.sharing = false;
    emit shares.changed();
    EXPECT_EQ(sharer.links->servingCount(), 0);
    advance(300ms);
    EXPECT_FALSE(viewer->links->viewing(shared));  // it heard the bye, well before the next tick
    ASSERT_TRUE(viewer->links->retryAt(shared));
    EXPECT_LE(viewer->links->retryAt(shared)->millis() - Clock::nowUtc().millis(), 5000);
}

}  // namespace
