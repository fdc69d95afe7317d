// Jumping to a line, the chat menu by kind of chat, and picking lines, on a real page.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/page/chat_page_bars.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/jump/line_jump.h"
#include "chat_ui/src/page/picking/picked_lines.h"
#include "chat_ui/src/page/pins/pins_threads.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "toolkit/src/theme.h"
#include "ui/src/bars/velto_app_bar.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QClipboard>
#include <QGuiApplication>

namespace velto::testing {
namespace {

// The seconds set both the time and the server id, so lines made with rising seconds have the same
// order by either. For example, lineAt("b", 2) is two seconds after the base time and has server
// id 3; the added one keeps the id of second 0 from being 0.
ChatLine lineAt(const QString& id, qint64 seconds, bool fromMe = false) {
    ChatLine line;
    line.id = id;
    line.text = QStringLiteral("text of ") + id;
    line.at = Timestamp::fromMillis(1704067200000 + seconds * 1000);
    line.serverId = seconds + 1;
    line.fromMe = fromMe;
    return line;
}

class ChatPageJumpTest : public ChatPageTest {
protected:
    // This replaces the whole list of lines and does not append. A test that adds or changes a
    // line passes its full vector again.
    void putLines(const QString& key, const std::vector<ChatLine>& lines) {
        chat->updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(lines);
            return conversation.copyWith(changes);
        });
    }
    // The virtual clock moves one frame at a time with events run in between, because a jump seeks
    // its row over several frames and the list must be able to lay itself out between tries. One
    // large step would not give it that chance.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            time.advance(LineJump::frame);
            QCoreApplication::processEvents();
        }
    }
    // How far the row's middle is from the view's middle, or none when it is off screen.
    static std::optional<double> offCentre(ChatLineList& list, const QString& lineId) {
        const int row = list.lines().rowOfLine(lineId);
        const QRect rect = list.view().visualRect(list.lines().model()->index(row, 0));
        if (!rect.isValid()) return std::nullopt;
        // The halving is done in floating point, so an odd height keeps its half pixel. A row with
        // its middle at 280 in a view 600 high is 20 away.
        return std::abs(rect.center().y() - list.view().viewport()->height() / 2.0);
    }
};

TEST_F(ChatPageJumpTest, AJumpFarUpInALongChatReachesTheLineAndCentresIt) {
    for (const int total : {1000, 50000}) {
        // Each round has its own friend, 1005 and then 50005, so the second does not start from
        // the lines of the first.
        VeltoChatPage page = friendPage(5 + total);
        std::vector<ChatLine> lines;
        lines.reserve(std::size_t(total));
        // At 400 seconds apart, 216 lines fill a day, so the chats span between four and five days
        // and about 231 days. The product is computed as an int: the largest here is 49999 * 400 =
        // 19999600, well within its range.
        for (int i = 0; i < total; ++i) lines.push_back(lineAt(QStringLiteral("r%1").arg(i), i * 400));
        ChatPageView* view = openPage(page);
        putLines(view->state().key, lines);
        settle();
        ChatLineList* list = view->lineList();
        ASSERT_TRUE(list);
        // The target is the same distance from the newest line in both rounds: row 500 of 1000 and
        // row 49500 of 50000.
        const ChatLine target = lines[std::size_t(total - 500)];
        // The row must be off screen before the jump, or finding it in view afterwards would prove
        // nothing.
        EXPECT_FALSE(offCentre(*list, target.id));
        view->jumpTo(target);
        // This runs one frame more than the tries allowed below. A search that went on once a
        // frame without stopping would reach lastAttempt + 2 and break the limit of lastAttempt +
        // 1.
        frames(LineJump::lastAttempt + 2);
        EXPECT_LE(view->lineJump().attempts(), LineJump::lastAttempt + 1) << total;
        // The division drops any part of a frame, so the two extra frames let the centring run to
        // its end before the distance is measured.
        frames(int(LineJump::centring / LineJump::frame) + 2);
        const std::optional<double> away = offCentre(*list, target.id);
        ASSERT_TRUE(away) << total;
        EXPECT_LT(*away, 40) << total;
        EXPECT_EQ(list->state().highlighted, target.id);
        // The page is closed before the next round opens its own, so the two do not pile up on the
        // root.
        root->pop();
        settle();
    }
}

TEST_F(ChatPageJumpTest, ASecondJumpKeepsTheHighlightItsFullTimeAfterIt) {
    VeltoChatPage page = friendPage(5);
    std::vector<ChatLine> lines;
    for (int i = 0; i < 50; ++i) lines.push_back(lineAt(QStringLiteral("r%1").arg(i), i * 400));
    ChatPageView* view = openPage(page);
    putLines(view->state().key, lines);
    settle();
    ChatLineList* list = view->lineList();
    view->jumpTo(lines[10]);
    time.advance(std::chrono::milliseconds(1000));
    view->jumpTo(lines[20]);
    // This is 2700 ms after the first jump but 1700 after the second. A highlight timer left over
    // from the first jump would have run out by now and cleared the mark of r20.
    time.advance(std::chrono::milliseconds(1700));
    EXPECT_EQ(list->state().highlighted, QStringLiteral("r20"));
    // At 1850 ms after the second jump the mark is gone, so its time lies between 1700 and 1850
    // ms, counted from the latest jump.
    time.advance(std::chrono::milliseconds(150));
    EXPECT_TRUE(list->state().highlighted.isEmpty());
    // A line that is not shown is not scrolled to, but marked all the same.
    ChatLine gone = lineAt(QStringLiteral("gone"), 5);
    view->jumpTo(gone);
    frames(3);
    EXPECT_EQ(list->state().highlighted, QStringLiteral("gone"));
}

TEST_F(ChatPageJumpTest, TheChatMenuFollowsTheKindOfChatAndKeepsExtensionPlaces) {
    ChatPageView* view = openPage(friendPage(5));
    const ChatHandle& handle = view->handle();
    const Theme& theme = Theme::of(nullptr);
    // Each entry becomes "title=value" and the whole menu one string, so a single comparison
    // covers the words, the values and the order.
    const auto titles = [&](chat_page_bars::ChatMenuFacts facts, const std::vector<ChatMenuItem>& extensions = {}) {
        QStringList shown;
        for (const VeltoMenuItem& item : chat_page_bars::chatMenuItems(theme, facts, extensions, handle))
            shown << item.title + QLatin1Char('=') + item.value.toString();
        return shown.join(QLatin1Char(','));
    };
    // A menu entry depends on the facts given. The clear row needs exists, as the group case
    // without it shows, and a device chat gets its own "clearHere" and no mute.
    EXPECT_EQ(titles({.yourself = true, .exists = true}),
              "Search in this chat=search,Media=media,System Messages=system,Mute=mute,Show hints=hints,"
              "Clear or delete chat=clearOrDelete");
    EXPECT_EQ(titles({.pinned = true, .exists = true, .person = true}),
              "Search in this chat=search,Media=media,Pinned messages=pins,Threads=threads,Mute=mute,"
              "Chat settings=settings,Show hints=hints,Clear or delete chat=clearOrDelete");
    EXPECT_EQ(titles({.group = true}), "Search in this chat=search,Media=media,Mute=mute,Group info=group,Show hints=hints");
    EXPECT_EQ(titles({.device = true, .exists = true}),
              "Search in this chat=search,Media=media,Threads=threads,Show hints=hints,Clear on this device=clearHere");

    // No extension has the number -1, so this value means that nothing has run.
    int ran = -1;
    std::vector<ChatMenuItem> extensions;
    for (int i = 0; i < 3; ++i) {
        ChatMenuItem item{.icon = QStringLiteral("star"), .label = QStringLiteral("E%1").arg(i)};
        // The middle extension hides itself, to show whether the others keep their numbers.
        if (i == 1) item.shows = [](const ChatHandle&) { return false; };
        item.run = [&ran, i](QWidget*, const ChatHandle&) -> QCoro::Task<> {
            ran = i;
            co_return;
        };
        extensions.push_back(item);
    }
    // The value comes from the place in the full extension list, not from the place among those
    // shown: E2 stands second here and is still x2. Were the shown rows numbered, choosing E2
    // would run E1.
    EXPECT_EQ(titles({.group = true, .advanced = true}, extensions),
              "Search in this chat=search,Media=media,Mute=mute,Group info=group,E0=x0,E2=x2,Show hints=hints");
    // Without the advanced fact the extensions are left out altogether, whatever their own shows
    // function says.
    EXPECT_EQ(titles({.group = true}, extensions), "Search in this chat=search,Media=media,Mute=mute,Group info=group,Show hints=hints");
    // The subtitle tells a shared chat from one with a person.
    const auto clearRow = [&](bool person) {
        // The clear row is the last one whenever the chat exists, so back() finds it.
        return chat_page_bars::chatMenuItems(theme, {.exists = true, .person = person}, {}, handle).back().subtitle;
    };
    EXPECT_EQ(clearRow(false), "Clear it on all your devices");
    EXPECT_EQ(clearRow(true), "");

    // The titles above got the extensions as an argument. Running an entry passes only its value,
    // so the page has to find the list in the hooks.
    VeltoChatExtensions::hooks.chatMenuItems = extensions;
    waitForTask(view->runChatMenu(QStringLiteral("x2")));
    EXPECT_EQ(ran, 2);
    // These values have no number, a number past the three extensions, a negative one, no digits,
    // and another first letter. Each must run nothing; ran is reset every time so that an earlier
    // run cannot hide a new one.
    for (const char* ignored : {"x", "x9", "x-1", "xx", "y1"}) {
        ran = -1;
        waitForTask(view->runChatMenu(QString::fromLatin1(ignored)));
        EXPECT_EQ(ran, -1) << ignored;
    }
}

TEST(PickedLines, CopyingPrefixesAuthorsOnlyForBothSidesOrAGroup) {
    const auto author = [](const ChatLine& line) { return line.fromMe ? QStringLiteral("You") : QStringLiteral("Ann"); };
    std::vector<ChatLine> theirs{lineAt("a", 1), lineAt("b", 2), lineAt("c", 3)};
    EXPECT_EQ(copiedText(theirs, false, author), "text of a\ntext of b\ntext of c");
    std::vector<ChatLine> both = theirs;
    both.push_back(lineAt("d", 4, true));
    // A line without text still gets its row and its author, which is the "You: " at the end of
    // the copied text.
    both.back().text.clear();
    EXPECT_EQ(copiedText(both, false, author), "Ann: text of a\nAnn: text of b\nAnn: text of c\nYou: ");
    // In a group one line is enough for a prefix, while the three lines of a single friend above
    // go without.
    EXPECT_EQ(copiedText({lineAt("g", 1)}, true, author), "Ann: text of g");
    EXPECT_EQ(copiedWords(1), "Copied.");
    EXPECT_EQ(copiedWords(3), "Copied 3 messages.");
}

TEST(PickedLines, TheDeleteQuestionAndItsOutcome) {
    EXPECT_EQ(deleteTitle(1), "Delete this message?");
    EXPECT_EQ(deleteTitle(4), "Delete 4 messages?");
    EXPECT_TRUE(deleteWords(true).startsWith("They are deleted from this device"));
    EXPECT_TRUE(deleteWords(false).startsWith("Yours they have not seen"));
    // The first number counts lines deleted for both and the second those deleted from this device
    // only; a count of zero drops its part of the sentence. With true as the first argument the
    // words speak of this device alone, even for the counts 2 and 0.
    EXPECT_EQ(deletedWords(false, 1, 1), "1 deleted for both, 1 from this device only.");
    EXPECT_EQ(deletedWords(false, 2, 0), "Deleted for both.");
    EXPECT_EQ(deletedWords(false, 0, 3), "Deleted from this device.");
    EXPECT_EQ(deletedWords(true, 2, 0), "Deleted from this device.");
}

TEST_F(ChatPageJumpTest, PickingCopiesTheLinesAndEndsWithEscape) {
    VeltoChatPage page = friendPage(5);
    std::vector<ChatLine> lines{lineAt("a", 1), lineAt("b", 2, true), lineAt("c", 3)};
    // A notice cannot be picked, so of these three lines only two can be selected.
    lines[2].notice = true;
    ChatPageView* view = openPage(page);
    putLines(view->state().key, lines);
    settle();
    ScreenProbe probe(root.get());
    view->setPicking(true);
    settle();
    // The bar is asked of the view at every check and not kept, since a redraw of the frame puts a
    // new one in its place.
    EXPECT_EQ(qobject_cast<VeltoAppBar*>(view->topBar())->title(), "0 selected");
    for (const char* name : {"Copy the text", "Delete"}) {
        QAccessibleInterface* button = probe.find(QString::fromLatin1(name), QAccessible::Button);
        ASSERT_TRUE(button) << name;
        // With nothing picked the buttons are still there to be found, but disabled, so there is
        // no empty copy or delete.
        EXPECT_TRUE(button->state().disabled) << name;
    }
    // Select all leaves the notice out.
    ASSERT_TRUE(probe.click(QStringLiteral("Select all"), QAccessible::Button));
    settle();
    EXPECT_EQ(qobject_cast<VeltoAppBar*>(view->topBar())->title(), "2 selected");
    ASSERT_TRUE(probe.click(QStringLiteral("Copy the text"), QAccessible::Button));
    settle();
    // The picked lines come from both sides, so each gets its author. The friend's name is taken
    // from the page, as the chat and not the test decides it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->authorOf(lines[0]) + ": text of a\nYou: text of b");
    // Copying ends the picking. That is an absent set and not an empty one: "0 selected" above was
    // picking with nothing chosen yet.
    EXPECT_FALSE(view->state().picked);

    // Setting a picked line is enough to start picking again, without a call to setPicking first.
    view->setPicked({QStringLiteral("a")});
    settle();
    QTest::keyClick(view->topBar(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->state().picked);
}

TEST_F(ChatPageJumpTest, PinnedLinesAreCountedNewestFirstWhateverTheThread) {
    VeltoChatPage page = friendPage(5);
    std::vector<ChatLine> lines{lineAt("a", 1), lineAt("b", 2), lineAt("c", 3)};
    lines[0].pinned = true;
    lines[2].pinned = true;
    // The newest pin lies in a thread and has no text. It must still be counted and come first,
    // and the strip shows "Pinned message" in place of its missing words.
    lines[2].threads = {QStringLiteral("trip")};
    lines[2].text.clear();
    ChatPageView* view = openPage(page);
    putLines(view->state().key, lines);
    settle();
    const std::vector<ChatLine> pinned = pinnedLines(*chat->conversation(view->state().key));
    ASSERT_EQ(pinned.size(), 2u);
    EXPECT_EQ(pinned[0].id, "c");
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("Pinned: Pinned message, 2 pinned")));
}

TEST_F(ChatPageJumpTest, ANewLineLeavesThePinnedStripAndItsFocusAndANewPinRewritesIt) {
    VeltoChatPage page = friendPage(5);
    std::vector<ChatLine> lines{lineAt("a", 1), lineAt("b", 2)};
    lines[0].pinned = true;
    ChatPageView* view = openPage(page);
    putLines(view->state().key, lines);
    settle();
    ScreenProbe probe(root.get());
    // A QPointer becomes null when its widget is destroyed, so the later checks can tell a strip
    // that was kept from a new one with the same words.
    QPointer<QWidget> strip = probe.widget(QStringLiteral("Pinned: text of a"));
    ASSERT_TRUE(strip) << probe.describe().toStdString();
    strip->setFocus();
    ASSERT_TRUE(strip->hasFocus());

    // The added line is not pinned, so the strip has nothing new to show. Rebuilding it would take
    // the keyboard focus away from the member.
    lines.push_back(lineAt("c", 3));
    putLines(view->state().key, lines);
    settle();
    ASSERT_TRUE(strip) << "the strip was made anew";
    EXPECT_TRUE(strip->hasFocus());

    // Now the newest pin changes, so the words must follow it, and the count appears because there
    // are two pins.
    lines[2].pinned = true;
    putLines(view->state().key, lines);
    settle();
    EXPECT_TRUE(probe.shows(QStringLiteral("Pinned: text of c, 2 pinned")));
    EXPECT_FALSE(probe.shows(QStringLiteral("Pinned: text of a")));
}

TEST_F(ChatPageJumpTest, AThreadNarrowsTheListAndAJumpOutsideItLeavesIt) {
    VeltoChatPage page = friendPage(5);
    ChatPageView* view = openPage(page);
    const QString key = view->state().key;
    // The thread is made before the lines, because the line that belongs to it must carry the id
    // it is given here.
    const ChatThread trip = chat->threads().add(key, QStringLiteral("Trip"));
    std::vector<ChatLine> lines{lineAt("a", 1), lineAt("b", 2)};
    lines[1].threads = {trip.id};
    putLines(key, lines);
    settle();
    view->openThread(trip.id);
    settle();
    ChatLineList* list = view->lineList();
    // A line that the open thread leaves out has no row at all, which the list reports as -1.
    EXPECT_EQ(list->lines().rowOfLine("a"), -1);
    EXPECT_GE(list->lines().rowOfLine("b"), 0);
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("Trip")));
    // A friend chat's thread closes for a line of the main chat.
    view->jumpTo(lines[0]);
    frames(3);
    EXPECT_FALSE(view->state().threadId);
    EXPECT_GE(list->lines().rowOfLine("a"), 0);
    EXPECT_EQ(list->state().highlighted, "a");
}

TEST_F(ChatPageJumpTest, TheTitleOfAMutedChatWithAStrangerShowsTheMarkAndTheRequestButton) {
    ChatPageView* view = openPage(friendPage(5));
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows(QStringLiteral("Send Friend Request")));
    // The mark must be missing first, so that its showing later can only come from the change to
    // the conversation.
    EXPECT_FALSE(probe.shows(QStringLiteral("Muted")));
    chat->updateConversation(view->state().key, [](const Conversation& conversation) {
        ConversationChanges changes;
        changes.muted = true;
        return conversation.copyWith(changes);
    });
    settle();
    EXPECT_TRUE(probe.shows(QStringLiteral("Muted")));
}

TEST_F(ChatPageJumpTest, TheRequestButtonOfAStrangerFitsTheBarAtEveryWidth) {
    // At 360 the words do not fit beside the name: the button keeps only its icon, and its
    // words stay what a screen reader hears.
    for (const int width : {360, 1000}) {
        SCOPED_TRACE(width);
        // The root gets its width before the page opens, so the bar is laid out for that width
        // from the start.
        root->resize(width, 760);
        QPointer<ChatPageView> view = openPage(friendPage(5));
        ScreenProbe probe(root.get());
        QAccessibleInterface* found = probe.find(QStringLiteral("Send Friend Request"));
        ASSERT_TRUE(found);
        auto* button = qobject_cast<QPushButton*>(found->object());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Send Friend Request"));
        // The room for words is what the icon leaves of the button. An empty text has width 0 and
        // fits as well, so the check after this one is what tells the two widths apart.
        const int room = button->width() - button->iconSize().width();
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room) << button->text().toStdString();
        EXPECT_EQ(button->text().isEmpty(), width == 360);
        // The button's corner is mapped into the bar's own coordinates, so that contains() catches
        // a button that is partly pushed over the edge.
        const QRect onBar(button->mapTo(view->topBar(), QPoint()), button->size());
        EXPECT_TRUE(view->topBar()->rect().contains(onBar));
        const QWidget* name = view->topBar()->findChild<QWidget*>(QStringLiteral("chatName"));
        ASSERT_TRUE(name);
        EXPECT_GE(name->width(), 64) << "the name keeps its room";
        root->pop();
        settle();
    }
}

TEST_F(ChatPageJumpTest, TheListsOwnQuoteAndSearchTapsJumpThroughThePage) {
    ChatPageView* view = openPage(friendPage(5));
    std::vector<ChatLine> lines;
    for (int i = 0; i < 40; ++i) lines.push_back(lineAt(QStringLiteral("r%1").arg(i), i * 400));
    // The last line, r39, quotes r2, which is 37 rows further up, so a tap on the quote has a real
    // way to go.
    lines.back().replyTo = ChatReply::of(lines[2]);
    putLines(view->state().key, lines);
    settle();
    ChatLineList* list = view->lineList();
    ASSERT_TRUE(list);
    // A click on the row's area, as a member taps it.
    const auto touch = [this, list](const QString& lineId, RowAction action) {
        const int row = list->lines().rowOfLine(lineId);
        ASSERT_GE(row, 0);
        const QRect rect = list->view().visualRect(list->lines().model()->index(row, 0));
        ASSERT_TRUE(rect.isValid()) << "the row is on screen";
        for (const HitArea& hit : list->view().layoutOf(row).hits) {
            if (hit.action != action) continue;
            // The hit areas are measured from the row's own corner, so the row's place in the view
            // is added to get the point to click.
            const QPoint at = rect.topLeft() + hit.rect.center().toPoint();
            time.advance(std::chrono::seconds(1));  // a tap right after a scroll is ignored
            QTest::mouseClick(list->view().viewport(), Qt::LeftButton, {}, at);
            return;
        }
        FAIL() << "no such touch on the row";
    };
    struct Case {
        const char* name;
        QString searched;
        QString tapped;
        RowAction action;
        QString shown;
    };
    // The empty search leaves r39 in the list, where its quote can be tapped. Searching "r7"
    // matches only the text of r7, since the ids run from r0 to r39.
    for (const Case& c : {Case{"quote", "", "r39", RowAction::quote, "r2"}, Case{"search result", "r7", "r7", RowAction::tap, "r7"}}) {
        SCOPED_TRACE(c.name);
        list->openSearch();
        QTest::keyClicks(list->findChild<QLineEdit*>(), c.searched);
        settle();
        touch(c.tapped, c.action);
        frames(LineJump::lastAttempt + 2);
        EXPECT_FALSE(list->state().searching) << "the page's jump leaves the search";
        EXPECT_EQ(list->state().highlighted, c.shown);
        EXPECT_GE(view->lineJump().attempts(), 1) << "the page's jump seeks the row";
        // Some frames have already gone by since the jump, so moving on by the full highlight time
        // is sure to pass its end.
        time.advance(LineJump::highlightFor);
        EXPECT_TRUE(list->state().highlighted.isEmpty()) << "the page's timer ends the highlight";
    }
}

}  // namespace
}  // namespace velto::testing
