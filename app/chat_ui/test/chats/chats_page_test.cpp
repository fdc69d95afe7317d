// The chats page offscreen on the app's chat engine with nobody signed in: its rows in order,
// an arriving line moving one row, search and the unread filter, the clear-all banners, and
// the Yourself thread log with its export.
#include "account/src/services/blocked_members.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/server_profile.h"
#include "account/src/services/velto_account.h"
#include "chat_services/src/chats/chat_timed_ends.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_list_model.h"
#include "chat_ui/src/chats/chats_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/chats_row_delegate.h"
#include "chat_ui/src/chats/chats_row_words.h"
#include "chat_ui/src/chats/colour_cards.h"
#include "chat_ui/src/chats/new_chat_sheet.h"
#include "chat_ui/src/chats/yourself_thread_page.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "first_frames.h"
#include "media/src/ui/save_file_to_device.h"
#include "members/src/member_batteries.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "platform/test/private_temporary.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/pull_to_refresh.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/unread_filter.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include "route_stand_in.h"
#include "wait_for_calls.h"
#include "screen_probe.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include <QTest>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>

namespace velto {
namespace {

// Builds a line whose id, words, server id and time all follow from its arguments. Minute 20 gives
// serverId 1020 and a time 1,200,000 ms after the fixed base, so a higher minute is a newer line
// and the tests set the order of chats through it. An unseen line counts as the other person's and
// a seen one as the member's own, which is why seen lines read "You: " in the rows. Two lines
// given the same minute share a server id and a time.
ChatLine lineAt(const QString& id, qint64 minute, bool unseen, QStringList threads = {}) {
    ChatLine line;
    line.id = id;
    line.text = QStringLiteral("words of ") + id;
    line.serverId = 1000 + minute;
    line.at = Timestamp::fromMillis(1704067200000 + minute * 60000);
    line.fromMe = !unseen;
    line.threads = std::move(threads);
    return line;
}

// Starts each test from the same two chats: u2 with an unseen line at minute 20 and u3 with an own
// line at minute 10, so u2 stands above u3. The engine is one instance shared by the whole
// process, so the constructor empties it before adding anything. Pins, drafts, colours and blocked
// members live in other shared instances that this class does not reset; tests that change those
// put them back themselves where it matters.
class ChatsPageTest : public ::testing::Test {
protected:
    ChatsPageTest() : prefs(dir.filePath("preferences.json")) {
        // Both label hooks answer "Friend N" for any id, so the expected row texts can be written
        // out without an account or a friends list. Tests that rename someone replace labelOf
        // again with a lambda over a local variable.
        VeltoChat::hooks.labelOf = [](qint64 userId) { return QStringLiteral("Friend %1").arg(userId); };
        VeltoChat::hooks.friendLabel = [](qint64 userId) -> std::optional<QString> { return QStringLiteral("Friend %1").arg(userId); };
        // Emptied as at a sign-out: forgetting each chat would keep what the engine remembers
        // beside them, such as the lines removed on this device, which it would refuse again.
        waitForTask(engine().clear());
        // The conversation is made before its line is added, the same order the tests follow for
        // each further member they bring in.
        engine().conversationWith(2);
        engine().conversationWith(3);
        engine().addLine(QStringLiteral("u2"), lineAt(QStringLiteral("m2"), 20, true));
        engine().addLine(QStringLiteral("u3"), lineAt(QStringLiteral("m3"), 10, false));
    }
    static VeltoChat& engine() { return VeltoChat::instance(); }
    // Reads the rows as a screen reader would, one string for each row with the name, the marks,
    // the last words and the unseen count. Comparing these strings checks order and content at
    // once, for example "Friend 2, words of m2, 1 unseen".
    QStringList rows(ChatsPage& page) {
        QStringList out;
        for (int i = 0; i < page.model().rowCount(); ++i)
            out << page.model().data(page.model().index(i), Qt::AccessibleTextRole).toString();
        return out;
    }

    // These guards are members, so they are built before the constructor's body replaces the label
    // hooks, and what they put back is the state from before the test. Tests can therefore assign
    // to these four sets of hooks and leave them. Hooks of other classes, such as MemberPicture or
    // SaveFileDialog, are not covered here and need a guard in the test that sets them.
    ScopedRestore<VeltoChat::Hooks> chatHooks{VeltoChat::hooks};
    ScopedRestore<ChatsListSources::Hooks> listSources{ChatsListSources::hooks};
    ScopedRestore<VeltoFriendColours::Hooks> colourHooks{VeltoFriendColours::hooks};
    ScopedRestore<VeltoChatHooks::Hooks> chatUiHooks{VeltoChatHooks::hooks};
    // Declared before the preferences because their path is taken from it in the initialiser list.
    // Members are destroyed in reverse order, so the preferences also go before the folder that
    // holds their file.
    QTemporaryDir dir;
    Preferences prefs;
};

TEST_F(ChatsPageTest, AnArrivingLineMovesThatChatToTheTopWithItsMark) {
    ChatsPage page(nullptr, {}, prefs);
    EXPECT_EQ(rows(page), (QStringList{"Friend 2, words of m2, 1 unseen", "Friend 3, You: words of m3"}));
    // The spies are made after the page has its first rows, so they count what the arriving line
    // causes and not the first build. Minute 30 is newer than u2's minute 20, so u3 goes from row
    // 1 to row 0.
    QSignalSpy moved(&page.model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&page.model(), &QAbstractItemModel::modelReset);
    engine().addLine(QStringLiteral("u3"), lineAt(QStringLiteral("m3b"), 30, true));
    EXPECT_EQ(rows(page), (QStringList{"Friend 3, words of m3b, 1 unseen", "Friend 2, words of m2, 1 unseen"}));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(page.model().conversationOf(page.model().rowAt(0))->unseen(), 1);
}

// One chat moving up or down past several others is one moved row: the row the member is on
// stays on its chat and every row reads its own chat.
TEST_F(ChatsPageTest, OneChatMovingPastOthersIsOneMovedRow) {
    // Peers 4 and 5 get own lines at minutes 40 and 50. With u2 at 20 and u3 at 10 the order from
    // the top is u5, u4, u2, u3, which the assertion below confirms before any step relies on it.
    for (int peer = 4; peer <= 5; ++peer) {
        engine().conversationWith(peer);
        engine().addLine(Conversation::keyFor(peer), lineAt(QStringLiteral("m%1").arg(peer), peer * 10, false));
    }
    ChatsPage page(nullptr, {}, prefs);
    const auto titles = [&] {
        QStringList out;
        for (int i = 0; i < page.model().rowCount(); ++i) out << page.model().conversationOf(page.model().rowAt(i))->key();
        return out;
    };
    ASSERT_EQ(titles(), (QStringList{"u5", "u4", "u2", "u3"}));
    // A persistent index is carried along by the model's own move notices. If a move were
    // announced with the wrong source or destination row, the rows could still read correctly
    // while this index pointed at another chat, so it is checked after each step.
    const QPersistentModelIndex onU4 = page.model().index(1);
    struct Step {
        QString key;
        std::vector<ChatLine> lines;
        QStringList order;
    };
    // Each step replaces all the lines of one chat, so its time is that of the one new line. From
    // u5 at 50, u4 at 40, u2 at 20 and u3 at 10, the steps take u3 to 60, then u3 to 5, then u2 to
    // 45, which falls between u5 and u4. The steps build on each other and cannot be reordered on
    // their own.
    const std::vector<Step> steps{
        // up from the bottom to the top
        {"u3", {lineAt("m3c", 60, true)}, {"u3", "u5", "u4", "u2"}},
        // down from the top to the bottom
        {"u3", {lineAt("m3d", 5, false)}, {"u5", "u4", "u2", "u3"}},
        // up past one
        {"u2", {lineAt("m2c", 45, false)}, {"u5", "u2", "u4", "u3"}},
    };
    for (const Step& step : steps) {
        // Made again for each step, so the counts below are for that step alone.
        QSignalSpy moved(&page.model(), &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&page.model(), &QAbstractItemModel::modelReset);
        // The engine hands over the present conversation and takes back a changed copy. Only the
        // lines are set in the changes, so the key and the other fields stay as they were.
        engine().updateConversation(step.key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(step.lines);
            return conversation.copyWith(changes);
        });
        EXPECT_EQ(titles(), step.order) << step.key.toStdString();
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(page.model().conversationOf(page.model().rowAt(onU4.row()))->key(), "u4");
    }
    // After the last step u2 is at row 1 and its one line is the member's own, hence "You: " and
    // no unseen count.
    EXPECT_EQ(rows(page)[1], QStringLiteral("Friend 2, You: words of m2c"));
}

// A change to one chat is taken into the rows in place; after each, the rows are those a page
// built afresh shows, among pins, circles slotted in by time and friends without a chat.
TEST_F(ChatsPageTest, AChangeToOneChatLeavesTheRowsOfAFreshBuild) {
    // Peers 4 to 7 stand at minutes 40, 50, 60 and 70, and the extra line takes u6 to 65. The
    // circles below are given minutes 15, 35 and 55, so they fall between chats and a moving chat
    // has rows of another kind to pass.
    for (int peer = 4; peer <= 7; ++peer) {
        engine().conversationWith(peer);
        engine().addLine(Conversation::keyFor(peer), lineAt(QStringLiteral("m%1").arg(peer), peer * 10, false));
    }
    engine().addLine(QStringLiteral("u6"), lineAt(QStringLiteral("m6b"), 65, false));
    const auto at = [](qint64 minute) { return Timestamp::fromMillis(1704067200000 + minute * 60000); };
    ChatsListSources::hooks.circles = [at] {
        return QList<ListedCircle>{{1, QStringLiteral("Early"), at(15), 3}, {2, QStringLiteral("Middle"), at(35), 3},
                                   {3, QStringLiteral("Late"), at(55), 3}};
    };
    // The watchers take the callback and drop it, so neither circles nor friends can cause a
    // rebuild. Whatever the rows show after a step comes from the chat's own change.
    ChatsListSources::hooks.watchCircles = [](QObject*, std::function<void()>) {};
    ChatsListSources::hooks.friends = [] {
        return QList<ListedFriend>{{50, QStringLiteral("Friend 50")}, {51, QStringLiteral("Friend 51")}};
    };
    ChatsListSources::hooks.watchFriends = [](QObject*, std::function<void()>) {};
    ChatPins& pins = ChatPins::instance();
    // The pins are shared by the process and toggle() flips whatever is there. The test therefore
    // pins u5 only if it was not pinned, and the guard undoes just that, even when an assertion
    // ends the test early.
    const bool wasPinned = pins.contains(QStringLiteral("u5"));
    if (!wasPinned) pins.toggle(QStringLiteral("u5"));
    const auto unpin = qScopeGuard([&] {
        if (!wasPinned && pins.contains(QStringLiteral("u5"))) pins.toggle(QStringLiteral("u5"));
    });
    // Writes each row's identity beside what the row leads to: the chat's key and number of lines,
    // the circle's id or the friend's id. A row that kept its identity but pointed at a
    // neighbour's chat after a move would differ here, though its place in the list looked right.
    const auto rowsOf = [](const ChatsListModel& model) {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i) {
            const ChatsRow& row = model.rowAt(i);
            const Conversation* chat = model.conversationOf(row);
            const ListedCircle* circle = model.circleOf(row);
            const ListedFriend* person = model.friendOf(row);
            out << row.identity + QLatin1Char('=') +
                       (chat ? chat->key() + QLatin1Char('/') + QString::number(chat->lines().size())
                        : circle ? QString::number(circle->id)
                        : person ? QString::number(person->userId)
                                 : QString());
        }
        return out;
    };
    ChatsPage page(nullptr, {}, prefs);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps run on from one another against the same page. In the second, u2 reaches minute
    // 55, the very time of the circle Late, and the circle is to stay above it. In the fourth, u5
    // gets the newest line of all and yet keeps its place, since it is pinned.
    const std::vector<Step> steps{
        {"up past a circle and two chats", [&] { engine().addLine("u3", lineAt("m3b", 50, true)); }},
        {"as new as a circle: the circle stays first", [&] { engine().addLine("u2", lineAt("m2b", 55, true)); }},
        {"to the top", [&] { engine().addLine("u4", lineAt("m4b", 90, false)); }},
        {"the pinned chat, in its place", [&] { engine().addLine("u5", lineAt("m5b", 95, true)); }},
        {"in its place at the top", [&] { engine().addLine("u4", lineAt("m4c", 91, true)); }},
        {"down to the last chat, past the circles", [&] { engine().removeHere("u6", {"m6b", "m6"}); }},
        {"down past one", [&] { engine().removeHere("u4", {"m4b", "m4c"}); }},
    };
    for (const Step& step : steps) {
        QSignalSpy reset(&page.model(), &QAbstractItemModel::modelReset);
        QSignalSpy moved(&page.model(), &QAbstractItemModel::rowsMoved);
        step.change();
        // Built from the engine after the change, so it has no earlier rows to adjust. It is the
        // reference: the long-lived page must reach the same rows by changing its own.
        ChatsPage fresh(nullptr, {}, prefs);
        EXPECT_EQ(rowsOf(page.model()).join(" | ").toStdString(), rowsOf(fresh.model()).join(" | ").toStdString()) << step.what;
        EXPECT_EQ(rows(page).join(" | ").toStdString(), rows(fresh).join(" | ").toStdString()) << step.what;
        EXPECT_EQ(reset.count(), 0) << step.what;
        // At most one move, not exactly one, because some steps leave the chat where it is, such
        // as the new line in the pinned chat.
        EXPECT_LE(moved.count(), 1) << step.what;
    }
}

// The list makes the engine's one move in its own chats, or takes the engine's new list while
// another holder keeps the chats it showed: either way each row reads the engine's very chat, as
// a page built afresh does, and what the holder keeps stays as it was.
TEST_F(ChatsPageTest, AOneChatMoveGivesTheChatsOfAFreshBuildWithOrWithoutAHolder) {
    for (int peer = 4; peer <= 6; ++peer) {
        engine().conversationWith(peer);
        engine().addLine(Conversation::keyFor(peer), lineAt(QStringLiteral("m%1").arg(peer), peer * 10, false));
    }
    // Names each row's chat and adds "(stale)" when the row's fields are not the very object the
    // engine lists. Addresses are compared and not contents, so a row that reads an equal but
    // separate copy is caught too.
    const auto chatsOf = [](const ChatsListModel& model) {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i) {
            const Conversation* chat = model.conversationOf(model.rowAt(i));
            // Kept in a local so that both iterators passed to the search, and the end it is
            // compared with, belong to the same list.
            const QList<Conversation> listed = VeltoChat::instance().listed();
            const auto same = std::find_if(listed.begin(), listed.end(), [&](const Conversation& c) { return &c.fields() == &chat->fields(); });
            out << chat->key() + (same == listed.end() ? "(stale)" : "");
        }
        return out;
    };
    // Writes each chat's key with the address of its fields. Taken before and after a step, the
    // two lists differ if the held list was reordered or one of its chats was replaced, even by
    // one with equal contents.
    const auto objectsOf = [](const QList<Conversation>& chats) {
        QStringList out;
        for (const Conversation& chat : chats) out << chat.key() + "@" + QString::number(quintptr(&chat.fields()), 16);
        return out;
    };
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding ? "the engine's list held" : "nothing held");
        ChatsPage page(nullptr, {}, prefs);
        const std::vector<std::function<void()>> steps{
            [&] { engine().addLine("u3", lineAt("m3x", 70, true)); },  // bottom to top
            [&] { engine().addLine("u3", lineAt("m3y", 71, true)); },  // in place at the top
            [&] { engine().removeHere("u3", {"m3x", "m3y"}); },        // top to bottom
            [&] { engine().addLine("u4", lineAt("m4x", 55, false)); }, // up past one
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            // QList shares its data between copies until one of them is changed. Holding a copy
            // here means the list's data has another owner during the step, so a move made in
            // place has to leave this copy alone. In the first pass the held list is empty and the
            // check on it holds trivially.
            const QList<Conversation> held = holding ? engine().listed() : QList<Conversation>();
            // Noted before the step runs; the strings do not depend on the list, so they still
            // tell what it was afterwards.
            const QStringList heldWas = objectsOf(held);
            QSignalSpy reset(&page.model(), &QAbstractItemModel::modelReset);
            steps[i]();
            ChatsPage fresh(nullptr, {}, prefs);
            EXPECT_EQ(chatsOf(page.model()), chatsOf(fresh.model())) << "step " << i;
            EXPECT_EQ(rows(page), rows(fresh)) << "step " << i;
            EXPECT_EQ(reset.count(), 0) << "step " << i;
            EXPECT_EQ(objectsOf(held), heldWas) << "step " << i;
        }
    }
}

// The list keeps the places it laid out while a row moves among rows as tall as it, and lays
// the rows out again when it passes a shorter one: either way every row stands where a page
// laid out afresh puts it, and the row the member is on follows its chat.
TEST_F(ChatsPageTest, AMovedRowStandsWhereAFreshLayoutPutsEveryRow) {
    // The unseen line in the thread Trip takes u2 to minute 25 and gives it a threads link row
    // below it, which is the shorter row. The rows from the top are u2, its link, u3 at 10 and u4
    // at 5.
    const ChatThread trip = engine().threads().add(QStringLiteral("u2"), QStringLiteral("Trip"));
    engine().addLine(QStringLiteral("u2"), lineAt(QStringLiteral("t1"), 25, true, {trip.id}));
    engine().conversationWith(4);
    engine().addLine(QStringLiteral("u4"), lineAt(QStringLiteral("m4"), 5, false));
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    QListView* list = page.list();
    // Gives each row as identity, top and height, in the coordinates of the list's viewport. A row
    // left at its old place after a move shows up as a different top even when the order is right.
    const auto places = [](ChatsPage& shown) {
        QStringList out;
        for (int i = 0; i < shown.model().rowCount(); ++i) {
            const QRect at = shown.list()->visualRect(shown.model().index(i));
            out << shown.model().rowAt(i).identity + QStringLiteral("@%1+%2").arg(at.top()).arg(at.height());
        }
        return out;
    };
    // The last row is u4, the chat that three of the four steps move. It has to stay current both
    // when it moves itself and when u3 moves past it.
    list->setCurrentIndex(page.model().index(page.model().rowCount() - 1));
    const QString current = page.model().rowAt(list->currentIndex().row()).identity;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // u4 goes to 30, above u2 at 25 and its link; u3 goes to 40, past those and u4; u4 goes to 50,
    // past u3 alone, which is as tall. Taking m4b and m4c away leaves u4 with its line at minute
    // 5, so it drops to the bottom again.
    const std::vector<Step> steps{
        {"up past a chat and its threads link", [&] { engine().addLine("u4", lineAt("m4b", 30, false)); }},
        {"up past the threads link again", [&] { engine().addLine("u3", lineAt("m3b", 40, false)); }},
        {"up past one as tall", [&] { engine().addLine("u4", lineAt("m4c", 50, false)); }},
        {"down past the threads link", [&] { engine().removeHere("u4", {"m4b", "m4c"}); }},
    };
    for (const Step& step : steps) {
        QSignalSpy moved(&page.model(), &QAbstractItemModel::rowsMoved);
        step.change();
        // Lets posted events run, so that work the view or the page put off is done before the
        // places are read.
        QCoreApplication::processEvents();
        ChatsPage fresh(nullptr, {}, prefs);
        fresh.resize(420, 760);
        fresh.show();
        EXPECT_EQ(moved.count(), 1) << step.what;
        EXPECT_EQ(places(page).join(" | ").toStdString(), places(fresh).join(" | ").toStdString()) << step.what;
        EXPECT_EQ(page.model().rowAt(list->currentIndex().row()).identity, current) << step.what;
    }
}

// The unread button's badge counts the unseen lines as they come and go, and hides at none.
TEST_F(ChatsPageTest, TheUnreadButtonsBadgeFollowsTheUnseenCount) {
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    // Returns the badge's label, or nothing while it is hidden. If there is not exactly one unread
    // button, it returns a text such as "2 buttons", so the mismatch appears in the test's output
    // and first() is not called on an empty list.
    const auto badge = [&]() -> std::optional<QString> {
        const QList<UnreadFilterButton*> buttons = page.findChildren<UnreadFilterButton*>();
        if (buttons.size() != 1) return QStringLiteral("%1 buttons").arg(buttons.size());
        return buttons.first()->badge()->isShown() ? buttons.first()->badge()->label() : std::nullopt;
    };
    EXPECT_EQ(badge(), std::optional<QString>("1"));
    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<QString> shown;
    };
    // The count is of lines, not of chats: u3 with two unseen lines and u2 with one give 3. Taking
    // both from u3 gives 1, taking m2 leaves none and hides the badge, and m3d brings it back.
    const std::vector<Step> steps{
        {"one more, in a chat that moves", [&] { engine().addLine("u3", lineAt("m3b", 30, true)); }, "2"},
        {"one more, in place", [&] { engine().addLine("u3", lineAt("m3c", 31, true)); }, "3"},
        {"two gone", [&] { engine().removeHere("u3", {"m3b", "m3c"}); }, "1"},
        {"none left", [&] { engine().removeHere("u2", {"m2"}); }, std::nullopt},
        {"one again", [&] { engine().addLine("u3", lineAt("m3d", 32, true)); }, "1"},
    };
    for (const Step& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(badge(), step.shown) << step.what;
    }
}

// While a search is typed every change rebuilds the rows: the badge still counts the unseen
// lines as they come and go, and a friend's row gives way to their chat once it holds a line.
TEST_F(ChatsPageTest, TheBadgeAndTheFriendRowsFollowTheChatsWhileASearchIsTyped) {
    // Friend 3 already has a chat with a line and friend 4 has none, so of the two only friend 4
    // is to get a friend's row. Friend 2 has a chat but is not among these friends.
    ChatsListSources::hooks.friends = [] {
        return QList<ListedFriend>{{3, QStringLiteral("Friend 3")}, {4, QStringLiteral("Friend 4")}};
    };
    ChatsListSources::hooks.watchFriends = [](QObject*, std::function<void()>) {};
    ChatsPage page(nullptr, {}, prefs);
    const auto badge = [&]() -> std::optional<QString> {
        const QList<UnreadFilterButton*> buttons = page.findChildren<UnreadFilterButton*>();
        if (buttons.size() != 1) return QStringLiteral("%1 buttons").arg(buttons.size());
        return buttons.first()->badge()->isShown() ? buttons.first()->badge()->label() : std::nullopt;
    };
    // Typed in two goes, so the second text is a search that follows another. Both texts match
    // every name here.
    page.search().setText(QStringLiteral("fri"));
    page.search().setText(QStringLiteral("friend"));
    const QStringList before = rows(page);
    // The four rows are the chats of friends 2 and 3, the "Start a chat" heading and friend 4. The
    // count is asserted first because the next line reads row 3.
    ASSERT_EQ(before.size(), 4) << before.join(" | ").toStdString();
    EXPECT_TRUE(before[3].startsWith(QStringLiteral("Friend 4"))) << before.join(" | ").toStdString();
    EXPECT_EQ(badge(), std::optional<QString>("1"));
    // An empty chat alone changes nothing: the first step still expects friend 4 under "Start a
    // chat". The friend's row gives way when the chat gets its first line.
    engine().conversationWith(4);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<QString> shown;
        QStringList starts;
    };
    // With friend 4 in a chat no friend is left to offer, so the heading goes as well and both
    // return when the line is removed. In the last step u2 loses its one line; friend 2 is not
    // among the friends listed, so no row is left for them.
    const std::vector<Step> steps{
        {"one more in a listed chat", [&] { engine().addLine("u3", lineAt("m3b", 30, true)); }, "2",
         {"Friend 3, words of m3b", "Friend 2", "Start a chat", "Friend 4"}},
        {"a first line with a friend", [&] { engine().addLine("u4", lineAt("m4", 40, true)); }, "3",
         {"Friend 4, words of m4", "Friend 3", "Friend 2"}},
        {"another letter, nothing changed", [&] { page.search().setText(QStringLiteral("friend ")); }, "3",
         {"Friend 4, words of m4", "Friend 3", "Friend 2"}},
        {"that line gone", [&] { engine().removeHere("u4", {"m4"}); }, "2", {"Friend 3", "Friend 2", "Start a chat", "Friend 4"}},
        {"the unseen lines gone", [&] { engine().removeHere("u3", {"m3b"}); engine().removeHere("u2", {"m2"}); }, std::nullopt,
         {"Friend 3", "Start a chat", "Friend 4"}},
    };
    for (const Step& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(badge(), step.shown) << step.what;
        const QStringList shown = rows(page);
        // The sizes must agree before the loop reads the expected starts by the same index.
        ASSERT_EQ(shown.size(), step.starts.size()) << step.what << ": " << shown.join(" | ").toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(step.starts[i])) << step.what << ": " << shown.join(" | ").toStdString();
    }
}

// The current row is u3 at row 1. A chat inserted above makes it row 2, so the test looks up the
// row's text through the current index and does not compare row numbers.
TEST_F(ChatsPageTest, TheCurrentRowAndTheFocusStayWhenAnotherChatComesIn) {
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    QListView* list = page.list();
    list->setFocus();
    list->setCurrentIndex(page.model().index(1));
    ASSERT_EQ(rows(page)[1], QStringLiteral("Friend 3, You: words of m3"));
    QSignalSpy reset(&page.model(), &QAbstractItemModel::modelReset);
    // A new chat at the top: one row more, and the chat the member is on keeps its place in the view.
    engine().conversationWith(4);
    engine().addLine(QStringLiteral("u4"), lineAt(QStringLiteral("m4"), 40, true));
    ASSERT_EQ(page.model().rowCount(), 3);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(rows(page)[list->currentIndex().row()], QStringLiteral("Friend 3, You: words of m3"));
    // The window's own record of its focus widget is asked for, which does not need the window to
    // be the active one.
    EXPECT_EQ(page.window()->focusWidget(), list);
}

TEST_F(ChatsPageTest, TheRowMenuButtonOpensTheMenuAndTheRestOfTheRowTheChat) {
    VirtualTime time;
    AnimationsOff still;
    QStringList opened;
    RouteRegistry::add(appRoutes::chat, [&opened](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        opened << settings.arguments.toMap().value(QStringLiteral("key")).toString();
        return new QWidget(parent);
    });
    Navigator root;
    // The route's builder fills this pointer in when it makes the page. The wait below therefore
    // tests it for null before asking whether the page is visible.
    ChatsPage* shown = nullptr;
    root.resize(420, 760);
    root.open(PageRoute::of([&] { return shown = new ChatsPage(nullptr, {}, prefs, &root); }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return shown && shown->isVisible(); }));
    QListView* list = shown->list();
    const QRect row = list->visualRect(shown->model().index(0));
    // The button is painted by the delegate and is not a widget, so its place has to be asked of
    // the delegate, using the row's rectangle in the viewport. The clicks then go to the viewport
    // at that point.
    const QRect button = static_cast<ChatsRowDelegate*>(list->itemDelegate())->menuButton(row, 0);
    ASSERT_FALSE(button.isNull());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_TRUE(probe.waitFor([&] { return root.findChild<VeltoMenuSheet*>() != nullptr; }));
    // The menu is open and no chat is: a press on the button must not count as a press on the row
    // as well.
    EXPECT_TRUE(opened.isEmpty());
    root.popUntilFirst();
    // The condition is never true, so this just lets 50 ms pass, giving the closed sheet time to
    // go before the next click is sent.
    probe.waitFor([] { return false; }, std::chrono::milliseconds(50));

    // 80 pixels in from the left and on the middle line, which is right of the picture and well
    // short of the menu button. A press on the picture would open the member's page, not the chat.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 80, row.center().y()));
    EXPECT_TRUE(probe.waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"u2"});
}

// The Yourself menu is headed by the member's own picture and a title in their own colour.
TEST_F(ChatsPageTest, TheYourselfMenuIsHeadedByTheOwnPictureInTheOwnColour) {
    VirtualTime time;
    Navigator root;
    QWidget* page = nullptr;
    root.resize(420, 760);
    root.open(PageRoute::of([&] { return page = new QWidget(&root); }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return page && page->isVisible(); }));
    // Started and not waited for, because the sheet has to be looked at while it is open. It is
    // closed at the end by popping the routes.
    startTask(QStringLiteral("yourself menu"), ChatActions::openYourselfMenu(page));
    VeltoMenuSheet* sheet = nullptr;
    ASSERT_TRUE(probe.waitFor([&] { return (sheet = root.findChild<VeltoMenuSheet*>()) != nullptr; }));
    ASSERT_NE(sheet->header(), nullptr);
    auto* picture = sheet->header()->findChild<MemberPicture*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->options().userId, engine().me());
    EXPECT_EQ(picture->options().radius, 24);
    // The header may hold several texts, so the title is picked by its words. Its colour is then
    // compared with the member's own colour asked for the same widget, so both are worked out in
    // the same context.
    ElidedText* title = nullptr;
    for (ElidedText* text : sheet->header()->findChildren<ElidedText*>())
        if (text->text() == QStringLiteral("Yourself")) title = text;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), FriendColours::mine(title));
    root.popUntilFirst();
}

TEST_F(ChatsPageTest, APersonsRowCarriesTheirQuickActionsWithTheUnseenCount) {
    VirtualTime time;
    QList<qint64> tapped;
    // Stands in for the profile screens' button; nothing is offered for member 3.
    ChatsListSources::hooks.quickActions = [&tapped](const RowPerson& person, QWidget* parent) -> QWidget* {
        if (person.userId == 3) return nullptr;
        auto* button = new QPushButton(parent);
        button->setAccessibleName(QStringLiteral("Reach %1, %2 unseen").arg(person.name).arg(person.unseen));
        button->setFixedSize(person.size + 6, person.size + 6);
        QObject::connect(button, &QPushButton::clicked, [&tapped, userId = person.userId] { tapped << userId; });
        return button;
    };
    Navigator root;
    ChatsPage* shown = nullptr;
    root.resize(420, 760);
    root.open(PageRoute::of([&] { return shown = new ChatsPage(nullptr, {}, prefs, &root); }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Reach Friend 2, 1 unseen")); })) << probe.describe().toStdString();
    EXPECT_FALSE(probe.shows(QStringLiteral("Reach Friend 3, 0 unseen")));
    // The button stands on its row, before the row-menu button, and takes the row's click.
    QListView* list = shown->list();
    const QRect row = list->visualRect(shown->model().index(0));
    const QRect menu = static_cast<ChatsRowDelegate*>(list->itemDelegate())->menuButton(row, 0);
    auto* button = qobject_cast<QPushButton*>(probe.widget(QStringLiteral("Reach Friend 2, 1 unseen")));
    ASSERT_TRUE(button);
    // The button's position is read as a point on the page and mapped into the viewport, the space
    // in which the row and the menu button are given. Without that the rectangles could not be
    // compared.
    const QRect onRow(list->viewport()->mapFrom(shown, button->geometry().topLeft()), button->size());
    EXPECT_TRUE(row.contains(onRow));
    EXPECT_LE(onRow.right(), menu.left());
    ASSERT_TRUE(probe.click(QStringLiteral("Reach Friend 2, 1 unseen"), QAccessible::Button));
    EXPECT_EQ(tapped, QList<qint64>{2});

    // A new unseen line makes the button again with the new count.
    engine().addLine(QStringLiteral("u2"), lineAt(QStringLiteral("m2b"), 40, true));
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Reach Friend 2, 2 unseen")); }));
    EXPECT_FALSE(probe.shows(QStringLiteral("Reach Friend 2, 1 unseen")));
    // Searching the person away takes their button off.
    shown->search().setText(QStringLiteral("friend 3"));
    EXPECT_TRUE(probe.waitFor([&] { return !probe.shows(QStringLiteral("Reach Friend 2, 2 unseen")); }));
}

TEST_F(ChatsPageTest, SearchAndTheUnreadFilter) {
    ChatsPage page(nullptr, {}, prefs);
    // The leading spaces and the capitals are there on purpose: the search ignores both, and "
    // FRIEND 3" finds Friend 3 alone.
    page.search().setText(QStringLiteral("  FRIEND 3"));
    EXPECT_EQ(rows(page), (QStringList{"Friend 3, You: words of m3"}));
    page.search().setText(QStringLiteral("nobody"));
    EXPECT_EQ(page.emptyText(), QStringLiteral("No chats match \"nobody\"."));
    // The search is cleared before the filter is set, so that the next rows are the filter's work
    // alone. u3 has no unseen line and drops out.
    page.search().setText({});
    page.unreadFilter().set(true);
    EXPECT_EQ(rows(page), (QStringList{"Friend 2, words of m2, 1 unseen"}));
    // The choice is also written to the preferences under the filter's key, so it is more than the
    // state of this one page.
    EXPECT_EQ(prefs.getBool(UnreadFilter::key), true);
}

// With no unread chat to show under the unread filter the page offers "Show all chats" on the tonal
// colours, and the floating "New chat" button leads with the add-comment icon.
TEST_F(ChatsPageTest, TheEmptyUnreadStateAndTheNewChatButtonWearTheirLooks) {
    VirtualTime time;
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    ScreenProbe probe(&page);
    // The search matches nobody and the filter is on, so the page has no rows and shows its empty
    // state with the button.
    page.search().setText(QStringLiteral("nobody"));
    page.unreadFilter().set(true);
    QPushButton* showAll = nullptr;
    for (auto* button : page.findChildren<QPushButton*>())
        if (button->accessibleName() == QStringLiteral("Show all chats")) showAll = button;
    ASSERT_NE(showAll, nullptr);
    ASSERT_TRUE(probe.waitFor([&] { return showAll->isVisible(); }));
    const ColorScheme& scheme = Theme::of(&page).scheme;
    const QImage shot = showAll->grab().toImage();
    // The sample is taken in the middle of the width but near the top, at an eighth of the height
    // plus 2 pixels, to hit the button's fill and not its words.
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 8 + 2);
    EXPECT_EQ(middle.rgb(), scheme.secondaryContainer.value_or(scheme.surface).rgb());

    // Checked first because without the glyph both images below could come out blank and so be
    // equal, and the comparison would prove nothing.
    ASSERT_FALSE(VeltoIcons::glyph(QStringLiteral("add_comment")).isEmpty());
    const QSize size = page.newChatButton()->iconSize();
    const QImage drawn = page.newChatButton()->icon().pixmap(size).toImage();
    const QImage addComment = VeltoIcons::pixmap(QStringLiteral("add_comment"), size.width(), scheme.onPrimary).toImage();
    // Both images are brought to one format, since QImage does not treat images of different
    // formats as equal.
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), addComment.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ChatsPageTest, ClearingAllUnseenSaysHowManyChats) {
    Navigator root;
    ChatsPage* shown = nullptr;
    root.open(PageRoute::of([&] { return shown = new ChatsPage(nullptr, {}, prefs, &root); }));
    root.show();
    ChatsPage& page = *shown;
    // u3 and u4 each get an unseen line beside u2's own, which makes the three chats the banner
    // counts.
    engine().addLine(QStringLiteral("u3"), lineAt(QStringLiteral("m3c"), 40, true));
    engine().conversationWith(4);
    engine().addLine(QStringLiteral("u4"), lineAt(QStringLiteral("m4"), 50, true));
    waitForTask(page.clearAllUnseen());
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Cleared the badges of 3 chats."));
    // The banner's other forms are tried on the function directly: nothing to clear has its own
    // sentence, and one chat is written in the singular.
    const std::vector<std::pair<int, QString>> cases{{0, "Nothing unseen."}, {1, "Cleared the badges of 1 chat."}};
    for (const auto& [count, banner] : cases) EXPECT_EQ(ChatsPage::clearedBanner(count), banner);
}

TEST_F(ChatsPageTest, TheThreadExportHoldsEveryLineWhileASearchIsOn) {
    const QString system = QStringLiteral("system");
    engine().yourself();
    // The device name has spaces around it and the export is to show "Laptop: " without them. The
    // second line names no device, so its words follow the time with nothing before them.
    ChatLine signIn = lineAt(QStringLiteral("sys1"), 5, false, {system});
    signIn.text = QStringLiteral("New sign-in");
    signIn.editExtras().system = Json::parse(R"({"deviceName": " Laptop "})");
    ChatLine backup = lineAt(QStringLiteral("sys2"), 6, false, {system});
    backup.text = QStringLiteral("Contacts backed up");
    engine().addLine(QStringLiteral("self"), signIn);
    engine().addLine(QStringLiteral("self"), backup);

    YourselfThreadPage page(system);
    page.setSearching(true);
    // Finds "New sign-in" although the words are in the other order, in other capitals and with
    // extra spaces between them. The backup line has neither word, so one line is shown.
    page.search().setText(QStringLiteral("SIGN   new"));
    ASSERT_EQ(page.shownLines().size(), 1u);
    page.search().setText(QStringLiteral(" nope "));
    EXPECT_EQ(page.emptyText(), QStringLiteral("Nothing here says \"nope\"."));

    // The text is made from the thread's lines in the engine and not from those the page shows.
    // The search by now matches nothing, and both lines must still be in the export.
    const QString text = yourselfThreadText(page.thread().name, engine().yourself().linesIn(system), signIn.at);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Velto  -  Yourself: ") + page.thread().name + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("] Laptop: New sign-in\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("] Contacts backed up\n")));
}

// A long log is painted rows, not a widget per line: a log of many lines holds no more widgets
// than a log of one. A new line is one more row; the rows shown stay as they are.
TEST_F(ChatsPageTest, TheLogPaintsItsLinesAndANewLineIsOneMoreRow) {
    const QString system = QStringLiteral("system");
    engine().yourself();
    engine().addLine(QStringLiteral("self"), lineAt(QStringLiteral("sys0"), 5, false, {system}));
    // The page is a temporary that is gone at the end of this statement; only its number of
    // widgets is kept. It is taken while the log has one line, before the loop adds the other 299.
    const qsizetype widgetsForOne = YourselfThreadPage(system).findChildren<QWidget*>().size();
    for (int i = 1; i < 300; ++i)
        engine().addLine(QStringLiteral("self"), lineAt(QStringLiteral("sys%1").arg(i), 5 + i * 30, false, {system}));
    YourselfThreadPage page(system);
    ASSERT_EQ(page.shownLines().size(), 300u);
    EXPECT_EQ(page.findChildren<QWidget*>().size(), widgetsForOne);

    // The log's rows are compared by growth and not with the number of lines, so the test does not
    // depend on what other rows the log puts between them.
    QAbstractItemModel* rows = page.log()->model();
    const int before = rows->rowCount();
    EXPECT_EQ(rows->data(rows->index(before - 1, 0), Qt::AccessibleTextRole).toString(), QStringLiteral("words of sys299"));
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    // Minute 8976 is one minute after sys299 at 8975. The line goes to the end, right after its
    // neighbour, and exactly one inserted row is expected for it.
    engine().addLine(QStringLiteral("self"), lineAt(QStringLiteral("sys300"), 5 + 299 * 30 + 1, false, {system}));
    EXPECT_EQ(rows->rowCount(), before + 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
}

// A log of five thousand lines opens to its first frame about as fast as a list view of as many
// plain rows of one height: a line's card that fits one line is not laid out to be measured.
TEST_F(ChatsPageTest, ALongLogShowsAboutAsFastAsPlainRows) {
    const QString system = QStringLiteral("system");
    engine().yourself();
    QStringList plain;
    // The same words go into the log and into the plain list, so the two are timed over equal
    // text.
    for (int i = 1; i <= 5000; ++i) {
        ChatLine line = lineAt(QStringLiteral("sys%1").arg(i), i * 40, false, {system});
        line.text = QStringLiteral("New sign-in on Windows, number %1").arg(i);
        line.editExtras().system = Json::parse(R"({"deviceName": "Office laptop"})");
        engine().addLine(QStringLiteral("self"), line);
        plain.append(line.text);
    }
    const FirstFrames frames = firstFramesAgainstPlainRows(
        QSize(420, 900), plain, [&] { return std::make_unique<YourselfThreadPage>(system); },
        [](YourselfThreadPage& page) {
            EXPECT_EQ(page.log()->verticalScrollBar()->value(), page.log()->verticalScrollBar()->maximum());
        });
    const double logMs = frames.pageMs, plainMs = frames.plainMs;
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    // Timed in optimised builds only: in the others the loop's own share is many times slower.
    EXPECT_LT(logMs, 5 * plainMs + 40) << "the log " << logMs << " ms, the plain rows " << plainMs << " ms";
#endif
}

// A photo sent to the other devices reads as a chat's photo line does, not as its time alone.
TEST_F(ChatsPageTest, APhotoInTheOtherDevicesLogIsNamedAsAPhoto) {
    const QString devices = QStringLiteral("other-devices");
    engine().yourself();
    ChatLine words = lineAt(QStringLiteral("m1"), 5, false, {devices});
    words.text = QStringLiteral("Lake at noon");
    // The photo has no text at all, only an attachment of the kind "image". Its row would have
    // nothing to say but the time unless the words came from the attachment.
    ChatLine photo = lineAt(QStringLiteral("m2"), 35, false, {devices});
    photo.text.clear();
    ChatAttachment picture;
    picture.kind = QStringLiteral("image");
    picture.name = QStringLiteral("1767052800000000.jpg");
    photo.attachment = picture;
    engine().addLine(QStringLiteral("self"), words);
    engine().addLine(QStringLiteral("self"), photo);
    YourselfThreadPage page(devices);
    QAbstractItemModel* rows = page.log()->model();
    const int last = rows->rowCount() - 1;
    EXPECT_EQ(rows->data(rows->index(last - 1, 0), Qt::AccessibleTextRole).toString(), QStringLiteral("Lake at noon"));
    // Compared first with the engine's words for the same line, then those words with "Photo". The
    // second check keeps the first from passing on two empty strings.
    EXPECT_EQ(rows->data(rows->index(last, 0), Qt::AccessibleTextRole).toString(), VeltoChat::wordsFor(photo));
    EXPECT_EQ(VeltoChat::wordsFor(photo), QStringLiteral("Photo"));
}

TEST_F(ChatsPageTest, TheThreadLogIsCardsThatMarkTheSearchAndCopyWhenHeld) {
    VirtualTime time;
    const QString system = QStringLiteral("system");
    engine().yourself();
    ChatLine signIn = lineAt(QStringLiteral("sys1"), 5, false, {system});
    signIn.text = QStringLiteral("New sign-in on a laptop");
    engine().addLine(QStringLiteral("self"), signIn);
    Navigator root;
    YourselfThreadPage* page = nullptr;
    root.resize(420, 760);
    root.open(PageRoute::of([&] { return page = new YourselfThreadPage(system, &root); }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return page && page->isVisible() && page->log()->isVisible(); }));
    QListView* log = page->log();
    // Gives the last row's rectangle and a picture of it. Both are asked for anew each time,
    // because the search can lay the rows out differently.
    const auto lastCard = [&] {
        const QModelIndex last = log->model()->index(log->model()->rowCount() - 1, 0);
        return std::pair{log->visualRect(last), log->viewport()->grab(log->visualRect(last)).toImage()};
    };
    const auto [plainRect, plain] = lastCard();
    ASSERT_FALSE(plainRect.isEmpty());
    // The one line matches the search, so the same card is pictured twice, with and without the
    // term marked. A difference between the pictures is the mark.
    page->setSearching(true);
    page->search().setText(QStringLiteral("laptop"));
    ASSERT_EQ(page->shownLines().size(), 1u);
    ASSERT_TRUE(probe.waitFor([&] { return log->isVisible() && !log->visualRect(log->model()->index(1, 0)).isEmpty(); }));
    const auto [markedRect, marked] = lastCard();
    EXPECT_NE(marked, plain) << "the search term is marked";

    // Emptied first, so that the text found afterwards can only come from the press below.
    QGuiApplication::clipboard()->clear();
    const QPoint at = markedRect.center();
    // The event is made by hand and sent to the viewport, which is where the list gets its
    // presses. It needs the point twice, in the viewport and on the screen.
    QContextMenuEvent held(QContextMenuEvent::Mouse, at, log->viewport()->mapToGlobal(at));
    QApplication::sendEvent(log->viewport(), &held);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), signIn.text);
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Copied."));
}

TEST_F(ChatsPageTest, AGroupOffersPinMuteAndClearAFriendEveryRow) {
    // Writes each menu item as its title, then " (off)" if it cannot be chosen, then its subtitle
    // after a colon, so a whole menu can be compared as a list of strings.
    const auto titles = [](const std::vector<VeltoMenuItem>& rows) {
        QStringList out;
        for (const VeltoMenuItem& row : rows) out << row.title + (row.enabled ? "" : " (off)") + (row.subtitle.isEmpty() ? "" : ": " + row.subtitle);
        return out;
    };
    // The group is built from bare fields and not added to the engine: the menu's items follow
    // from the conversation passed in. It gets three items and none of those about one person's
    // calls or messages.
    ConversationFields group;
    group.key = QStringLiteral("g7");
    group.groupId = 7;
    EXPECT_EQ(titles(ChatActions::items(Conversation(group), false, std::nullopt)),
              (QStringList{"Pin to top", "Mute", "Clear or delete chat: Clear it on all your devices"}));
    const Conversation& friendChat = *engine().conversation(QStringLiteral("u2"));
    // The third argument is whether the member appears offline to this friend, and it can be
    // unknown. With the last argument false an unknown state reads "Checking…"; left at its
    // default, as further down, it reads "Could not check just now". Both leave the item off. The
    // second argument being true turns off the pin and clear items.
    EXPECT_EQ(titles(ChatActions::items(friendChat, true, std::nullopt, false)),
              (QStringList{"Pin to top (off)", "Mute", "Straight to voicemail: Their calls go to voicemail",
                           "Appear offline (off): Checking…", "Block…: Their messages and calls to you are refused",
                           "Clear or delete chat (off)"}));
    // With an end time noted for member 2, the item tells until when it is on. The notes are
    // shared by the process, so the end is taken away again on the test's last line.
    ChatTimedEnds::instance().set(QStringLiteral("offline"), 2, Timestamp::fromMillis(1704100000000));
    const QStringList offline = titles(ChatActions::items(friendChat, false, true));
    EXPECT_TRUE(offline[3].startsWith("Appear offline: On until ")) << offline[3].toStdString();
    EXPECT_EQ(titles(ChatActions::items(friendChat, false, std::nullopt))[3], "Appear offline (off): Could not check just now");
    ChatTimedEnds::instance().set(QStringLiteral("offline"), 2, std::nullopt);
}

TEST_F(ChatsPageTest, PickingAFriendsColourHeldByAnotherSwapsAndSaysSo) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    // Sets up the swap: member 2 holds place 4 and member 3 holds place 5, the one named Forest.
    store.choose(2, 4);
    store.choose(3, 5);
    Navigator root;
    FriendColourCard* card = nullptr;
    root.open(PageRoute::of([&] { return card = new FriendColourCard(2, VeltoFolds::instance(), true, &root); }));
    root.show();
    const auto swatch = [&](int slot) {
        for (ColourSwatch* each : card->findChildren<ColourSwatch*>())
            if (each->slot() == slot) return each;
        // The cast gives both returns the same type, which a lambda without a declared return type
        // needs.
        return static_cast<ColourSwatch*>(nullptr);
    };
    ASSERT_TRUE(swatch(5));
    EXPECT_EQ(swatch(5)->toolTip(), QStringLiteral("Forest (Friend 3's now)"));
    // The member's own colour is shown among the choices but cannot be given to a friend.
    EXPECT_FALSE(swatch(store.mine())->isEnabled());
    // Picking the place that member 3 holds swaps the two: member 2 goes from 4 to 5 and member 3
    // from 5 to 4. Nobody is left without a colour, and the banner names both people.
    waitForTask(card->pick(5));
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Friend 2 is Forest now; Friend 3 has another colour."));
    EXPECT_EQ(store.placeOf(2), 5);
    EXPECT_EQ(store.placeOf(3), 4);
}

// A friend renamed: both cards show the new name in their tooltips, though the colours stayed.
TEST_F(ChatsPageTest, TheColourCardsShowAFriendsNewName) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    store.choose(3, 5);
    QString name = QStringLiteral("Pia");
    VeltoChat::hooks.labelOf = [&name](qint64 userId) { return userId == 3 ? name : QStringLiteral("Friend %1").arg(userId); };
    // A plain object stands in for the friends list, with objectNameChanged as its notice. The
    // signal is sent only when the name really differs, so a test that uses this trick has to set
    // a new name each time.
    QObject friends;
    ChatsListSources::hooks.watchFriends = [&friends](QObject* receiver, std::function<void()> changed) {
        QObject::connect(&friends, &QObject::objectNameChanged, receiver, std::move(changed));
    };
    Navigator root;
    QWidget* page = nullptr;
    root.open(PageRoute::of([&] { return page = new QWidget(&root); }));
    auto* column = new QVBoxLayout(page);
    auto* theirs = new FriendColourCard(2, VeltoFolds::instance(), true, page);
    auto* yours = new YourColourCard(VeltoFolds::instance(), true, page);
    column->addWidget(theirs);
    column->addWidget(yours);
    root.show();
    const auto tooltip = [](QWidget* card) {
        for (ColourSwatch* each : card->findChildren<ColourSwatch*>())
            if (each->slot() == 5) return each->toolTip();
        return QString();
    };
    EXPECT_EQ(tooltip(theirs), QStringLiteral("Forest (Pia's now)"));
    EXPECT_EQ(tooltip(yours), QStringLiteral("Forest: held by Pia, you'd swap"));
    // The name is changed before the notice goes out, since the cards ask for the label again when
    // they hear it. No colour changes here, so the colour store gives them no reason to redraw.
    name = QStringLiteral("Pia Brown");
    friends.setObjectName(name);  // the friends list tells of the change
    QCoreApplication::processEvents();
    EXPECT_EQ(tooltip(theirs), QStringLiteral("Forest (Pia Brown's now)"));
    EXPECT_EQ(tooltip(yours), QStringLiteral("Forest: held by Pia Brown, you'd swap"));
}

// Besides plain white and black, the greys 157 and 158 stand on either side of the point where the
// mark turns from white to black. A change in the formula or its rounding shows there first.
TEST(ColourSwatchTest, TheMarkIsWhiteOverADarkFillByItsLuminance) {
    const struct {
        int grey;
        QColor mark;
    } cases[] = {{255, Qt::black}, {0, Qt::white}, {157, Qt::white}, {158, Qt::black}};
    for (const auto& c : cases)
        EXPECT_EQ(ColourSwatch::markColour(QColor(c.grey, c.grey, c.grey)), c.mark) << c.grey;
}

TEST_F(ChatsPageTest, ASwatchIsDimmedRingedAndMarkedByItsState) {
    // Paints the swatch alone on a transparent image, without the window's background. The alpha
    // read from the image is then the swatch's own, which the check for dimming depends on.
    const auto drawn = [](ColourSwatch& swatch) {
        swatch.resize(swatch.sizeHint());
        QImage image(swatch.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        swatch.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    const QColor fill = VeltoFriendPalette::of(3, false);
    const QColor mark = ColourSwatch::markColour(fill);
    // The disc sits in the middle of a larger highlight circle, and this is the space between
    // their left edges. One pixel in from it is where a ring would be drawn, and eight pixels in
    // is plain fill.
    const int edge = ColourSwatch::highlightRadius - ColourSwatch::diameter / 2;
    const QPoint onRing(edge + 1, ColourSwatch::highlightRadius);
    const QPoint inFill(edge + 8, ColourSwatch::highlightRadius);
    // Counts the fully opaque pixels in the mark's exact colour within the middle 24 by 24 pixels.
    // Faint edge pixels are left out, so zero means that no mark is drawn there.
    const auto marked = [&](const QImage& image) {
        int count = 0;
        for (int y = 12; y < 36; ++y)
            for (int x = 12; x < 36; ++x) count += QColor(image.pixel(x, y)).rgb() == mark.rgb() && qAlpha(image.pixel(x, y)) == 255;
        return count;
    };

    // The two flags are chosen and tappable, followed by the label. All five swatches have the
    // same place and so the same fill, which leaves the flags and the label as the reasons for any
    // difference.
    ColourSwatch tappable(3, "Lime", false, true, {});
    ColourSwatch chosen(3, "Lime", true, false, {});
    ColourSwatch chosenLabelled(3, "Lime", true, false, "You");
    ColourSwatch dimmed(3, "Lime: your own colour", false, false, "You");
    ColourSwatch plain(3, "Lime", false, false, {});

    const QImage open = drawn(tappable);
    EXPECT_EQ(QColor(open.pixel(onRing)).rgb(), fill.rgb()) << "no ring while not chosen";
    EXPECT_EQ(qAlpha(open.pixel(inFill)), 255);
    EXPECT_EQ(marked(open), 0);
    EXPECT_TRUE(tappable.isEnabled());

    const QImage ringed = drawn(chosen);
    EXPECT_EQ(QColor(ringed.pixel(onRing)).rgb(), Theme::of(&chosen).scheme.onSurface.rgb());
    EXPECT_EQ(qAlpha(ringed.pixel(inFill)), 255) << "a chosen swatch without taps is not dimmed";
    EXPECT_FALSE(chosen.isEnabled());
    if (VeltoIcons::available()) {
        EXPECT_GT(marked(ringed), 0) << "the check mark";
    }
    EXPECT_EQ(drawn(chosenLabelled), ringed) << "a chosen swatch shows its check, never its label";

    const QImage faint = drawn(dimmed);
    // A swatch that is neither chosen nor tappable is drawn at 0.45 strength: 0.45 of 255 is
    // 114.75, and the margin of 2 takes in the rounding. A chosen one is not tappable either but
    // stays at full strength.
    EXPECT_NEAR(qAlpha(faint.pixel(inFill)), 0.45 * 255, 2);
    EXPECT_NE(faint, drawn(plain)) << "the label is drawn";
    EXPECT_FALSE(dimmed.isEnabled());
    EXPECT_EQ(dimmed.toolTip(), "Lime: your own colour");
    QSignalSpy clicks(&tappable, &QAbstractButton::clicked);
    // The first click falls in the corner, inside the widget but outside the disc, and the second
    // on the disc's middle. One click in all is expected.
    QTest::mouseClick(&tappable, Qt::LeftButton, {}, {2, 2});
    QTest::mouseClick(&tappable, Qt::LeftButton, {}, {24, 24});
    EXPECT_EQ(clicks.count(), 1) << "only the disc takes taps, not the highlight around it";
}

TEST_F(ChatsPageTest, PickingMyColourAwaitsItsPublishingAndSaysWhenItStaysOnThisDevice) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    std::vector<std::optional<int>> published;
    bool refuse = false;
    // Notes the place at once, then suspends before it fails, so the failure comes from a task
    // already under way. If pick() did not wait for the publishing, it could not report the
    // refusal in its banner.
    VeltoFriendColours::hooks.publishMine = [&](std::optional<int> place) -> QCoro::Task<> {
        published.push_back(place);
        co_await delay(std::chrono::milliseconds(0));
        if (refuse) throw std::runtime_error("no connection");
    };
    Navigator root;
    YourColourCard* card = nullptr;
    root.open(PageRoute::of([&] { return card = new YourColourCard(VeltoFolds::instance(), true, &root); }));
    root.show();
    // The colour store is shared with the tests that ran before, and one of them may have left
    // place 11 with a friend. Place 12 is taken then, since a place with a holder would bring in a
    // swap, which is not the subject here.
    const int free = store.holderOf(11) ? 12 : 11;
    const struct {
        bool refuse;
        int slot;
        QString banner;
    } cases[] = {
        {true, free, "You are " + FriendColours::nameOf(free) + " on this device; it could not be saved online."},
        {false, VeltoFriendColours::noPlace, "You are Gold now."},
    };
    for (const auto& c : cases) {
        refuse = c.refuse;
        published.clear();
        waitForTask(card->pick(c.slot));
        EXPECT_EQ(NotificationBar::lastLoggedText(), c.banner);
        // The place is taken here even when the publishing failed; the banner tells that it stayed
        // on this device. Giving the colour up is published as no value, not as the number that
        // stands for no place.
        EXPECT_EQ(store.mine(), c.slot) << "taken on this device either way";
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published.front(), c.slot == VeltoFriendColours::noPlace ? std::nullopt : std::optional<int>(c.slot));
    }
}

TEST_F(ChatsPageTest, TheProfilesColourBecomesMineWithoutBeingSentBack) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    int publishes = 0;
    VeltoFriendColours::hooks.publishMine = [&](std::optional<int>) -> QCoro::Task<> {
        ++publishes;
        co_return;
    };
    ServerProfile profile;
    // Starts from no profile, so that the next read counts as the first one seen whatever earlier
    // tests have read.
    FriendColours::readProfile(std::nullopt);
    profile.preferredColour = 9;
    FriendColours::readProfile(profile);  // the first profile seen; a choice made here wins
    profile.preferredColour = 10;
    FriendColours::readProfile(profile);  // changed on another device: taken even so
    EXPECT_EQ(store.mine(), 10);
    // A profile's colour is taken when it differs from the last profile's, not when it differs
    // from the member's own. With 10 read before, reading 10 again leaves the choice of 1 alone,
    // while a profile with no colour is a change and clears it. The second argument is false so
    // that this choice is not published, which the count of zero at the end relies on.
    store.chooseMine(1, false);
    FriendColours::readProfile(profile);  // the same colour again: the choice here stays
    EXPECT_EQ(store.mine(), 1);
    profile.preferredColour.reset();
    FriendColours::readProfile(profile);
    EXPECT_EQ(store.mine(), VeltoFriendColours::noPlace);
    EXPECT_EQ(publishes, 0);
}

TEST_F(ChatsPageTest, ARenamedCircleShowsAtOnce) {
    QString name = QStringLiteral("Climbing");
    QObject circles;
    // The hook reads the name each time it is called, so the rename shows once the page asks for
    // its circles again.
    ChatsListSources::hooks.circles = [&name] { return QList<ListedCircle>{{5, name, {}, 1}}; };
    ChatsListSources::hooks.watchCircles = [&circles](QObject* receiver, std::function<void()> changed) {
        QObject::connect(&circles, &QObject::objectNameChanged, receiver, std::move(changed));
    };
    ChatsPage page(nullptr, {}, prefs);
    const auto listsCircle = [&](const QString& wanted) {
        const QStringList shown = rows(page);
        return std::any_of(shown.begin(), shown.end(), [&](const QString& row) { return row.startsWith(wanted); });
    };
    EXPECT_TRUE(listsCircle(QStringLiteral("Climbing")));
    name = QStringLiteral("Bouldering");
    circles.setObjectName(QStringLiteral("renamed"));  // the circles say they changed; nothing else does
    // Checked straight after the notice, with no events processed in between: the page has to take
    // in the change during the notice itself.
    EXPECT_TRUE(listsCircle(QStringLiteral("Bouldering")));
    EXPECT_FALSE(listsCircle(QStringLiteral("Climbing")));
}

// While a search is on, the names it matches follow the members' labels as the friends list
// tells of their changes, a group renamed, and chats changing and moving: after each step the
// rows are those of a page built afresh.
TEST_F(ChatsPageTest, ASearchMatchesTheNamesAsTheyChange) {
    // Names come from this table and the hook reads it at each call. Member 2 does not match "pia"
    // at first and member 3 does, and an id not in the table reads "Member N".
    QHash<qint64, QString> labels{{2, QStringLiteral("Friend 2")}, {3, QStringLiteral("Pia")}};
    VeltoChat::hooks.labelOf = [&labels](qint64 userId) { return labels.value(userId, QStringLiteral("Member %1").arg(userId)); };
    QObject friends;
    // No friends are listed, so the rows come from chats alone and a change of label can only
    // bring chats in or take them out.
    ChatsListSources::hooks.friends = [] { return QList<ListedFriend>{}; };
    ChatsListSources::hooks.watchFriends = [&friends](QObject* receiver, std::function<void()> changed) {
        QObject::connect(&friends, &QObject::objectNameChanged, receiver, std::move(changed));
    };
    ChatsListSources::hooks.watchCircles = [](QObject*, std::function<void()>) {};
    engine().memberGroups().conversationOf(9);
    // At minute 5 the group is the oldest chat, and its name does not match the search until a
    // step renames it.
    engine().addLine(QStringLiteral("g9"), lineAt(QStringLiteral("g9a"), 5, false));
    ChatsPage page(nullptr, {}, prefs);
    page.search().setText(QStringLiteral("pia"));
    const auto keys = [](ChatsPage& shown) {
        QStringList out;
        for (int i = 0; i < shown.model().rowCount(); ++i)
            if (const Conversation* chat = shown.model().conversationOf(shown.model().rowAt(i))) out << chat->key();
        return out;
    };
    ASSERT_EQ(keys(page), QStringList{"u3"});
    // The table is changed first and the notice sent after, because the page reads the labels when
    // it is told. The label doubles as the object's name, and since each one used differs from the
    // last, the notice does go out.
    const auto relabel = [&](qint64 userId, const QString& label) {
        labels[userId] = label;
        friends.setObjectName(label);  // the friends list tells of the change
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList keys;
    };
    // With u2 at minute 20 and u3 at 10, a match on both lists u2 first; u3's line at 30 turns
    // that round. The group joins below u2 at minute 5 and passes it at minute 40. The last word,
    // "pia'", fits "Pia's party" and no longer "Pia B".
    const std::vector<Step> steps{
        {"a label changed to match", [&] { relabel(2, QStringLiteral("Pia B")); }, {"u2", "u3"}},
        {"a line arriving in a matching chat", [&] { engine().addLine("u3", lineAt("m3b", 30, true)); }, {"u3", "u2"}},
        {"a label changed away", [&] { relabel(3, QStringLiteral("Jo")); }, {"u2"}},
        {"a group renamed to match",
         [&] {
             engine().updateConversation(QStringLiteral("g9"), [](const Conversation& chat) {
                 ConversationChanges changes;
                 changes.name = QStringLiteral("Pia's party");
                 return chat.copyWith(changes);
             });
         },
         {"u2", "g9"}},
        {"a chat moving past the others", [&] { engine().addLine("g9", lineAt("g9b", 40, false)); }, {"g9", "u2"}},
        {"a longer word", [&] { page.search().setText(QStringLiteral("pia'")); }, {"g9"}},
    };
    for (const Step& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(keys(page), step.keys) << step.what;
        ChatsPage fresh(nullptr, {}, prefs);
        // The fresh page needs the same search text, or it would list every chat and differ for
        // that reason alone.
        fresh.search().setText(page.search().text());
        EXPECT_EQ(rows(page), rows(fresh)) << step.what;
    }
}

TEST_F(ChatsPageTest, AMuteThatFailsSaysSo) {
    // With send off the chat is muted here while the hook still works, so the mute that fails
    // below starts from a known state.
    ChatSettings::MuteOptions quietly;
    quietly.send = false;
    waitForTask(engine().chatSettings().setMuted(QStringLiteral("u3"), true, quietly));
    VeltoChat::hooks.markChanged = [](const QString&, const QString&) { throw std::runtime_error("no settings sync"); };
    Navigator root;
    QWidget* page = nullptr;
    root.open(PageRoute::of([&] { return page = new QWidget(&root); }));
    root.show();
    // Puts a known text in the log first, so the message checked below cannot be one left by an
    // earlier test.
    NotificationBar::log(QStringLiteral("before"));
    waitForTask(ChatActions::run(page, *engine().conversation(QStringLiteral("u3")), QStringLiteral("mute"), std::nullopt));
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith(QStringLiteral("Not changed. "))) << NotificationBar::lastLoggedText().toStdString();
    // Done quietly again, since the failing hook is still in place until the fixture puts the old
    // one back.
    waitForTask(engine().chatSettings().setMuted(QStringLiteral("u3"), false, quietly));
}

TEST(ChatsRowWordsTest, TheDraftLineMarksItsLabelsAndNotItsText) {
    // Each run carries its text and whether it is a label. The typed text is trimmed and its line
    // break turned into a space, so "  see you\nsoon " reads "see you soon". A draft and saved
    // ones share the line, while saved ones alone are counted without "Draft: ". Nothing typed and
    // nothing saved gives no runs.
    const struct {
        QString current;
        int saved;
        std::vector<ChatsRowRun> runs;
    } cases[] = {
        {"", 0, {}},
        {"  see you\nsoon ", 0, {{"Draft: ", true}, {"see you soon", false}}},
        {"hi", 2, {{"Draft: ", true}, {"hi", false}, {"  \u00B7  2 saved", true}}},
        {"", 1, {{"1 draft saved", true}}},
        {"", 3, {{"3 drafts saved", true}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chatsDraftRuns(c.current, c.saved), c.runs) << c.current.toStdString();
        QString joined;
        for (const ChatsRowRun& run : c.runs) joined += run.text;
        // The plain line must be exactly the runs put together, so that what is read out and what
        // is painted say the same.
        EXPECT_EQ(chatsDraftLine(c.current, c.saved), joined);
    }
}

TEST_F(ChatsPageTest, TheThreadsLinkYourselfAndDraftRowsSayWhatTheyShow) {
    const ChatThread trip = engine().threads().add(QStringLiteral("u2"), QStringLiteral("Trip"));
    // The line is unseen and belongs to the thread, so it is the one counted on the link. u2's
    // other unseen line, m2, is in no thread and is not counted there.
    engine().addLine(QStringLiteral("u2"), lineAt(QStringLiteral("t1"), 25, true, {trip.id}));
    VeltoChatHooks::hooks.yourselfSubtitle = QStringLiteral("Lists, Scans, Doc Signing");
    ChatDrafts::instance().setCurrent(QStringLiteral("u3"), QStringLiteral("see you"), false);
    const auto guard = qScopeGuard([] { ChatDrafts::instance().setCurrent(QStringLiteral("u3"), QString(), false); });
    ChatsPage page(nullptr, {}, prefs);
    // Finds the first row of a kind, or the one of a given chat when a key is passed, and returns
    // its words. It returns nothing when there is no such row, which the callers assert before
    // they read it.
    const auto wordsOf = [&](ChatsRowKind kind, const QString& key = {}) -> std::optional<ChatsRowWords> {
        for (int i = 0; i < page.model().rowCount(); ++i) {
            const ChatsRow& row = page.model().rowAt(i);
            const Conversation* chat = page.model().conversationOf(row);
            if (row.kind == kind && (key.isEmpty() || (chat && chat->key() == key))) return chatsRowWords(page.model(), row, &page);
        }
        return std::nullopt;
    };
    const struct {
        bool open;
        int unseen;
    } folds[] = {{false, 1}, {true, 0}};
    for (const auto& fold : folds) {
        if (fold.open) page.toggleThreads(QStringLiteral("u2"));
        const std::optional<ChatsRowWords> link = wordsOf(ChatsRowKind::threadsLink);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->title, QStringLiteral("1 thread"));
        EXPECT_EQ(link->open, fold.open);
        EXPECT_EQ(link->unseen, fold.unseen) << "the badge shows only while the threads are folded";
    }
    // Folds the threads again, so the page is back in the state it had before the loop.
    page.toggleThreads(QStringLiteral("u2"));

    // Signed out, the list has no Yourself row: its words come from a list that holds one.
    ChatsList withYourself;
    withYourself.conversations = {engine().yourself()};
    // A list made by hand, with one conversation and one row that points to it. It goes into a
    // model of its own, so the page's rows are untouched.
    withYourself.rows = {{ChatsRowKind::yourself, 0, {}, -1, -1, QStringLiteral("c:self")}};
    ChatsListModel yourselfModel;
    yourselfModel.setList(withYourself, {}, {});
    const ChatsRowWords yourself = chatsRowWords(yourselfModel, yourselfModel.rowAt(0), &page);
    EXPECT_EQ(yourself.title, QStringLiteral("Yourself"));
    EXPECT_EQ(yourself.titleNote, QStringLiteral("Lists, Scans, Doc Signing"));

    const std::optional<ChatsRowWords> drafted = wordsOf(ChatsRowKind::chat, QStringLiteral("u3"));
    ASSERT_TRUE(drafted);
    EXPECT_TRUE(drafted->draft);
    EXPECT_EQ(drafted->draftRuns, (std::vector<ChatsRowRun>{{"Draft: ", true}, {"see you", false}}));
}

// A row never lays out a whole long line: it previews the line's beginning as one line.
TEST_F(ChatsPageTest, ARowPreviewsALongLineByItsBeginningInOneLine) {
    // The long line is 4000 characters with a break after its first two words. The preview has to
    // turn that break into a space and stop by 500 characters.
    ChatLine longLine = lineAt(QStringLiteral("long"), 30, true);
    QString text = QStringLiteral("First line\n");
    while (text.size() < 4000) text += QStringLiteral("and more words ");
    longLine.text = text.left(4000);
    engine().addLine(QStringLiteral("u2"), longLine);
    ChatsPage page(nullptr, {}, prefs);
    std::optional<ChatsRowWords> words;
    for (int i = 0; i < page.model().rowCount(); ++i) {
        const ChatsRow& row = page.model().rowAt(i);
        const Conversation* chat = page.model().conversationOf(row);
        if (row.kind == ChatsRowKind::chat && chat && chat->key() == QStringLiteral("u2")) words = chatsRowWords(page.model(), row, &page);
    }
    ASSERT_TRUE(words);
    EXPECT_TRUE(words->subtitle.startsWith(QStringLiteral("First line and more words"))) << words->subtitle.left(40).toStdString();
    EXPECT_FALSE(words->subtitle.contains(QLatin1Char('\n')));
    EXPECT_LE(words->subtitle.size(), 500);
}

TEST_F(ChatsPageTest, RowsDrawThePicturesAndTheBlockedPill) {
    VirtualTime time;
    // One flat colour, encoded as PNG, so a single pixel in the middle of the picture tells
    // whether the picture or the initials are drawn.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(0xFF0000));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    waitForTask(MemberPictures::instance().remember(2, png));
    // Nobody else's rows here use member 4, who stays blocked on this device.
    engine().conversationWith(4);
    // Minute 5 puts the blocked member's chat below the other two. Its row must say "Blocked"
    // between the name and the last words.
    engine().addLine(QStringLiteral("u4"), lineAt(QStringLiteral("m4"), 5, false));
    BlockedMembers::instance().remember(4, std::nullopt);
    const auto guard = qScopeGuard([] { MemberPictures::instance().forget(2); });
    Navigator root;
    ChatsPage* shown = nullptr;
    root.resize(420, 760);
    root.open(PageRoute::of([&] { return shown = new ChatsPage(nullptr, {}, prefs, &root); }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return shown && shown->isVisible(); }));
    EXPECT_TRUE(rows(*shown).contains(QStringLiteral("Friend 4, Blocked, You: words of m4"))) << rows(*shown).join(" | ").toStdString();

    QListView* list = shown->list();
    const auto rowOf = [&](const QString& key) {
        for (int i = 0; i < shown->model().rowCount(); ++i)
            if (const Conversation* chat = shown->model().conversationOf(shown->model().rowAt(i)); chat && chat->key() == key) return i;
        return -1;
    };
    // Grabs the list again at each call. The picture arrives later, so a single shot taken up
    // front would show the initials for good.
    const auto pixelAt = [&](QPoint at) { return list->viewport()->grab().toImage().pixelColor(at); };
    const int friend2 = rowOf(QStringLiteral("u2"));
    ASSERT_GE(friend2, 0);
    const QRect picture = ChatsRowDelegate::pictureBox(list->visualRect(shown->model().index(friend2)), ChatsRowKind::chat);
    // Decoded off the UI loop: the initials show first, the picture once it is ready.
    EXPECT_TRUE(probe.waitFor([&] { return pixelAt(picture.center()) == QColor(0xFF0000); })) << pixelAt(picture.center()).name().toStdString();

    const int friend4 = rowOf(QStringLiteral("u4"));
    ASSERT_GE(friend4, 0);
    const QRect row4 = list->visualRect(shown->model().index(friend4));
    const QImage shot = list->viewport()->grab().toImage();
    // Counts pixels of the pill's exact red right of the picture and in the upper half of the row,
    // where the name stands. The picture of member 2 is another red and in another row, so it
    // cannot add to the count.
    int pillPixels = 0;
    for (int x = row4.left() + 60; x < row4.right(); ++x)
        for (int y = row4.top(); y < row4.center().y(); ++y)
            if (shot.pixelColor(x, y) == QColor(0xD32F2F)) ++pillPixels;
    EXPECT_GT(pillPixels, 50) << "the red pill follows the name";
}

// A row is kept painted with the member's picture in front of it, and still shows what that
// picture is drawn from now: a colour its hook changes without a word, and a picture that arrives.
TEST_F(ChatsPageTest, AKeptRowShowsTheMembersColourAndPictureAsTheyAreNow) {
    VirtualTime time;
    QColor colour(0x00FF00);
    MemberPicture::hooks.personColour = [&colour](qint64 userId) -> std::optional<QColor> {
        if (userId == 2) return colour;
        return std::nullopt;
    };
    // The fixture does not restore the hooks of MemberPicture, and the lambda refers to a local
    // variable. It must be taken out before that variable is gone, so the guard is made right
    // after the hook is set.
    const auto restoreHooks = qScopeGuard([] {
        MemberPicture::hooks.personColour = {};
        MemberPictures::instance().forget(2);
    });
    // Notes that member 2 has no picture, so the disc in the friend's colour is drawn, whatever an
    // earlier test left there.
    waitForTask(MemberPictures::instance().remember(2, std::nullopt));
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    ScreenProbe probe(&page);
    QListView* list = page.list();
    ASSERT_TRUE(probe.waitFor([&] { return list->isVisible(); }));
    int friend2 = -1;
    for (int i = 0; i < page.model().rowCount(); ++i)
        if (const Conversation* chat = page.model().conversationOf(page.model().rowAt(i)); chat && chat->key() == "u2") friend2 = i;
    ASSERT_GE(friend2, 0);
    const QRect picture = ChatsRowDelegate::pictureBox(list->visualRect(page.model().index(friend2)), ChatsRowKind::chat);
    // Inside the disc, clear of the initials.
    const QPoint inside(picture.left() + 5, picture.center().y());
    const auto pixel = [&] { return list->viewport()->grab().toImage().pixelColor(inside); };
    // The disc takes the colour with a light finish of its own: the colour is told by its strongest part.
    const auto strongest = [](const QColor& c) {
        return c.red() > c.green() && c.red() > c.blue() ? 'r' : c.green() > c.blue() ? 'g' : 'b';
    };
    // Painted three times, so that the row has been kept and drawn again before the colour
    // changes. The hook gives no notice of the change to blue; the next paint has to notice it by
    // itself.
    for (int paint = 0; paint < 3; ++paint) EXPECT_EQ(strongest(pixel()), 'g') << "paint " << paint;
    colour = QColor(0x0000FF);
    EXPECT_EQ(strongest(pixel()), 'b') << pixel().name().toStdString();

    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(0xFF0000));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    waitForTask(MemberPictures::instance().remember(2, png));
    EXPECT_TRUE(probe.waitFor([&] { return pixel() == QColor(0xFF0000); })) << pixel().name().toStdString();
}

// A friend's picture in the chats list and in the New chat sheet shows their presence in the
// half rings and their shared battery, and the rows say both; a presence notice repaints the
// list without building it again.
TEST_F(ChatsPageTest, FriendsPicturesShowTheirPresenceAndBattery) {
    VirtualTime time;
    const QString day = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
    MemberPresences::instance().set(2, "now", day);
    MemberBatteries::instance().set(2, MemberBattery{40, std::nullopt, std::nullopt});
    // Presences and batteries are shared by the process, and left in place they would add words to
    // Friend 2's row in other tests.
    const auto guard = qScopeGuard([] {
        MemberPresences::instance().set(2, std::nullopt, std::nullopt);
        MemberBatteries::instance().set(2, std::nullopt);
    });
    const QString said = QStringLiteral("A device reached the server in the last day; Online now; Battery 40%");
    // The half rings and the badge of a 40-point picture in `disc` of `shot`.
    const auto check = [](const QImage& shot, const QRect& disc, QColor top, QColor bottom) {
        EXPECT_EQ(shot.pixelColor(disc.center().x(), disc.top() + 1), top) << shot.pixelColor(disc.center().x(), disc.top() + 1).name().toStdString();
        EXPECT_EQ(shot.pixelColor(disc.center().x(), disc.bottom() - 1), bottom);
        int green = 0;
        for (int x = disc.center().x(); x < disc.right() + 6; ++x)
            for (int y = disc.top() - 4; y < disc.center().y() - 8; ++y) green += shot.pixelColor(x, y) == QColor(0x43A047);
        EXPECT_GT(green, 4) << "the battery badge at the picture's top right";
    };

    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    ScreenProbe probe(&page);
    QListView* list = page.list();
    ASSERT_TRUE(probe.waitFor([&] { return list->isVisible(); }));
    const QStringList shown = rows(page);
    EXPECT_TRUE(shown.contains(QStringLiteral("Friend 2, ") + said + QStringLiteral(", words of m2, 1 unseen")))
        << shown.join(" | ").toStdString();
    int friend2 = -1;
    for (int i = 0; i < page.model().rowCount(); ++i)
        if (const Conversation* chat = page.model().conversationOf(page.model().rowAt(i)); chat && chat->key() == "u2") friend2 = i;
    ASSERT_GE(friend2, 0);
    const QRect picture = ChatsRowDelegate::pictureBox(list->visualRect(page.model().index(friend2)), ChatsRowKind::chat);
    // The bottom half shows the second argument of set(), which is "now" here, and the top half
    // the third, an hour ago. So the top is orange and the bottom green, and when both are "now"
    // further down the top turns green as well.
    check(list->viewport()->grab().toImage(), picture, QColor(0xFF9800), QColor(0x2ECC40));
    // Made before the notice, so that a rebuild it caused would be counted. The colour has to
    // change through a repaint alone.
    QSignalSpy reset(&page.model(), &QAbstractItemModel::modelReset);
    MemberPresences::instance().set(2, "now", "now");
    EXPECT_TRUE(probe.waitFor([&] {
        return list->viewport()->grab().toImage().pixelColor(picture.center().x(), picture.top() + 1) == QColor(0x2ECC40);
    }));
    EXPECT_EQ(reset.count(), 0);

    // Puts the presence back to an hour ago, so the sheet is held to the same words and colours as
    // the list was.
    MemberPresences::instance().set(2, "now", day);
    Navigator root;
    root.resize(420, 760);
    NewChatSheet* sheet = nullptr;
    root.open(PageRoute::of([&] { return sheet = new NewChatSheet({ListedFriend{2, QStringLiteral("Friend 2")}}, &root); }));
    root.show();
    ScreenProbe sheetProbe(&root);
    ASSERT_TRUE(sheetProbe.waitFor([&] { return sheet && sheet->isVisible(); }));
    EXPECT_NE(sheetProbe.find(QStringLiteral("Friend 2, ") + said), nullptr) << sheetProbe.texts().join(" | ").toStdString();
    auto* friends = sheet->findChild<QListView*>();
    ASSERT_NE(friends, nullptr);
    const QRect row = friends->visualRect(friends->model()->index(0, 0));
    // The sheet's picture is worked out by hand: 40 points square, 16 from the row's left edge and
    // centred in its height.
    check(friends->viewport()->grab().toImage(), QRect(row.left() + 16, row.center().y() - 20, 40, 40), QColor(0xFF9800),
          QColor(0x2ECC40));
}

// F5 from a row of the list, or over an empty state, reads the chats again through the pull
// indicator that holds them both.
TEST_F(ChatsPageTest, F5RefreshesTheListAndTheEmptyState) {
    VirtualTime time;
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 760);
    page.show();
    ScreenProbe probe(&page);
    ASSERT_TRUE(probe.waitFor([&] { return page.list()->isVisible(); }));
    QSignalSpy refreshed(page.pull(), &PullToRefreshOver::refreshed);
    page.activateWindow();
    // Key presses go by the active window and the focus, so the page has to be active before F5 is
    // sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.list()->setFocus();
    QTest::keyClick(page.list(), Qt::Key_F5);
    EXPECT_TRUE(probe.waitFor([&] { return refreshed.count() == 1; }));

    page.search().setText(QStringLiteral("nobody by this name"));
    // The list is hidden once nothing matches, so the second F5 goes to the pull indicator itself.
    // The count of 2 shows that it refreshed again with no list in view.
    ASSERT_TRUE(probe.waitFor([&] { return !page.list()->isVisible(); }));
    EXPECT_TRUE(page.pull()->isAncestorOf(page.list()->parentWidget()));
    QTest::keyClick(page.pull(), Qt::Key_F5);
    EXPECT_TRUE(probe.waitFor([&] { return refreshed.count() == 2; }));
}

// A picture in the list opens the page its row stands for: a conversation's the member page with
// its chat actions, a friend's without a chat the member page without them. (The Yourself row,
// listed only while someone is signed in, is pressed in the window tests.)
TEST_F(ChatsPageTest, APicturePressOpensThePageOfItsRow) {
    VirtualTime time;
    ChatsListSources::hooks.friends = [] { return QList<ListedFriend>{ListedFriend{5, QStringLiteral("Eve")}}; };
    RouteRegistry::Scope routes;
    RouteStandIn members(appRoutes::member);
    Navigator root;  // the member pages open over the app's root
    // The page here stands by itself and not inside this navigator, so the root has to be named
    // for the member pages to have somewhere to open.
    Navigator::setRoot(&root);
    root.resize(420, 900);
    root.show();
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 900);
    page.show();
    ScreenProbe probe(&page);
    ASSERT_TRUE(probe.waitFor([&] { return page.list()->isVisible(); }));
    // Presses the middle of the picture on the row of the given kind and member, and returns false
    // when there is none, so a missing row fails the assertion and is not passed over.
    const auto press = [&](ChatsRowKind kind, qint64 userId) {
        for (int i = 0; i < page.model().rowCount(); ++i) {
            const ChatsRow& row = page.model().rowAt(i);
            if (row.kind != kind) continue;
            const ChatsRowWords words = chatsRowWords(page.model(), row, &page);
            if (kind != ChatsRowKind::yourself && words.userId != userId) continue;
            const QRect picture = ChatsRowDelegate::pictureBox(page.list()->visualRect(page.model().index(i)), kind);
            QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {}, picture.center());
            return true;
        }
        return false;
    };
    ASSERT_TRUE(press(ChatsRowKind::chat, 2));
    ASSERT_TRUE(press(ChatsRowKind::friendRow, 5));
    QStringList opened;
    for (const QVariantMap& member : members.opened)
        opened << QStringLiteral("%1 %2 %3")
                      .arg(member.value(appRoutes::userId).toLongLong())
                      .arg(member.value(appRoutes::name).toString(),
                           member.value(appRoutes::fromChat).toBool() ? "from chat" : "not from chat");
    // Eve's name comes from the friends list, since the label hook would have given "Friend 5".
    // Whether the page was opened from a chat follows from the kind of row that was pressed.
    EXPECT_EQ(opened, (QStringList{"2 Friend 2 from chat", "5 Eve not from chat"}));
}

// A thin divider stands between the sheet's circles and its friends, and none without circles.
TEST_F(ChatsPageTest, TheNewChatSheetDividesTheCirclesFromTheFriends) {
    VirtualTime time;
    for (const bool withCircle : {true, false}) {
        SCOPED_TRACE(withCircle);
        ChatsListSources::hooks.circles = [withCircle] {
            return withCircle ? QList<ListedCircle>{{5, QStringLiteral("Climbing"), {}, 1}} : QList<ListedCircle>{};
        };
        Navigator root;
        // The theme is set here so that the divider's colour can be worked out from the same
        // scheme the sheet is drawn with.
        Theme::provide(&root, AppTheme::light());
        root.resize(420, 760);
        NewChatSheet* sheet = nullptr;
        root.open(PageRoute::of([&] { return sheet = new NewChatSheet({ListedFriend{3, QStringLiteral("Ann")}}, &root); }));
        root.show();
        ScreenProbe probe(&root);
        ASSERT_TRUE(probe.waitFor([&] { return sheet && sheet->isVisible(); }));
        auto* list = sheet->findChild<QListView*>();
        ASSERT_NE(list, nullptr);
        // With one circle above it the friend is at row 1, otherwise at row 0. The divider is
        // looked for on the top line of the friend's row.
        const int friendRow = withCircle ? 1 : 0;
        const QRect row = list->visualRect(list->model()->index(friendRow, 0));
        const ColorScheme scheme = AppTheme::light().scheme;
        const QColor line = scheme.outlineVariant.value_or(scheme.outline);
        const QImage shot = list->viewport()->grab().toImage();
        int marked = 0;
        // Starts 80 pixels in, past the picture, and stops 8 short of the right edge. More than
        // half of the row's width must be in the divider's colour, so a few pixels of another edge
        // would not pass for it.
        for (int x = row.left() + 80; x < row.right() - 8; ++x) marked += shot.pixelColor(x, row.top()) == line;
        if (withCircle) EXPECT_GT(marked, row.width() / 2);
        else EXPECT_EQ(marked, 0);
    }
}

TEST_F(ChatsPageTest, TheNewChatSheetsBlockedFriendCarriesThePillReadWithTheName) {
    VirtualTime time;
    // Member 4 stays blocked on this device for the whole run.
    BlockedMembers::instance().remember(4, std::nullopt);
    Navigator root;
    root.resize(420, 760);
    NewChatSheet* sheet = nullptr;
    root.open(PageRoute::of([&] {
        return sheet = new NewChatSheet({ListedFriend{3, QStringLiteral("Ann")}, ListedFriend{4, QStringLiteral("Friend 4")}}, &root);
    }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return sheet && sheet->isVisible(); }));
    EXPECT_NE(probe.find(QStringLiteral("Friend 4, Blocked")), nullptr) << probe.texts().join(" | ").toStdString();
    EXPECT_NE(probe.find(QStringLiteral("Ann")), nullptr);

    auto* list = sheet->findChild<QListView*>();
    ASSERT_NE(list, nullptr);
    // Gives an empty rectangle when no row has the name. The pixel count for that is 0, which
    // would satisfy the check on Ann, so her row is first looked up with the probe above.
    const auto rowRect = [&](const QString& name) {
        for (int i = 0; i < list->model()->rowCount(); ++i)
            if (list->model()->index(i, 0).data(Qt::DisplayRole).toString() == name) return list->visualRect(list->model()->index(i, 0));
        return QRect();
    };
    const QImage shot = list->viewport()->grab().toImage();
    const auto pillPixels = [&](const QRect& row) {
        int red = 0;
        for (int x = row.left() + 60; x < row.right(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (shot.pixelColor(x, y) == QColor(0xD32F2F)) ++red;
        return red;
    };
    EXPECT_GT(pillPixels(rowRect(QStringLiteral("Friend 4"))), 50) << "the red pill follows the name";
    EXPECT_EQ(pillPixels(rowRect(QStringLiteral("Ann"))), 0);
}

TEST_F(ChatsPageTest, AMutedPinnedChatShowsItsMarksAfterItsName) {
    ChatsPage page(nullptr, {}, prefs);
    // The page is already built when the chat is muted and pinned, so its rows have to follow both
    // changes. u3 is older than u2 and comes first here through its pin.
    ChatSettings::MuteOptions quietly;
    quietly.send = false;
    waitForTask(engine().chatSettings().setMuted(QStringLiteral("u3"), true, quietly));
    if (!ChatPins::instance().contains(QStringLiteral("u3"))) ChatPins::instance().toggle(QStringLiteral("u3"));
    EXPECT_EQ(rows(page).first(), QStringLiteral("Friend 3, Muted, Pinned to top, You: words of m3"));
    // Both changes are taken back because they are kept outside this test. The check above is an
    // EXPECT, which lets the test go on, so these lines run even when it fails.
    ChatPins::instance().toggle(QStringLiteral("u3"));
    waitForTask(engine().chatSettings().setMuted(QStringLiteral("u3"), false, quietly));
}

TEST_F(ChatsPageTest, APersonSwitchsChangeRedrawsTheRowsItMarks) {
    // The switch's state and its notice are locals declared before the page, so they outlive it.
    // The state is read through the hook at each call, and the notice tells the page to read it
    // again.
    Listenable changes;
    bool on = false;
    VeltoChatHooks::hooks.personSwitches = {{.listenable = &changes, .icon = "bedtime", .colour = QColor(0xFF5E35B1),
                                             .name = "Quiet hours", .subtitle = {},
                                             .isOn = [&on](qint64 userId) { return on && userId == 3; }, .run = {}}};
    ChatsPage page(nullptr, {}, prefs);
    const auto friend3 = [&] {
        for (const QString& row : rows(page))
            if (row.startsWith(QStringLiteral("Friend 3, "))) return row;
        return QString();
    };
    ASSERT_FALSE(friend3().isEmpty());
    EXPECT_FALSE(friend3().contains(QStringLiteral("Quiet hours")));
    on = true;
    emit changes.changed();
    EXPECT_TRUE(friend3().startsWith(QStringLiteral("Friend 3, Quiet hours, "))) << friend3().toStdString();
}

TEST_F(ChatsPageTest, TheNewChatSheetsAnswersOpenWhatWasPicked) {
    VirtualTime time;
    AnimationsOff still;
    QStringList opened;
    int addFriendRuns = 0;
    RouteRegistry::add(appRoutes::chat, [&opened](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        opened << settings.arguments.toMap().value(QStringLiteral("key")).toString();
        return new QWidget(parent);
    });
    QString madeAnswer;
    // Stands in for the pages that make a group or a circle and closes itself with the answer of
    // the case at hand. The timer puts the closing off to the next turn of the event loop, since
    // the page is still being built here, and it lapses if the page is gone by then.
    const auto madePage = [&madeAnswer](const RouteSettings&, QWidget* parent) -> QWidget* {
        auto* made = new QWidget(parent);
        QTimer::singleShot(0, made, [made, &madeAnswer] { Navigator::close(made, QVariant(madeAnswer)); });
        return made;
    };
    RouteRegistry::add(chatsPages::newGroup, madePage);
    RouteRegistry::add(chatsPages::newCircle, madePage);
    // A circle's page is noted as "circle:" and its id.
    RouteRegistry::add(chatsPages::circle, [&opened](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        opened << QStringLiteral("circle:") + settings.arguments.toMap().value(QStringLiteral("id")).toString();
        return new QWidget(parent);
    });
    Navigator root;
    ChatsPage* shown = nullptr;
    root.open(PageRoute::of([&] { return shown = new ChatsPage(nullptr, {}, prefs, &root); }));
    root.show();

    EXPECT_EQ(NewChatSheet({}, nullptr).pills(), (QStringList{"New group", "New circle"}));
    EXPECT_TRUE(NewChatSheet({}, nullptr).circles().isEmpty());
    {
        // Holds for this block alone, so the sheet has a circle for one check and none in the
        // lines that follow.
        ScopedRestore climbing(ChatsListSources::hooks, [](ChatsListSources::Hooks& hooks) {
            hooks.circles = [] { return QList<ListedCircle>{{5, QStringLiteral("Climbing"), {}, 1}}; };
        });
        EXPECT_EQ(NewChatSheet({}, nullptr).circles(), QStringList{"Climbing"});
    }
    VeltoChatHooks::hooks.addFriend = [&addFriendRuns](QWidget*) -> QCoro::Task<> {
        ++addFriendRuns;
        co_return;
    };
    // The third pill depends on the hook: before it was set the sheet offered two.
    EXPECT_EQ(NewChatSheet({}, nullptr).pills(), (QStringList{"New group", "New circle", "Add friend"}));

    // A positive answer is a member's id, so 8 opens u8. For a new group or circle the page's
    // closing value decides: "g5" opens that group and "c3" circle 3, while "gx" has no number and
    // "c0" no valid id, so neither opens anything. An answer that is none of the known ones, here
    // -99, is ignored.
    const struct {
        qint64 answer;
        QString made;  // what the new group page closes with
        QStringList opens;
        int addFriend;
    } cases[] = {
        {8, {}, {"u8"}, 0},
        {newChatAnswer::newGroup, "g5", {"g5"}, 0},
        {newChatAnswer::newGroup, "gx", {}, 0},
        {newChatAnswer::newCircle, "c3", {"circle:3"}, 0},
        {newChatAnswer::newCircle, "c0", {}, 0},
        {newChatAnswer::addFriend, {}, {}, 1},
        {newChatAnswer::circle(5), {}, {"circle:5"}, 0},
        {-99, {}, {}, 0},
    };
    for (const auto& pick : cases) {
        opened.clear();
        addFriendRuns = 0;
        madeAnswer = pick.made;
        // Started and then given 50 ms, not waited for to its end, as the pages it opens may still
        // be up. They are popped before the next case, which begins from the chats page again.
        startTask(QStringLiteral("test"), shown->actOnNewChat(pick.answer));
        ScreenProbe(&root).waitFor([] { return false; }, std::chrono::milliseconds(50));
        root.popUntilFirst();
        EXPECT_EQ(opened, pick.opens) << pick.answer << " " << pick.made.toStdString();
        EXPECT_EQ(addFriendRuns, pick.addFriend) << pick.answer;
    }
}

// Six members hold six different places, and the edge must stop at five colours, all different.
// Ids of zero or less stand for nobody, so a group made of them gets the single colour used for no
// place, and asking for the colour of member 0 gives none.
TEST(FriendColours, AGroupEdgeShowsFiveOfSixColoursAndGreyForNobody) {
    VeltoFriendColours& store = VeltoFriendColours::instance();
    QList<qint64> members;
    for (int slot = 0; slot < 6; ++slot) {
        store.choose(900 + slot, slot);
        members << 900 + slot;
    }
    const QList<QColor> edge = FriendColours::groupEdge(nullptr, members);
    EXPECT_EQ(edge.size(), 5);
    EXPECT_EQ(QSet<QRgb>({edge[0].rgb(), edge[1].rgb(), edge[2].rgb(), edge[3].rgb(), edge[4].rgb()}).size(), 5);
    EXPECT_EQ(FriendColours::groupEdge(nullptr, {0, -4}), QList<QColor>{VeltoFriendPalette::inContext(nullptr, std::nullopt)});
    EXPECT_FALSE(FriendColours::of(nullptr, 0));
}

TEST_F(ChatsPageTest, AThreadNamedLikeAPathExportsAPlainNameInThePrivateFolder) {
    QTemporaryDir data;  // made before the shared folder moves, so it is not counted in it
    testing_support::EnvOverride dataHome("XDG_DATA_HOME", data.path());
    testing_support::PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    // The fixture does not cover the save dialog's hooks, so the test restores them itself. The
    // chooser notes the name offered and what lies in the temporary folder while the dialog would
    // be open, then answers with nothing, as when the member cancels.
    ScopedRestore<SaveFileDialog::Hooks> saveHooks{SaveFileDialog::hooks};
    QString suggested;
    QStringList whileAsked;
    SaveFileDialog::hooks.chooser = [&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        whileAsked = QDir(AppFolders::temporary()).entryList(QDir::Files);
        co_return std::nullopt;
    };
    engine().yourself();
    // The name climbs two folders up. Used as it stands in a path, it would put the file outside
    // the temporary folder; the export keeps its last part and offers "outside.txt".
    const ChatThread odd = engine().threads().add(QStringLiteral("self"), QStringLiteral("../../outside"));
    engine().addLine(QStringLiteral("self"), lineAt(QStringLiteral("o1"), 5, false, {odd.id}));

    YourselfThreadPage page(odd.id);
    ASSERT_EQ(page.thread().name, QStringLiteral("../../outside"));
    waitForTask(page.exportThread());

    EXPECT_EQ(suggested, QStringLiteral("outside.txt"));
    EXPECT_EQ(whileAsked, QStringList{QStringLiteral("outside.txt")});
    // Written for the dialog only: gone once it has ended.
    EXPECT_EQ(QDir(AppFolders::temporary()).entryList(QDir::Files), QStringList());
    // Nothing may have been written to the system's shared temporary folder, nor one level above
    // it, where a name with ".." in it could lead.
    EXPECT_EQ(places.systemEntries(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QDir(places.systemFolder()).filePath(QStringLiteral("../outside.txt"))));
}

TEST_F(ChatsPageTest, WithoutAPrivateFolderTheExportSaysItFailedAndWritesNothing) {
    VirtualTime time;
    ScopedRestore<SaveFileDialog::Hooks> saveHooks{SaveFileDialog::hooks};
    bool asked = false;
    SaveFileDialog::hooks.chooser = [&](QString) -> QCoro::Task<std::optional<QString>> {
        asked = true;
        co_return std::nullopt;
    };
    engine().yourself();
    const QString system = QStringLiteral("system");
    engine().addLine(QStringLiteral("self"), lineAt(QStringLiteral("sys1"), 5, false, {system}));
    Navigator root;
    YourselfThreadPage* page = nullptr;
    root.resize(420, 760);
    root.open(PageRoute::of([&] { return page = new YourselfThreadPage(system, &root); }));
    root.show();
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.waitFor([&] { return page && page->isVisible(); }));

    QTemporaryDir working, home;
    // A file where the home's folders would be: no private folder can be made.
    const QString blocker = QDir(home.path()).filePath(QStringLiteral("home"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString startedIn = QDir::currentPath();
    // Works from an empty folder, so that a file written to a relative path for want of a proper
    // folder would be found there at the end.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    {
        // Lasts for the export only. The page was opened before it, with its folders in order, so
        // what fails is the export and not the page.
        testing_support::EnvOverride homeOverride("VELTO_HOME", blocker);
        waitForTask(page->exportThread());
    }
    // Goes back before the temporary folder is removed with the local variables, so the process is
    // not left in a folder that is gone.
    QDir::setCurrent(startedIn);
    // The export gave up before the dialog: no place to save was asked for, since there was no
    // file to offer.
    EXPECT_FALSE(asked);
    EXPECT_TRUE(NotificationBar::lastLoggedText().startsWith(QStringLiteral("Could not export. ")))
        << NotificationBar::lastLoggedText().toStdString();
    EXPECT_EQ(QDir(working.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}


// What a screen reader and the window tests read: the list is busy while it has no rows and
// waits on the friends, and ready once its first rows or its empty state are in.
TEST_F(ChatsPageTest, TheListIsBusyOnTheAccessibilityBusUntilItsFirstRowsAreIn) {
    // The fixture's two chats would count as first rows, so they are removed to begin with an
    // empty list.
    waitForTask(engine().clear());
    bool loading = true;
    std::function<void()> friendsChanged;
    ChatsListSources::hooks.friendsLoading = [&] { return loading; };
    // Keeps the page's callback, so that the test decides when the friends tell of a change.
    // Calling an empty std::function throws, hence the assertion before its first use.
    ChatsListSources::hooks.watchFriends = [&](QObject*, std::function<void()> changed) { friendsChanged = std::move(changed); };
    ChatsPage page(nullptr, {}, prefs);
    const auto busy = [&] { return QAccessible::queryAccessibleInterface(&page)->state().busy; };
    EXPECT_TRUE(busy());
    EXPECT_EQ(page.emptyText(), QStringLiteral("Loading your Velto One friends…"));
    ASSERT_TRUE(friendsChanged);
    // The state is changed before the callback runs, as the page asks the loading hook when it is
    // told. The second call, with loading true again, must not make a list busy that has been
    // ready once.
    loading = false;
    friendsChanged();
    EXPECT_FALSE(busy());
    // A later read of the friends leaves the rows it has in view: the list stays ready.
    loading = true;
    friendsChanged();
    EXPECT_FALSE(busy());

    // Chats already on this device are the first rows at once.
    engine().conversationWith(2);
    engine().addLine(QStringLiteral("u2"), lineAt(QStringLiteral("m2"), 20, true));
    // The friends still count as loading here, so it is the chat already on the device that makes
    // this second page ready from the start.
    ChatsPage listed(nullptr, {}, prefs);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&listed)->state().busy);
}

// The engine's first load for a member who signed in is part of the list's first load: the
// chats this device kept show at once, but what the service holds for them is not in before the
// sync's first catch-up. Signed in on the package's test service (chat_actions_card_test.cpp).
TEST_F(ChatsPageTest, TheListIsBusyWhileTheEnginesFirstLoadRunsForTheMemberSignedIn) {
    VeltoAccount& account = VeltoAccount::instance();
    waitForTask(account.load());
    // The account outlives the test within the process, so when the test is repeated there it
    // signs in to the one it made and does not sign up again.
    static bool signedUp = false;
    if (!account.account()) {
        if (signedUp) waitForTask(account.signIn("cleo", "", "pw-cleo"));
        else waitForTask(account.signUp("cleo@example.com", "Cleo", "pw-cleo", "", "cleo"));
        signedUp = true;
    }
    ASSERT_TRUE(account.account());
    // Clears the engine first and logs out after it. The clock and the page are declared later, so
    // they are destroyed before this runs, and the signing out happens in real time with no page
    // watching.
    const auto signOut = qScopeGuard([&] {
        waitForTask(engine().clear());
        waitForTask(account.logOut());
    });
    ChatsListSources::hooks.friendsLoading = [] { return false; };
    // The engine waits a while for this device's keys, which a test's device never has.
    VirtualTime time;

    ChatsPage page(nullptr, {}, prefs);
    const auto busy = [&] { return QAccessible::queryAccessibleInterface(&page)->state().busy; };
    // The fixture's chats are in the list and it is busy all the same: for a signed-in member rows
    // alone do not end the first load.
    EXPECT_GT(page.model().rowCount(), 0);
    EXPECT_TRUE(engine().inFirstLoad());
    EXPECT_TRUE(busy());
    // Made before the waiting starts, so the end of the load cannot slip by uncounted.
    QSignalSpy ended(&engine(), &VeltoChat::firstLoadEnded);
    // Each turn moves the virtual clock on by 100 ms and then looks again, which passes the
    // engine's long waits quickly. The 30000 ms are real time and only bound a load that does not
    // end.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        testing::advanceOverCalls(time, std::chrono::milliseconds(100));
        return !busy();
    }, 30000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(engine().inFirstLoad());
}

}  // namespace
}  // namespace velto
