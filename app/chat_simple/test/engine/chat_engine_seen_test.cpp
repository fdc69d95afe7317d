/*
 * Checks how marking a chat seen changes its lines and which read reports follow, first over the
 * local service and then on a fake one. One fixture template holds the engine and the helpers, and
 * each derived fixture adds its own way to read the last report back. The tests put lines into a
 * chat, await the mark and compare readAt on the lines with the report. The last two also follow
 * the set of chats whose live locations are on screen.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

using namespace velto;
using namespace velto::testing;

namespace {

// The base decides the service and the clock. Its members are dependent names here, so makeEngine
// has to be reached through this->.
template <typename Base>
class SeenFixture : public Base {
protected:
    void SetUp() override { chat = this->makeEngine(); }
    void TearDown() override {
        waitForCalls();  // a read report on its way ends before the engine goes
    }

    static ChatLine hiddenLine(const QString& id, qint64 seconds, qint64 serverId) {
        ChatLine line = lineOf(id, seconds, serverId);
        line.hidden = true;
        return line;
    }

    // False also comes back for a line id that is not in the chat, so a check for an unseen line
    // needs the exact id. The chat itself has to exist, as its pointer is used unchecked.
    bool seen(const QString& key, const QString& lineId) const {
        for (const ChatLine& line : chat->conversation(key)->lines())
            if (line.id == lineId) return line.readAt.has_value();
        return false;
    }

    std::unique_ptr<VeltoChat> chat;
};

// Seen marks and read reports on the fake service and the virtual clock.
class ChatSeenTest : public SeenFixture<ChatEngineFakeTest> {
protected:
    Json readReport() const { return lastCall("markRead"); }
};
// The read report as the local service gets it.
class ChatSeenServiceTest : public SeenFixture<ChatEngineTest> {
protected:
    Json readReport() const {
        const auto calls = service.requestsTo("POST", "/api/messages/read");
        return calls.isEmpty() ? Json() : json::parse(calls.last().body).value_or(Json());
    }
};

}  // namespace

TEST_F(ChatSeenServiceTest, HiddenLinesStayUnseenAndTheReportCoversThePlainOnes) {
    chat->conversationWith(5);
    // The hidden line has the highest server id, so a report over all three lines would say upTo
    // 9; the expected 5 is the highest id among the plain ones.
    putLines(*chat, "u5", {lineOf("r3", 1, 3), hiddenLine("r9", 2, 9), lineOf("r5", 3, 5)});
    waitForTask(chat->seenMarks().markSeen("u5"));
    EXPECT_TRUE(seen("u5", "r3"));
    EXPECT_FALSE(seen("u5", "r9"));
    EXPECT_TRUE(seen("u5", "r5"));
    EXPECT_EQ(readReport(), Json({{"from", 5}, {"upTo", 5}}));
}

TEST_F(ChatSeenTest, TheSelfChatReportsWithTheMembersOwnIdAndQuietMarksReportNothing) {
    chat->yourself();
    putLines(*chat, "self", {lineOf("r4", 1, 4)});
    waitForTask(chat->seenMarks().markSeen("self"));
    EXPECT_EQ(readReport(), Json({{"from", 7}, {"upTo", 4}}));

    // Drops the self chat's report, so the empty list below speaks for the quiet mark alone.
    fake.calls.clear();
    chat->conversationWith(5);
    putLines(*chat, "u5", {lineOf("r6", 1, 6)});
    waitForTask(chat->seenMarks().markSeen("u5", false));
    EXPECT_TRUE(seen("u5", "r6"));
    EXPECT_TRUE(fake.callsTo("markRead").isEmpty());
}

TEST_F(ChatSeenTest, MarkingAllWhileHiddenFromEveryoneKeepsGroupsQuiet) {
    VeltoChat::hooks.hiddenFromEveryone = [] { return true; };
    // Only friend 6 is hidden from here, so that chat is marked without a report while friend 5
    // still gets one.
    VeltoChat::hooks.hidesFrom = [](qint64 userId) { return userId == 6; };
    writeStore(R"({"me":7,"conversations":[{"key":"g3","groupId":3,"lines":[{"id":"r20","text":"x","at":"2024-01-01T00:00:00Z","serverId":20,"fromUserId":5}]}]})");
    chat = restoredEngine();
    for (qint64 friendId : {5, 6}) {
        chat->conversationWith(friendId);
        putLines(*chat, Conversation::keyFor(friendId), {lineOf(QStringLiteral("r%1").arg(friendId), 1, friendId)});
    }
    chat->yourself();
    ChatLine fromOtherDevice = lineOf("r8", 1, 8);
    fromOtherDevice.threads = {ChatThread::otherDevices};
    putLines(*chat, "self", {fromOtherDevice});
    chat->here();
    putLines(*chat, "here", {lineOf("m1", 1, -1)});

    // The four are g3, u5, u6 and self with one line each; the local chat, whose line has the
    // server id -1, is left out.
    EXPECT_EQ(waitForTask(chat->seenMarks().markAllSeen()), 4);
    EXPECT_TRUE(seen("g3", "r20"));
    EXPECT_TRUE(fake.callsTo("markGroupRead").isEmpty());
    QList<Json> reports;
    for (const auto& call : fake.callsTo("markRead")) reports.append(call.args);
    EXPECT_EQ(reports, QList<Json>({Json({{"from", 5}, {"upTo", 5}}), Json({{"from", 7}, {"upTo", 8}})}));
    EXPECT_FALSE(seen("here", "m1"));
    EXPECT_EQ(waitForTask(chat->seenMarks().markAllSeen()), 0);
}

TEST_F(ChatSeenTest, OpeningAChatMarksItSeenAndLoadsItsFirstHistoryPage) {
    chat->conversationWith(5);
    putLines(*chat, "u5", {lineOf("r3", 1, 3)});
    waitForTask(chat->seenMarks().openChat("u5"));
    EXPECT_EQ(chat->seenMarks().openKey(), "u5");
    EXPECT_TRUE(seen("u5", "r3"));
    settle();
    EXPECT_EQ(fake.callsTo("markRead").size(), 1);
    const auto pages = fake.callsTo("history");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages[0].args.contains("before"));
    EXPECT_EQ(chat->liveLocations().shownKeys().value(), QSet<QString>({"u5"}));

    chat->seenMarks().closeChat("u9");  // a page that lost the race with a newer one
    EXPECT_EQ(chat->seenMarks().openKey(), "u5");
    chat->seenMarks().closeChat("u5");
    EXPECT_FALSE(chat->seenMarks().openKey());
    EXPECT_TRUE(chat->liveLocations().shownKeys().value().isEmpty());
}

TEST_F(ChatEngineFakeTest, ScreensShowingLiveLocationsPublishTheirUnionOnlyOnChange) {
    auto chat = makeEngine();
    int published = 0;
    QObject::connect(&chat->liveLocations().shownKeys(), &Listenable::changed, [&] { ++published; });
    // Only the addresses matter: each stands for one screen, whose latest set replaces its earlier
    // one.
    const int map = 0;
    const int page = 0;
    chat->liveLocations().showing(&map, {});  // never registered
    EXPECT_EQ(published, 0);
    chat->liveLocations().showing(&map, {"u5", "u6"});
    chat->liveLocations().showing(&map, {"u5", "u6"});
    EXPECT_EQ(published, 1);
    chat->liveLocations().showing(&page, {"u6", "g2"});
    EXPECT_EQ(chat->liveLocations().shownKeys().value(), QSet<QString>({"u5", "u6", "g2"}));
    // u6 stays because the page still shows it, while u5 goes with the map. This is the third
    // change, after the map's first set and the page's g2.
    chat->liveLocations().showing(&map, {});
    EXPECT_EQ(chat->liveLocations().shownKeys().value(), QSet<QString>({"u6", "g2"}));
    EXPECT_EQ(published, 3);
}
