// The post page against the test service: the titles and actions of own and others' posts, the
// media pager, the step controls, sharing, saving, the replies with the author's decisions, the
// reply sheet, the viewers' words and the post bubble.
#include "broadcast/src/ui/broadcast_bubble.h"
#include "broadcast/src/ui/broadcast_view_page.h"

#include "account/src/services/appear_offline.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/broadcast_palette_card.h"
#include "broadcast/src/ui/broadcast_viewers.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/pager_arrows.h"
#include "navigator_window.h"
#include "screen_probe.h"
#include "services/posts_fixture.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/url_opener.h"
#include "wait_for_calls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include "toolkit_core/src/hooks.h"
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Fixture on top of PostsTest: Robin is signed in, Sam is a friend with the account name "sandy",
// and a window with a probe takes the pages. The service, the account and the posts come from the
// base class. Tests create posts in the service, fetch them with held(), show them with open() and
// read the result through the probe, rows() or the page itself.
class PostPageTest : public PostsTest {
protected:
    // The friend is made before loadFriends(), so that the loaded list can hold Sam. Tests that
    // add more friends call loadFriends() again for the same reason.
    void SetUp() override {
        PostsTest::SetUp();
        posts = makePosts();
        offline = std::make_unique<AppearOffline>(*account, prefs);
        finish(offline->load());
        window = std::make_unique<NavigatorWindow>();
        probe = std::make_unique<ScreenProbe>(&window->window);
        sam = friendOfRobin("sandy");
        loadFriends();
    }
    // The share backend is shared by the whole program and the tests' lambdas hold references to
    // their locals, so it is emptied first. Pages close while the window and the services they
    // were given still exist. The probe goes before the window it points into, and the base class
    // takes down the account last.
    void TearDown() override {
        ShareSheet::hooks.backend = {};
        window->closePages();
        probe.reset();
        window.reset();
        offline.reset();
        PostsTest::TearDown();
    }

    PostPageServices services() { return PostPageServices{*posts, *offline, *account, *friends}; }

    // Refreshes first, so a post just created in the service is found, then looks through the feed
    // and Robin's own posts. The result is a copy: a test may change it, for example set ended,
    // without touching the held list. An unknown id records a failure and gives an empty post.
    Broadcast held(qint64 id) {
        finish(posts->refresh());
        for (const QList<Broadcast>* list : {&posts->feed(), &posts->mine()})
            for (const Broadcast& post : *list)
                if (post.id == id) return post;
        ADD_FAILURE() << "no post " << id;
        return {};
    }
    // Looks the page up afresh on each call, because a step or a close replaces it and an older
    // pointer may dangle. It is null while no page is visible, which is why waits test page()
    // before they use it.
    BroadcastViewPage* page() const {
        for (BroadcastViewPage* found : window->window.findChildren<BroadcastViewPage*>())
            if (found->isVisible()) return found;
        return nullptr;
    }
    // The opening runs as a task of its own, and the wait ends when a visible page carries the
    // asked id. The check is an EXPECT because an ASSERT cannot stand in a function that returns a
    // value. After a failed wait the result may be null.
    BroadcastViewPage* open(const Broadcast& post, const QString& name = QStringLiteral("Sam")) {
        startTask(QStringLiteral("post page test"), BroadcastViewPage::open(window->home, post, name, services()));
        EXPECT_TRUE(waitUntil([&] { return page() && page()->post().id == post.id; }));
        return page();
    }
    bool has(const QString& name) const { return probe->find(name) != nullptr; }
    QString replyPath(qint64 id) const { return QStringLiteral("/api/statuses/%1/replies").arg(id); }
    // Sends the reply straight through the API with the other member's token, so that it comes
    // from them while Robin stays signed in and the posts object hears nothing of it.
    void replyAs(qint64 member, qint64 post, const QString& text, bool isPublic) {
        ApiClient::PostOptions options;
        options.token = tokens.value(member);
        finish(account->api().post(replyPath(post), Json{{"text", text.toStdString()}, {"public", isPublic}}, options));
    }
    // Each reply row as "who: text | state | buttons", in order.
    QStringList rows() const {
        QStringList seen;
        BroadcastRepliesSection* section = page()->replies();
        for (QWidget* row : section->findChildren<QWidget*>()) {
            // A row is a visible direct child of a KeyedRowList whose accessible name has the form
            // "who: text". The parent test keeps out widgets nested deeper inside a row.
            if (!row->isVisible() || !row->accessibleName().contains(": ") || !qobject_cast<KeyedRowList*>(row->parentWidget())) continue;
            QStringList labels, buttons;
            for (QLabel* label : row->findChildren<QLabel*>()) labels.append(label->text());
            for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) buttons.append(button->accessibleName());
            // The first two labels are skipped and what follows is the state. With no state and no
            // buttons both parts are empty, so Robin's own reply reads "You: my own |  | ".
            seen.append(row->accessibleName() + " | " + labels.mid(2).join(",") + " | " + buttons.join(","));
        }
        return seen;
    }

    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<NavigatorWindow> window;
    std::unique_ptr<ScreenProbe> probe;
    qint64 sam = 0;
};

// Builds a post in memory alone; the service does not know it. The kind follows from the mime
// prefix: "video/mp4" gives a video, anything else an image. A count of 0 leaves a post without
// media, and count 3 gives the paths /m/0.png to /m/2.png.
Broadcast pictures(qint64 id, qint64 author, int count, const QString& mime = QStringLiteral("image/png")) {
    Broadcast post;
    post.id = id;
    post.userId = author;
    post.title = QStringLiteral("Pictures");
    for (int i = 0; i < count; ++i) post.items.append(BroadcastMedia{.type = mime.startsWith("video/") ? "video" : "image", .mime = mime, .url = QStringLiteral("/m/%1.png").arg(i)});
    return post;
}

}  // namespace

TEST(PostPageWords, ShareNamesAndText) {
    const struct {
        const char* mime;
        const char* name;
    } cases[] = {{"image/png", "broadcast_7_2.png"},   {"image/gif", "broadcast_7_2.gif"},  {"image/webp", "broadcast_7_2.webp"},
                 {"video/quicktime", "broadcast_7_2.mov"}, {"video/webm", "broadcast_7_2.webm"}, {"video/x-matroska", "broadcast_7_2.mp4"},
                 {"image/jpeg", "broadcast_7_2.jpg"},  {"", "broadcast_7_2.jpg"}};
    // The name is made of the post id, the index of the item and an ending chosen by mime. A video
    // type without an ending of its own falls back to mp4, other types to jpg, as the matroska and
    // empty cases show.
    for (const auto& c : cases) EXPECT_EQ(broadcastShareName(pictures(7, 1, 3, c.mime), 2), c.name) << c.mime;
    // A post without media has no item 0, yet the call must still return a name instead of reading
    // past the list.
    EXPECT_EQ(broadcastShareName(pictures(7, 1, 0), 0), "broadcast_7_0.jpg");

    Broadcast post;
    post.title = "Not shared";
    post.text = "  At the lake \n";
    // The text is trimmed and goes out without the title.
    EXPECT_EQ(broadcastShareText(post), "At the lake");
    post.place = BroadcastPlace{.latitude = 52.5, .longitude = 13.0};
    // A place without a name is called "Pinned place", and a blank line parts it from the text.
    EXPECT_EQ(broadcastShareText(post), "At the lake\n\nPinned place\n" + mapsUrlOf(52.5, 13.0).toString());
    post.text.clear();
    post.place->place = "Lake";
    // With no text the place comes first, without leading blank lines, and its own name replaces
    // "Pinned place".
    EXPECT_EQ(broadcastShareText(post), "Lake\n" + mapsUrlOf(52.5, 13.0).toString());
}

TEST(PostPageWords, ReplyStatesCounterAndViewers) {
    const struct {
        const char* state;
        bool mine;
        const char* words;
    } states[] = {{"pending", true, "Waiting for approval"},
                  {"pending", false, "Waiting for your yes"},
                  {"declined", true, "Not approved"},
                  {"declined", false, "Declined: only you and they see it"},
                  {"private", true, "Private: only you two see it"},
                  {"private", false, "Private: only you two see it"},
                  {"approved", false, ""},
                  {"", true, ""}};
    // Pending and declined read differently for the writer of the reply and for the author of the
    // post, private reads the same for both, and approved or an empty state says nothing.
    for (const auto& c : states) {
        BroadcastReply reply;
        reply.state = c.state;
        reply.mine = c.mine;
        EXPECT_EQ(replyStateWords(reply), c.words) << c.state << c.mine;
    }
    // The counter stays silent up to 900 characters and starts at 901, where 1000 - 901 leaves 99.
    // The family emoji is one visible sign made of several code points, still far below that
    // point.
    EXPECT_EQ(replyCounterWords(QString(900, 'a')), "");
    EXPECT_EQ(replyCounterWords(QString(901, 'a')), "99 left");
    EXPECT_EQ(replyCounterWords(QString(3, 'a') + QStringLiteral("👨‍👩‍👧")), "");

    // One reading of the clock serves both times, so that they stay consistent with each other.
    const Timestamp now = Clock::nowUtc();
    BroadcastView once;
    once.viewedAt = Timestamp::fromMicros(now.micros() - 5LL * 60 * 1000000);
    EXPECT_EQ(viewerWords(once), "first seen 5 min ago");
    BroadcastView thrice = once;
    thrice.viewCount = 3;
    thrice.person.publicPin = "AB12";
    // Two hours are 7,200,000,000 microseconds, more than a 32-bit int holds, so the product has
    // to start from a long long.
    thrice.lastViewedAt = Timestamp::fromMicros(now.micros() - 2LL * 3600 * 1000000);
    // A public pin leads the words, and the count with the last time follows only for repeated
    // views; the single view above has neither.
    EXPECT_EQ(viewerWords(thrice), "AB12 · first seen 5 min ago · 3 times, last 2 h ago");
}

TEST_F(PostPageTest, OwnAndOthersPostsGiveTheirTitlesAndActions) {
    const Broadcast own = held(post(robinId, 1));
    open(own);
    auto* bar = page()->findChild<VeltoAppBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), "Your post");
    for (const char* name : {"Share", "Edit", "Delete", "Seen by 0"}) EXPECT_TRUE(has(name)) << name;
    for (const char* name : {"Save", "Report", "React with any emoji"}) EXPECT_FALSE(has(name)) << name;

    // The first page must be gone before the next opens, since page() takes the first visible one
    // it finds.
    window->closePages();
    const Broadcast theirs = held(post(sam, 2));
    open(theirs);
    EXPECT_EQ(page()->findChild<VeltoAppBar*>()->title(), "Sam");
    for (const char* name : {"Share", "Save", "Report", "React with any emoji", "Reply"}) EXPECT_TRUE(has(name)) << name;
    for (const char* name : {"Edit", "Delete"}) EXPECT_FALSE(has(name)) << name;
    // The hint depends on the replies, which load after the page is up, hence a wait instead of a
    // direct check.
    EXPECT_TRUE(waitUntil([&] { return probe->shows("Reply publicly to see the replies."); }));

    window->closePages();
    // The copy in own outlives the logout. The same post that was titled "Your post" now bears the
    // name passed to open() and loses its Edit button.
    finish(account->logOut(true, false));
    open(own, "Robin");
    EXPECT_EQ(page()->findChild<VeltoAppBar*>()->title(), "Robin") << "nobody signed in: no post is own";
    EXPECT_FALSE(has("Edit"));
}

TEST_F(PostPageTest, MediaPagerDotsPaletteAndVideo) {
    open(pictures(801, sam, 1));
    // Stops the test here if there is no pager, since the next line goes through the pointer.
    ASSERT_TRUE(page()->pager());
    EXPECT_EQ(page()->pager()->count(), 1);
    EXPECT_TRUE(probe->shows("Picture 1 of 1"));
    window->closePages();

    open(pictures(802, sam, 3));
    EXPECT_EQ(page()->pager()->count(), 3);
    // The key goes to the page, not to the pager. Pages count from 0, so one step right gives 1,
    // the second of three pictures.
    QTest::keyClick(page(), Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return page()->mediaPage() == 1; }));
    window->closePages();

    Broadcast video = pictures(803, sam, 1, "video/mp4");
    open(video);
    EXPECT_TRUE(probe->shows("Video 1 of 1"));
    window->closePages();

    // The post has two pictures and a palette at once: the palette card takes the place of the
    // pager.
    Broadcast palette = pictures(804, sam, 2);
    palette.palette = ContactPalette{.id = "", .name = "Autumn", .colours = {{"Red", ContactColour::blueGrey()}}};
    open(palette);
    EXPECT_FALSE(page()->pager());
    EXPECT_TRUE(page()->findChild<BroadcastPaletteCard*>());
}

TEST_F(PostPageTest, StepsWalkTheAuthorsThreadInPlace) {
    // Three posts by one author form the thread, counted from the newest: the third created is "1
    // of 3", the first "3 of 3".
    const qint64 oldest = post(sam, 1), middle = post(sam, 2), newest = post(sam, 3);
    (void)middle;
    open(held(newest));
    EXPECT_TRUE(probe->shows("1 of 3"));
    // At the end of the thread the button stays in place but disabled, so find() still returns it.
    EXPECT_TRUE(probe->find("Newer post")->state().disabled);
    const int depth = window->nav->depth();
    probe->click("Older post");
    // The page is looked up anew, as the step puts another in its place and there may be none for
    // a moment.
    ASSERT_TRUE(waitUntil([&] { return page() && page()->post().id == middle; }));
    EXPECT_TRUE(probe->shows("2 of 3"));
    EXPECT_EQ(window->nav->depth(), depth) << "a step replaces the page";
    window->closePages();

    open(held(oldest));
    EXPECT_TRUE(probe->shows("3 of 3"));
    EXPECT_TRUE(probe->find("Older post")->state().disabled);
    EXPECT_FALSE(probe->find("Newer post")->state().disabled);
    window->closePages();

    // A post by someone who is not a friend, and found in no loaded list, has no thread to walk.
    // Both the buttons and the counter are left out, rather than showing "1 of 1".
    Broadcast passedOn = pictures(805, 99999, 0);
    open(passedOn);
    EXPECT_FALSE(has("Newer post"));
    EXPECT_FALSE(probe->shows("1 of 1"));
    window->nav->pop();
    // Depth 1 is the home alone.
    EXPECT_EQ(window->nav->depth(), 1) << "back returns to the list";
}

TEST_F(PostPageTest, ShareSaysWhyNothingWentAndSaveTogglesItsButton) {
    QStringList shared;
    // Stands in for the system's share sheet and notes the file names, then the text. It is a
    // coroutine that never suspends, so everything is noted in one go.
    ShareSheet::hooks.backend = [&](std::vector<SharedFile> files, QString text) -> QCoro::Task<> {
        for (const SharedFile& file : files) shared.append(QFileInfo(file.path).fileName());
        shared.append(text);
        co_return;
    };
    // Without title, text, place or media there is nothing to share: a notice must appear and the
    // backend must not be called.
    Broadcast empty = pictures(806, sam, 0);
    empty.title.clear();
    open(empty);
    probe->click("Share");
    ASSERT_TRUE(waitUntil([&] { return !NotificationBar::lastLoggedText().isEmpty(); }));
    EXPECT_TRUE(shared.isEmpty());
    window->closePages();

    // These pictures exist only in the test's own post, not in the service, so the share has to
    // end in a notice that gives the reason.
    open(pictures(807, sam, 2));
    probe->click("Share");
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::lastLoggedText().startsWith("Could not share it: "); }))
        << NotificationBar::lastLoggedText().toStdString();
    window->closePages();

    open(held(post(sam, 4)));
    probe->click("Save");
    // The button changes its name with the state, so the new name shows that the change went
    // through. The second click takes the post back out of the saved ones.
    ASSERT_TRUE(waitUntil([&] { return has("Saved"); }));
    EXPECT_EQ(NotificationBar::lastLoggedText(), "Saved: it stays under Saved after it ends.");
    probe->click("Saved");
    ASSERT_TRUE(waitUntil([&] { return has("Save"); }));
    EXPECT_EQ(NotificationBar::lastLoggedText(), "No longer saved.");
}

TEST_F(PostPageTest, SeeOnTheMapGoesHomeAndOpensTheOutsideLinkOrTheFriendsMap) {
    QList<QUrl> opened;
    // Returning true tells the caller that the link was opened; nothing leaves the test.
    UrlOpener::hooks.opener = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    const qint64 id = post(sam, 5, Json{{"latitude", 48.1}, {"longitude", 11.5}, {"place", "Park"}});
    open(held(id));
    EXPECT_TRUE(probe->shows("Park"));
    probe->click("See on the Map");
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.first(), mapsUrlOf(48.1, 11.5));
    // The page has closed, and the home is all that is left on the navigator.
    EXPECT_EQ(window->nav->depth(), 1);

    // With a map on the home, the map is asked to show the place, on the home that stays.
    ScopedRestore restore(BroadcastHooks::hooks);
    // Empty until the hook is called, which tells "never asked" from "asked for the point 0, 0".
    std::optional<std::pair<QPointF, bool>> focused;
    QWidget* mapContext = nullptr;
    BroadcastHooks::hooks.focusMap = [&](QPointF at, bool mark) { focused = {at, mark}; };
    BroadcastHooks::hooks.openMap = [&](QWidget* context) { mapContext = context; };
    open(held(id));
    probe->click("See on the Map");
    ASSERT_TRUE(waitUntil([&] { return mapContext != nullptr; }));
    // The context is the navigator, not the post page, because the page is closed on the way and
    // could not serve as a context afterwards.
    EXPECT_EQ(mapContext, window->nav);
    ASSERT_TRUE(focused);
    // The point carries latitude as x and longitude as y.
    EXPECT_EQ(focused->first, QPointF(48.1, 11.5));
    EXPECT_TRUE(focused->second);
    // The one link is left from the first half of the test, since the list is not emptied in
    // between.
    EXPECT_EQ(opened.size(), 1) << "no outside link";
    EXPECT_EQ(window->nav->depth(), 1);
    // The opener holds a reference to the local list, so it must not outlast this test.
    UrlOpener::hooks.opener = {};
}

TEST_F(PostPageTest, TheAuthorDecidesOnPublicReplies) {
    const qint64 kim = friendOfRobin("kim"), lee = friendOfRobin("lee"), max = friendOfRobin("max");
    loadFriends();
    const qint64 id = post(robinId, 6);
    replyAs(sam, id, "pending one", true);
    replyAs(kim, id, "declined one", true);
    replyAs(lee, id, "approved one", true);
    replyAs(max, id, "private one", false);
    const Broadcast own = held(id);
    finish(posts->reply(own, "my own", true));
    // A failed load turns into an empty list, so the size check below stops the test before at(1)
    // could read past the end.
    const QList<BroadcastReply> before = finish(posts->replies(own))->value.value_or(QList<BroadcastReply>{});
    ASSERT_EQ(before.size(), 5);
    // Replies come in the order they were sent: index 1 is Kim's, which is declined, and index 2
    // is Lee's, which is approved. Sam's stays pending, and Max's is private and needs no
    // decision.
    finish(posts->decide(own, before.at(1), false));
    finish(posts->decide(own, before.at(2), true));

    open(own);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 5; })) << rows().join("\n").toStdString();
    const auto label = [&](qint64 id) { return friends->labelOf(id); };
    // The buttons follow the state: pending offers both decisions, declined only Approve, approved
    // only "Hide it", private neither. Robin can report the others' replies but not their own.
    EXPECT_EQ(rows(), QStringList({label(sam) + ": pending one | Waiting for your yes | Approve,Decline,Report this reply",
                                   label(kim) + ": declined one | Declined: only you and they see it | Approve,Report this reply",
                                   label(lee) + ": approved one |  | Hide it,Report this reply",
                                   label(max) + ": private one | Private: only you two see it | Report this reply",
                                   "You: my own |  | "}));
    // Counted before the click, so that the wait below sees exactly the one reload that the
    // decision causes.
    const int loads = int(service.requestsTo("GET", replyPath(id)).size());
    probe->click("Approve");
    ASSERT_TRUE(waitUntil([&] { return int(service.requestsTo("GET", replyPath(id)).size()) == loads + 1; }));
    // A second wait, because the service counts the request before its answer has reached the
    // rows.
    ASSERT_TRUE(waitUntil([&] { return rows().value(0).endsWith("| Hide it,Report this reply"); })) << rows().join("\n").toStdString();
}

TEST_F(PostPageTest, ADecisionOnOneReplyLeavesTheOtherRowsAndTheFocus) {
    const qint64 lee = friendOfRobin("lee");
    loadFriends();
    const qint64 id = post(robinId, 6);
    replyAs(sam, id, "first", true);
    replyAs(lee, id, "second", true);
    const Broadcast own = held(id);
    open(own);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2; })) << rows().join("\n").toStdString();
    // The button is kept by pointer on purpose: it can keep the focus only if Lee's row survives
    // the reload as the same widget.
    QPushButton* approveLee = nullptr;
    for (QWidget* row : page()->replies()->findChildren<QWidget*>())
        if (row->accessibleName() == friends->labelOf(lee) + ": second")
            for (QPushButton* button : row->findChildren<QPushButton*>())
                if (button->text() == "Approve") approveLee = button;
    ASSERT_TRUE(approveLee);
    approveLee->setFocus();
    ASSERT_TRUE(waitUntil([&] { return approveLee->hasFocus(); }));

    const QList<BroadcastReply> replies = finish(posts->replies(own))->value.value_or(QList<BroadcastReply>{});
    ASSERT_EQ(replies.size(), 2);
    // Sam's reply is decided through the posts object, as a click on its button could move the
    // focus by itself. The section is then told to load again.
    finish(posts->decide(own, replies.at(0), true));
    page()->replies()->load();
    ASSERT_TRUE(waitUntil([&] { return rows().value(0).endsWith("| Hide it,Report this reply"); })) << rows().join("\n").toStdString();
    EXPECT_TRUE(approveLee->hasFocus());
}

TEST_F(PostPageTest, OthersPostsTellHowToSeeTheReplies) {
    const Broadcast live = held(post(sam, 7));
    Broadcast ended = held(post(sam, 8));
    // The end is set on this copy alone. The service still takes the post as running and accepts
    // the reply, which gives the page one row to show.
    ended.ended = true;
    finish(posts->reply(live, "just to you", false));
    finish(posts->reply(ended, "too late", true));
    open(live);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 1; }));
    EXPECT_TRUE(probe->shows("Reply publicly to see the replies.")) << "a private reply shows nothing more";
    EXPECT_EQ(rows(), QStringList({"You: just to you | Private: only you two see it | "}));
    window->closePages();

    open(ended);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 1; }));
    // An ended post still shows the reply that was sent but offers no way to write another.
    EXPECT_FALSE(has("Reply"));
    EXPECT_FALSE(probe->shows("Reply publicly to see the replies."));
}

TEST_F(PostPageTest, TheReplySheetSendsTrimmedTextAndSaysWhere) {
    const qint64 id = post(sam, 9);
    open(held(id));
    ASSERT_TRUE(waitUntil([&] { return has("Reply"); }));
    probe->click("Reply");
    QPlainTextEdit* field = nullptr;
    // The assignment inside the condition keeps the field for the steps below. Visibility is
    // tested too, since the field can exist before the sheet is on screen.
    ASSERT_TRUE(waitUntil([&] { return (field = window->window.findChild<QPlainTextEdit*>()) && field->isVisible(); }));
    EXPECT_TRUE(probe->shows("Reply to Sam"));
    field->setPlainText("    ");
    EXPECT_TRUE(probe->find("Send")->state().disabled) << "a reply of spaces cannot be sent";
    field->setPlainText(QString(901, 'a'));
    EXPECT_TRUE(probe->shows("99 left"));
    field->setPlainText(" Lovely ");
    probe->click("Send");
    // Nothing was chosen, so the reply goes out as a public one that waits for Sam's approval.
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::lastLoggedText() == "Sent. It shows once Sam approves it."; }))
        << NotificationBar::lastLoggedText().toStdString();
    // The page's replies are an optional, so a list that is not loaded counts as empty here and
    // the wait goes on.
    ASSERT_TRUE(waitUntil([&] { return page()->replies()->replies().value_or(QList<BroadcastReply>{}).size() == 1; }));
    // The spaces around " Lovely " are gone from what the service gave back.
    EXPECT_EQ(page()->replies()->replies()->first().text, "Lovely");

    ASSERT_TRUE(waitUntil([&] { return has("Reply"); }));
    probe->click("Reply");
    ASSERT_TRUE(waitUntil([&] { return (field = window->window.findChild<QPlainTextEdit*>()) && field->isVisible(); }));
    // The choice is made before sending and changes the notice, which now names Sam as the only
    // reader.
    probe->click("Private");
    field->setPlainText("Just us");
    probe->click("Send");
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::lastLoggedText() == "Sent to Sam alone."; }));
}

TEST_F(PostPageTest, TheBubbleShowsItsWordsAndOpensThePage) {
    Broadcast seen = held(post(sam, 10));
    seen.ended = true;
    seen.viewed = true;
    // The posts object gets the changed copy as well, so that it and the bubble agree on the
    // state.
    posts->replace(seen);
    // The home is the parent and deletes the bubble, so the test does not.
    auto* bubble = new BroadcastBubble(seen, "Sam", services(), window->home);
    bubble->show();
    EXPECT_FALSE(bubble->isUnseen());
    const QLabel* words = bubble->findChild<QLabel*>("bubbleWords");
    ASSERT_TRUE(words);
    EXPECT_TRUE(words->text().endsWith(" · Ended · Seen")) << words->text().toStdString();
    // No replies give no words at all instead of "0 replies"; one takes the singular.
    EXPECT_EQ(bubbleReplies(seen), "");
    seen.replyCount = 1;
    EXPECT_EQ(bubbleReplies(seen), "1 reply");
    seen.replyCount = 4;
    EXPECT_EQ(bubbleReplies(seen), "4 replies");

    const Broadcast fresh = held(post(sam, 11));
    ASSERT_TRUE(posts->unseen(fresh));
    auto* unseen = new BroadcastBubble(fresh, "Sam", services(), window->home);
    unseen->show();
    EXPECT_TRUE(unseen->isUnseen());
    EXPECT_TRUE(unseen->accessibleName().startsWith("New, "));
    // The bubble opens the page itself, from the post, name and services it was built with.
    QTest::mouseClick(unseen, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->post().id == fresh.id; }));
}

TEST_F(PostPageTest, AFailedLoadShowsItsTextUntilOneSucceedsAndThenKeepsTheReplies) {
    const Broadcast own = held(post(robinId, 12));
    replyAs(sam, own.id, "first", true);
    // Set before the page opens, because opening it starts the first load. The fault serves one
    // request, so the load() further down succeeds.
    service.injectFault("GET", replyPath(own.id), ServiceFault::answer(500).times(1));
    open(own);
    ASSERT_TRUE(waitUntil([&] { return page()->replies()->error().has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return probe->shows(*page()->replies()->error()); }));
    EXPECT_FALSE(probe->shows("Loading replies…"));
    page()->replies()->load();
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 1; }));
    service.injectFault("GET", replyPath(own.id), ServiceFault::answer(500).times(1));
    // A refused reload leaves the rows as they were, so there is no change on screen to wait for.
    // The number of requests shows that it took place.
    const int loads = int(service.requestsTo("GET", replyPath(own.id)).size());
    page()->replies()->load();
    ASSERT_TRUE(waitUntil([&] { return int(service.requestsTo("GET", replyPath(own.id)).size()) > loads; }));
    // The refused answer read and handled.
    velto::testing::waitForCalls();
    EXPECT_EQ(rows().size(), 1) << "the replies of the last success stay";
}

TEST_F(PostPageTest, DeleteClosesThePageAndAFriendIsNamedByTheirLabel) {
    open(held(post(robinId, 13)));
    const int depth = window->nav->depth();
    probe->click("Delete");
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The page has a Delete button of its own, so the one to confirm with is the visible
        // "Delete" outside the page.
        for (QPushButton* button : window->window.findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == "Delete" && !page()->isAncestorOf(button)) confirm = button;
        return confirm != nullptr;
    }));
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == depth - 1; }));

    BroadcastPerson person;
    person.userId = sam;
    person.name = "Someone else";
    // A friend's label wins over the name that came with the person. For an unknown id that name
    // is used, and without a name labelOf() supplies the words.
    EXPECT_EQ(broadcastPersonName(person, *friends), friends->labelOf(sam));
    person.userId = 424242;
    EXPECT_EQ(broadcastPersonName(person, *friends), "Someone else");
    person.name.reset();
    EXPECT_EQ(broadcastPersonName(person, *friends), friends->labelOf(424242));
}

TEST_F(PostPageTest, EditShowsTheServicesNewCopy) {
    const qint64 id = post(robinId, 14);
    open(held(id));
    const int depth = window->nav->depth();
    probe->click("Edit");
    ASSERT_TRUE(waitUntil([&] { return window->nav->depth() == depth + 1; }));
    (*broadcast_book::find(service, id))["title"] = "Changed on the way";
    // The title is changed in the service behind the page's back and fetched while the edit page
    // lies on top. Nothing is saved there, so the new title can only come from the refreshed copy.
    finish(posts->refresh());
    window->nav->pop();
    EXPECT_TRUE(waitUntil([&] { return page() && page()->post().title == "Changed on the way"; }));
    EXPECT_TRUE(waitUntil([&] { return probe->shows("Changed on the way"); }));
}

TEST_F(PostPageTest, ShareHandsOverThePictureInViewWithTheTextAndThePlace) {
    QStringList shared;
    QList<QByteArray> bytes;
    ShareSheet::hooks.backend = [&](std::vector<SharedFile> files, QString text) -> QCoro::Task<> {
        for (const SharedFile& file : files) {
            shared.append(QFileInfo(file.path).fileName() + " " + file.mime.value_or(QString()));
            // The bytes are read during the handover itself, so the test does not depend on how
            // long the file stays.
            QFile read(file.path);
            if (read.open(QIODevice::ReadOnly)) bytes.append(read.readAll());
        }
        shared.append(text);
        co_return;
    };
    const qint64 id = post(sam, 15, Json{{"text", " Three views "}, {"latitude", 1.5}, {"longitude", 2.5}});
    // The media are set before held() refreshes, or the copy would come without them. Each has
    // different bytes, which shows later which picture was shared.
    broadcast_book::setMedia(service, id,
                             {{"first", "image/png"}, {"second", "image/png"}, {"third", "image/png"}}, service.baseUrl());
    open(held(id));
    ASSERT_EQ(page()->pager()->count(), 3);
    QTest::keyClick(page(), Qt::Key_Right);
    QTest::keyClick(page(), Qt::Key_Right);
    // Two steps from page 0 lead to index 2, the same number that ends the shared file's name.
    ASSERT_TRUE(waitUntil([&] { return page()->mediaPage() == 2; }));
    probe->click("Share");
    // One file and the text make two entries; sharing all three pictures would make four.
    ASSERT_TRUE(waitUntil([&] { return shared.size() == 2; })) << NotificationBar::lastLoggedText().toStdString();
    EXPECT_EQ(shared.first(), QStringLiteral("broadcast_%1_2.png image/png").arg(id));
    EXPECT_EQ(bytes, QList<QByteArray>{"third"});
    EXPECT_EQ(shared.last(), "Three views\n\nPinned place\n" + mapsUrlOf(1.5, 2.5).toString());
}
