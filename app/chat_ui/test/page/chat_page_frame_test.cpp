// The conversation page's frame: the bar colour by kind of chat and thread, which bar actions
// stand on the bar and which only in the bolt, the rows of a friend's chat, and the picking bar.
#include "chat_ui/src/chat_bar/chat_bar_choice.h"
#include "chat_ui/src/page/chat_page_bars.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "toolkit/src/theme.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/velto_colours.h"

namespace velto::testing {
namespace {

// The id doubles as the name, since the cases below differ only by id: "trip" stands for an
// ordinary thread, and "disappearing" for the one whose colour must leave the bar alone.
ChatThread threadOf(const QString& id) {
    ChatThread thread;
    thread.id = id;
    thread.name = id;
    return thread;
}

// barColour takes just the theme and the facts, so no page is opened and the theme is asked for
// without a widget. The three colours differ, so a wrong source cannot pass for the right one.
TEST(ChatPageBars, TheBarColourByKindOfChatAndThread) {
    const Theme& theme = Theme::of(nullptr);
    const QColor self(0x11, 0x22, 0x33), look(0x44, 0x55, 0x66), friendColour(0xE5, 0x39, 0x35);
    using chat_page_bars::BarFacts;
    // A friend's own colour wins over the look's bar colour and goes through veltoTint at 0.8.
    // Without a friend colour the look's colour is used as it is.
    const QColor plainFriend = chat_page_bars::barColour(theme, BarFacts{.selfBar = self, .lookBar = look, .friendColour = friendColour});
    EXPECT_EQ(plainFriend, veltoTint(theme, friendColour, 0.8));
    EXPECT_EQ(chat_page_bars::barColour(theme, BarFacts{.selfBar = self, .lookBar = look}), look);
    // A friend colour is filled in here on purpose: the group flag has to make the look's colour
    // win all the same.
    EXPECT_EQ(chat_page_bars::barColour(theme, BarFacts{.group = true, .selfBar = self, .lookBar = look, .friendColour = friendColour}), look);
    // A thread's colour is laid over a friend's bar, never over Yourself's nor for the
    // disappearing thread.
    const QColor inThread = chat_page_bars::barColour(
        theme, BarFacts{.selfBar = self, .lookBar = look, .friendColour = friendColour, .thread = threadOf("trip")});
    // Only a difference is asked for, so the strength of the blend can change without touching
    // this test.
    EXPECT_NE(inThread, plainFriend);
    // The thread is "trip", which does change a friend's bar, so this result comes from the self
    // flag and not from the kind of thread.
    EXPECT_EQ(chat_page_bars::barColour(theme, BarFacts{.self = true, .selfBar = self, .lookBar = look, .thread = threadOf("trip")}), self);
    EXPECT_EQ(chat_page_bars::barColour(
                  theme, BarFacts{.selfBar = self, .lookBar = look, .friendColour = friendColour, .thread = threadOf("disappearing")}),
              plainFriend);
}

class ChatPageFrameTest : public ChatPageTest {};

// Covers two separate filters: an item's own shows() decides whether it is offered for this chat,
// and ChatBarChoice then decides which offered items stand on the bar.
TEST_F(ChatPageFrameTest, HiddenBarActionsStayInTheBoltAndLiveLocationWaitsToBePutOn) {
    ChatMenuItem call{.icon = QStringLiteral("call"), .label = QStringLiteral("Call")};
    ChatMenuItem live{.icon = QStringLiteral("share_location"), .label = ChatBarChoice::liveLocation};
    // Its shows() refuses, so the item must be missing from offered as well as from onBar. The
    // other two set no shows() and are offered.
    ChatMenuItem never{.icon = QStringLiteral("block"), .label = QStringLiteral("Never"), .shows = [](const ChatHandle&) { return false; }};
    ChatBarChoice choice(prefs);
    ChatPageView* view = openPage(friendPage(5));
    const ChatHandle& handle = view->handle();
    chat_page_bars::BarActions actions = chat_page_bars::barActions({call, live, never}, handle, choice);
    QStringList offered, onBar;
    for (const auto& item : actions.offered) offered << item.label;
    for (const auto& item : actions.onBar) onBar << item.label;
    EXPECT_EQ(offered, (QStringList{"Call", "Live location"}));
    EXPECT_EQ(onBar, QStringList{"Call"});
    // Swaps the defaults: Call, on the bar until hidden, is taken off, and Live location, off the
    // bar until shown, is put on.
    prefs.setTextList(ChatBarChoice::hiddenKey, {QStringLiteral("Call")});
    prefs.setTextList(ChatBarChoice::shownKey, {ChatBarChoice::liveLocation});
    ChatBarChoice chosen(prefs);
    actions = chat_page_bars::barActions({call, live}, handle, chosen);
    // Stops here on a wrong count, because the next line reads element 0.
    ASSERT_EQ(actions.onBar.size(), 1u);
    EXPECT_EQ(actions.onBar[0].label, ChatBarChoice::liveLocation);
    // Hiding Call takes it off the bar only. It still counts among the offered items, so the bolt
    // can list it.
    EXPECT_EQ(actions.offered.size(), 2u);
}

TEST_F(ChatPageFrameTest, TheBarNamesTheChatAndPickingTakesItsPlaceUntilBack) {
    ChatPageView* view = openPage(friendPage(5));
    ScreenProbe probe(root.get());
    auto* bar = qobject_cast<VeltoAppBar*>(view->topBar());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(probe.shows(QStringLiteral("Actions, and Edit")));
    EXPECT_TRUE(probe.shows(QStringLiteral("More")));
    EXPECT_FALSE(view->catchingUpBar()->isVisible());

    view->setPicking(true);
    settle();
    // topBar() is asked again instead of reusing the pointer from above, because picking puts
    // another bar in that place. Nothing has been picked yet, hence the zero.
    EXPECT_EQ(qobject_cast<VeltoAppBar*>(view->topBar())->title(), QStringLiteral("0 selected"));
    EXPECT_FALSE(probe.shows(QStringLiteral("Actions, and Edit")));
    // A back action ends the picking; the page stays.
    EXPECT_FALSE(view->goBack());
    ASSERT_TRUE(probe.click(QStringLiteral("Done"), QAccessible::Button));
    settle();
    EXPECT_FALSE(view->state().picked);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(probe.shows(QStringLiteral("Actions, and Edit")));
}

TEST_F(ChatPageFrameTest, OnlyAFriendsChatHasTheRowsAboveTheLines) {
    for (const bool friendChat : {true, false}) {
        // A default page with yourself set is the chat without rows, and friendPage(5) is the one
        // with them.
        VeltoChatPage page = friendChat ? friendPage(5) : VeltoChatPage{};
        page.yourself = !friendChat;
        ChatPageView* view = openPage(page);
        const QWidget* rows = view->findChild<QWidget*>(QStringLiteral("rowsAboveLines"));
        ASSERT_TRUE(rows);
        // The container exists in both chats, so its presence proves nothing. Only direct children
        // are counted: more than zero for a friend, none for Yourself.
        EXPECT_EQ(rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() > 0, friendChat) << friendChat;
        // Removes this round's page before the next one opens.
        root->pop();
        settle();
    }
}

}  // namespace
}  // namespace velto::testing
