// The past pictures page against the test service: the date words, ticking by a tap, a right
// click and Space (each of which rebuilds the grid under the tile that was pressed), the bar's
// actions with their plural texts, and a reload that drops ticks of pictures no longer there.
#include "app/profile/test/own_profile_fixture.h"
#include "profile/src/ui/past_pictures_page.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"

#include <QCoreApplication>
#include <QTest>

namespace velto {
namespace {

using testing_support::waitUntil;

// Checks the date words on their own, then works the page with real mouse and key events while the
// service's list of pictures is changed behind it. The fixture fills that list with four pictures,
// ids 1 to 4, and opens the page in a Navigator. Ticks are held by picture id, whereas tiles are
// reached by position, and a tick replaces the tiles, so tests fetch them through tiles() for each
// event. Deleting goes through a dialog that confirm() answers.
TEST(PastPictureDates, ReadInTheMediumFormOneDateWhenBothFallOnTheSameDay) {
    // A default-constructed QLocale is a copy of the current default. It is put back at the end
    // because the default holds for the whole process and would change the date texts of later
    // tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime jan5(QDate(2024, 1, 5), QTime(9, 0));
    // Nine hours after the first time but on the same day: the words must compare days, not times,
    // and so show one date.
    const QDateTime laterJan5(QDate(2024, 1, 5), QTime(18, 0));
    const QDateTime mar7(QDate(2024, 3, 7), QTime(9, 0));
    struct Case {
        std::optional<QDateTime> usedAt;
        std::optional<QDateTime> savedAt;
        QString words;
    };
    // A picture may lack either date or both: no dates give no words, and a single one gets
    // "Until" or "From".
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, mar7, "Until Mar 7, 2024"},
        {jan5, std::nullopt, "From Jan 5, 2024"},
        {jan5, mar7, "Jan 5, 2024 – Mar 7, 2024"},
        {jan5, laterJan5, "Jan 5, 2024"},
    };
    for (const Case& test : cases) EXPECT_EQ(PastPicturesPage::dateText({1, test.usedAt, test.savedAt}), test.words);
    QLocale::setDefault(before);
}

class PastPicturesPageTest : public testing_support::OwnProfileFixture {
protected:
    void SetUp() override {
        OwnProfileFixture::SetUp();
        for (int day = 1; day <= 4; ++day) {
            // Both places in the pattern take the same number, so picture 2 is dated 2024-02-12.
            // The bytes are no image, so nothing here depends on one being decoded.
            book().pictures.append(BookPicture{day, QByteArray("not a picture"), QStringLiteral("2024-0%1-1%1T10:00:00Z").arg(day)});
        }
        nav = std::make_unique<Navigator>();
        nav->resize(480, 900);
        nav->open(PageRoute::of([this] { return page = new PastPicturesPage(*profile); }));
        nav->show();
        // There is no list until the first load is done, hence the check before its size. If this
        // fails, googletest skips the test body, so the tests can use the list directly.
        ASSERT_TRUE(waitUntil([&] { return page->pictures() && page->pictures()->size() == 4; }));
    }
    void TearDown() override {
        // The page was given the profile by reference, so it goes before the base takes the
        // fixture's objects down.
        nav.reset();
        Deferred::drain();
        OwnProfileFixture::TearDown();
    }

    // The grid's tiles as shown now, in the list's order; a rebuilt grid's old tiles are gone
    // once their deletion has run.
    QList<QWidget*> tiles() {
        QCoreApplication::processEvents();
        // processEvents() can leave deleteLater() requests waiting, so they are carried out
        // explicitly. Otherwise old tiles could be counted along with the new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget*> shown;
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            const QString name = widget->accessibleName();
            // The space in the prefix matters: "Past picture 2" would match, but the page's own
            // name "Past pictures" does not.
            const bool tile = name == "Past picture" || name.startsWith("Past picture ");
            if (tile && widget->isVisible()) shown.append(widget);
        }
        return shown;
    }
    // Marks disabled actions with "(off)", so comparing the list checks both which actions are
    // shown and that they can be used.
    QStringList barActions() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList labels;
        for (BarAction* action : page->findChildren<BarAction*>()) {
            if (action->isVisible()) labels.append(action->label() + (action->isEnabled() ? "" : " (off)"));
        }
        return labels;
    }
    BarAction* barAction(const QString& label) {
        for (BarAction* action : page->findChildren<BarAction*>()) {
            if (action->isVisible() && action->label() == label) return action;
        }
        return nullptr;
    }
    // A failed ASSERT in here ends this helper and marks the test as failed, but the calling test
    // carries on.
    void confirm(const QString& title, const QString& button) {
        ASSERT_TRUE(waitUntil([&] { return ScreenProbe().shows(title); }));
        ScreenProbe dialog;
        ASSERT_TRUE(dialog.click(button, QAccessible::Button));
    }

    std::unique_ptr<Navigator> nav;
    PastPicturesPage* page = nullptr;
};

TEST_F(PastPicturesPageTest, TicksByRightClickTapAndSpaceAndDeletesTheTickedWithPluralTexts) {
    EXPECT_EQ(barActions(), QStringList({"Refresh"}));
    // A right click starts the ticking, which a plain tap does not do while nothing is ticked.
    QTest::mouseClick(tiles().at(0), Qt::RightButton);
    EXPECT_EQ(page->ticked(), QSet<qint64>({1}));
    EXPECT_EQ(page->title(), "1 ticked");
    EXPECT_EQ(barActions(), QStringList({"Refresh", "Untick all", "Delete the ticked pictures"}));

    // While one is ticked a tap ticks instead of asking to use the picture.
    QTest::mouseClick(tiles().at(1), Qt::LeftButton);
    tiles().at(2)->setFocus();
    QTest::keyClick(tiles().at(2), Qt::Key_Space);
    EXPECT_EQ(page->ticked(), QSet<qint64>({1, 2, 3}));
    // A second tap on the same picture takes its tick away, and the next one sets it again, which
    // makes three for the deletion.
    QTest::mouseClick(tiles().at(1), Qt::LeftButton);
    EXPECT_EQ(page->ticked(), QSet<qint64>({1, 3}));
    QTest::mouseClick(tiles().at(1), Qt::LeftButton);
    EXPECT_EQ(page->title(), "3 ticked");

    barAction("Delete the ticked pictures")->click();
    confirm("Delete these 3 pictures from the server for good?", "Delete");
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::showing("Deleted 3 pictures"); }));
    // Waits for the page to be idle as well, since the banner can come before the list has been
    // read again. Four pictures less three leave one.
    ASSERT_TRUE(waitUntil([&] { return !page->busy() && page->pictures()->size() == 1; }));
    EXPECT_TRUE(page->ticked().isEmpty());
    EXPECT_EQ(page->title(), "Past pictures");
    EXPECT_EQ(book().pictures.size(), 1);

    // The one left: its own delete button asks in the singular.
    ASSERT_TRUE(waitUntil([&] { return ScreenProbe(page).find("Delete from the server", QAccessible::Button) != nullptr; }));
    ScreenProbe p(page);
    ASSERT_TRUE(p.click("Delete from the server", QAccessible::Button));
    confirm("Delete this picture from the server for good?", "Delete");
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::showing("Picture deleted"); }));
    ASSERT_TRUE(waitUntil([&] { return ScreenProbe(page).shows("No past pictures yet. When you change your picture, the old one is kept here."); }));
}

TEST_F(PastPicturesPageTest, UntickAllEndsTickingAndAReloadDropsTicksOfPicturesNoLongerThere) {
    QTest::mouseClick(tiles().at(0), Qt::RightButton);
    QTest::mouseClick(tiles().at(3), Qt::RightButton);
    barAction("Untick all")->click();
    EXPECT_TRUE(page->ticked().isEmpty());
    EXPECT_EQ(barActions(), QStringList({"Refresh"}));

    // Ticks pictures 1 and 4. The second is then removed in the service alone, so the page keeps
    // showing it until it reloads.
    QTest::mouseClick(tiles().at(0), Qt::RightButton);
    QTest::mouseClick(tiles().at(3), Qt::RightButton);
    book().pictures.removeLast();  // deleted from another device
    barAction("Refresh")->click();
    ASSERT_TRUE(waitUntil([&] { return page->pictures()->size() == 3; }));
    // The tick of picture 1 outlasts the reload, because its id is still in the list.
    EXPECT_EQ(page->ticked(), QSet<qint64>({1}));
    EXPECT_EQ(page->title(), "1 ticked");

    book().pictures.removeFirst();
    // F5 has to work while the focus is on a tile, not just on the page itself.
    tiles().at(0)->setFocus();
    ScreenProbe(page).press(Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return page->pictures()->size() == 2; }));
    // Picture 1 was the last one ticked, so losing it ends the ticking and brings the normal title
    // back.
    EXPECT_TRUE(page->ticked().isEmpty());
    EXPECT_EQ(page->title(), "Past pictures");
    EXPECT_EQ(tiles().size(), 2);
}

}  // namespace
}  // namespace velto
