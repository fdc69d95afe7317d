// The people of a running session as the member sees them: what each row says of a person who
// left, the member's other device, someone without an account and a peer with nothing in
// common, the person buttons, and asking for friendship without an account.
#include "session_share/src/ui/session_people.h"

#include "contact_flows_fixture.h"
#include "route_stand_in.h"
#include "session_share/src/ui/session_alerts.h"
#include "toolkit/src/app_routes.h"
#include "ui/src/controls/velto_fold_card.h"

#include <QToolButton>

namespace velto {
namespace {

using namespace testing_support;

class SessionPeopleTest : public SessionContactsTest {
protected:
    SessionPeopleSection* open(SessionController& at) {
        people = new SessionPeopleSection(&at, window.home);
        people->resize(380, 600);
        people->show();
        session.settle();
        return people;
    }
    // A person's row: its description and the names of its buttons.
    struct Row {
        QString subtitle;
        QStringList buttons;
        bool operator==(const Row&) const = default;
    };
    std::optional<Row> row(const QString& name) const {
        for (QWidget* one : people->findChildren<QWidget*>())
            if (one->accessibleName() == name && one->isVisibleTo(people) && one->layout()) {
                Row shown{one->accessibleDescription(), {}};
                for (auto* button : one->findChildren<QToolButton*>()) shown.buttons.append(button->accessibleName());
                return shown;
            }
        return std::nullopt;
    }
    // The card's status line, which shows while it is folded.
    QString subtitle() const {
        people->card()->toggle();
        const QString text = people->card()->panel()->statusText();
        people->card()->toggle();
        return text;
    }
    void TearDown() override {
        delete people;
        SessionContactsTest::TearDown();
    }

    QPointer<SessionPeopleSection> people;
    ScopedRestore<SessionAlerts::Hooks> alertHooks{SessionAlerts::hooks};
    RouteRegistry::Scope routes;
};

TEST_F(SessionPeopleTest, EachRowSaysWhatThisDeviceKnowsOfThePersonAndOffersTheirButtons) {
    RouteStandIn chats(appRoutes::chat);
    SessionAlerts::hooks.openOwnDevices = [](QWidget*) {};
    SessionController& ana = join("Ana");
    join("Mia");
    join("Bo");
    session.vcards["Cy"] = vcard({{"Quin", "+15551230000"}});
    join("Cy");
    open(host());
    EXPECT_EQ(subtitle(), "4 other people");
    EXPECT_TRUE(probe.find("Poke everyone", QAccessible::Button));

    watch(ana.leave());
    session.settle();
    ASSERT_TRUE(probe.waitFor([&] { return subtitle() == "3 other people"; }));
    const struct {
        QString name;
        Row row;
    } cases[] = {
        // Left: no peer summary, no friend or poke button; no account, so no chat either.
        {"Ana", {"left · No Velto account", {}}},
        {"Mia", {"1 Mutual connection · Your other device", {"Poke Mia", "Write to your other devices"}}},
        {"Bo", {"1 Mutual connection", {"Add friend", "Poke Bo", "Chat with Bo"}}},
        {"Cy", {"0 Mutual connections · No Velto account", {"Add friend", "Poke Cy"}}},
    };
    for (const auto& one : cases) EXPECT_EQ(row(one.name), std::optional<Row>(one.row)) << one.name.toStdString();
}

TEST_F(SessionPeopleTest, AHostAloneSeesNobodyAndNoPokeEveryone) {
    open(host());
    EXPECT_EQ(subtitle(), "0 other people");
    EXPECT_TRUE(probe.shows("Nobody else has joined yet."));
    EXPECT_FALSE(probe.find("Poke everyone", QAccessible::Button));
}

TEST_F(SessionPeopleTest, AskingForFriendshipWithoutAnAccountIsRefusedBeforeAnyDialog) {
    SessionController& cy = join("Cy");
    join("Bo");
    open(cy);
    ASSERT_TRUE(row("Bo"));
    EXPECT_TRUE(row("Bo")->buttons.contains("Add friend (log in first)"));
    probe.click("Add friend (log in first)", QAccessible::Button);
    session.settle();
    EXPECT_TRUE(bannerSoon("Log in to ask for Velto One friends. A friendship is kept on the server, so it needs your "
                           "account."));
    EXPECT_FALSE(window.modal());
}

TEST_F(SessionPeopleTest, WhileShownItIsTheAlertsFallbackAndItsControllerIsWatched) {
    open(host());
    EXPECT_EQ(SessionAlerts::instance().watched(), &host());
    delete people;
    // The fallback went with the section: with the root navigator gone nothing would be left.
    EXPECT_EQ(SessionAlerts::instance().dialogsContext(), window.nav);
}

}  // namespace
}  // namespace velto
