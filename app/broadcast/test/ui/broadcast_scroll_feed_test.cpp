// The scroll feed against the test service on the virtual clock: its order, which post is
// current as the list changes, the view report after a rest, covers and badges, what each kind
// of page shows with its side buttons, the one video player, and the empty feed.
#include "broadcast/src/ui/broadcast_scroll_feed.h"

#include "account/src/services/appear_offline.h"
#include "media/src/fake_media_player.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/pager_arrows.h"
#include "post_screen_fixture.h"
#include "toolkit/src/ui/vertical_pager.h"
#include "toolkit_core/src/clock.h"
#include "wait_for_calls.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Builds an entry that exists only in the test, not at the service. Without a minute the post has
// no creation time, which ordering has to cope with. The LL factor keeps the product in 64 bits: 5
// minutes are 300,000,000 microseconds, and the 2,000,000 used further down are
// 120,000,000,000,000.
FeedEntry entry(qint64 id, const QString& name, std::optional<int> minute) {
    Broadcast post;
    post.id = id;
    post.userId = 7;
    if (minute) post.createdAt = VirtualTime::defaultStart.plusMicros(*minute * 60'000'000LL);
    return {post, name};
}

// Opens the feed as a page and drives it by keys and pager signals while time moves only through
// rest(). Views are judged by the requests the service logged, not by the feed's own state.
class ScrollFeedTest : public PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        offline = std::make_unique<AppearOffline>(*account, prefs);
        finish(offline->load());
        sam = friendOfRobin("sandy");
        loadFriends();
    }
    // Pages close while the virtual clock and AppearOffline still exist, because the feed uses
    // both. The feed pointer is cleared along with them, as the page that owned it is gone.
    void TearDown() override {
        if (window) window->closePages();
        feed = nullptr;
        time.reset();
        offline.reset();
        PostScreenTest::TearDown();
    }

    // Without chat, openChat stays empty, and a page then offers no chat button.
    ScrollFeedServices services(bool chat = true) {
        ScrollFeedServices made{PostPageServices{*posts, *offline, *account, *friends}};
        if (chat) made.openChat = [this](QWidget*, qint64 userId) { chattedWith = userId; };
        return made;
    }
    QList<FeedEntry> entries() {
        QList<FeedEntry> list;
        for (const Broadcast& post : posts->feed()) list.append({post, post.userId == sam ? "Sam" : "Robin"});
        return list;
    }
    void open(QList<FeedEntry> list, bool loading = false, std::optional<QString> error = std::nullopt) {
        ScrollFeedInput input{std::move(list), [] { return QCoro::Task<>([]() -> QCoro::Task<> { co_return; }()); },
                              "Nothing posted yet.", loading, std::move(error)};
        // The clock starts at the present time, and does so before the page is built, so that the
        // feed's waiting runs on virtual time from the beginning.
        time.emplace(Clock::nowUtc());
        // The feed is created when the route builds its page, which is why the pointer is assigned
        // inside the builder and the wait below checks it for null first.
        window->nav->open(PageRoute::of([this, input, made = services()] { return feed = new BroadcastScrollFeed(input, made); },
                                        {"feed", {}}));
        ASSERT_TRUE(waitUntil([&] { return feed && feed->isVisible(); }));
        // As the posts page does, the feed gets the posts' new copies on every change.
        QObject::connect(posts.get(), &Broadcasts::changed, feed, [this] { set(entries()); });
    }
    void set(QList<FeedEntry> list) { feed->setInput({std::move(list), {}, "Nothing posted yet.", false, std::nullopt}); }
    // Moves the virtual clock while letting service calls go through, so a rest of 700 ms does not
    // take that long in reality.
    void rest(std::chrono::milliseconds by) { velto::testing::advanceOverCalls(*time, by, 50ms); }
    // The posts reported viewed, in order.
    QList<qint64> reported() const {
        QList<qint64> ids;
        for (const LoggedRequest& logged : service.requests())
            if (logged.method == "POST" && logged.path.endsWith("/view"))
                ids.append(logged.path.section('/', 3, 3).toLongLong());
        return ids;
    }
    // Keys go straight to the pager, whatever widget has the focus.
    void press(Qt::Key key) { QTest::keyClick(feed->pager(), key); }

    std::unique_ptr<AppearOffline> offline;
    std::optional<VirtualTime> time;
    BroadcastScrollFeed* feed = nullptr;
    qint64 sam = 0;
    qint64 chattedWith = 0;
};

}  // namespace

TEST(ScrollFeedWords, OrderOpenLabelAndWhenLine) {
    const QList<FeedEntry> given{entry(1, "Passed on", 5), entry(2, "Mia", 9), entry(1, "Nearby", 5), entry(3, "Old", std::nullopt),
                                entry(4, "Jo", 7)};
    QStringList order;
    // Newest first: minutes 9, 7 and 5, then the post without a time. Post 1 is given twice and
    // keeps the first entry, so "Passed on" stays and "Nearby" is dropped.
    for (const FeedEntry& kept : orderedFeedEntries(given)) order.append(QString::number(kept.broadcast.id) + " " + kept.name);
    EXPECT_EQ(order, QStringList({"2 Mia", "4 Jo", "1 Passed on", "3 Old"}));

    Broadcast post;
    EXPECT_EQ(scrollOpenLabel(post), "Open");
    post.replyCount = 4;
    EXPECT_EQ(scrollOpenLabel(post), "4");
    EXPECT_EQ(scrollWhenLine(post), "");
    post.distanceMiles = 2.345;
    // The post has no creation time, so the line consists of the distance alone, cut to one
    // decimal: 2.345 becomes 2.3.
    EXPECT_EQ(scrollWhenLine(post), "2.3 mi away");
}

TEST_F(ScrollFeedTest, OnlyThePostRestedOnIsReportedAndOnlyOnce) {
    // The higher number is the newer post and stands higher in the feed, so the one created last
    // is on top, and the third is at index 2.
    const qint64 third = post(sam, 1), second = post(sam, 2), first = post(sam, 3);
    finish(posts->refresh());
    open(entries());
    ASSERT_EQ(feed->entries().size(), 3);
    EXPECT_EQ(feed->currentId(), first);
    // Flicking on before the rest ends: the posts passed by are not reported.
    rest(300ms);
    press(Qt::Key_Down);
    // The second post gets 400 ms, which is still too short. The third gets 300 ms and then 600
    // more, and only there is the rest long enough; the time does not add up across posts.
    rest(400ms);
    press(Qt::Key_Down);
    rest(300ms);
    EXPECT_EQ(feed->currentId(), third);
    EXPECT_TRUE(reported().isEmpty());
    rest(600ms);
    EXPECT_EQ(reported(), QList<qint64>({third}));
    EXPECT_FALSE(posts->unseen(feed->pageAt(2)->post()));

    press(Qt::Key_Up);
    rest(1000ms);
    press(Qt::Key_Down);
    rest(1000ms);
    // The second post is reported now because this time it was rested on for a full second; the
    // earlier 400 ms counted for nothing.
    EXPECT_EQ(reported(), QList<qint64>({third, second})) << "coming back to the third reports nothing more";
    (void)first;
}

TEST_F(ScrollFeedTest, TheCurrentPostStaysWhenPostsArriveAboveAndIsReplacedWhenItGoes) {
    post(sam, 1);
    const qint64 middle = post(sam, 2);
    post(sam, 3);
    finish(posts->refresh());
    open(entries());
    press(Qt::Key_Down);
    rest(700ms);
    ASSERT_EQ(feed->currentId(), middle);
    // Everything reported so far, so that the check further down sees only what the replacement
    // adds.
    const QList<qint64> before = reported();

    // Both new posts are dated far later than the stored ones, with 901 the newest. They go in
    // above, and the middle post moves from index 1 to 3.
    QList<FeedEntry> more = entries();
    more.prepend(entry(900, "Mia", 2'000'000));
    more.prepend(entry(901, "Mia", 2'000'001));
    set(more);
    EXPECT_EQ(feed->currentId(), middle);
    EXPECT_EQ(feed->index(), 3);
    EXPECT_EQ(feed->pager()->index(), 3) << "the pager follows the post";
    EXPECT_EQ(feed->pageAt(3)->post().id, middle);

    // The list was 901, 900, top, middle, oldest. Without the middle one, the oldest moves up to
    // index 3 and becomes current without any key press; it then needs a rest of its own before it
    // is reported.
    QList<FeedEntry> without;
    for (const FeedEntry& kept : more)
        if (kept.broadcast.id != middle) without.append(kept);
    set(without);
    EXPECT_EQ(feed->index(), 3);
    const qint64 taking = feed->entries().at(3).broadcast.id;
    EXPECT_EQ(feed->currentId(), taking);
    rest(700ms);
    EXPECT_EQ(reported(), before + QList<qint64>({taking}));

    set(without.mid(0, 2));
    // Index 3 no longer exists in a list of two, so the last index, 1, is taken.
    EXPECT_EQ(feed->index(), 1) << "pulled back to the last post";
}

TEST_F(ScrollFeedTest, CoversAndTheNewBadgeOnlyOnOthersUnseenPosts) {
    post(sam, 1);
    post(sam, 2, Json{{"text", "At the lake"}});
    post(robinId, 3, Json{{"text", "Mine"}});
    finish(posts->refresh());
    open(entries());
    ASSERT_EQ(feed->entries().size(), 3);
    ScrollFeedPage* own = feed->pageAt(0);
    ASSERT_TRUE(own->mine());
    EXPECT_FALSE(own->covered());
    EXPECT_FALSE(probe->shows("New"));
    // The jump brings the page into view without the settled signal, which is the state of a page
    // being dragged in. The cover and the "New" badge must show there; emitting settled by hand
    // then makes it current.
    feed->pager()->jumpTo(1);
    ScrollFeedPage* theirs = feed->pageAt(1);
    EXPECT_TRUE(theirs->covered()) << "dragged in, not yet current";
    EXPECT_TRUE(probe->shows("Text")) << "the cover's summary";
    EXPECT_EQ(theirs->accessibleName(), "Sam, New, Text");
    emit feed->pager()->settled(1);
    EXPECT_FALSE(theirs->covered());
    EXPECT_TRUE(probe->shows("New"));
    EXPECT_TRUE(probe->shows("At the lake"));
    // Long enough for the view report, which marks the post as seen and thereby removes the badge.
    rest(700ms);
    EXPECT_FALSE(probe->shows("New")) << "reported, so no longer unseen";
}

TEST_F(ScrollFeedTest, PagesShowTheirCounterWordsTagsAndSideButtons) {
    // Returns a function that appends the given number of pictures, so the table rows can call it
    // on their own post.
    const auto pictures = [](int count) {
        return [count](Broadcast& b) {
            for (int i = 0; i < count; ++i) b.items.append(BroadcastMedia{.type = "image", .mime = "image/png", .url = "/m.png"});
        };
    };
    // Each row changes a bare post through make and lists texts that must and must not be on its
    // page. The counter, for example, appears as "1 / 2" with two pictures but not as "1 / 1" with
    // one.
    const struct {
        const char* what;
        bool own;
        std::function<void(Broadcast&)> make;
        bool chat;
        QStringList shown;
        QStringList hidden;
    } rows[] = {
        {"one picture", false, [&](Broadcast& b) { b.title = "Hill", b.text = "Up top", pictures(1)(b); }, true,
         {"Hill", "Up top", "Reply", "Open it: replies and reactions", "Chat with Sam", "More"}, {"1 / 1"}},
        {"two pictures", false, [&](Broadcast& b) { b.title = "Two", pictures(2)(b); }, true, {"1 / 2", "Two"}, {}},
        {"text only", false, [](Broadcast& b) { b.text = "Only words"; }, true, {"Only words"}, {"1 / 1"}},
        {"neither title nor text", false, [](Broadcast&) {}, false, {"Reply", "Open it: replies and reactions"}, {"Chat with Sam"}},
        {"ended with replies", false, [](Broadcast& b) { b.ended = true, b.replyCount = 3; }, true,
         {"Open it: replies and reactions, 3"}, {"Reply"}},
        {"own with replies", true,
         [](Broadcast& b) { b.audience = BroadcastAudience::zavevid, b.viewCount = 4, b.replyCount = 2, b.repliesNew = 1; }, true,
         {"Seen by 4", "Replies, 2, 1 new", "More", "Zavevid only"}, {"Reply", "Chat with Sam", "New"}},
        {"palette", false, [](Broadcast& b) { b.palette = ContactPalette::ocean(); }, true, {ContactPalette::ocean().name}, {}},
        {"saved with a place", false, [](Broadcast& b) { b.saved = true, b.place = BroadcastPlace{1.0, 2.0}; }, true,
         {"Pinned place", "Saved"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Broadcast shown;
        shown.id = 1000;
        shown.userId = row.own ? robinId : sam;
        // Marked as seen, so neither the cover nor the "New" badge gets in the way of the texts
        // being checked.
        shown.viewed = true;
        row.make(shown);
        auto* page = new ScrollFeedPage({shown, row.own ? "Robin" : "Sam"}, true, services(row.chat), window->home);
        page->resize(400, 700);
        page->show();
        // Widgets given to deleteLater live on until this event is handled, and the probe could
        // still find their texts.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A probe on this page alone; the fixture's own looks at the whole window.
        ScreenProbe look(page);
        for (const QString& text : row.shown)
            EXPECT_TRUE(look.shows(text)) << text.toStdString() << "\n" << look.texts().join("|").toStdString();
        for (const QString& text : row.hidden) EXPECT_FALSE(look.shows(text)) << text.toStdString();
        delete page;
    }
}

TEST_F(ScrollFeedTest, OnlyTheCurrentVideoHoldsAPlayer) {
    // Has to exist before the feed opens, so that the players it makes are fakes that can be
    // counted.
    FakeMediaPlayers players({.videoSize = QSize(320, 180)});
    const qint64 older = post(sam, 1), newer = post(sam, 2);
    for (qint64 id : {older, newer})
        broadcast_book::setMedia(service, id, {{"v" + QByteArray::number(id), "video/mp4"}, {"still", "image/png"}}, service.baseUrl());
    finish(posts->refresh());
    open(entries());
    // made() keeps an entry for each player ever created, which turns null once the player is
    // destroyed. Its size therefore counts creations, and this lambda counts those still living.
    const auto alive = [&] {
        int count = 0;
        for (const auto& player : players.made()) count += !player.isNull();
        return count;
    };
    rest(300ms);
    ASSERT_TRUE(waitUntil([&] { return feed->pageAt(0)->video() && alive() == 1; }));
    EXPECT_TRUE(players.last()->isPlaying());

    press(Qt::Key_Down);
    rest(300ms);
    ASSERT_EQ(feed->currentId(), older);
    EXPECT_EQ(feed->pageAt(0)->video(), nullptr) << "the page left shows its play icon";
    ASSERT_TRUE(waitUntil([&] { return feed->pageAt(1)->video() && players.made().size() == 2; }));
    // The first page's player may still be waiting for its deferred deletion; handling that event
    // makes the count exact.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive(), 1);

    feed->pageAt(1)->stepMedia(1);
    rest(300ms);
    EXPECT_EQ(feed->pageAt(1)->pictureIndex(), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stepping to the picture releases the player even though the page stays current.
    EXPECT_EQ(alive(), 0) << "the picture item holds none";
}

TEST_F(ScrollFeedTest, TheEmptyFeedSaysLoadingTheErrorOrTheEmptyText) {
    open({}, true);
    EXPECT_EQ(feed->emptyWords(), "Loading posts…");
    EXPECT_TRUE(feed->showsProgress());
    EXPECT_TRUE(probe->shows("Loading posts…"));
    // The error takes the place of the usual empty text, which is passed in as well; it shows only
    // once there is neither an error nor a load running.
    feed->setInput({{}, {}, "Nothing posted yet.", false, "The service could not be reached."});
    EXPECT_EQ(feed->emptyWords(), "The service could not be reached.");
    EXPECT_FALSE(feed->showsProgress());
    feed->setInput({{}, {}, "Nothing posted yet.", false, std::nullopt});
    EXPECT_EQ(feed->emptyWords(), "Nothing posted yet.");
    // With no entries there is no current post, so the id is empty instead of zero.
    EXPECT_FALSE(feed->currentId());
}
