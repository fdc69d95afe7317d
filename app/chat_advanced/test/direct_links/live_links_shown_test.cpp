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

// The chat engine's chats, counting the chats read.
class CountedChats final : public LiveLinkChats {
public:
    CountedChats(VeltoChat& chat, int& reads) : chats_(chat), reads_(reads) {}

    QStringList shownChats() const override { return chats_.shownChats(); }
    std::optional<LiveLinks::ShownChat> chat(const QString& key) const override {
        ++reads_;
        return chats_.chat(key);
    }
    void updateLine(const QString& key, const QString& lineId, const std::function<std::optional<ChatLine>(const ChatLine&)>& change,
                    bool keep) override {
        chats_.updateLine(key, lineId, change, keep);
    }

private:
    ChatLiveLinkChats chats_;
    int& reads_;
};

class LiveLinksShownTest : public ChatEngineFakeTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        Device plain(bea);
        sampleChats(plain, sharer);
        chat->conversationWith(ada);
        putLines(*chat, "u11", plain.chats["u11"]);
        engineChats = std::make_unique<CountedChats>(*chat, chatReads);
        viewer = std::make_unique<Device>(bea, nullptr, engineChats.get());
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
    std::unique_ptr<CountedChats> engineChats;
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
