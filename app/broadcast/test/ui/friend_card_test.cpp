// The friend card over a real chat engine against the test service: its subtitle, the main
// chat's last lines, the threads, the friend's posts and the groups both are in, folding, and
// making a thread or a group.
#include "broadcast/src/ui/friend_card.h"

#include "broadcast/src/ui/broadcast_hooks.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "navigator_window.h"
#include "route_stand_in.h"
#include "screen_probe.h"
#include "toolkit/src/app_routes.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_folds.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace velto;
using namespace velto::testing;

namespace {

// The number gives id, text and server id alike, so a line can be recognised by its text on the
// screen. Sender 8 is Sam and 7 is the member, whose lines the card marks with "You".
ChatLine lineOf(int n, qint64 from) {
    ChatLine line;
    line.id = QStringLiteral("m%1").arg(n);
    line.text = QStringLiteral("line %1").arg(n);
    line.serverId = n;
    line.fromUserId = from;
    return line;
}

// Joins a running chat engine with a window for the card. SetUp prepares the engine, the friend
// and the folds; a test may still change `sam` or set up a route and then calls show(), which
// builds the card from them.
class FriendCardTest : public ChatEngineTest, public testing_support::NavigatorWindow {
protected:
    FriendCardTest() : NavigatorWindow(QSize(800, 700)) {}
    void SetUp() override {
        chat = makeEngine();
        waitForTask(chat->start());
        sam.userId = 8;
        sam.mutual = true;
        sam.publicNickname = QStringLiteral("Sam");
        sam.publicPin = QStringLiteral("AB12");
        setFolds(false);
    }
    // The folds live in one shared instance and would carry over to the next test, so SetUp closes
    // all four. The 8 in the key is Sam's user id.
    static void setFolds(bool open) {
        for (const char* key : {"chat", "threads", "broadcasts", "groups"})
            VeltoFolds::instance().set(QStringLiteral("friend.8.") + key, open);
    }
    void TearDown() override {
        closePages();
        // The card goes before the engine stops, since its services were built on that engine.
        // Deleting it also takes it out of its parent, so the window does not delete it again.
        delete card;
        card = nullptr;
        // `chat` is empty when SetUp did not get as far as making the engine.
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }
    FriendCard* show(QList<Broadcast> posts = {}) {
        FriendCardServices services{*chat};
        // The list is captured by value, so it lives on in the card after show() has returned.
        services.postsOf = [posts](qint64) { return posts; };
        services.unseen = [](const Broadcast& post) { return !post.viewed; };
        services.bubble = [](const Broadcast& post, QString name, QWidget* parent) -> QWidget* {
            auto* bubble = new QLabel(name + ": " + post.title, parent);
            // The name by which a test finds the bubbles among the card's other labels.
            bubble->setObjectName("bubble");
            return bubble;
        };
        card = new FriendCard(sam, nullptr, services, home);
        card->resize(700, 600);
        card->show();
        return card;
    }
    // The card open with its sections closed, whose subtitles show.
    void openCard() { card->setOpen(true); }
    void openAll() {
        setFolds(true);
        // Closed and opened again, so that the sections come up with the folds just set even when
        // the card was open before.
        card->setOpen(false);
        card->setOpen(true);
    }
    bool shows(const QString& text) const { return ScreenProbe(card).shows(text); }

    std::unique_ptr<VeltoChat> chat;
    VeltoFriend sam;
    FriendCard* card = nullptr;
    // Puts the hooks back at the end, so that a test which changes them does not affect the next
    // one.
    ScopedRestore<BroadcastHooks::Hooks> hooks{BroadcastHooks::hooks};
    RouteRegistry::Scope routes;
};

}  // namespace

TEST(FriendCardWords, SubtitleLeavesOutAPinTheLabelEndsWith) {
    VeltoFriend one;
    one.publicNickname = QStringLiteral("Sam");
    one.publicPin = QStringLiteral("AB12");
    one.mutual = true;
    // The label "Sam" does not contain the PIN, so the subtitle gives it.
    EXPECT_EQ(friendCardSubtitle(one), "AB12 · Zavevid");
    // Now the label itself ends with "AB12" and the subtitle drops it, which leaves the words for
    // a friend who is not mutual yet.
    one.displayName = QStringLiteral("Sam AB12");
    one.mutual = false;
    EXPECT_EQ(friendCardSubtitle(one), "Waiting for their yes");
}

TEST_F(FriendCardTest, AFriendWithoutAConversationHasNoLinesNoThreadsAndNoPosts) {
    show();
    EXPECT_FALSE(card->conversation());
    // The card starts closed and shows none of its sections.
    EXPECT_FALSE(shows("Main chat"));
    openCard();
    EXPECT_TRUE(shows("No messages yet")) << "the main chat's subtitle";
    openAll();
    // Empty sections stay in place, each with a count of zero or a sentence of its own.
    for (const char* text : {"Main chat", "No messages yet.", "Chat threads (0)", "No threads yet.", "Posts (0)",
                             "Nothing from Sam right now.", "Groups together (0)", "No groups together yet."})
        EXPECT_TRUE(shows(text)) << text;
    // No chat route is set up in this test, and a new thread would have nowhere to open.
    EXPECT_FALSE(shows("New thread")) << "without the thread hook";
}

TEST_F(FriendCardTest, TheMainChatShowsItsLastFiveLinesAndPostsTheLastFiveBubbles) {
    std::vector<ChatLine> lines;
    for (int n = 1; n <= 6; ++n) lines.push_back(lineOf(n, n % 2 ? 8 : 7));
    chat->conversationWith(8);
    putLines(*chat, Conversation::keyFor(8), lines);
    QList<Broadcast> posts;
    for (int n = 1; n <= 8; ++n) {
        Broadcast post;
        post.id = n;
        post.userId = 8;
        post.title = QStringLiteral("post %1").arg(n);
        // Posts 1 to 6 are viewed, which leaves 7 and 8 for "2 new".
        post.viewed = n < 7;
        posts.append(post);
    }
    show(posts);
    openCard();
    EXPECT_TRUE(shows("You: line 6")) << "the main chat's subtitle";
    EXPECT_TRUE(shows("2 new")) << "the posts' subtitle";
    openAll();
    EXPECT_TRUE(shows("You: line 6"));
    EXPECT_FALSE(shows("Sam: line 1"));
    for (int n = 2; n <= 5; ++n) EXPECT_TRUE(shows(QStringLiteral("%1: line %2").arg(n % 2 ? "Sam" : "You").arg(n))) << n;
    EXPECT_TRUE(shows("Posts (8)"));
    QStringList bubbles;
    for (QLabel* bubble : card->findChildren<QLabel*>("bubble"))
        if (bubble->isVisible()) bubbles.append(bubble->text());
    // The heading counts all eight posts, but the bubbles are the last five, oldest first.
    EXPECT_EQ(bubbles, QStringList({"Sam: post 4", "Sam: post 5", "Sam: post 6", "Sam: post 7", "Sam: post 8"}));

    lines.pop_back();
    putLines(*chat, Conversation::keyFor(8), lines);
    EXPECT_TRUE(test::waitUntil([&] { return shows("Sam: line 1"); })) << "five lines show whole";
}

TEST_F(FriendCardTest, WithoutTheChatHookATapFoldsAndWithItOpensTheChat) {
    // Set before show(), because the card is built from `sam`.
    sam.mutual = false;
    show();
    EXPECT_FALSE(ScreenProbe(card).find("Chat")) << "not mutual and no hook: no quick actions";
    // The header is found by its accessible name, which is label and subtitle together.
    ASSERT_TRUE(ScreenProbe(card).click("Sam, AB12 · Waiting for their yes"));
    EXPECT_TRUE(card->isOpen());
    ASSERT_TRUE(test::waitUntil([&] { return shows("Close"); }));
    ASSERT_TRUE(ScreenProbe(card).click("Close"));
    EXPECT_FALSE(card->isOpen());

    RouteStandIn chats(appRoutes::chat);
    // The first card was built without the route, so a new one takes its place. Deleting comes
    // first, as show() overwrites the pointer.
    delete card;
    show();
    // Sam is still not mutual: the route alone brings the button.
    ASSERT_TRUE(ScreenProbe(card).click("Chat"));
    ASSERT_EQ(chats.opened.size(), 1);
    EXPECT_EQ(chats.opened.first().value(appRoutes::userId).toLongLong(), 8);
}

TEST_F(FriendCardTest, NewThreadAndGroupsTogether) {
    RouteStandIn chats(appRoutes::chat);
    // Gives an argument of the chat opened last. Before any was opened the QVariant is invalid and
    // turns into an empty string or 0, so the checks below need no case for it.
    const auto opened = [&chats](const QString& argument) {
        return chats.opened.isEmpty() ? QVariant() : chats.opened.last().value(argument);
    };
    const auto openedThread = [&] { return opened(appRoutes::thread).toString(); };
    const auto openedGroup = [&] { return opened(appRoutes::groupId).toLongLong(); };
    const QString together = waitForTask(chat->memberGroups().create(QStringLiteral("Climbers"), {Json(8)}));
    const QString left = waitForTask(chat->memberGroups().create(QStringLiteral("Old crew"), {Json(8)}));
    // Both groups get the same two members and differ in the status alone, so that is what keeps
    // one of them out of the count.
    for (const QString& key : {together, left})
        chat->updateConversation(key, [&](const Conversation& group) {
            ConversationChanges changes;
            changes.memberNames = QMap<qint64, QString>{{7, "Robin"}, {8, "Sam"}};
            if (key == left) changes.groupStatus = QStringLiteral("left");
            return group.copyWith(changes);
        });
    show();
    openAll();
    EXPECT_TRUE(test::waitUntil([&] { return shows("Groups together (1)"); })) << "a group the member left is not counted"
                                                                               << ScreenProbe(card).texts().join("|").toStdString();

    // A cancelled name makes nothing; a name makes the thread and opens it.
    ScreenProbe probe(&window);
    ASSERT_TRUE(probe.click("New thread"));
    ASSERT_TRUE(test::waitUntil([&] { return probe.shows("New thread with Sam"); }));
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !probe.shows("New thread with Sam"); }));
    // Not even an empty conversation with Sam is left behind by the cancelled name.
    EXPECT_FALSE(chat->conversation(Conversation::keyFor(8)));
    ASSERT_TRUE(probe.click("New thread"));
    ASSERT_TRUE(test::waitUntil([&] { return probe.shows("New thread with Sam"); }));
    ASSERT_TRUE(probe.type("Its name", "Trips"));
    probe.press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !openedThread().isEmpty(); }));
    const Conversation* made = chat->conversation(Conversation::keyFor(8));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->madeThreads().size(), 1);
    // The chat was opened on the thread just made, not merely on the conversation.
    EXPECT_EQ(made->madeThreads().first().id, openedThread());
    EXPECT_EQ(made->madeThreads().first().name, "Trips");

    // The service refuses the group: its banner.
    service.injectFault("POST", "/api/groups", ServiceFault::answer(500, Json{{"error", "down"}}).times(1));
    ASSERT_TRUE(test::waitUntil([&] { return probe.shows("New group"); })) << "the card again once the chat stand-in closed";
    ASSERT_TRUE(probe.click("New group"));
    ASSERT_TRUE(test::waitUntil([&] { return probe.shows("New group with Sam"); }));
    ASSERT_TRUE(probe.type("Its name", "Walkers"));
    probe.press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return NotificationBar::lastLoggedText().startsWith("No group made: "); }));
    // The chat opened last is still the thread's, which has no group id, so no chat was opened for
    // the refused group.
    EXPECT_EQ(openedGroup(), 0);
    // The status above was set by comparing keys, which works only if the two groups have
    // different ones.
    EXPECT_NE(together, left);
}
