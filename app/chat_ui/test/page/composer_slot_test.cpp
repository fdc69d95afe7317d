// The composer slot of a friend's chat: the compact blocked bar while they are blocked, else the
// appear-offline bar while the member appears offline to them, else the composer box.
#include "chat_page_fixture.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace velto::testing {
namespace {

constexpr qint64 friendUserId = 5;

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
    auto* focused = qobject_cast<QPushButton*>(area->window()->focusWidget());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(), "Appear online");
    EXPECT_TRUE(area->isAncestorOf(focused));

    // What its button asks for comes true: the box is back.
    AppearOffline::instance().remember(friendUserId, false);
    QApplication::processEvents();
    EXPECT_TRUE(area->boxRow()->isVisible());
}

}  // namespace
}  // namespace velto::testing
