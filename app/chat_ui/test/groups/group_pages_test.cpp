// The new group page and the group info page offscreen, on a chat engine signed in as member 7
// against the local test service: making a group (and what stops it), and what each member may
// do on the group's page, including a member who is no longer in it.
#include "account/src/services/blocked_members.h"
#include "chat_ui/src/chat_media/chat_media_button.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/group_info_page.h"
#include "chat_ui/src/groups/new_group_page.h"
#include "page/chat_page_fixture.h"
#include "pushed_page.h"
#include "routes/message_store.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Drives the new group page and the group info page through a real chat engine and a local test
// service, checking both what the pages show and what the service received or stored. The fixture
// swaps in a fixed friends list and fixed member names, pushes pages on the root navigator and
// collects what a page closes with. Group tests first make a group with makeGroup, then open its
// page and wait until its info has loaded before looking at rows or buttons. Page work runs as
// tasks, so tests wait for a condition or a finished task before they judge the result. On
// teardown the pages are popped before the hooks are put back.
class GroupPagesTest : public testing::ChatPageTest {
    // Declared as members so that they take the hooks as they were before the constructor body
    // replaces them. Members are destroyed after the destructor body, so pages being popped there
    // still see the test's hooks.
    ScopedRestore<ChatsListSources::Hooks> chatsListSourcesHooks{ChatsListSources::hooks};
    ScopedRestore<VeltoChat::Hooks> veltoChatHooks{VeltoChat::hooks};
protected:
    GroupPagesTest() {
        ChatsListSources::hooks.friends = [] {
            // Deliberately not in name or id order. Friend 5 alone carries false, and the first
            // test expects that ticking 5 is refused.
            return QList<ListedFriend>{{9, QStringLiteral("Zed")}, {8, QStringLiteral("Ann")},
                                       {5, QStringLiteral("Bob"), std::nullopt, false}};
        };
        // Builds names from the id, so tests can find a member's row by a predictable title: 8
        // becomes "Friend 8".
        VeltoChat::hooks.labelOf = [](qint64 userId) { return QStringLiteral("Friend %1").arg(userId); };
    }
    // Pages are built on a reference to the base fixture's chat, which outlives this body. Popping
    // them and then draining the deferred work lets whatever they left queued run while the chat
    // and the navigator still exist.
    ~GroupPagesTest() override {
        root->popUntilFirst();
        Deferred::drain();
    }

    // Pushes the page on the root navigator; `answers` gets what it closes with.
    template <typename Page>
    Page* open(std::function<Page*()> build) {
        // A fresh holder for each page, so an earlier page's answer can't be taken for this one's.
        // The optional stays empty until the page closes with something, which is what a test
        // waits on.
        answers = std::make_shared<std::optional<QVariant>>();
        return testing_support::pushPage<Page>(*root, std::move(build), answers);
    }
    // A timeout is recorded as a failure but doesn't stop the test, since this is an EXPECT and
    // not an ASSERT.
    void settle(std::function<bool()> until) { EXPECT_TRUE(ScreenProbe(root.get()).waitFor(std::move(until))); }
    // A group made on the service by member 7, with 8 joined and 9 invited.
    qint64 makeGroup() {
        const QString key = waitForTask(chat->memberGroups().create(QStringLiteral("Climbers"), {Json(8), Json(9)}));
        // The chat key is a one-letter prefix followed by the service's number, so "g1" gives 1.
        const qint64 id = key.mid(1).toLongLong();
        // A reference into the service's own store: changing a member here changes what the
        // service holds, with no request made. That is how 8 becomes a member without a second
        // signed-in user to accept the invitation.
        Json& members = (*messagestore::group(service, id))["members"];
        for (Json& member : members)
            if (member["userId"] == 8) member["status"] = "member";
        return id;
    }
    // Texts of the labelled buttons that aren't hidden within the page. isVisibleTo asks relative
    // to the page, so it doesn't matter whether the page's own window is on screen; buttons
    // without text are skipped.
    QStringList buttons(QWidget* page) {
        QStringList shown;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(page) && !button->text().isEmpty()) shown << button->text();
        return shown;
    }

    std::shared_ptr<std::optional<QVariant>> answers;
};

TEST_F(GroupPagesTest, AGroupNeedsANameAndSomeoneAndClosesWithItsChat) {
    NewGroupPage* page = open<NewGroupPage>([this] { return new NewGroupPage(*chat); });
    ASSERT_TRUE(page);
    // Only mutual friends are offered, by name.
    EXPECT_FALSE(page->tick(5));
    // Spaces alone must count as no name.
    page->nameField()->setText(QStringLiteral("   "));
    page->make();
    // Waits for the attempt to end and not for an answer, because a refused attempt leaves the
    // page open.
    settle([&] { return !page->making().isRunning(); });
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Give the group a name first."));
    // The name now passes, so the next check, for invitees, is the one that stops it. The spaces
    // around it must be gone from the stored name.
    page->nameField()->setText(QStringLiteral(" Climbers "));
    page->make();
    settle([&] { return !page->making().isRunning(); });
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Choose someone to invite."));
    EXPECT_TRUE(service.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/groups")).isEmpty());

    page->setKind(QStringLiteral("moderated"));
    EXPECT_EQ(page->explanation(), QStringLiteral("Members' posts go to you and the admins first; you answer publicly or privately."));
    // A welcome of spaces counts as none: the page shows "None", and the stored group must have no
    // "welcome" key at all.
    page->setWelcome(QStringLiteral("   "));
    EXPECT_EQ(page->welcomeShown(), QStringLiteral("None"));
    // 12 isn't in the friends list, so it comes in through the other route. One invitee leaves the
    // button without a number; ticking 8 as well makes it "(2)".
    page->addOther(QVariant(qint64(12)));
    EXPECT_EQ(page->makeLabel(), QStringLiteral("Make the group"));
    ASSERT_TRUE(page->tick(8));
    EXPECT_EQ(page->makeLabel(), QStringLiteral("Make the group (2)"));
    page->make();
    settle([&] { return answers->has_value(); });
    EXPECT_EQ(answers->value_or(QVariant()).toString(), QStringLiteral("g1"));
    const Json& made = *messagestore::group(service, 1);
    EXPECT_EQ(made["name"], "Climbers");
    EXPECT_EQ(made["kind"], "moderated");
    EXPECT_FALSE(made.contains("welcome"));
    // The maker is a member too: 7, 8 and 12.
    EXPECT_EQ(made["members"].size(), 3u);
    ASSERT_TRUE(chat->conversation(QStringLiteral("g1")));
    EXPECT_EQ(chat->conversation(QStringLiteral("g1"))->fields().name, QStringLiteral("Climbers"));
}

TEST_F(GroupPagesTest, TheRightsFollowRoleOwnershipAndMyStatus) {
    // GroupRights::of works from the group and my status alone, so this test needs neither a page
    // nor a group on the service.
    GroupInfo group;
    group.role = QStringLiteral("admin");
    group.owner = true;
    const GroupRights owner = GroupRights::of(group, QStringLiteral("member"));
    EXPECT_TRUE(owner.add && owner.leave && owner.deleteGroup && owner.welcome && owner.changeKind && owner.owner);
    // Role and ownership are still admin and owner here, so these cases show that a status other
    // than "member" overrides both.
    for (const QString& status : {QStringLiteral("invited"), QStringLiteral("left"), QStringLiteral("removed")}) {
        const GroupRights out = GroupRights::of(group, status);
        EXPECT_FALSE(out.add || out.leave || out.deleteGroup || out.welcome || out.changeKind) << status.toStdString();
    }
    // Still an admin, but no longer the owner: managing members and renaming stay, deleting the
    // group goes.
    group.owner = false;
    const GroupRights admin = GroupRights::of(group, QStringLiteral("member"));
    EXPECT_TRUE(admin.add && admin.rename && admin.makeAdmin && admin.leave);
    EXPECT_FALSE(admin.deleteGroup || admin.owner);
    group.role = QStringLiteral("member");
    const GroupRights plain = GroupRights::of(group, QStringLiteral("member"));
    EXPECT_TRUE(plain.leave);
    EXPECT_FALSE(plain.add || plain.rename || plain.welcome || plain.changeKind || plain.makeAdmin);
}

TEST_F(GroupPagesTest, TheOwnerManagesMembersAndARemovalRunsOnce) {
    const qint64 id = makeGroup();
    GroupInfoPage* page = open<GroupInfoPage>([this, id] { return new GroupInfoPage(*chat, id); });
    ASSERT_TRUE(page);
    settle([&] { return page->info().has_value(); });
    for (const QString& shown : {QStringLiteral("Add people"), QStringLiteral("Leave the group"), QStringLiteral("Delete the group")})
        EXPECT_TRUE(buttons(page).contains(shown)) << shown.toStdString();
    const GroupInfo& info = *page->info();
    ASSERT_EQ(info.members.size(), 3);
    // Copies, because the removal below changes the list they come from. The order is 7, 8, 9, so
    // index 1 is the joined member and index 2 the invited one.
    const GroupMember joined = info.members[1];
    const GroupMember invited = info.members[2];
    EXPECT_EQ(page->memberChoices(joined), (std::vector<QString>{"chat", "admin", "owner", "remove"}));
    // Someone who hasn't accepted yet can't be chatted with from here, made admin or given the
    // group; the invitation can just be taken back.
    EXPECT_EQ(page->memberChoices(invited), (std::vector<QString>{"remove"}));

    // Forgets the requests made while creating and loading, so the count at the end covers the two
    // removals alone.
    service.clearRequests();
    // Both are started before the test waits for anything, like a double press. The second must be
    // dropped while the first is under way, leaving one DELETE.
    startTask(QStringLiteral("test"), page->choose(joined, QStringLiteral("remove")));
    startTask(QStringLiteral("test"), page->choose(joined, QStringLiteral("remove")));
    // Not being busy doesn't by itself prove the removal took effect; the list going from 3
    // members to 2 does.
    settle([&] { return !page->busy() && page->info()->members.size() == 2; });
    EXPECT_EQ(service.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/groups/%1/members/8").arg(id)).size(), 1);
}

TEST_F(GroupPagesTest, TheGroupsMediaComesRightAfterTheHeader) {
    const qint64 id = makeGroup();
    GroupInfoPage* page = open<GroupInfoPage>([this, id] { return new GroupInfoPage(*chat, id); });
    ASSERT_TRUE(page);
    settle([&] { return page->info().has_value(); });
    auto* media = page->findChild<ChatMediaButton*>();
    ASSERT_TRUE(media);
    EXPECT_TRUE(ScreenProbe(root.get()).shows(QStringLiteral("View media")));
    // Above the kind row and the members.
    const VeltoMenuTile* firstMember = nullptr;
    for (const VeltoMenuTile* tile : page->findChildren<VeltoMenuTile*>())
        if (tile->item().title == QStringLiteral("You")) firstMember = tile;
    ASSERT_TRUE(firstMember);
    // Both positions are mapped to the page because the widgets may have different parents, whose
    // own coordinates couldn't be compared. A smaller y is higher up.
    EXPECT_LT(media->mapTo(page, QPoint()).y(), firstMember->mapTo(page, QPoint()).y());
}

TEST_F(GroupPagesTest, ABlockedMembersRowShowsThePillWhileTheBlockLasts) {
    const qint64 id = makeGroup();
    BlockedMembers& blocks = BlockedMembers::instance();
    // A block without an end, remembered before the page opens, so the very first rows must
    // already carry the pill, with no "till" in it.
    blocks.remember(8, std::nullopt);
    GroupInfoPage* page = open<GroupInfoPage>([this, id] { return new GroupInfoPage(*chat, id); });
    ASSERT_TRUE(page);
    settle([&] { return page->info().has_value(); });
    const auto tileOf = [page](const QString& title) -> VeltoMenuTile* {
        for (VeltoMenuTile* tile : page->findChildren<VeltoMenuTile*>())
            if (tile->item().title == title) return tile;
        return nullptr;
    };
    // Keeps three outcomes apart: "no row" when the member isn't listed, an empty string for a row
    // without a pill, otherwise the pill's text. A vanished row therefore can't pass for an
    // unblocked one.
    const auto pillOf = [&](const QString& title) -> QString {
        VeltoMenuTile* tile = tileOf(title);
        if (!tile) return QStringLiteral("no row");
        const auto* pill = tile->findChild<VeltoLabelPill*>();
        return pill ? pill->label() : QString();
    };
    EXPECT_EQ(pillOf(QStringLiteral("Friend 8")), QStringLiteral("Blocked"));
    // The pill's text is part of the accessible name too, and has to leave it when the block ends.
    EXPECT_EQ(tileOf(QStringLiteral("Friend 8"))->accessibleName(), QStringLiteral("Friend 8, Blocked"));
    EXPECT_EQ(pillOf(QStringLiteral("Friend 9")), QString());
    // A block that ends: the row loses its pill without a reload.
    blocks.remember(8, Clock::nowUtc().plusSeconds(60));
    settle([&] { return pillOf(QStringLiteral("Friend 8")).startsWith(QStringLiteral("Blocked till ")); });
    // Moves the test's clock 120 seconds on, past the 60 second block, without really waiting.
    time.advance(std::chrono::minutes(2));
    EXPECT_FALSE(blocks.isBlocked(8));
    // The block list answers at once, but the row changes later, so this waits.
    settle([&] { return pillOf(QStringLiteral("Friend 8")).isEmpty(); });
    EXPECT_EQ(tileOf(QStringLiteral("Friend 8"))->accessibleName(), QStringLiteral("Friend 8"));
}

TEST_F(GroupPagesTest, SomeoneNoLongerInTheGroupSeesTheMembersButChangesNothing) {
    const qint64 id = makeGroup();
    GroupInfoPage* page = open<GroupInfoPage>([this, id] { return new GroupInfoPage(*chat, id); });
    ASSERT_TRUE(page);
    settle([&] { return page->info().has_value(); });
    // Left on another screen: the next change fails, and the page keeps the members it had.
    waitForTask(chat->memberGroups().leave(id));
    // Taken from the info the page loaded before the leaving, which still lists 8 as joined.
    const GroupMember joined = page->info()->members[1];
    waitForTask(page->choose(joined, QStringLiteral("admin")));
    // A failed change must release the page as well, or later choices would be ignored.
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("There is no such group."));
    const QStringList shown = buttons(page);
    for (const QString& gone : {QStringLiteral("Add people"), QStringLiteral("Leave the group"), QStringLiteral("Delete the group")})
        EXPECT_FALSE(shown.contains(gone)) << gone.toStdString();
    QStringList rows;
    for (const VeltoMenuTile* tile : page->findChildren<VeltoMenuTile*>()) rows << tile->item().title;
    EXPECT_TRUE(rows.contains(QStringLiteral("Friend 8")));
}

TEST_F(GroupPagesTest, AReloadKeepsTheRowsItDidNotChangeWithTheirFocus) {
    const qint64 id = makeGroup();
    GroupInfoPage* page = open<GroupInfoPage>([this, id] { return new GroupInfoPage(*chat, id); });
    ASSERT_TRUE(page);
    settle([&] { return page->info().has_value(); });
    const auto tileOf = [page](const QString& title) -> VeltoMenuTile* {
        for (VeltoMenuTile* tile : page->findChildren<VeltoMenuTile*>())
            if (tile->item().title == title) return tile;
        return nullptr;
    };
    // The pointer goes null if the row is deleted, so a rebuilt row with the same title can't be
    // mistaken for this one.
    QPointer<VeltoMenuTile> invited = tileOf(QStringLiteral("Friend 9"));
    ASSERT_TRUE(invited);
    invited->setFocus();
    // Someone else is made an admin elsewhere: only their row is drawn again.
    for (Json& member : (*messagestore::group(service, id))["members"])
        if (member["userId"] == 8) member["role"] = "admin";
    // Reads the group again and waits for it to finish. Row 8 must then show the new role, while
    // row 9 must be the same widget and still hold the focus.
    waitForTask(page->read());
    ASSERT_TRUE(tileOf(QStringLiteral("Friend 8")));
    EXPECT_EQ(tileOf(QStringLiteral("Friend 8"))->item().subtitle, QStringLiteral("Admin"));
    EXPECT_EQ(tileOf(QStringLiteral("Friend 9")), invited.data());
    EXPECT_EQ(page->window()->focusWidget(), invited.data());
}

TEST_F(GroupPagesTest, AnInviteeTypedAsNoUserIdGoesAsTypedForTheServiceToJudge) {
    NewGroupPage* page = open<NewGroupPage>([this] { return new NewGroupPage(*chat); });
    ASSERT_TRUE(page);
    page->nameField()->setText(QStringLiteral("Climb"));
    ASSERT_TRUE(page->tick(8));
    ScreenProbe probe;
    ASSERT_TRUE(probe.click(QStringLiteral("Someone else, by ID #, pin or @handle")));
    QLineEdit* field = nullptr;
    // The field that takes the typed id is recognised by focus: a line edit other than the page's
    // name field. The focus may arrive later or be on no line edit at first, so the cast is tried
    // again until it fits.
    ASSERT_TRUE(probe.waitFor([&] {
        field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field && field != page->nameField();
    }));
    // Shaped like an ID, but 0 is no user's id.
    field->setText(QStringLiteral("#0"));
    ASSERT_TRUE(probe.click(QStringLiteral("Add"), QAccessible::Button));
    // The count reaches 2, the ticked friend plus this entry, so the page accepted it without
    // judging it.
    settle([&] { return page->makeLabel() == QStringLiteral("Make the group (2)"); });
    service.clearRequests();
    page->make();
    // Waits for the attempt to end, whatever the service answers; what was sent is the point here.
    settle([&] { return !page->making().isRunning(); });
    const QList<LoggedRequest> posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/groups"));
    ASSERT_EQ(posts.size(), 1);
    const Json members = Json::parse(posts[0].body.toStdString())["members"];
    ASSERT_EQ(members.size(), 2u) << members.dump();
    // The ticked friend goes as a number and the typed entry as a string, which is how the service
    // can tell them apart.
    EXPECT_EQ(members[0], 8);
    EXPECT_TRUE(members[1].is_string()) << members.dump();
}

TEST_F(GroupPagesTest, AnotherInviteeKeepsWhatWasTypedAndTheFocusedRow) {
    NewGroupPage* page = open<NewGroupPage>([this] { return new NewGroupPage(*chat); });
    ASSERT_TRUE(page);
    page->nameField()->setText(QStringLiteral("Climb"));
    page->addOther(QVariant(QStringLiteral("@ann")));
    // Finds the added invitees' rows through their "Take off" buttons, one for each, looking
    // afresh on every call so that new rows are counted.
    const auto takeOffButtons = [page] {
        QList<VeltoToolButton*> found;
        for (VeltoToolButton* button : page->findChildren<VeltoToolButton*>())
            if (button->accessibleName() == QStringLiteral("Take off")) found << button;
        return found;
    };
    ASSERT_EQ(takeOffButtons().size(), 1);
    QPointer<VeltoToolButton> first = takeOffButtons().front();
    first->setFocus();
    // Adding a second invitee must add a row beside the first and not rebuild the list: a rebuild
    // would delete the focused button and lose the keyboard user's place.
    page->addOther(QVariant(qint64(12)));
    EXPECT_EQ(takeOffButtons().size(), 2);
    EXPECT_TRUE(takeOffButtons().contains(first.data()));
    EXPECT_EQ(page->window()->focusWidget(), first.data());
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Climb"));
}

}  // namespace
}  // namespace velto
