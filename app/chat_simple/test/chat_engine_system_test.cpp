/*
 * Checks how the chat engine turns the service's system events into lines of the member's own
 * chat. The systemEvents hook stands in for the request: it notes in `asked` the cursor it was
 * called with and hands out the next entry of `pages`. A test fills `pages`, runs
 * fetchSystemMessages to its end, then compares the cursors and the lines held. Tests that need a
 * slow answer, a failure or a change of account put in their own hook before they make the engine.
 */
#include "chat_engine_fixture.h"

#include "toolkit/src/clock.h"
#include "toolkit/src/debug_line.h"

using namespace velto;
using namespace velto::testing;

namespace {

// Optional fields are left out rather than sent empty, so a call with two arguments gives an event
// with no kind and no device.
Json event(qint64 id, const QString& at, const char* kind = nullptr, qint64 deviceId = 0, const char* deviceName = nullptr) {
    Json out = {{"id", id}, {"text", QStringLiteral("event %1").arg(id).toStdString()}, {"at", at.toStdString()}};
    if (kind) out["kind"] = kind;
    if (deviceId) out["deviceId"] = deviceId;
    if (deviceName) out["deviceName"] = deviceName;
    return out;
}

class ChatSystemTest : public ChatEngineTest {
protected:
    ChatSystemTest() {
        // Once the pages run out the answer is an empty one, so a fetch that asks too often still
        // ends, and the extra request shows in `asked`.
        systemEvents = [this](qint64 after, QString) -> QCoro::Task<std::vector<Json>> {
            asked.push_back(after);
            if (pages.empty()) co_return std::vector<Json>();
            std::vector<Json> page = pages.front();
            pages.erase(pages.begin());
            co_return page;
        };
    }

    QStringList selfIds(VeltoChat& chat) {
        QStringList ids;
        for (const ChatLine& line : chat.yourself().lines()) ids << line.id;
        return ids;
    }

    std::vector<std::vector<Json>> pages;
    std::vector<qint64> asked;
};

}  // namespace

TEST_F(ChatSystemTest, EventsBecomeReadNoticesInTheirThreads) {
    const auto line = VeltoChat::systemLineOf(event(4, "2024-01-01T00:00:00", "locate.ring", 70, "Office"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id, "sys4");
    EXPECT_EQ(line->threads, QStringList({"velto-locate"}));
    EXPECT_EQ(line->readAt, line->at);
    EXPECT_TRUE(line->notice);
    EXPECT_EQ(line->system, Json({{"kind", "locate.ring"}, {"deviceId", 70}, {"deviceName", "Office"}}));

    // A shownAt inside data wins over at: the line is dated 1 February, 1706745600000 ms, not 1
    // January. Without a kind the line goes to the system thread and its kind is an empty string.
    Json shown = event(5, "2024-01-01T00:00:00");
    shown["data"] = {{"shownAt", "2024-02-01T00:00:00Z"}};
    const auto later = VeltoChat::systemLineOf(shown);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->threads, QStringList({"system"}));
    EXPECT_EQ(later->system["kind"], "");
    EXPECT_EQ(later->at, Timestamp::fromMillis(1706745600000));

    // An id of 0, an unreadable time or an empty text gives no line at all.
    EXPECT_FALSE(VeltoChat::systemLineOf(event(0, "2024-01-01T00:00:00")));
    EXPECT_FALSE(VeltoChat::systemLineOf(event(6, "not a time")));
    EXPECT_FALSE(VeltoChat::systemLineOf(Json{{"id", 7}, {"text", ""}, {"at", "2024-01-01T00:00:00Z"}}));
}

TEST_F(ChatSystemTest, FullPagesAreFollowedAndKnownEventsStillMoveTheCursor) {
    std::vector<Json> full;
    // 500 events count as a full page, so the engine asks again, after 500. The two events that
    // follow are a short page and end the paging. Event 500 comes twice but is held once, which
    // leaves 501 lines.
    for (int i = 1; i <= 500; ++i) full.push_back(event(i, "2024-01-01T00:00:00Z"));
    pages = {full, {event(500, "2024-01-01T00:00:00Z"), event(501, "2024-01-01T00:01:00Z")}};
    auto chat = makeEngine();
    waitForTask(chat->fetchSystemMessages());
    EXPECT_EQ(asked, std::vector<qint64>({0, 500}));
    EXPECT_EQ(chat->yourself().lines().size(), 501);

    pages = {{event(501, "2024-01-01T00:01:00Z")}};
    asked.clear();
    waitForTask(chat->fetchSystemMessages());
    EXPECT_EQ(asked, std::vector<qint64>({501}));
    EXPECT_EQ(chat->yourself().lines().size(), 501);
}

TEST_F(ChatSystemTest, AskingDuringAFetchRunsExactlyOneMorePass) {
    VirtualTime time;
    std::optional<QCoro::Task<>> second, third;
    pages = {{event(1, "2024-01-01T00:00:00Z")}, {event(2, "2024-01-01T00:00:00Z")}};
    systemEvents = [&](qint64 after, QString) -> QCoro::Task<std::vector<Json>> {
        asked.push_back(after);
        // Keeps the first request open while the other two fetches are asked for; the test is
        // about calls that overlap.
        co_await delay(std::chrono::milliseconds(10));
        if (pages.empty()) co_return std::vector<Json>();
        std::vector<Json> page = pages.front();
        pages.erase(pages.begin());
        co_return page;
    };
    auto chat = makeEngine();
    auto first = chat->fetchSystemMessages();
    second.emplace(chat->fetchSystemMessages());
    third.emplace(chat->fetchSystemMessages());
    // One second covers both 10 ms requests. The second and third calls share the pass that asks
    // after event 1; a pass for each would have added a request after 2.
    time.advance(std::chrono::seconds(1));
    waitForTask(std::move(first));
    waitForTask(std::move(*second));
    waitForTask(std::move(*third));
    EXPECT_EQ(asked, std::vector<qint64>({0, 1}));
    EXPECT_EQ(selfIds(*chat), QStringList({"sys1", "sys2"}));
}

TEST_F(ChatSystemTest, FreshLocateEventsRaiseANoticeWhenSwitchedOn) {
    VirtualTime time;
    const QString now = Clock::nowUtc().toUtc().toString(Qt::ISODate);
    // The age limit for a notice lies between these two times: 600 seconds is still fresh, 960 is
    // not.
    const QString tenMinutesAgo = Clock::nowUtc().plusSeconds(-600).toUtc().toString(Qt::ISODate);
    const QString sixteenMinutesAgo = Clock::nowUtc().plusSeconds(-960).toUtc().toString(Qt::ISODate);
    pages = {{event(1, tenMinutesAgo, "locate"), event(2, sixteenMinutesAgo, "locate"), event(3, now, "signin", 70, "Office")}};
    auto chat = makeEngine();
    VeltoChat::announceLocateEvents = true;
    waitForTask(chat->fetchSystemMessages());
    // The switch is static, so left on it would carry over into later tests.
    VeltoChat::announceLocateEvents = false;
    // Event 3 raises no notice because of its kind, yet the device still takes its name from it.
    EXPECT_EQ(shownNotices, QStringList({"Find device: event 1"}));
    EXPECT_EQ(chat->deviceName(), "Office");
}

TEST_F(ChatSystemTest, FailureEndsThePagingAndAnAccountChangeDropsThePage) {
    DebugLineCapture lines;
    systemEvents = [](qint64, QString) -> QCoro::Task<std::vector<Json>> {
        throw std::runtime_error("offline");
        // Never reached, but it makes the lambda a coroutine: the exception then travels in the
        // task instead of leaving the call itself.
        co_return std::vector<Json>();
    };
    auto chat = makeEngine();
    waitForTask(chat->fetchSystemMessages());
    EXPECT_TRUE(lines.contains("system messages: offline"));

    systemEvents = [this](qint64, QString) -> QCoro::Task<std::vector<Json>> {
        // The member changes while the request is under way, so the page belongs to the account
        // before and must add no line.
        account->userId = 8;
        co_return std::vector<Json>{event(1, "2024-01-01T00:00:00Z")};
    };
    chat = makeEngine();
    waitForTask(chat->fetchSystemMessages());
    EXPECT_TRUE(chat->yourself().lines().empty());
}
