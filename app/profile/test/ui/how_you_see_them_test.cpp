// The member page's "How you see them" card against the local test service, as the member uses
// it: the edit sheet's rows, a private name given, kept as it was and removed, and a contact
// linked and unlinked.
#include "member_page_fixture.h"
#include "profile/src/ui/how_you_see_them.h"
#include "profile/src/ui/member_page_hooks.h"
#include "toolkit/src/navigator.h"

#include <QApplication>
#include <QLineEdit>

namespace velto {
namespace {

using testing_support::banner;

class HowYouSeeThemTest : public testing_support::MemberPageTest {
    ScopedRestore<MemberPageHooks::Hooks> memberPageHooks{MemberPageHooks::hooks};

protected:
    QString settingsPath() const { return QStringLiteral("/api/conversations/%1/settings").arg(samId); }
    Json lastSettings() const {
        const auto calls = service.requestsTo("PUT", settingsPath());
        return calls.isEmpty() ? Json() : json::parse(calls.last().body).value_or(Json());
    }
    // Opens the edit sheet from the card, unfolding the card first when it is folded.
    bool openSheet() {
        const auto edit = [&] { return probe().find(QStringLiteral("Edit"), QAccessible::Button) != nullptr; };
        if (!probe().waitFor([&] { return page->controlsLoaded() && probe().find(QStringLiteral("How you see them"), QAccessible::Button); }))
            return false;
        if (!edit() && !probe().click(QStringLiteral("How you see them"), QAccessible::Button)) return false;
        if (!probe().waitFor(edit)) return false;
        return probe().click(QStringLiteral("Edit"), QAccessible::Button) &&
               probe().waitFor([&] { return probe().shows(QStringLiteral("Your name for them")); });
    }
    // Gives the name in the name dialog, replacing what it holds, and saves.
    bool saveName(const QString& name) {
        if (!probe().waitFor([&] { return probe().shows(QStringLiteral("Save")); })) return false;
        QLineEdit* field = nullptr;
        for (QWidget* shown : QApplication::topLevelWidgets())
            for (QLineEdit* found : shown->findChildren<QLineEdit*>())
                if (found->isVisible()) field = found;
        if (!field) return false;
        field->setText(name);
        return probe().click(QStringLiteral("Save"), QAccessible::Button);
    }
};

TEST_F(HowYouSeeThemTest, TheSheetNamesThemAndLinksThemAsTheMemberSays) {
    becomeFriends();
    open(samId);

    // No private name yet and no contacts add-on: nothing to remove, no contact rows.
    ASSERT_TRUE(openSheet()) << probe().describe().toStdString();
    const QString theirName = page->shownName();
    EXPECT_TRUE(probe().shows(QStringLiteral("Not set: ") + theirName)) << probe().describe().toStdString();
    EXPECT_TRUE(probe().shows(QStringLiteral("Choose a picture")));
    EXPECT_FALSE(probe().shows(QStringLiteral("Remove name")));
    EXPECT_FALSE(probe().shows(QStringLiteral("Link to a contact")));
    ASSERT_TRUE(probe().click(QStringLiteral("Not set: ") + theirName));
    ASSERT_TRUE(saveName(QStringLiteral("  Sammy ")));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("You call them Sammy now."); })) << banner().toStdString();
    EXPECT_EQ(lastSettings(), (Json{{"displayName", "Sammy"}}));
    const int puts = int(service.requestsTo("PUT", settingsPath()).size());

    // The same name again sends nothing.
    ASSERT_TRUE(probe().waitFor([&] { return page->shownName() == QStringLiteral("Sammy"); })) << page->shownName().toStdString();
    ASSERT_TRUE(openSheet());
    EXPECT_TRUE(probe().shows(QStringLiteral("Remove name")));
    ASSERT_TRUE(probe().click(QStringLiteral("Sammy"), QAccessible::Button));
    ASSERT_TRUE(saveName(QStringLiteral("Sammy")));
    settleEventLoop();
    EXPECT_EQ(int(service.requestsTo("PUT", settingsPath()).size()), puts);

    // Removing it goes back to their own name.
    ASSERT_TRUE(openSheet());
    ASSERT_TRUE(probe().click(QStringLiteral("Remove name"), QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Back to ") + theirName + QStringLiteral("."); }))
        << banner().toStdString();
    EXPECT_EQ(lastSettings(), (Json{{"displayName", nullptr}}));

    // With the contacts add-on: link, then unlink.
    MemberPageHooks::hooks.pickLinkedContact = [](QWidget*, QString) -> QCoro::Task<std::optional<LinkedContact>> {
        co_return LinkedContact{.id = QStringLiteral("contact-7"), .name = QStringLiteral("Sam at home")};
    };
    ASSERT_TRUE(openSheet());
    ASSERT_TRUE(probe().click(QStringLiteral("Link to a contact"), QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Linked to Sam at home."); })) << banner().toStdString();
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Linked: Sam at home")); }));
    ASSERT_TRUE(openSheet());
    EXPECT_FALSE(probe().find(QStringLiteral("Link to a contact"), QAccessible::Button));
    ASSERT_TRUE(probe().click(QStringLiteral("Unlink"), QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("No longer linked to a contact."); }));
    ASSERT_TRUE(probe().waitFor([&] { return !probe().shows(QStringLiteral("Linked: Sam at home")); }));
}

}  // namespace
}  // namespace velto
