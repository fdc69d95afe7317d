// The members panel: what a search lists and counts, and what the card shows while the list
// refreshes or nothing matches.
#include "account/src/services/blocked_members.h"
#include "account/src/services/member_presences.h"
#include "members/src/member_batteries.h"
#include "screen_probe.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/controls/velto_folds.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/ui/members_panel_rows.h"
#include "zavevid/test/friends_fixture.h"

#include <QListView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Mutual unless a case says otherwise. A one-sided friend is left out of the list and of the total
// too: with Half among three records, the counts below still speak of 2.
VeltoFriend friendOf(qint64 id, QString nickname, QString pin, bool mutual = true) {
    VeltoFriend record;
    record.userId = id;
    record.publicNickname = nickname;
    record.publicPin = pin;
    record.mutual = mutual;
    return record;
}

// The request's own id is ten times the member's, 40 for member 4, so code that took one for the
// other would not match by luck.
FriendRequest requestOf(qint64 id, QString nickname, QString pin, QString status = "pending") {
    FriendRequest request;
    request.id = id * 10;
    request.userId = id;
    request.publicNickname = nickname;
    request.publicPin = pin;
    request.status = status;
    return request;
}

// Keeps the order of the rows, so each comparison checks the order as well as who is listed.
QStringList names(const QList<MemberPanelRow>& rows) {
    QStringList seen;
    for (const MemberPanelRow& row : rows) seen.append(row.name);
    return seen;
}

// A status weighs differently on the two sides: Di's declined incoming request is still listed as
// waiting, while Flo's accepted outgoing one is not listed as sent.
TEST(MembersPanelRows, ListsMutualFriendsAndPendingRequestsAndCountsWhatTheSearchShows) {
    const QList<VeltoFriend> friends = {friendOf(1, "Ann Lee", "T1001"), friendOf(2, "Bo", "T2002"),
                                        friendOf(3, "Half", "T3003", false)};
    const QList<FriendRequest> incoming = {requestOf(4, "Cy", "T4004"), requestOf(5, "Di", "T5005", "declined")};
    const QList<FriendRequest> outgoing = {requestOf(6, "Ed", "T6006"), requestOf(7, "Flo", "T7007", "accepted")};

    struct Case {
        QString search;
        QStringList waiting, listed, sent;
        QString subtitle;
    };
    // Spaces alone count as no search. Otherwise each typed word must be found in the same row, in
    // any order, in the name or the pin: "lee ann" and "t1001 ann" both find Ann Lee, while "ann
    // bo" finds nobody, since no row holds both. A search also turns the subtitle from the three
    // counts into matches out of mutual friends, so "half" gives 0 of 2 and not 0 of 3.
    const std::vector<Case> cases = {
        {"", {"Cy", "Di"}, {"Ann Lee", "Bo"}, {"Ed"}, "2 waiting · 2 zavevid · 1 sent"},
        {"  ", {"Cy", "Di"}, {"Ann Lee", "Bo"}, {"Ed"}, "2 waiting · 2 zavevid · 1 sent"},
        {"lee ann", {}, {"Ann Lee"}, {}, "1 of 2 zavevid"},
        {"t1001 ann", {}, {"Ann Lee"}, {}, "1 of 2 zavevid"},
        {"ann bo", {}, {}, {}, "0 of 2 zavevid"},
        {"half", {}, {}, {}, "0 of 2 zavevid"},
    };
    for (const Case& c : cases) {
        const MemberPanelRows rows = membersPanelRows(friends, incoming, outgoing, c.search);
        EXPECT_EQ(names(rows.waiting), c.waiting) << c.search.toStdString();
        EXPECT_EQ(names(rows.friends), c.listed) << c.search.toStdString();
        EXPECT_EQ(names(rows.sent), c.sent) << c.search.toStdString();
        EXPECT_EQ(rows.subtitle(), c.subtitle) << c.search.toStdString();
    }

    // The total picks the noun: 1 reads "friend" even when no row matches. empty() is about the
    // rows left after the search, so it is true here although the member has a friend.
    const MemberPanelRows one = membersPanelRows({friendOf(1, "Ann", "T1001")}, {}, {}, "zed");
    EXPECT_EQ(one.subtitle(), "0 of 1 friend");
    EXPECT_TRUE(one.empty());
    const MemberPanelRows all = membersPanelRows({friendOf(1, "Ann", "T1001")}, {}, {}, "");
    EXPECT_EQ(all.friends.first().subtitle(), "T1001 · Velto One friend");
}

TEST(MembersPanelRows, ABlockedMembersPillIsReadWithTheirName) {
    VirtualTime time;
    // A block without an end reads just "Blocked", and one with an end reads "Blocked till" and
    // the time, so the two members take different paths to their pill.
    BlockedMembers::instance().remember(52, std::nullopt);
    BlockedMembers::instance().remember(53, Clock::nowUtc().plusSeconds(3600));
    MembersListModel model;
    // Ann, Bo and Cy land on rows 0, 1 and 2, which the cases below count on.
    model.setRows(membersPanelRows({friendOf(51, "Ann", "T1001"), friendOf(52, "Bo", "T2002"), friendOf(53, "Cy", "T3003")},
                                   {}, {}, {})
                      .friends);
    const struct {
        int row;
        QString shown;
        QString spoken;
    } cases[] = {
        {0, "Ann", "Ann"},
        {1, "Bo", "Bo, Blocked"},
        {2, "Cy", "Cy, Blocked till "},
    };
    // Only the start of the spoken text is compared, as Cy's goes on with a time that depends on
    // the clock. The shown name must stay bare, because the pill belongs to the spoken text alone.
    for (const auto& c : cases) {
        const QModelIndex index = model.index(c.row, 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.shown);
        EXPECT_TRUE(index.data(Qt::AccessibleTextRole).toString().startsWith(c.spoken)) << c.spoken.toStdString();
    }
    // The prefix check would let "Ann, Blocked" pass for "Ann", so the two texts without a time
    // are compared whole.
    EXPECT_EQ(model.index(0, 0).data(Qt::AccessibleTextRole).toString(), "Ann");
    EXPECT_EQ(model.index(1, 0).data(Qt::AccessibleTextRole).toString(), "Bo, Blocked");

    // What the picture shows is read after the pill: the presence, then the shared battery.
    MemberPresences::instance().set(52, "now", std::nullopt);
    // No setRows follows, so the longer text shows that the model looks up presence and battery
    // when the text is asked for and keeps no copy of them in its rows.
    MemberBatteries::instance().set(52, MemberBattery{40, std::nullopt, std::nullopt});
    EXPECT_EQ(model.index(1, 0).data(Qt::AccessibleTextRole).toString(), "Bo, Blocked, Online now; Battery 40%");
    EXPECT_EQ(model.index(1, 0).data(Qt::DisplayRole).toString(), "Bo");
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// A friend's row in the panel shows their presence in the half rings and their shared battery,
// and a presence notice repaints it without building the list again.
class MembersPanelLook : public testing_support::FriendsTest {};

TEST_F(MembersPanelLook, AFriendsRowShowsTheirPresenceAndBattery) {
    becomeFriends();
    std::unique_ptr<VeltoZavevid> list = makeList();
    testing_support::finish(list->refresh(true));
    ASSERT_FALSE(list->zavevid().isEmpty());
    // An hour ago is recent enough to count as the last day but not as now, which gives the two
    // halves of the ring different colours.
    const QString day = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
    MemberPresences::instance().set(samId, "now", day);
    MemberBatteries::instance().set(samId, MemberBattery{40, std::nullopt, std::nullopt});
    // The fold has to be open before the panel is built, since a closed panel has no list view to
    // find.
    VeltoFolds::instance().set(MembersPanel::kFoldKey, true);
    MembersPanel panel(QStringLiteral("Members"), nullptr, *list, *requests);
    panel.resize(420, 600);
    panel.show();
    QListView* view = nullptr;
    // The view turns up only after the event loop has run. The condition also stores the pointer,
    // and it asks for visibility because the row's rectangle is measured next.
    ASSERT_TRUE(testing_support::waitUntil([&] { return (view = panel.findChild<QListView*>()) && view->isVisible(); }));
    const QRect row = view->visualRect(view->model()->index(0, 0));
    // The picture is a 40 pixel square, 8 pixels in from the row's left edge and centred on its
    // height: with the row's centre at y 30 it starts at y 10.
    const QRect disc(row.left() + 8, row.center().y() - 20, 40, 40);
    // Grabs the view anew at each call, so a wait on it can see a repaint. The points are used
    // directly as image pixels, which holds at a device pixel ratio of 1.
    const auto pixel = [&](QPoint at) { return view->viewport()->grab().toImage().pixelColor(at); };
    // One pixel inside the picture's edge, where the ring runs. The upper half stands for the last
    // day and the lower half for now.
    const QPoint top(disc.center().x(), disc.top() + 1);
    EXPECT_EQ(pixel(top), QColor(0xFF9800)) << pixel(top).name().toStdString();
    EXPECT_EQ(pixel(QPoint(disc.center().x(), disc.bottom() - 1)), QColor(0x2ECC40));
    const QImage shot = view->viewport()->grab().toImage();
    // Counts matching pixels over the upper right corner of the picture and a few pixels beyond
    // it, so the check does not hang on the exact place of one badge pixel.
    int green = 0;
    for (int x = disc.center().x(); x < disc.right() + 6; ++x)
        for (int y = disc.top() - 4; y < disc.center().y() - 8; ++y) green += shot.pixelColor(x, y) == QColor(0x43A047);
    EXPECT_GT(green, 4) << "the battery badge at the picture's top right";

    // The spy is set before the notice and read after the new colour has shown, so a reset on the
    // way to that repaint would have been counted.
    QSignalSpy reset(view->model(), &QAbstractItemModel::modelReset);
    MemberPresences::instance().set(samId, "now", "now");
    EXPECT_TRUE(testing_support::waitUntil([&] { return pixel(top) == QColor(0x2ECC40); }));
    EXPECT_EQ(reset.count(), 0);
    // Both stores are reached through instance() and outlive this test, so the friend's values are
    // taken out again for the tests that follow.
    MemberPresences::instance().set(samId, std::nullopt, std::nullopt);
    MemberBatteries::instance().set(samId, std::nullopt);
}

// A closed panel makes its list only when a member opens it, and then lists who is there now.
TEST_F(MembersPanelLook, AClosedPanelOpensOntoItsLatestList) {
    becomeFriends();
    std::unique_ptr<VeltoZavevid> list = makeList();
    testing_support::finish(list->refresh(true));
    ASSERT_FALSE(list->zavevid().isEmpty());
    VeltoFolds::instance().set(MembersPanel::kFoldKey, false);
    // Declared before the panel that is given its address, so it is destroyed after it.
    TextController search;
    MembersPanel panel(QStringLiteral("Members"), &search, *list, *requests);
    panel.resize(420, 600);
    panel.show();
    ScreenProbe probe{&panel};
    EXPECT_EQ(panel.findChild<QListView*>(), nullptr);
    // Typing while the panel is closed must not build the list either. The text is not lost,
    // though: the first thing the opened panel shows is that nobody matches it.
    search.setText(QStringLiteral("nobody by this name"));
    EXPECT_EQ(panel.findChild<QListView*>(), nullptr);
    ASSERT_TRUE(probe.click("Members", QAccessible::Button)) << probe.describe().toStdString();
    EXPECT_TRUE(testing_support::waitUntil([&] { return probe.shows("No Velto Rorid member matches."); }));
    // Clearing the search brings the list view in, and its row count is then compared with the
    // friends the list holds at that moment.
    search.setText({});
    QListView* view = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return (view = panel.findChild<QListView*>()) && view->isVisible(); }));
    EXPECT_EQ(view->model()->rowCount(), int(list->zavevid().size()));
}

}  // namespace
}  // namespace velto
