// The member posts card against the test service: what attach registers, the focus request
// taken only by its own card, the fetch for members who are not mutual friends, and the rows
// of one's own posts.
#include "broadcast/src/ui/member_broadcasts_card.h"

#include "account/src/services/appear_offline.h"
#include "broadcast/src/ui/broadcast_bubble.h"
#include "members/src/ui/member_picture.h"
#include "navigator_window.h"
#include "profile/src/ui/member_profile_page.h"
#include "services/posts_fixture.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Members are built from the services up to the window and taken down the other way round: the
// cards are made over the posts, offline and fold objects, so the window closes its pages and goes
// first.
class MemberPostsCardTest : public PostsTest {
protected:
    void SetUp() override {
        PostsTest::SetUp();
        posts = makePosts();
        offline = std::make_unique<AppearOffline>(*account, prefs);
        finish(offline->load());
        folds = std::make_unique<VeltoFolds>(prefs);
        folds->set(MemberBroadcastsCard::kFoldKey, true);
        window = std::make_unique<NavigatorWindow>();
        // The focus request is static and outlives a test, so it is set to user 0 with an empty
        // key; one left over from an earlier test could otherwise be taken by a card here.
        MemberProfilePage::focusCard().set({0, QString()});
        AppLifecycle::instance().markFirstFrameForTest();
        // Sam must be a friend before the list is loaded, since the tests count on the loaded list
        // holding him as a mutual friend.
        sam = friendOfRobin("sandy");
        loadFriends();
    }
    void TearDown() override {
        window->closePages();
        window.reset();
        folds.reset();
        offline.reset();
        PostsTest::TearDown();
    }

    // A card of fixed size, 380 wide, which the bubble width check relies on. The tests that use
    // it do not delete it.
    MemberBroadcastsCard* cardFor(qint64 userId) {
        auto* card = new MemberBroadcastsCard(userId, PostPageServices{*posts, *offline, *account, *friends}, *folds, window->home);
        card->setGeometry(0, 0, 380, 600);
        card->show();
        return card;
    }
    // Counts the requests since the test began, including those a refresh of the feed may have
    // made. Tests therefore take the count before building a card and compare with it afterwards.
    int fetchesOf(qint64 userId) const {
        return int(service.requestsTo("GET", QStringLiteral("/api/users/%1/statuses").arg(userId)).size());
    }

    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<VeltoFolds> folds;
    std::unique_ptr<NavigatorWindow> window;
    qint64 sam = 0;
};

}  // namespace

TEST(MemberPostsCardWords, OwnRowsSayAgeEndAndReplies) {
    Broadcast post;
    // A post with nothing set gives an empty string: parts without a value are left out, so there
    // is no "0 replies" and no stray separator.
    EXPECT_EQ(ownPostWords(post), "");
    // The 3LL makes the product 64 bits wide: 3 × 3600 × 1000000 is 10,800,000,000 microseconds,
    // more than an int holds.
    post.createdAt = Timestamp::fromMicros(Clock::nowUtc().micros() - 3LL * 3600 * 1000000);
    post.ended = true;
    post.replyCount = 1;
    EXPECT_EQ(ownPostWords(post), "3 h ago · Ended · 1 reply");
    post.ended = false;
    post.replyCount = 2;
    EXPECT_EQ(ownPostWords(post), "3 h ago · 2 replies");
}

// The hooks are static and shared by every test in the process. Copies are taken first, growth is
// measured against them (one more card, one more refresh), and they are put back at the end so
// that later tests do not meet the card twice.
TEST_F(MemberPostsCardTest, AttachRegistersTheCardThePictureKeyAndTheRefresh) {
    const auto cards = MemberProfilePage::hooks.cards;
    const auto refreshes = MemberProfilePage::hooks.onRefresh;
    const QString key = MemberPicture::hooks.postsCard;
    MemberBroadcastsCard::attach();
    EXPECT_EQ(MemberProfilePage::hooks.cards.size(), cards.size() + 1);
    EXPECT_EQ(MemberProfilePage::hooks.onRefresh.size(), refreshes.size() + 1);
    EXPECT_EQ(MemberPicture::hooks.postsCard, "profile.broadcasts");
    MemberProfilePage::hooks.cards = cards;
    MemberProfilePage::hooks.onRefresh = refreshes;
    MemberPicture::hooks.postsCard = key;
}

TEST_F(MemberPostsCardTest, AFocusRequestIsTakenOnlyByItsCardAfterTheFirstFrame) {
    MemberProfilePage::focusCard().set({sam, MemberBroadcastsCard::kFoldKey});
    // The other member's card is built first, so it has the first chance to take the request
    // wrongly; its count staying 0 shows that the user id is checked.
    MemberBroadcastsCard* other = cardFor(sam + 1000);
    MemberBroadcastsCard* card = cardFor(sam);
    ASSERT_TRUE(waitUntil([&] { return card->focusCount() == 1; })) << "a request made before the card was there";
    EXPECT_EQ(other->focusCount(), 0);
    EXPECT_FALSE(MemberProfilePage::focusCard().value()->userId == sam) << "the request is cleared";

    // Same member, different card key: this shows that the user id alone is not enough. The count
    // stays at 1 from the first request and the new request must still be there.
    MemberProfilePage::focusCard().set({sam, QStringLiteral("profile.battery")});
    QCoreApplication::processEvents();
    EXPECT_EQ(card->focusCount(), 1);
    EXPECT_EQ(MemberProfilePage::focusCard().value()->cardKey, "profile.battery") << "left for the card it names";
}

TEST_F(MemberPostsCardTest, AFriendsPageShowsTheFeedAndOthersAreFetched) {
    const qint64 id = post(sam, 1);
    finish(posts->refresh());
    // Taken after the refresh, so that only a request made by the card itself could raise the
    // count.
    const int synced = fetchesOf(sam);
    MemberBroadcastsCard* card = cardFor(sam);
    QCoreApplication::processEvents();
    EXPECT_EQ(fetchesOf(sam), synced) << "a mutual friend's posts are in the feed";
    ASSERT_EQ(card->shown().size(), 1);
    EXPECT_EQ(card->shown().first().id, id);
    int bubbles = 0;
    // Adds one for each visible bubble. isVisibleTo(card) asks whether the bubble would show if
    // the card did, so hidden bubbles do not count and the state of the window around the card
    // does not matter.
    for (BroadcastBubble* bubble : card->findChildren<BroadcastBubble*>()) bubbles += bubble->isVisibleTo(card);
    EXPECT_EQ(bubbles, 1);
    EXPECT_TRUE(card->findChild<VeltoFoldCard*>());

    const qint64 stranger = member("quinn");
    MemberBroadcastsCard* theirs = cardFor(stranger);
    // An empty optional means the answer has not come yet, while an empty list means there are no
    // posts; waiting for a value keeps the two apart before the empty text is looked for.
    ASSERT_TRUE(waitUntil([&] { return theirs->fetched().has_value(); }));
    EXPECT_EQ(fetchesOf(stranger), 1);
    EXPECT_TRUE(theirs->shown().isEmpty());
    bool said = false;
    for (QLabel* label : theirs->findChildren<QLabel*>())
        said |= label->text() == "Nothing from " + friends->labelOf(stranger) + " you can see right now.";
    EXPECT_TRUE(said);
}

TEST_F(MemberPostsCardTest, OwnPageListsOwnPostsWithTheirWords) {
    // The empty title forces the row to fall back on the summary, which the label search below
    // compares with.
    post(robinId, 2, Json{{"title", ""}, {"text", "Just words"}});
    finish(posts->refresh());
    const int synced = fetchesOf(robinId);
    MemberBroadcastsCard* card = cardFor(robinId);
    ASSERT_TRUE(card->own());
    ASSERT_EQ(card->shown().size(), 1);
    bool titled = false;
    for (QLabel* label : card->findChildren<QLabel*>()) titled |= label->text() == card->shown().first().summary();
    EXPECT_TRUE(titled) << "an untitled post is named by its summary";
    EXPECT_EQ(fetchesOf(robinId), synced);
}

TEST_F(MemberPostsCardTest, ANewPostLeavesTheOtherRowsAndTheFocus) {
    post(robinId, 2, Json{{"title", "Older"}});
    finish(posts->refresh());
    MemberBroadcastsCard* card = cardFor(robinId);
    // Finds a visible row by the start of its accessible name, title and comma. It searches anew
    // at each call, so a row that had been rebuilt would come back as a different pointer.
    const auto row = [&](const QString& title) -> QWidget* {
        for (QWidget* each : card->findChildren<QWidget*>())
            if (each->isVisibleTo(card) && each->accessibleName().startsWith(title + ", ")) return each;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return row("Older") != nullptr; }));
    QWidget* older = row("Older");
    older->setFocus();
    // Focus may arrive only after the window system has answered, so it is waited for; without
    // this the last check could fail for a reason unrelated to the new post.
    ASSERT_TRUE(waitUntil([&] { return older->hasFocus(); }));
    post(robinId, 3, Json{{"title", "Newer"}});
    finish(posts->refresh());
    ASSERT_TRUE(waitUntil([&] { return row("Newer") != nullptr; }));
    // The same pointer means the row's widget was kept. Had the list been rebuilt, keyboard focus
    // would have been lost along with the old widget.
    EXPECT_EQ(row("Older"), older);
    EXPECT_TRUE(older->hasFocus());
    EXPECT_EQ(card->findChild<VeltoFoldCard*>()->panel()->header()->accessibleName(), "Posts (2)");
}

TEST_F(MemberPostsCardTest, AFriendsBubblesHaveTheirHeightsFromTheFirstFrames) {
    post(sam, 1, Json{{"title", "A title long enough to wrap over two lines or more in a narrow card"},
                      {"text", "And words under it that also run over more than one line at this width."}});
    post(sam, 2, Json{{"title", "Short"}});
    finish(posts->refresh());
    MemberBroadcastsCard* card = cardFor(sam);
    // Sizes of the visible bubbles in the order findChildren gives them, so two snapshots can be
    // compared as lists.
    const auto sizes = [&] {
        QList<QSize> shown;
        for (BroadcastBubble* bubble : card->findChildren<BroadcastBubble*>())
            if (bubble->isVisibleTo(card)) shown << bubble->size();
        return shown;
    };
    // As many turns as a page gets before its first picture, then many more.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QList<QSize> first = sizes();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // Guards the comparison below: two empty lists would be equal as well and prove nothing.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first, sizes());
    // At a card width of 380 the limit is int(311.6), that is 311 pixels.
    for (const QSize& size : first) EXPECT_LE(size.width(), int(card->width() * 0.82));
}

TEST_F(MemberPostsCardTest, APostInBothTheFeedAndTheFetchIsListedOnce) {
    // Open to anyone, so that the service also returns the post to a viewer whose list does not
    // show Sam as a friend.
    const qint64 id = post(sam, 1, {{"audience", "anyone"}});
    finish(posts->refresh());
    ASSERT_EQ(idsOf(posts->feed()), QList<qint64>{id});
    // A friends list that does not hold Sam as a mutual friend (yet): the card fetches Sam's
    // posts, and the one the feed holds comes back again.
    std::unique_ptr<VeltoZavevid> unloaded = makeList();
    // Passes both when Sam is absent from this list and when he is there but not mutual; either
    // way the card has to fetch.
    ASSERT_FALSE(unloaded->byId(sam) && unloaded->byId(sam)->mutual);
    // Built by hand because cardFor always passes the loaded friends list.
    auto* card = new MemberBroadcastsCard(sam, PostPageServices{*posts, *offline, *account, *unloaded}, *folds, window->home);
    card->setGeometry(0, 0, 380, 600);
    card->show();
    ASSERT_TRUE(waitUntil([&] { return card->fetched().has_value(); }));
    // The post is in the fetched list as well as in the feed checked earlier, so the single entry
    // in shown() comes from merging the two and not from a fetch that returned nothing.
    EXPECT_EQ(idsOf(*card->fetched()), QList<qint64>{id});
    EXPECT_EQ(idsOf(card->shown()), QList<qint64>{id});
    const auto bubbles = [&] {
        int shown = 0;
        for (BroadcastBubble* bubble : card->findChildren<BroadcastBubble*>()) shown += bubble->isVisibleTo(card);
        return shown;
    };
    EXPECT_TRUE(waitUntil([&] { return bubbles() == 1; })) << bubbles();
    QCoreApplication::processEvents();
    EXPECT_EQ(bubbles(), 1);
    window->closePages();
    // The card was given the local friends list, which ends with this test body, before TearDown
    // runs. It must therefore be deleted here and not left to the window.
    delete card;
}
