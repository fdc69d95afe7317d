// The compare page against the test service: picking the second store, the summary and the three
// cards, and copying the people found only on the phone into the cloud.
#include "contact_stores/src/ui/compare_page.h"

#include "contact_stores/src/ui/contact_entry_list.h"
#include "stores_screen.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::phoneContact;
using testing_support::StoresScreen;
using testing_support::waitUntil;
using testing_support::watch;

// Drives the compare page through the words on the screen and then checks what reached the
// service. SetUp seeds the cloud by giving the phone the people meant for the cloud, backing them
// up and swapping the phone's list, so a test starts with Ann in both stores, Bob and Cid only on
// the phone and Dan only in the cloud. Tests open the page through pickAndOpen or push it
// themselves, wait until comparedPage() returns it idle, and then press cards and rows. The
// figures they expect all follow from those four people.
class ComparePageTest : public StoresScreen {
protected:
    void SetUp() override {
        StoresScreen::SetUp();
        // Tall enough for the three cards opened, so nothing needs scrolling into view.
        window.resize(400, 1600);
        ComparePage::addRoute();
        // The cloud has Ann and Dan; the phone has Ann, Bob and Cid.
        usePhone({phoneContact("a", "Ann Lee", {"+1 555 123 0001"}), phoneContact("d", "Dan Orr", {"+1 555 123 0009"})});
        // The backup has to finish before the next usePhone: it uploads whatever the phone holds
        // at that moment, and swapping first would put Bob and Cid in the cloud. A failure here
        // ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(finish(stores->backupNow())->value);
        usePhone({phoneContact("a", "Ann Lee", {"+1 555 123 0001"}), phoneContact("b", "Bob Ray", {"+1 555 123 0002"}),
                  phoneContact("c", "Cid Moe", {"+1 555 123 0003"})});
    }
    ComparePage* page() const { return qobject_cast<ComparePage*>(nav->current() ? nav->current()->widget() : nullptr); }
    // findChild looks only below a widget and never returns the widget itself, so page() covers
    // the case where the route's widget is the compare page. A busy page counts as none, which
    // lets waitUntil on this method wait for the reading to end.
    ComparePage* comparedPage() const {
        ComparePage* shown = nav->current() ? nav->current()->widget()->findChild<ComparePage*>() : nullptr;
        if (!shown) shown = page();
        return shown && !shown->isBusy() ? shown : nullptr;
    }

    // A member rather than a local in SetUp, so the scope lasts for the whole test and not just
    // while the route is added.
    RouteRegistry::Scope routes;
};

TEST_F(ComparePageTest, PicksTheCloudThenCopiesThePeopleOnlyOnThePhoneIntoIt) {
    // Watched and not waited for: the task stays pending while the test answers the picker, and is
    // still pending at the end.
    auto comparing = watch(ComparePage::pickAndOpen(home, ContactStore::phoneStore(), *stores));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Compare This phone (all places) with"); }));
    ASSERT_TRUE(probe.click("Velto Rorid Cloud"));
    ASSERT_TRUE(waitUntil([&] { return comparedPage() != nullptr; })) << probe.describe().toStdString();

    // Bob and Cid on one side, Dan on the other and nobody named differently: 2 + 1 + 0 = 3.
    EXPECT_TRUE(probe.shows("3 differences"));
    EXPECT_TRUE(probe.shows("1 the same in both."));
    EXPECT_TRUE(probe.shows("Only in A: This phone (all places) (2)"));
    EXPECT_TRUE(probe.shows("Only in B: Velto Rorid Cloud (1)"));
    EXPECT_TRUE(probe.shows("Named differently (0)"));

    ASSERT_TRUE(probe.click("Only in A: This phone (all places) (2)", QAccessible::Button));
    ASSERT_TRUE(probe.click("Only in B: Velto Rorid Cloud (1)", QAccessible::Button));
    // Both cards open, each in its own time.
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Into Velto Rorid Cloud") && probe.shows("Dan Orr"); }))
        << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Untick all")) << "everyone found on one side starts ticked";
    EXPECT_EQ(probe.find("Tick Dan Orr"), nullptr) << "the phone cannot receive, so B's people have no ticks";

    // The tick keeps its name whether it is on or off, so the same press first takes Bob out (2 to
    // 1) and then puts him back (1 to 2).
    ASSERT_TRUE(probe.click("Tick Bob Ray"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Copy 1"); }));
    EXPECT_TRUE(probe.shows("Tick all"));
    ASSERT_TRUE(probe.click("Tick Bob Ray"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Copy 2"); }));

    // This button only opens the copy dialog; the plain "Copy" pressed next is the one that starts
    // the copying.
    ASSERT_TRUE(probe.click("Copy 2", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("2 contacts copied into the store you pick."); }));
    ASSERT_TRUE(probe.click("Copy", QAccessible::Button));
    // The page compares again after the copy. Bob and Cid now match, so of the 3 differences only
    // Dan is left.
    ASSERT_TRUE(waitUntil([&] { return comparedPage() && probe.shows("1 difference"); })) << probe.describe().toStdString();
    EXPECT_TRUE(NotificationBar::showing("Copied 2 contacts to Velto Rorid Cloud."));
    // The old backup's Ann and Dan, with Bob and Cid added: 2 + 2 = 4.
    EXPECT_EQ(newestCloud().backup()->contacts, 4);
    EXPECT_EQ(comparedPage()->b(), newestCloud());
    EXPECT_EQ(comparedPage()->b().backup()->id, newestCloud().backup()->id) << "B is the new newest backup";
    EXPECT_TRUE(probe.shows("Only in A: This phone (all places) (0)"));
    EXPECT_FALSE(comparing->done) << "pickAndOpen waits for the page to close";
}

// A row with a tick has two targets, the tick and an Open button, while a row without one is a
// single target under the contact's plain name. Both must lead to the contact's page.
TEST_F(ComparePageTest, ARowOpensItsContactThroughItsButtonOrWholeWhenItCannotBeTicked) {
    QStringList opened;
    ScopedRestore<ContactEntryList::Hooks> listHooks{ContactEntryList::hooks, [&opened](ContactEntryList::Hooks& hooks) {
        hooks.contactPage = [&opened](QWidget*, ContactEntry entry) -> QCoro::Task<> {
            opened << entry.name;
            co_return;
        };
    }};
    nav->push(PageRoute::of([this] {
        // No backup is named for the cloud here, yet Dan is expected in B, so the page has to find
        // the newest backup by itself.
        return new ComparePage(*stores, ContactStore::phoneStore(), ContactStore::cloudStore(std::nullopt));
    }));
    ASSERT_TRUE(waitUntil([&] { return comparedPage() != nullptr; })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Only in A: This phone (all places) (2)", QAccessible::Button));
    ASSERT_TRUE(probe.click("Only in B: Velto Rorid Cloud (1)", QAccessible::Button));
    // Both cards open in their own time; a row can be pressed once it has its height.
    const auto drawn = [&](const QString& name) {
        QWidget* widget = probe.find(name) ? probe.widget(name) : nullptr;
        return widget && !widget->visibleRegion().isEmpty();
    };
    ASSERT_TRUE(waitUntil([&] { return drawn("Open Cid Moe") && drawn("Dan Orr"); })) << probe.describe().toStdString();
    EXPECT_EQ(probe.find("Open Dan Orr"), nullptr) << "a row without a tick opens on a tap of its own";

    ASSERT_TRUE(probe.click("Open Cid Moe", QAccessible::Button));
    // Waiting for the first contact before pressing the second keeps the order of the names
    // certain.
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    ASSERT_TRUE(probe.click("Dan Orr"));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; })) << opened.join(", ").toStdString();
    EXPECT_EQ(opened, QStringList({"Cid Moe", "Dan Orr"}));
    EXPECT_TRUE(probe.shows("Untick all")) << "opening a contact leaves the ticks as they were";
}

// The log out comes after SetUp's backup, so the service still holds Ann and Dan. The page must
// not count them: all three phone contacts fall to A, and Ann no longer matches anyone.
TEST_F(ComparePageTest, SignedOutTheCloudReadsAsEmpty) {
    finish(account->logOut());
    nav->push(PageRoute::of([this] {
        return new ComparePage(*stores, ContactStore::phoneStore(), ContactStore::cloudStore(std::nullopt));
    }));
    ASSERT_TRUE(waitUntil([&] { return comparedPage() != nullptr; })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Only in A: This phone (all places) (3)"));
    EXPECT_TRUE(probe.shows("0 the same in both.")) << probe.describe().toStdString();
}

}  // namespace
}  // namespace velto
