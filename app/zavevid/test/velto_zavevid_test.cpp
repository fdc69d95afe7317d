// The friends list against the test service: what a refresh keeps in the file, naming members
// from the file before the service answers, the refresh pace, and adding a friend by pin.
#include "friends_fixture.h"
#include "members/src/member_batteries.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <csignal>
#include <sys/resource.h>

namespace velto {
namespace {

using testing_support::finish;

using ZavevidTest = testing_support::FriendsTest;

// Drives the friends list against the fixture's test service and a file on disk, then checks the
// list in memory, the file and the number of list calls. Where a new start of the app matters, a
// second list is made and restore reads the file into it. Faults are injected before the call they
// are meant to hit, so that a request fails or is held back. The tests of the refresh pace move
// VirtualTime forward instead of waiting.
TEST_F(ZavevidTest, TheFileKeepsOnlyTheWrittenFormAndAFreshListNamesFriendsFromItBeforeTheServiceAnswers) {
    auto friends = makeList();
    finish(friends->learn(samId));  // a stranger until the two are friends
    ASSERT_TRUE(friends->strangers().contains(samId));
    becomeFriends();
    finish(friends->refresh(true));
    ASSERT_TRUE(friends->isFriend(samId));
    EXPECT_FALSE(friends->error().has_value());

    const Json kept = file();
    ASSERT_TRUE(kept.contains("zavevid")) << kept.dump();
    ASSERT_EQ(kept["zavevid"].size(), 1u);
    const Json& sam = kept["zavevid"][0];
    EXPECT_EQ(sam["userId"], samId);
    EXPECT_EQ(sam["publicPin"], samPin().toStdString());
    for (const char* key : {"lastOnline", "lastReached", "battery", "pictureAt"}) EXPECT_FALSE(sam.contains(key)) << key;
    EXPECT_EQ(kept["strangers"], Json::object());  // Sam is a friend now

    // A new process: the file names Sam while the service cannot be reached.
    service.injectFault("*", "/api/zavevid", ServiceFault::answer(503));
    // The 503 is in place before this list is made, so the names checked below can only have come
    // from the file.
    auto fresh = makeList();
    finish(fresh->restore());
    // The label is the pin itself, so Sam's record has no private name or nickname, which would go
    // before it.
    EXPECT_EQ(fresh->labelOf(samId), samPin());
    EXPECT_EQ(fresh->pinOf(samId), samPin());
    finish(fresh->refresh(true));
    EXPECT_TRUE(fresh->error().has_value());
    EXPECT_TRUE(fresh->isFriend(samId));  // a failed refresh keeps the list
    // An id that is neither a friend nor a stranger gets the same words as a record without any
    // name.
    EXPECT_EQ(fresh->labelOf(424242), "Velto member");
}

TEST_F(ZavevidTest, AWriteCutShortLeavesTheOldListReadable) {
    becomeFriends();
    auto friends = makeList();
    finish(friends->refresh(true));
    // The complete list has to be on disk before the limit is set, or there would be no old list
    // to fall back on.
    ASSERT_TRUE(testing_support::waitUntil([&] { return file().value("zavevid", Json()).size() == 1; }));
    {
        // The disk takes no more than a few bytes of any file while the list is kept again.
        DebugLineCapture lines;
        // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
        // lets the write fail with an error that the list can report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without special rights.
        rlimit tight = before;
        tight.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        finish(friends->refresh(true));
        testing_support::waitUntil([&] { return lines.contains("zavevid keep: not written"); });
        // The limit is lifted before the signal's old handling returns, since a long write between
        // the two could end the process. Both come before the ASSERT on the debug line, because a
        // failing ASSERT leaves the test at once and the limit would stay on for the tests after
        // it.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
        ASSERT_TRUE(lines.contains("zavevid keep: not written"));
    }
    service.injectFault("*", "/api/zavevid", ServiceFault::answer(503));
    auto fresh = makeList();
    finish(fresh->restore());
    EXPECT_TRUE(fresh->isFriend(samId));
}

TEST_F(ZavevidTest, ARefreshHandsEveryFriendsSharedBatteryOn) {
    becomeFriends();
    MemberBatteries& batteries = MemberBatteries::instance();
    // The old reading of 10 percent is there to be replaced: finding 64 below shows that the
    // refresh wrote the new one. In the stored record, shares is keyed by the id of the member who
    // may see the battery, here Robin.
    batteries.set(samId, MemberBattery{10, std::nullopt, std::nullopt});
    // Sam shares his battery with Robin, with the charging state.
    service.store("battery")[std::to_string(samId)] =
        Json{{"shares", Json{{std::to_string(robinId), true}}},
             {"last", Json{{"percent", 64}, {"charging", true}, {"at", "2026-12-14T10:00:00.000Z"}}}};
    auto friends = makeList();
    finish(friends->refresh(true));
    ASSERT_TRUE(batteries.of(samId));
    EXPECT_EQ(batteries.of(samId)->percent, 64);
    EXPECT_EQ(batteries.of(samId)->charging, true);

    // Once he stops sharing, the next list takes his reading away.
    service.store("battery")[std::to_string(samId)]["shares"] = Json::object();
    finish(friends->refresh(true));
    // The last reading of 64 is still in the service's store; only the share was emptied, so the
    // share alone decides whether a reading is kept here.
    EXPECT_FALSE(batteries.of(samId));
}

TEST_F(ZavevidTest, AForcedRefreshDuringARefreshReadsAgainAfterIt) {
    auto friends = makeList();
    finish(friends->restore());
    // The delay applies to one call only, so the first read stays open for 300 ms and the second
    // is answered at once.
    service.injectFault("GET", "/api/zavevid", ServiceFault::delayed(std::chrono::milliseconds(300)).times(1));
    bool firstDone = false;
    // The list and the flag are passed as parameters, not captured. The lambda object is gone at
    // the end of this statement while its coroutine still runs, and a coroutine keeps its
    // parameters but not the captures of its lambda.
    startTask("first read", [](VeltoZavevid& list, bool& done) -> QCoro::Task<> {
        co_await list.refresh();
        done = true;
    }(*friends, firstDone));
    // One logged call means that the first request has reached the service, so the friendship made
    // next falls within that read.
    ASSERT_TRUE(testing_support::waitUntil([&] { return listCalls() == 1; }));
    becomeFriends();  // while the first read is on the wire
    finish(friends->refresh(true));
    // Waiting for the forced refresh alone is enough for the first read to be over as well.
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(listCalls(), 2);
    EXPECT_TRUE(friends->isFriend(samId));
}

TEST_F(ZavevidTest, ADamagedFileGivesAnEmptyListAndClearIsNotFollowedByAnotherRead) {
    {
        // The block closes the file at its end, which writes out what is buffered before the list
        // reads it.
        QFile damaged(filePath);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // The first entry is a good record and the second, 7, is no record at all. One bad entry
        // empties the whole list, so friend 5 is not kept either.
        damaged.write(R"({"zavevid": [{"userId": 5}, 7], "strangers": {"9": {"nickname": "Kim"}}})");
    }
    auto friends = makeList();
    finish(friends->restore());
    EXPECT_TRUE(friends->zavevid().isEmpty());
    EXPECT_TRUE(friends->strangers().isEmpty());  // skipped after the failure
    // This tells that the reading has ended, not that it succeeded.
    EXPECT_TRUE(friends->restored());

    {
        // A readable list now lies on disk while the one in memory is empty, so clear has to
        // delete a file whose content was not loaded.
        QFile good(filePath);
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        good.write(R"({"zavevid": [{"userId": 5, "publicNickname": "Kim"}]})");
    }
    friends->clear();
    EXPECT_FALSE(QFile::exists(filePath));
    finish(friends->restore());
    EXPECT_TRUE(friends->zavevid().isEmpty());
}

TEST_F(ZavevidTest, ARefreshWithinFifteenSecondsOfTheLastGoodOneIsSkippedUnlessForced) {
    auto friends = makeList();
    VirtualTime time;
    finish(friends->refresh());
    EXPECT_EQ(listCalls(), 1);
    settle();
    // At 14 s the last good read is still within the fifteen, so the count stays at 1 until the
    // forced read makes it 2. The later step of 16 s is counted from that forced read and lies
    // outside the pace, which gives 3.
    time.advance(std::chrono::seconds(14));
    finish(friends->refresh());
    EXPECT_EQ(listCalls(), 1);
    finish(friends->refresh(true));
    EXPECT_EQ(listCalls(), 2);
    settle();
    time.advance(std::chrono::seconds(16));
    finish(friends->refresh());
    EXPECT_EQ(listCalls(), 3);

    // A second refresh while one runs: unforced it does nothing, forced it reads once more after.
    auto first = testing_support::watch(friends->refresh(true));
    // The first refresh was started without waiting for its end, so this one meets it while it
    // runs and adds no call: 3 + 1 = 4. In the second pair both are forced, and the later one
    // reads again after the earlier: 4 + 2 = 6.
    finish(friends->refresh());
    testing_support::waitUntil([&] { return first->done; });
    EXPECT_EQ(listCalls(), 4);
    auto again = testing_support::watch(friends->refresh(true));
    finish(friends->refresh(true));
    testing_support::waitUntil([&] { return again->done; });
    EXPECT_EQ(listCalls(), 6);
}

TEST_F(ZavevidTest, AddingByPinAnswersOneSentenceForEveryOutcome) {
    auto friends = makeList();
    const QString sam = samPin();
    QString typed = sam;
    // Puts a small letter and a space in place of the first character, so that T1001 would become
    // "t 1001".
    typed.replace(0, 1, QStringLiteral("t "));
    struct Case {
        QString typed;
        QString said;
        qint64 userId;
    };
    // The id is 0 unless a member was found who is not the user. The loosely typed pin has to stay
    // last, because the check on the lookup path takes the last request logged.
    const std::vector<Case> cases = {
        {"hello", "Give their public pin, like T1001.", 0},
        {*pins->first(), "That is you.", 0},
        {"T999999", "Nobody has T999999.", 0},
        {typed, "Friend request sent. They show as your friend once they say yes.", samId},
    };
    for (const Case& test : cases) {
        const auto outcome = finish(friends->addByPinTo(test.typed));
        // A refusal is an ordinary result with a sentence in it, so a value is required in every
        // case.
        ASSERT_TRUE(outcome->value) << test.typed.toStdString();
        EXPECT_EQ(outcome->value->said, test.said) << test.typed.toStdString();
        EXPECT_EQ(outcome->value->userId, test.userId) << test.typed.toStdString();
    }
    // The lookup asked for the pin in one form: upper-case T, no space.
    QStringList looked;
    for (const LoggedRequest& logged : service.requests()) {
        if (logged.path.startsWith("/api/users/handle/")) looked << logged.path;
    }
    EXPECT_EQ(looked.last(), "/api/users/handle/" + sam + "/profile");

    // Sam asks back: friends, and the pin now names a friend.
    ApiClient::PostOptions options;
    // The request goes through Robin's client but with Sam's token, so the service takes it as
    // coming from Sam. Robin's own request was sent by the last case of the table.
    options.token = samToken;
    finish(account->api().post("/api/friendrequests", Json{{"userId", robinId}}, options));
    const auto again = finish(friends->addByPinTo(sam));
    EXPECT_EQ(again->value->said, "You are already Velto One friends.");
    EXPECT_EQ(again->value->userId, samId);
    // The test itself calls no refresh after Sam's request, yet the list must know the friendship
    // by the time addByPinTo ends.
    EXPECT_TRUE(friends->isFriend(samId));

    service.injectFault("*", "/api/users/handle/:text/profile", ServiceFault::answer(500));
    const auto failed = finish(friends->addByPinTo(sam));
    // A failing service also ends in a sentence and not in an error. Its wording is left open
    // here.
    EXPECT_FALSE(failed->value->said.isEmpty());
    EXPECT_EQ(failed->value->userId, 0);
}

TEST_F(ZavevidTest, EndingAFriendshipTellsEveryRemovedHandlerEvenAfterOneFails) {
    // The hooks are static and shared by all lists, and a handler below refers to a local
    // variable, so they must not outlive this test.
    ScopedRestore veltoZavevidHooks(VeltoZavevid::hooks);
    becomeFriends();
    auto friends = makeList();
    finish(friends->refresh(true));
    ASSERT_TRUE(friends->isFriend(samId));
    QList<qint64> told;
    // The handler that throws comes first, so the second is told only if the failure does not stop
    // the round. The co_return after the throw makes that lambda a coroutine, whose exception is
    // held in its task and comes out when the task is awaited.
    VeltoZavevid::hooks.removedHandlers = {
        [](qint64) -> QCoro::Task<> { throw std::runtime_error("broken"); co_return; },
        [&told](qint64 userId) -> QCoro::Task<> { told << userId; co_return; },
    };
    EXPECT_FALSE(finish(friends->remove(samId))->error);
    EXPECT_FALSE(friends->isFriend(samId));
    EXPECT_EQ(told, QList<qint64>{samId});
    // Reading the list again shows that the friendship has ended on the service too, and not just
    // in memory.
    finish(friends->refresh(true));
    EXPECT_FALSE(friends->isFriend(samId));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST_F(ZavevidTest, TheListIsReadAgainEveryMinuteOnlyWhileTheAppIsInFront) {
    auto friends = makeList();
    VirtualTime time;
    lifecycle.setState(AppLifecycleState::resumed);
    finish(friends->refresh());
    settle();
    EXPECT_EQ(listCalls(), 1);
    time.advance(VeltoZavevid::kRefreshEvery);
    // Waits for the call and for the end of that refresh, so that no read is still running when
    // the app is paused.
    testing_support::waitUntil([&] { return listCalls() == 2 && !friends->refreshing(); });
    EXPECT_EQ(listCalls(), 2);
    settle();

    lifecycle.setState(AppLifecycleState::paused);
    // Two whole intervals pass, so a timer that still ran would have been due.
    time.advance(2 * VeltoZavevid::kRefreshEvery);
    EXPECT_EQ(listCalls(), 2);
}

}  // namespace
}  // namespace velto
