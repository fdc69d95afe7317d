// The own post's menu: its rows and their labels for a running and an ended post, the menu
// key, and what each row opens.
#include "broadcast/src/ui/broadcast_owner_menu.h"

#include "broadcast/src/ui/broadcast_composer.h"
#include "post_screen_fixture.h"
#include "ui/src/dialogs/velto_menu.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// The menu stands directly on the window's home widget, with no page around it. A test places it,
// opens it by button or key, waits until rows() has the expected size, and then reads or chooses a
// row. Rows are searched for in the whole window, not under the menu.
class OwnerMenuTest : public PostScreenTest {
protected:
    BroadcastOwnerMenu* place(const Broadcast& post) {
        auto* menu = new BroadcastOwnerMenu(post, Qt::white, *posts, window->home);
        menu->move(300, 10);
        menu->show();
        return menu;
    }
    // Rows that exist but are hidden don't count, so an empty list means that the menu is closed.
    QList<VeltoMenuRow*> rows() const {
        QList<VeltoMenuRow*> shown;
        for (VeltoMenuRow* row : window->window.findChildren<VeltoMenuRow*>())
            if (row->isVisible()) shown.append(row);
        return shown;
    }
    QStringList labels() const {
        QStringList seen;
        for (VeltoMenuRow* row : rows()) seen.append(row->label());
        return seen;
    }
    // Returns right after the choice, so that no row pointer from the list is read once the choice
    // has acted. A missing label is recorded as a failure without ending the test.
    void choose(const QString& label) {
        for (VeltoMenuRow* row : rows())
            if (row->label() == label) {
                row->choose();
                return;
            }
        ADD_FAILURE() << "no row " << label.toStdString();
    }

};

}  // namespace

TEST_F(OwnerMenuTest, TheSecondRowSaysWhetherThePostRunsStill) {
    Broadcast running;
    running.id = 3;
    running.userId = robinId;
    // A copy, so the two posts differ in the ended flag alone and the label can depend on nothing
    // else.
    Broadcast ended = running;
    ended.ended = true;
    EXPECT_EQ(BroadcastOwnerMenu::postAgainLabel(running), "Post again from now");
    EXPECT_EQ(BroadcastOwnerMenu::postAgainLabel(ended), "Post again");

    BroadcastOwnerMenu* menu = place(ended);
    ASSERT_TRUE(probe->click("More", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 3; }));
    EXPECT_EQ(labels(), QStringList({"Edit", "Post again", "Delete"}));
    // Escape goes to whatever holds the focus while the menu is open, and the rows must be gone
    // before the menu is deleted below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return rows().isEmpty(); }));

    delete menu;
    menu = place(running);
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Menu);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 3; })) << "the menu key opens it";
    EXPECT_EQ(labels(), QStringList({"Edit", "Post again from now", "Delete"}));
}

TEST_F(OwnerMenuTest, EachRowOpensTheComposerOrTheDeleteQuestion) {
    const Broadcast own = ownPost();
    // The second case relies on ownPost() still running: for an ended post the row would read
    // "Post again" and choose() would find nothing.
    const struct {
        QString row;
        QString shows;
    } cases[] = {{"Edit", "Edit your post"}, {"Post again from now", "Post again from now"}, {"Delete", "Delete this post?"}};
    for (const auto& c : cases) {
        BroadcastOwnerMenu* menu = place(own);
        ASSERT_TRUE(probe->click("More", QAccessible::Button));
        ASSERT_TRUE(waitUntil([&] { return rows().size() == 3; }));
        choose(c.row);
        EXPECT_TRUE(waitUntil([&] { return probe->shows(c.shows); })) << c.row.toStdString();
        window->closePages();
        // The text has to leave the window before the next menu is placed, or one case would run
        // into the next.
        ASSERT_TRUE(waitUntil([&] { return !probe->shows(c.shows); }));
        delete menu;
    }
    // Choosing Delete and closing its question must send nothing to the service.
    EXPECT_TRUE(service.requestsTo("DELETE", QStringLiteral("/api/statuses/%1").arg(own.id)).isEmpty());
}
