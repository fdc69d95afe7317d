// The composer slot of a friend's chat: the compact blocked bar while they are blocked, else the
// appear-offline bar while the member appears offline to them, else the composer box.
#include "chat_page_fixture.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace velto::testing {
namespace {

// The last test addresses this friend's conversation by the literal key "u5", so a change of this
// number needs the same change there.
constexpr qint64 friendUserId = 5;

// Both stores are reached through instance() and so outlive a single test. Whatever a test sets
// for the friend is put back on the way out, otherwise the next test would open its page with a
// bar already in the slot.
class ComposerSlotTest : public ChatPageTest {
protected:
    ~ComposerSlotTest() override {
        setBlocked(false);
        AppearOffline::instance().remember(friendUserId, false);
    }
    static void setBlocked(bool blocked) {
        // A block that ended a moment ago leaves them unblocked.
        const Timestamp end = Timestamp::fromMillis(Clock::nowUtc().millis() + (blocked ? 3600000 : -1000));
        BlockedMembers::instance().remember(friendUserId, end);
    }
};

TEST_F(ComposerSlotTest, ABlockOrAppearingOfflineStandsInPlaceOfTheBox) {
    struct Case {
        bool blocked;
        bool offline;
        QString shown;  // empty: the box
    };
    // Each row sets both states afresh, so no row leans on the one before. The third row holds
    // both at once to show that the block wins, and the last checks that the box returns after the
    // bars.
    const std::vector<Case> cases{
        {true, false, "Unblock to reply"},
        {false, true, "You can read, but not reply, react or call."},
        {true, true, "Unblock to reply"},
        {false, false, ""},
    };
    ChatPageView* view = openPage(friendPage(friendUserId));
    ChatComposerArea* area = view->composerArea();
    ScreenProbe probe(root.get());
    for (const Case& slot : cases) {
        SCOPED_TRACE(slot.shown.toStdString());
        setBlocked(slot.blocked);
        AppearOffline::instance().remember(friendUserId, slot.offline);
        QApplication::processEvents();
        // Looks only under the composer area, so the same words elsewhere on the page don't count.
        // A label that exists but is hidden, itself or through a parent, doesn't count either.
        const auto inSlot = [&](const QString& words) {
            for (QWidget* widget : area->findChildren<QWidget*>()) {
                auto* label = qobject_cast<QLabel*>(widget);
                if (label && label->isVisible() && label->text().contains(words)) return true;
            }
            return false;
        };
        EXPECT_EQ(area->boxRow()->isVisible(), slot.shown.isEmpty());
        if (!slot.shown.isEmpty()) {
            EXPECT_TRUE(inSlot(slot.shown));
        }
        // Both bars are checked in every row, so two bars at once would fail. With both states on,
        // the second expectation is true && !true, which is false: the offline words must be gone.
        EXPECT_EQ(inSlot("Unblock to reply"), slot.blocked);
        EXPECT_EQ(inSlot("You can read, but not reply"), slot.offline && !slot.blocked);
    }
}

TEST_F(ComposerSlotTest, TheBarTakesTheBoxFocusAndTheBoxComesBackWhenItsStateEnds) {
    ChatPageView* view = openPage(friendPage(friendUserId));
    ChatComposerArea* area = view->composerArea();
    area->boxRow()->box()->setFocus();
    QApplication::processEvents();
    AppearOffline::instance().remember(friendUserId, true);
    QApplication::processEvents();
    // Asks the window for its own focus widget, which Qt keeps even when the window isn't the
    // active one. The cast gives null for anything but a button, and the assertion then stops the
    // test before the pointer is used.
    auto* focused = qobject_cast<QPushButton*>(area->window()->focusWidget());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(), "Appear online");
    EXPECT_TRUE(area->isAncestorOf(focused));

    // What its button asks for comes true: the box is back.
    AppearOffline::instance().remember(friendUserId, false);
    QApplication::processEvents();
    EXPECT_TRUE(area->boxRow()->isVisible());
}

TEST_F(ComposerSlotTest, AnExtensionsBarKeepsWhatIsTypedAndItsFocusWhileTheChatAndOthersChange) {
    constexpr qint64 otherUserId = 6;
    // The fixture's destructor resets only the friend, so this second member needs a reset of its
    // own. The guard also runs when an ASSERT returns from the test early.
    const auto forgetOther = qScopeGuard([] {
        BlockedMembers::instance().remember(otherUserId, Timestamp::fromMillis(Clock::nowUtc().millis() - 1000));
        AppearOffline::instance().remember(otherUserId, false);
    });
    chat->conversationWith(friendUserId);
    ChatPageView* view = openPage(friendPage(friendUserId));
    // Counts how often the page calls a builder, which shows a rebuild even if the new field
    // happened to hold the same text.
    int made = 0;
    view->handle().setComposerBar([&made](QWidget* parent) -> QWidget* {
        ++made;
        auto* field = new QLineEdit(parent);
        field->setAccessibleName(QStringLiteral("Poll question"));
        return field;
    });
    QApplication::processEvents();
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.type(QStringLiteral("Poll question"), QStringLiteral("Lunch?")));
    // A QPointer turns null when its widget is deleted, so the loop below can tell a destroyed
    // field without touching freed memory.
    QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(probe.widget(QStringLiteral("Poll question")));
    ASSERT_TRUE(field && field->hasFocus());

    // These changes pile up, as none is undone before the next. The first two concern someone
    // else, the third the open conversation itself, and none of them sets the bar.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"another member blocked",
         [] { BlockedMembers::instance().remember(otherUserId, Timestamp::fromMillis(Clock::nowUtc().millis() + 3600000)); }},
        {"the member appears offline to another",
         [] { AppearOffline::instance().remember(otherUserId, true); }},
        {"the chat changes",
         [&] {
             chat->updateConversation(QStringLiteral("u5"), [](const Conversation& shown) { return shown.copyWith({.disappearHours = 8}); });
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        settle();
        ASSERT_TRUE(field) << "the bar was made anew";
        EXPECT_EQ(made, 1);
        EXPECT_EQ(field->text(), QStringLiteral("Lunch?"));
        EXPECT_TRUE(field->hasFocus());
    }

    // A bar set anew is made anew, and an empty one brings the box back.
    view->handle().setComposerBar([&made](QWidget* parent) -> QWidget* {
        ++made;
        return new QLineEdit(parent);
    });
    QApplication::processEvents();
    // Both builders share the counter: one call for the first bar and one for this one makes 2.
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(view->composerArea()->boxRow()->isVisible());
    view->handle().setComposerBar({});
    QApplication::processEvents();
    EXPECT_TRUE(view->composerArea()->boxRow()->isVisible());
}

}  // namespace
}  // namespace velto::testing
