/*
 * Checks how events read from the service turn into notice lines in the member's own chat. One
 * fixture runs on the fake transport and the virtual clock, the other on the local service, where
 * paging is seen as real requests. Both offer the same pair of helpers: one places the events the
 * service will give, the other lists the cursors the engine asked with. A test places its events,
 * makes an engine, waits for a fetch, then compares cursors with lines. Lines are named after
 * their event, so event 4 becomes "sys4".
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;

namespace {

// The text is derived from the id, so event 1 reads "event 1". A null kind or name and a device id
// of 0 leave their field out altogether, which lets a test show what happens when the service
// omits it.
Json event(qint64 id, const QString& at, const char* kind = nullptr, qint64 deviceId = 0, const char* deviceName = nullptr) {
    Json out = {{"id", id}, {"text", QStringLiteral("event %1").arg(id).toStdString()}, {"at", at.toStdString()}};
    if (kind) out["kind"] = kind;
    if (deviceId) out["deviceId"] = deviceId;
    if (deviceName) out["deviceName"] = deviceName;
    return out;
}

// System events on the fake service and the virtual clock.
class ChatSystemTest : public ChatEngineFakeTest {
protected:
    void events(std::vector<Json> list) { fake.events = QList<Json>(list.begin(), list.end()); }
    // One entry for each request, in the order made, so the size tells how many passes or pages
    // were asked for.
    std::vector<qint64> asked() const {
        std::vector<qint64> afters;
        for (const auto& call : fake.callsTo("systemEvents")) afters.push_back(json::integerOr(call.args, "after"));
        return afters;
    }
    QStringList selfIds(VeltoChat& chat) {
        QStringList ids;
        for (const ChatLine& line : chat.yourself().lines()) ids << line.id;
        return ids;
    }
};
// The pages as the local service is asked for them.
class ChatSystemServiceTest : public ChatEngineTest {
protected:
    void events(std::vector<Json> list) {
        // Started as an array so that an empty list is stored as an empty array and not as null.
        Json all = Json::array();
        for (Json& event : list) all.push_back(std::move(event));
        service.store("system_events") = std::move(all);
    }
    std::vector<qint64> asked() const {
        std::vector<qint64> afters;
        for (const auto& call : service.requestsTo("GET", "/api/system-events")) {
            afters.push_back(call.query.queryItemValue("after").toLongLong());
        }
        return afters;
    }
};

}  // namespace

TEST_F(ChatSystemTest, EventsBecomeReadNoticesInTheirThreads) {
    const auto line = SystemMessages::lineOf(event(4, "2024-01-01T00:00:00", "locate.ring", 70, "Office"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id, "sys4");
    EXPECT_EQ(line->threads, QStringList({"velto-locate"}));
    // A notice counts as read from the moment it happened, so it never waits as unread.
    EXPECT_EQ(line->readAt, line->at);
    EXPECT_TRUE(line->notice);
    EXPECT_EQ(line->extras().system, Json({{"kind", "locate.ring"}, {"deviceId", 70}, {"deviceName", "Office"}}));

    Json shown = event(5, "2024-01-01T00:00:00");
    // A "shownAt" in the data wins over "at": the line is placed at 1 February 2024, which is
    // 1706745600000 ms, and not at 1 January.
    shown["data"] = {{"shownAt", "2024-02-01T00:00:00Z"}};
    const auto later = SystemMessages::lineOf(shown);
    ASSERT_TRUE(later);
    // Without a kind the event falls into the general "system" thread, and its kind is held as an
    // empty string.
    EXPECT_EQ(later->threads, QStringList({"system"}));
    EXPECT_EQ(later->extras().system["kind"], "");
    EXPECT_EQ(later->at, Timestamp::fromMillis(1706745600000));

    // No line is made for an id of 0, a time that can't be parsed, or an empty text.
    EXPECT_FALSE(SystemMessages::lineOf(event(0, "2024-01-01T00:00:00")));
    EXPECT_FALSE(SystemMessages::lineOf(event(6, "not a time")));
    EXPECT_FALSE(SystemMessages::lineOf(Json{{"id", 7}, {"text", ""}, {"at", "2024-01-01T00:00:00Z"}}));
}

TEST_F(ChatSystemServiceTest, FullPagesAreFollowedAndKnownEventsStillMoveTheCursor) {
    std::vector<Json> all;
    // One event more than the 500 of the full first page, so a single page can't bring them all.
    for (int i = 1; i <= 501; ++i) all.push_back(event(i, "2024-01-01T00:00:00Z"));
    events(all);
    // The service answers every event after the cursor; the first page it gives is full.
    service.injectFault("GET", "/api/system-events",
                        ServiceFault::answer(200, Json{{"events", Json(std::vector<Json>(all.begin(), all.begin() + 500))}}).times(1));
    auto chat = makeEngine();
    waitForTask(chat->systemMessages().fetch());
    // The first request starts at 0 and gets events 1 to 500. A full page means there may be more,
    // so the last id, 500, becomes the next cursor. The second page holds event 501 alone and ends
    // the paging.
    EXPECT_EQ(asked(), std::vector<qint64>({0, 500}));
    EXPECT_EQ(chat->yourself().lines().size(), 501);

    service.clearRequests();
    waitForTask(chat->systemMessages().fetch());
    // The cursor outlives the fetch: the next one starts at 501, gets nothing new and stops after
    // one request.
    EXPECT_EQ(asked(), std::vector<qint64>({501}));
    EXPECT_EQ(chat->yourself().lines().size(), 501);
}

TEST_F(ChatSystemTest, AskingDuringAFetchRunsExactlyOneMorePass) {
    events({event(1, "2024-01-01T00:00:00Z")});
    auto chat = makeEngine();
    // Kept as a task and not waited for, so the two asks below come while this pass is still open.
    auto first = chat->systemMessages().fetch();
    events({event(1, "2024-01-01T00:00:00Z"), event(2, "2024-01-01T00:00:00Z")});
    auto second = chat->systemMessages().fetch();
    auto third = chat->systemMessages().fetch();
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    waitForTask(std::move(third));
    // Both asks during the first pass give one more pass, not two.
    ASSERT_EQ(asked().size(), 2u);
    // Only the first cursor is fixed here; what matters of the second pass is that event 2 arrives
    // and event 1 isn't doubled.
    EXPECT_EQ(asked()[0], 0);
    EXPECT_EQ(selfIds(*chat), QStringList({"sys1", "sys2"}));
}

TEST_F(ChatSystemTest, FreshLocateEventsRaiseANoticeWhenSwitchedOn) {
    // Times are counted back from the engine's clock. Event 1 is 600 seconds old and still raises
    // a notice, event 2 at 960 seconds is too old, and event 3 is new but of another kind.
    const auto iso = [](qint64 secondsAgo) { return Clock::nowUtc().plusSeconds(-secondsAgo).toUtc().toString(Qt::ISODate); };
    events({event(1, iso(600), "locate"), event(2, iso(960), "locate"), event(3, iso(0), "signin", 70, "Office")});
    auto chat = makeEngine();
    // Set after the engine is made, so the hook has to be consulted during the fetch.
    VeltoChat::hooks.announceLocateEvents = true;
    waitForTask(chat->systemMessages().fetch());
    EXPECT_EQ(shownNotices, QStringList({"Find device: event 1"}));
    // The sign-in event raises no notice, yet the device name is learned from it.
    EXPECT_EQ(chat->systemMessages().deviceName(), "Office");
}

TEST_F(ChatSystemTest, FailureEndsThePaging) {
    DebugLineCapture lines;
    // Every request is refused, so a fetch that kept trying would not end. The wait below also
    // shows that the failure is logged and not thrown to the caller.
    fake.answerAlways("systemEvents", FakeMessageTransport::Outcome::refused(500, Json{{"message", "down"}}));
    auto chat = makeEngine();
    waitForTask(chat->systemMessages().fetch());
    EXPECT_TRUE(lines.contains("system messages: "));
    EXPECT_TRUE(chat->yourself().lines().empty());
}
