// "How you see them" on a member's page against the local test service: the edit sheet's rows,
// a private name given, kept as it was (nothing sent) and removed, and linking a contact and
// unlinking it.
#include "member_page_fixture.h"
#include "profile/src/ui/how_you_see_them.h"
#include "profile/src/ui/member_page_hooks.h"
#include "ui/src/velto_folds.h"

#include <QApplication>
#include <QLineEdit>

namespace velto {
namespace {

using testing_support::banner;

class HowYouSeeThemTest : public testing_support::MemberPageTest {
protected:
    void SetUp() override {
        MemberPageTest::SetUp();
        VeltoFolds::instance().set(HowYouSeeThem::kFoldKey, true);
        MemberPageHooks::pickLinkedContact = [](QWidget*, QString) -> QCoro::Task<std::optional<LinkedContact>> {
            co_return LinkedContact{QStringLiteral("c1"), QStringLiteral("Sam Contact")};
        };
    }
    void TearDown() override {
        MemberPageHooks::pickLinkedContact = nullptr;
        MemberPageTest::TearDown();
    }
    // The sheet's rows as shown, once it is open.
    void openSheet() {
        ASSERT_TRUE(probe().waitFor([&] { return probe().find(QStringLiteral("Edit"), QAccessible::Button) && !page->busy(); }));
        ASSERT_TRUE(probe().click(QStringLiteral("Edit"), QAccessible::Button));
        ASSERT_TRUE(ScreenProbe().waitFor([&] { return ScreenProbe().shows(QStringLiteral("Your picture for them")); }));
    }
    void pick(const QString& row) {
        ASSERT_TRUE(ScreenProbe().click(row)) << ScreenProbe().describe().toStdString();
    }
    // Answers the name dialog with this text.
    void answerName(const QString& text) {
        ASSERT_TRUE(ScreenProbe().waitFor([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
        qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(text);
        ASSERT_TRUE(ScreenProbe().click(QStringLiteral("Save"), QAccessible::Button));
    }
    QList<Json> nameBodies() const {
        QList<Json> bodies;
        for (const LoggedRequest& sent : service.requestsTo("PUT", QStringLiteral("/api/conversations/%1/settings").arg(samId)))
            bodies.append(json::parse(sent.body).value_or(Json()));
        return bodies;
    }
};

TEST_F(HowYouSeeThemTest, TheSheetNamesThemOnceRemovesTheNameAndLinksAndUnlinksAContact) {
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return page->profile() && page->profile()->publicPin; }));
    const QString publicName = *page->profile()->publicPin;

    openSheet();
    ScreenProbe sheet;
    EXPECT_TRUE(sheet.shows(QStringLiteral("Not set: ") + publicName));
    EXPECT_TRUE(sheet.shows(QStringLiteral("Choose a picture")));
    EXPECT_TRUE(sheet.shows(QStringLiteral("Link to a contact")));
    EXPECT_FALSE(sheet.shows(QStringLiteral("Remove name")));
    EXPECT_FALSE(sheet.shows(QStringLiteral("Unlink")));
    pick(QStringLiteral("Not set: ") + publicName);
    answerName(QStringLiteral("Sammy"));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("You call them Sammy now."); }));
    EXPECT_EQ(nameBodies(), QList<Json>({Json{{"displayName", "Sammy"}}}));

    // The same name again sends nothing.
    openSheet();
    EXPECT_TRUE(ScreenProbe().shows(QStringLiteral("Remove name")));
    pick(QStringLiteral("Sammy"));
    answerName(QStringLiteral(" Sammy "));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(nameBodies().size(), 1);

    openSheet();
    pick(QStringLiteral("Remove name"));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Back to ") + publicName + QStringLiteral("."); }));
    EXPECT_EQ(nameBodies().last(), (Json{{"displayName", nullptr}}));

    openSheet();
    pick(QStringLiteral("Link to a contact"));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Linked to Sam Contact."); }));
    EXPECT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Linked: Sam Contact")); }));
    openSheet();
    EXPECT_TRUE(ScreenProbe().shows(QStringLiteral("Link to another contact")));
    pick(QStringLiteral("Unlink"));
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("No longer linked to a contact."); }));
    EXPECT_FALSE(probe().shows(QStringLiteral("Linked: Sam Contact")));
}

}  // namespace
}  // namespace velto
