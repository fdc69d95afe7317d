// The posts service against the test service: the feed and passed-on lists for the audiences,
// friend calls four at a time, failures that keep the lists, account changes, the kept
// document, unseen posts and new replies, and a refresh asked for during a sync.
#include "posts_fixture.h"

#include "account/src/services/kept_json.h"
#include "members/src/ui/member_picture.h"
#include "platform/test/held_write.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "wait_for_calls.h"

#include <QSignalSpy>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;
using testing_support::watch;
using PostsTest = testing_support::PostsTest;

// Given as expiresAt, this makes a post that has already ended when the lists are read.
const Json kLongAgo = "2020-01-01T00:00:00.000Z";

// One refresh fills two lists by different rules. The feed drops ended posts and friends' posts
// whose audience leaves Robin out, while mine() keeps Robin's own posts, ended ones too. Lee's
// post is for anyone and still stays out, because the feed takes posts from friends.
TEST_F(PostsTest, TheFeedHoldsOwnLivePostsAndWhatEachAudienceShowsFriendsNewestFirst) {
    const qint64 sam = friendOfRobin("sal");
    const qint64 kim = friendOfRobin("kim");
    const qint64 lee = member("lee");  // no friend of Robin's
    loadFriends();

    struct Case {
        qint64 author;
        Json fields;
        bool inFeed;
    };
    // A row's index is also its post's minute, so a later row is a newer post. Counting from 0,
    // the feed must be rows 11, 10, 9, 6, 4, 3, 2 and 0. Reordering rows is harmless, except that
    // the check on mine()[1] needs the ended post to stay second among Robin's.
    const std::vector<Case> cases = {
        {robinId, {{"audience", "zavevid"}}, true},
        {robinId, {{"audience", "me"}, {"expiresAt", kLongAgo}}, false},  // ended: mine only
        {robinId, {{"audience", "me"}}, true},
        {sam, {{"audience", "zavevid"}}, true},
        {sam, {{"audience", "everyone"}}, true},
        {sam, {{"audience", "me"}}, false},
        {sam, {{"audience", "selected"}, {"audienceUserIds", Json::array({robinId})}}, true},
        {sam, {{"audience", "selected"}, {"audienceUserIds", Json::array({kim})}}, false},
        {sam, {{"audience", "except"}, {"audienceUserIds", Json::array({robinId})}}, false},
        {kim, {{"audience", "except"}, {"audienceUserIds", Json::array({sam})}}, true},
        {kim, {{"audience", "zavevid2"}}, true},
        {kim, {{"audience", "anyone"}}, true},
        {kim, {{"audience", "public"}, {"expiresAt", kLongAgo}}, false},
        {lee, {{"audience", "anyone"}}, false},
    };
    QList<qint64> expected;
    QList<qint64> ownIds;
    for (int i = 0; i < int(cases.size()); ++i) {
        const qint64 id = post(cases[i].author, i, cases[i].fields);
        // The loop makes the oldest post first, so prepend leaves both lists newest first, as the
        // service object returns them.
        if (cases[i].inFeed) expected.prepend(id);
        if (cases[i].author == robinId) ownIds.prepend(id);
    }
    // Minute 30 would put this post at the head of the feed. It is ended on the service after it
    // was made, not by a past expiresAt given at the start, and must be left out all the same.
    const qint64 endedByService = post(sam, 30);
    broadcast_book::end(service, endedByService);

    posts = makePosts();
    finish(posts->refresh());
    EXPECT_FALSE(posts->error().has_value()) << posts->error().value_or("").toStdString();
    EXPECT_EQ(idsOf(posts->feed()), expected);
    EXPECT_EQ(idsOf(posts->mine()), ownIds);
    EXPECT_TRUE(posts->mine()[1].ended);
    EXPECT_TRUE(posts->passedOn().isEmpty());
    EXPECT_FALSE(posts->busy());
}

// A zavevid1 post reaches one step past its author's friends, provided the friend in between
// passes posts on. Sam does, so Lee's first post gets to Robin. The others stay out for separate
// reasons: one has its route through Sam switched off, Kim is Robin's own friend, Ada's would have
// to pass through Lee, and Lee's last is for friends alone.
TEST_F(PostsTest, PassedOnPostsComeThroughFriendsWhoPassThemOnAndLeaveOutMutualFriends) {
    const qint64 sam = friendOfRobin("sal");
    const qint64 kim = friendOfRobin("kim");
    const qint64 lee = member("lee");
    const qint64 ada = member("ada");
    makeFriends(sam, kim);
    makeFriends(sam, lee);
    makeFriends(lee, ada);
    passesOn(sam);
    loadFriends();

    const qint64 fromLee = post(lee, 1, {{"audience", "zavevid1"}});
    const qint64 switchedOff = post(lee, 2, {{"audience", "zavevid1"}});
    broadcast_book::switchRouteOff(service, switchedOff, sam);
    const qint64 fromKim = post(kim, 3, {{"audience", "zavevid1"}});
    // Two steps are needed from Ada: Lee does not pass posts on.
    post(ada, 4, {{"audience", "zavevid3"}});
    post(lee, 5, {{"audience", "zavevid"}});

    ApiClient::GetOptions options;
    options.token = account->account()->deviceToken;
    // The raw answer is checked first to show where the filtering happens. The service routes two
    // posts to Robin, Lee's and Kim's, yet passedOn() holds one: the client leaves out an author
    // who is already a friend, and that post appears in the feed instead.
    const Json routed = *finish(account->api().get("/api/statuses/routed", options))->value;
    ASSERT_EQ(routed["statuses"].size(), 2u) << routed.dump();  // Kim's comes through Sam too

    posts = makePosts();
    finish(posts->refresh());
    EXPECT_EQ(idsOf(posts->passedOn()), QList<qint64>{fromLee});
    EXPECT_EQ(posts->passedOn()[0].routeZavevid, std::optional<bool>(true));
    EXPECT_EQ(idsOf(posts->feed()), QList<qint64>{fromKim});
}

// The delay fault holds each friend call until answerDelayed(), so the number held is the number
// running at once. Nine friends make waves of 4, 4 and 1, and a wave starts only when the one
// before it has been answered.
TEST_F(PostsTest, NineFriendsAreFetchedInThreeWavesOfAtMostFour) {
    QList<qint64> ids;
    for (int i = 0; i < 9; ++i) ids.append(friendOfRobin(QStringLiteral("friend%1").arg(i)));
    loadFriends();
    for (int i = 0; i < 9; ++i) post(ids[i], i);
    posts = makePosts();
    // Emptying the log here makes friendListCalls() count this sync's calls alone, not those made
    // while the friends were set up.
    service.clearRequests();
    service.injectFault("GET", "/api/users/:id/statuses", ServiceFault::delayed(std::chrono::minutes(5)));

    auto sync = watch(posts->refresh());
    // Each wave: the calls held at once, and all friend calls made so far.
    for (const auto& [wave, madeSoFar] : std::vector<std::pair<int, int>>{{4, 4}, {4, 8}, {1, 9}}) {
        ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == wave; })) << service.heldCalls();
        EXPECT_EQ(friendListCalls(), madeSoFar);
        EXPECT_FALSE(sync->done);
        // The fault stays in place after this, so the calls of the next wave are held in their
        // turn.
        service.answerDelayed();
    }
    ASSERT_TRUE(waitUntil([&] { return sync->done; }));
    EXPECT_EQ(friendListCalls(), 9);
    EXPECT_EQ(posts->feed().size(), 9);
}

// A sync that loses one friend's list or the saved list still counts as a success: it keeps the
// posts it had for that part and takes the rest fresh. Losing the own list is different. It sets
// error() and leaves the lists as they were.
TEST_F(PostsTest, AFailedFriendOrSavedListKeepsItsPostsAndAFailedOwnListSetsTheError) {
    const qint64 sam = friendOfRobin("sal");
    const qint64 kim = friendOfRobin("kim");
    loadFriends();
    const qint64 ofSam = post(sam, 1);
    const qint64 ofKim = post(kim, 2);
    const qint64 own = post(robinId, 3);
    broadcast_book::markSaved(service, ofSam, robinId);
    posts = makePosts();
    finish(posts->refresh());
    ASSERT_EQ(idsOf(posts->feed()), (QList<qint64>{own, ofKim, ofSam}));
    ASSERT_EQ(idsOf(posts->saved()), QList<qint64>{ofSam});

    // Kim's new post shows that the sync went on past Sam's failure: the feed takes it in and
    // still has ofSam from the refresh before.
    const qint64 newOfKim = post(kim, 4);
    service.injectFault("GET", QStringLiteral("/api/users/%1/statuses").arg(sam), ServiceFault::answer(500));
    service.injectFault("GET", "/api/statuses/saved", ServiceFault::answer(500));
    finish(posts->refresh());
    EXPECT_FALSE(posts->error().has_value());
    EXPECT_EQ(idsOf(posts->feed()), (QList<qint64>{newOfKim, own, ofKim, ofSam}));
    EXPECT_EQ(idsOf(posts->saved()), QList<qint64>{ofSam});
    std::optional<Json> kept;
    // The document is written some time after the sync ends, so the test waits for the fourth feed
    // entry. The document left by the first refresh has three.
    ASSERT_TRUE(waitUntil([&] {
        kept = KeptJson::read(prefs, KeptJson::accountKey(robinId, Broadcasts::kKept));
        return kept && (*kept)["feed"].size() == 4u;
    }));
    EXPECT_EQ((*kept)["saved"].size(), 1u);

    // Both earlier faults go, so that the own list is the one call that fails. The post made at
    // minute 5 must then be missing from both lists.
    service.clearFaults();
    post(robinId, 5);
    service.injectFault("GET", "/api/statuses/mine", ServiceFault::answer(500));
    finish(posts->refresh());
    ASSERT_TRUE(posts->error().has_value());
    EXPECT_FALSE(posts->error()->isEmpty());
    EXPECT_EQ(idsOf(posts->feed()), (QList<qint64>{newOfKim, own, ofKim, ofSam}));
    EXPECT_EQ(idsOf(posts->mine()), QList<qint64>{own});
    EXPECT_FALSE(posts->busy());
}

// Here the answers arrive with status 200 but hold a null where a post should be. They are treated
// like failed calls: a friend's list falls back to the posts already held, while the own list
// fails the whole sync.
TEST_F(PostsTest, AnUnreadableFriendListKeepsThatFriendsPostsAndAnUnreadableOwnListFailsTheSync) {
    const qint64 sam = friendOfRobin("sal");
    const qint64 kim = friendOfRobin("kim");
    loadFriends();
    const qint64 ofSam = post(sam, 1);
    const qint64 ofKim = post(kim, 2);
    posts = makePosts();
    finish(posts->refresh());
    ASSERT_EQ(idsOf(posts->feed()), (QList<qint64>{ofKim, ofSam}));

    const qint64 newOfKim = post(kim, 3);
    // This post exists on the service, but the broken answer hides it. The feed must go on showing
    // ofSam without it.
    post(sam, 4);
    const Json broken{{"statuses", Json::array({nullptr})}};
    service.injectFault("GET", QStringLiteral("/api/users/%1/statuses").arg(sam), ServiceFault::answer(200, broken));
    // With the log emptied, the count of one below proves that an unreadable answer is not asked
    // for again in the same sync.
    service.clearRequests();
    DebugLineCapture lines;
    finish(posts->refresh());
    EXPECT_FALSE(posts->error().has_value()) << posts->error().value_or("").toStdString();
    EXPECT_EQ(int(service.requestsTo("GET", QStringLiteral("/api/users/%1/statuses").arg(sam)).size()), 1);
    EXPECT_EQ(idsOf(posts->feed()), (QList<qint64>{newOfKim, ofKim, ofSam}));
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Json> kept = KeptJson::read(prefs, KeptJson::accountKey(robinId, Broadcasts::kKept));
        return kept && (*kept)["feed"].size() == 3u;
    }));
    EXPECT_TRUE(lines.contains("broadcasts: ")) << lines.lines().join("\n").toStdString();

    // The own list is read as the sync's own answer: an entry that is no object fails it.
    service.clearFaults();
    service.injectFault("GET", "/api/statuses/mine", ServiceFault::answer(200, broken));
    finish(posts->refresh());
    EXPECT_TRUE(posts->error().has_value());
    EXPECT_EQ(idsOf(posts->feed()), (QList<qint64>{newOfKim, ofKim, ofSam}));
}

// Views are gathered and written together instead of one write for each view. The test counts
// writes to the document's key during a fast run of views, then logs out with a view still waiting
// to prove that it is written before the document is removed.
TEST_F(PostsTest, ViewReportsShareTheKeptDocumentsWritesAndAnAccountChangeWritesTheWaitingOne) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    // The remainder keeps the minute between 0 and 59, so several posts share a time: posts 0, 60,
    // 120 and 180 are all at minute 0. The tests below go by counts and not by order.
    for (int i = 0; i < 210; ++i) post(sam, i % 60, {{"title", "post " + std::to_string(i)}});
    VirtualTime clock;
    posts = makePosts();
    finish(posts->refresh());
    ASSERT_EQ(posts->feed().size(), 210);
    const QString key = KeptJson::accountKey(robinId, Broadcasts::kKept);
    // Counts the viewed entries in the stored document, not in memory. With no document it gives
    // 0.
    const auto viewedInKept = [&] {
        int viewed = 0;
        if (const std::optional<Json> kept = KeptJson::read(prefs, key))
            for (const Json& entry : (*kept)["feed"]) viewed += json::flag(entry, "viewed");
        return viewed;
    };
    // The sync's own write has landed before the views are counted.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Json> kept = KeptJson::read(prefs, key);
        return kept && (*kept)["feed"].size() == 210u;
    }));
    ASSERT_EQ(viewedInKept(), 0);

    // Flicking through 200 posts in 3 s: one view report every 15 ms.
    int writes = 0;
    // Other preferences may change meanwhile, so only changes to this key are counted. A write for
    // each view would give 200, where at most 2 are allowed.
    QObject::connect(&prefs, &Preferences::changed, [&](const QString& changed) { writes += changed == key; });
    // A copy of the list, so that the indexes keep pointing at the same posts while markViewed()
    // changes the service object's own.
    const QList<Broadcast> feed = posts->feed();
    for (int i = 0; i < 200; ++i) {
        finish(posts->markViewed(feed[i]));
        testing::advanceOverCalls(clock, std::chrono::milliseconds(15));
    }
    // The last views may still be waiting when the loop ends. Moving the clock on by the full
    // interval makes their write due.
    testing::advanceOverCalls(clock, Broadcasts::kKeepEvery);
    EXPECT_TRUE(waitUntil([&] { return viewedInKept() == 200; }));
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 2);

    // Robin logs out with a view still to be written: it is in the document when the account
    // changes, before the account service takes Robin's documents off the device.
    finish(posts->markViewed(feed[200]));
    // Below zero means that no change has been recorded yet. Only the first changed() is taken,
    // since the document may be gone by a later one.
    int viewedAtTheChange = -1;
    // Qt calls the slots of a signal in the order they were connected. This one is connected after
    // posts was made, so it looks at the document after any slot connected at that point.
    QObject::connect(account.get(), &VeltoAccount::changed, [&] {
        if (viewedAtTheChange < 0) viewedAtTheChange = viewedInKept();
    });
    finish(account->logOut(false, false));
    EXPECT_EQ(viewedAtTheChange, 201);
    EXPECT_FALSE(KeptJson::read(prefs, key).has_value());
}

// HeldWrite keeps the write to the preferences file waiting for a reader. If the document were
// written on the calling thread, the loop would stand still until the file was read. Here the loop
// must get on first, which callerWasFreeFirst() reports.
TEST_F(PostsTest, KeepingTheDocumentLeavesTheLoopFreeWhileTheFileIsWritten) {
    // A kept feed far larger than a pipe holds, so that a write on this thread waits for its reader.
    const QString key = KeptJson::accountKey(robinId, Broadcasts::kKept);
    Json feed = Json::array();
    // The texts alone come to 400 × 300 = 120,000 characters, so the size does not hang on the
    // other fields.
    for (int i = 0; i < 400; ++i)
        feed.push_back({{"id", 5000 + i}, {"userId", 77}, {"title", "post " + std::to_string(i)},
                        {"text", std::string(300, 'w')}, {"createdAt", "2026-12-01T10:00:00.000Z"}});
    KeptJson::write(prefs, key, Json{{"feed", feed}});
    VirtualTime clock;
    posts = makePosts();
    // Fills the feed from the document just written. The file has to be read before HeldWrite
    // takes over its path.
    finish(posts->restore());
    ASSERT_EQ(posts->feed().size(), 400);

    testing_support::HeldWrite held(prefs.path());
    ASSERT_TRUE(held.made());
    finish(posts->markViewed(posts->feed().first()));
    testing::advanceOverCalls(clock, Broadcasts::kKeepEvery);
    const auto viewedIn = [&](const std::optional<Json>& kept) { return kept && json::flag((*kept)["feed"][0], "viewed"); };
    // The loop runs on while the file is written: memory has the view, the file follows.
    EXPECT_TRUE(waitUntil([&] { return viewedIn(KeptJson::read(prefs, key)); }));
    held.callerFree();
    EXPECT_TRUE(held.callerWasFreeFirst()) << "the kept document was written on the UI thread";
    const std::optional<Json> file = json::parse(held.written());
    ASSERT_TRUE(file && file->contains(key.toStdString()));
    // Each preference is stored as text inside the file's JSON object, so the document has to be
    // parsed a second time after the file itself.
    EXPECT_TRUE(viewedIn(json::parse(QByteArray::fromStdString((*file)[key.toStdString()].get<std::string>()))));
}

// The own list's answer arrives after the account has gone. The sync must then end without filling
// the lists or writing a document under Robin's key, where the log-out has already cleared up.
TEST_F(PostsTest, SigningOutDuringASyncStoresNothing) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    post(sam, 1);
    posts = makePosts();
    service.injectFault("GET", "/api/statuses/mine", ServiceFault::delayed(std::chrono::minutes(5)));
    auto sync = watch(posts->refresh());
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    finish(account->logOut(true, false));
    EXPECT_EQ(posts->accountId(), 0);
    // Faults are cleared before the held answer is let go, so that a later call by the same sync
    // would not be held as well and keep it from ending.
    service.clearFaults();
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return sync->done; }));
    EXPECT_TRUE(posts->feed().isEmpty());
    EXPECT_TRUE(posts->mine().isEmpty());
    EXPECT_FALSE(KeptJson::read(prefs, KeptJson::accountKey(robinId, Broadcasts::kKept)).has_value());
}

TEST_F(PostsTest, TheKeptListsShowBeforeTheServiceAnswersAndAreReadOncePerAccount) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 ofSam = post(sam, 1);
    const qint64 own = post(robinId, 2);
    broadcast_book::markSaved(service, ofSam, robinId);
    posts = makePosts();
    finish(posts->refresh());
    // The second instance reads this document, so it must be stored before that one is made.
    ASSERT_TRUE(waitUntil([&] { return prefs.contains(KeptJson::accountKey(robinId, Broadcasts::kKept)); }));

    // A new process: the kept lists show while the service holds its answer back.
    service.injectFault("GET", "/api/statuses/mine", ServiceFault::delayed(std::chrono::minutes(5)));
    auto fresh = makePosts();
    auto sync = watch(fresh->refresh());
    // Once the call for the own list is held, nothing new can have come from it, so the lists
    // checked below are the kept ones.
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    EXPECT_TRUE(fresh->busy());
    EXPECT_EQ(idsOf(fresh->feed()), (QList<qint64>{own, ofSam}));
    EXPECT_EQ(idsOf(fresh->mine()), QList<qint64>{own});
    EXPECT_EQ(idsOf(fresh->saved()), QList<qint64>{ofSam});

    // Read once: a document written now is not read again for this account.
    KeptJson::write(prefs, KeptJson::accountKey(robinId, Broadcasts::kKept), Json{{"feed", Json::array()}});
    finish(fresh->restore());
    EXPECT_EQ(idsOf(fresh->feed()), (QList<qint64>{own, ofSam}));
    service.clearFaults();
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return sync->done; }));
}

// The lists are read in the order mine, feed, saved, and reading stops at the first broken one.
// The 3 in the feed is no post, so the whole feed is dropped, its good entry included, and saved
// stays empty although nothing is wrong with it.
TEST_F(PostsTest, ABrokenKeptDocumentKeepsTheListsReadBeforeIt) {
    const Json own = Json{{"id", 7}, {"userId", robinId}, {"title", "kept"}};
    KeptJson::write(prefs, KeptJson::accountKey(robinId, Broadcasts::kKept),
                    Json{{"mine", Json::array({own})}, {"feed", Json::array({own, 3})}, {"saved", Json::array({own})}});
    DebugLineCapture lines;
    posts = makePosts();
    finish(posts->restore());
    EXPECT_EQ(idsOf(posts->mine()), QList<qint64>{7});
    EXPECT_TRUE(posts->feed().isEmpty());
    EXPECT_TRUE(posts->saved().isEmpty());
    EXPECT_TRUE(lines.contains("broadcasts kept: ")) << lines.lines().join("\n").toStdString();
}

// A cleared mark is a line with the post's id, one space and its time, and it counts only in
// exactly that form. Of Sam's five posts, one has a matching mark and one is viewed on the
// service, which leaves three unseen. Robin's own posts are never counted as unseen here.
TEST_F(PostsTest, ClearedMarksAndRepliesMarksGiveUnseenPostsAndNewReplies) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 matching = post(sam, 1);
    const qint64 stale = post(sam, 2);
    const qint64 leadingSpace = post(sam, 3);
    const qint64 severalSpaces = post(sam, 4);
    const qint64 viewed = post(sam, 5);
    broadcast_book::markViewed(service, viewed, robinId);
    const qint64 fewerCleared = post(robinId, 6, {{"repliesNew", 3}});
    const qint64 moreCleared = post(robinId, 7, {{"repliesNew", 3}});
    post(robinId, 8, {{"repliesNew", 2}});  // never cleared

    // A mark holds the post's time as this computer's local time, with no zone.
    const auto key = [](int minute) {
        return QDateTime(QDate(2026, 12, 1), QTime(10, minute), Qt::UTC).toLocalTime().toString("yyyy-MM-ddTHH:mm:ss.zzz");
    };
    const QString robin = QString::number(robinId);
    prefs.setText("broadcast_cleared_" + robin,
                  QStringList{QString::number(matching) + " " + key(1),
                              QString::number(stale) + " 2026-12-01T10:02:00.000Z",
                              " " + QString::number(leadingSpace) + " " + key(3),
                              QString::number(severalSpaces) + "  " + key(4), "x 1", "no-space"}
                      .join("\n"));
    prefs.setText("broadcast_replies_cleared_" + robin,
                  QStringList{QString::number(fewerCleared) + " 1", QString::number(moreCleared) + " 5",
                              QString::number(viewed) + " many"}
                      .join("\n"));

    posts = makePosts();
    finish(posts->refresh());
    QHash<qint64, bool> unseenById;
    for (const Broadcast& held : posts->feed()) unseenById.insert(held.id, posts->unseen(held));
    EXPECT_FALSE(unseenById.value(matching));
    EXPECT_TRUE(unseenById.value(stale));
    EXPECT_TRUE(unseenById.value(leadingSpace));
    EXPECT_TRUE(unseenById.value(severalSpaces));
    EXPECT_FALSE(unseenById.value(viewed));
    EXPECT_FALSE(unseenById.value(fewerCleared));  // own
    EXPECT_EQ(posts->unseenCount(), 3);
    EXPECT_TRUE(posts->hasUnseen(sam));
    EXPECT_FALSE(posts->hasUnseen(robinId));
    // For each own post this is the new replies less those cleared, never below zero: 3 − 1 = 2, 3
    // − 5 gives 0, and 2 with no mark stays 2. The mark reading "many" is no number and adds
    // nothing.
    EXPECT_EQ(posts->repliesNewCount(), 2 + 0 + 2);
}

// A refresh asked for during a sync is remembered, not run beside it. However many are asked for,
// one further pass follows, so the own list is fetched twice here and not four times.
TEST_F(PostsTest, ARefreshDuringASyncReturnsAtOnceAndOneMorePassSeesTheNewPost) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    post(sam, 1);
    posts = makePosts();
    service.clearRequests();
    service.injectFault("GET", "/api/statuses/mine", ServiceFault::delayed(std::chrono::minutes(5)));
    auto first = watch(posts->refresh());
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));

    auto second = watch(posts->refresh());
    auto third = watch(posts->refresh());
    EXPECT_TRUE(second->done);
    EXPECT_TRUE(third->done);
    EXPECT_TRUE(posts->busy());
    // Unlike the second and third refresh(), this task does not end at once. It ends with the
    // running work, including the extra pass.
    auto waiter = watch(posts->sync());  // as a post call waits for its change

    const qint64 madeMeanwhile = post(robinId, 2);
    service.clearFaults();
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return first->done && waiter->done; }));
    EXPECT_FALSE(posts->busy());
    EXPECT_EQ(int(service.requestsTo("GET", "/api/statuses/mine").size()), 2);
    ASSERT_FALSE(posts->feed().isEmpty());
    EXPECT_EQ(posts->feed()[0].id, madeMeanwhile);
}

// ofMember() gives an empty list both when the call fails and for member 0, so a caller cannot
// tell a failure from a member without posts. For the palette's assets, a 404 counts as having
// none, while a 500 sets the error.
TEST_F(PostsTest, AMembersPostsAndThePalettePostsComeFromTheService) {
    const qint64 sam = friendOfRobin("sal");
    loadFriends();
    const qint64 ofSam = post(sam, 1);
    posts = makePosts();
    EXPECT_EQ(idsOf(*finish(posts->ofMember(sam))->value), QList<qint64>{ofSam});
    service.injectFault("GET", QStringLiteral("/api/users/%1/statuses").arg(sam), ServiceFault::answer(500));
    EXPECT_TRUE(finish(posts->ofMember(sam))->value->isEmpty());
    EXPECT_TRUE(finish(posts->ofMember(0))->value->isEmpty());

    service.injectFault("GET", "/api/statuses/assets", ServiceFault::answer(404));
    finish(posts->paletteAssets().refresh());
    EXPECT_FALSE(posts->paletteAssets().error().has_value());
    service.clearFaults();
    service.injectFault("GET", "/api/statuses/assets", ServiceFault::answer(500));
    finish(posts->paletteAssets().refresh());
    EXPECT_TRUE(posts->paletteAssets().error().has_value());
    EXPECT_FALSE(posts->paletteAssets().busy());
}

// The two marks follow different rules. The badge shows for a friend with a post in the feed, seen
// or not, and the ring needs an unseen one. Robin is the exception: own posts are never unseen,
// yet a live one gives the ring.
TEST_F(PostsTest, MemberPicturesTakeTheirRingAndBadgeFromTheFeed) {
    const qint64 sam = friendOfRobin("sal");
    const qint64 kim = friendOfRobin("kim");
    loadFriends();
    const qint64 seen = post(kim, 1);
    broadcast_book::markViewed(service, seen, robinId);
    posts = makePosts();
    // The hooks are static and shared by the whole process, so they are put back at the end for
    // the tests that run after this one.
    const MemberPicture::Hooks before = MemberPicture::hooks;
    Broadcasts::ringPictures(*posts);
    finish(posts->refresh());
    ASSERT_EQ(MemberPicture::hooks.posts.data(), posts.get());
    EXPECT_FALSE(MemberPicture::hooks.ringWhen(sam));
    EXPECT_FALSE(MemberPicture::hooks.badgeWhen(sam));
    EXPECT_FALSE(MemberPicture::hooks.ringWhen(kim));  // a post, but seen
    EXPECT_TRUE(MemberPicture::hooks.badgeWhen(kim));
    EXPECT_FALSE(MemberPicture::hooks.ringWhen(robinId));

    // Pictures redraw on the service's changed(); the marks follow the new lists.
    QSignalSpy redraws(MemberPicture::hooks.posts.data(), SIGNAL(changed()));
    post(sam, 2);
    post(robinId, 3);
    finish(posts->refresh());
    EXPECT_GT(redraws.count(), 0);
    EXPECT_TRUE(MemberPicture::hooks.ringWhen(sam));
    EXPECT_TRUE(MemberPicture::hooks.badgeWhen(sam));
    EXPECT_TRUE(MemberPicture::hooks.ringWhen(robinId));  // an own post that has not ended
    // The hooks outlive the service object they look at. After it is destroyed they must answer
    // false instead of reaching into it.
    posts.reset();
    EXPECT_FALSE(MemberPicture::hooks.ringWhen(sam));
    MemberPicture::hooks = before;
}

}  // namespace
}  // namespace velto
