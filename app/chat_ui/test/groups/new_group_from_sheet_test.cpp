// The way a member reaches the new group page: the chats page's "New chat" button, the sheet's
// "New group" pill, and the page that opens once the sheet has gone, offscreen with the
// registered group pages.
#include "chat_ui/src/chats/chats_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/group_pages.h"
#include "chat_ui/src/groups/new_group_page.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

class NewGroupFromSheetTest : public ::testing::Test {
protected:
    NewGroupFromSheetTest() : prefs(dir.filePath(QStringLiteral("preferences.json"))) {
        ChatsListSources::hooks.friends = [] {
            return QList<ListedFriend>{{9, QStringLiteral("Zed")}, {8, QStringLiteral("Ann")}};
        };
        groupPages::registerPages();
        Navigator::setRoot(&root);
        root.resize(420, 760);
        root.open(PageRoute::of([this] { return chats = new ChatsPage(nullptr, {}, prefs); }));
        root.show();
    }
    ~NewGroupFromSheetTest() override {
        root.popUntilFirst();
        Deferred::drain();
    }
    // Runs what the events queued (deletions included) for a few rounds of the virtual clock.
    void settle() { ScreenProbe(&root).waitFor([] { return false; }, std::chrono::milliseconds(200)); }

    ScopedRestore<ChatsListSources::Hooks> listSources{ChatsListSources::hooks};
    AnimationsOff still;
    VirtualTime time;
    QTemporaryDir dir;
    Preferences prefs;
    Navigator root;
    ChatsPage* chats = nullptr;
};

TEST_F(NewGroupFromSheetTest, TheSheetsNewGroupPillOpensThePageWithTheFriendsToInvite) {
    ScreenProbe probe(&root);
    ASSERT_TRUE(probe.click(QStringLiteral("New chat"), QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("New group")); }));
    ASSERT_TRUE(probe.click(QStringLiteral("New group"), QAccessible::Button));
    settle();
    // The page stands, laid out, after the sheet's widgets have been deleted.
    NewGroupPage* page = root.findChild<NewGroupPage*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Group name")); }));
    EXPECT_TRUE(probe.shows(QStringLiteral("Ann")) && probe.shows(QStringLiteral("Zed")));
    EXPECT_FALSE(probe.shows(QStringLiteral("New circle")));
    // The page works: ticking a friend counts them on its button.
    ASSERT_TRUE(page->tick(8));
    EXPECT_EQ(page->makeLabel(), QStringLiteral("Make the group (1)"));
}

}  // namespace
}  // namespace velto
