// Quick actions next to a member: only the actions start-up gave are offered, the unread count
// sits on the chat circle (or the folded circle), and nothing is drawn without any action.
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_quick_actions.h"
#include "route_stand_in.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/ui/badge.h"
#include "ui/src/controls/velto_action.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

class MemberQuickActionsTest : public ::testing::Test {
protected:
    static QCoro::Task<> reached(QWidget*, qint64) { co_return; }
    ScopedRestore<MemberPageHooks::Hooks> memberPageHooks{MemberPageHooks::hooks};
};

TEST_F(MemberQuickActionsTest, OffersOnlyTheGivenActionsAndPutsTheCountOnChat) {
    QWidget host;
    MemberQuickActions none(7, false, QStringLiteral("Sam"), 3, 40, true, {}, &host);
    EXPECT_TRUE(none.isHidden()) << "no action: nothing is drawn, even with unread messages";

    RouteRegistry::Scope routes;
    RouteStandIn chat(appRoutes::chat);
    MemberPageHooks::hooks.recordVoiceNote = reached;
    std::vector<VeltoAction> offered;
    for (const auto& entry : MemberQuickActions::available()) offered.push_back(entry.action);
    EXPECT_EQ(offered, (std::vector{VeltoAction::chat, VeltoAction::voiceNote}));

    struct Case {
        bool collapsed;
        int unread;
        std::optional<QString> countOn;  // the action whose circle carries the shown count
    };
    const Case cases[] = {
        {false, 3, QStringLiteral("Chat")},
        {true, 3, MemberQuickActions::kTooltip},
        {true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        MemberQuickActions actions(7, false, QStringLiteral("Sam"), c.unread, 40, c.collapsed, {}, &host);
        EXPECT_FALSE(actions.isHidden());
        std::optional<QString> shownOn;
        for (Badge* badge : actions.findChildren<Badge*>()) {
            if (!badge->isShown()) continue;
            EXPECT_EQ(badge->label(), QStringLiteral("3"));
            if (auto* circle = badge->findChild<VeltoActionCircle*>()) shownOn = circle->tooltipText();
        }
        EXPECT_EQ(shownOn, c.countOn) << "collapsed " << c.collapsed << ", unread " << c.unread;
        EXPECT_EQ(int(actions.findChildren<VeltoActionCircle*>().size()), c.collapsed ? 1 : 2);
    }
}

}  // namespace
}  // namespace velto
