// The Contacts screen over a phone list: the list under the panel, searched by the shared field,
// sorted by the setting; the tab row's moves between the pages; the list settings.
#include "contact_stores/src/contacts_settings.h"
#include "contact_stores/src/store_matches.h"
#include "contact_stores/src/ui/velto_contacts_screen.h"

#include "stores_screen.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "ui/src/controls/velto_folds.h"

#include <QAbstractItemView>
#include <QTabBar>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::phoneContact;
using testing_support::StoresScreen;
using testing_support::waitUntil;

// Checks the contacts screen on two levels: the last name order and the search on entries built by
// hand, then a live screen over three phone contacts. The fixture hands the screen its own search
// controller, settings and reload callback, so a test can act from either side, by typing in the
// field or by setting the controller. Results are read from the list's model and from the
// navigator's depth, which tells whether a tab replaced a page or stacked another on top.
ContactEntry named(const QString& id, const QString& name) { return ContactEntry{id, name, {}, {}, {}}; }

TEST(ContactsSettings, SortsByTheLastWordThenTheDisplayOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool aFirst;
    };
    // Ann Lee and Cara Lee tie on the last word, so the whole name decides. "Zed" is its own last
    // word and comes after Young, the spaces around and inside "  Bo   Ray " do not hide Ray, and
    // an empty name comes first.
    const std::vector<Case> cases{
        {"Ann Lee", "Bob Young", true}, {"Cara Lee", "Ann Lee", false}, {"Ann Lee", "Cara Lee", true},
        {"Zed", "Ann Young", false},     {"  Bo   Ray ", "Al Sims", true}, {"", "Ann", true},
    };
    for (const Case& c : cases) {
        // Only the sign of the comparison counts: below zero means the first comes before the
        // second.
        const bool before = ContactsSettings::byLastName(named("a", c.a), named("b", c.b)) < 0;
        EXPECT_EQ(before, c.aFirst) << c.a << " / " << c.b;
    }
}

TEST(ContactsSearch, NumbersStartANewContactAndStoresMatchNamesAndDigits) {
    // Five digits are not yet a number while seven with a plus sign and brackets are, and a letter
    // among the digits rules the text out.
    for (const auto& [text, number] : std::vector<std::pair<QString, bool>>{
             {"555 010 0000", true}, {"12345", false}, {"Ann", false}, {"+1 (212) 555", true}, {"555-01a9", false}})
        EXPECT_EQ(looksLikePhoneNumber(text), number) << text.toStdString();

    // All three numbers contain 55, and one name does too. A search for "55" that looked at
    // numbers would therefore find everyone, not just Room 55.
    const QList<ContactEntry> contacts{
        ContactEntry{"a", "Ann Lee", {"+12125550100"}, {}, {}},
        ContactEntry{"b", "Room 55", {"+13105550101"}, {}, {}},
        ContactEntry{"c", "Cid", {"+14155559999"}, {}, {}},
    };
    // Returns the ids in the order of the matches, so the expectations check the order as well as
    // who is found.
    const auto ids = [&](const QString& query) {
        QStringList found;
        for (const ContactEntry& entry : storeMatches(contacts, query)) found << entry.id;
        return found;
    };
    EXPECT_EQ(ids("ann "), QStringList({"a"}));
    EXPECT_EQ(ids("55"), QStringList({"b"})) << "two digits match names only";
    EXPECT_EQ(ids("555"), QStringList({"a", "b", "c"}));
    // Punctuation is dropped before comparing: 212555 lies within 12125550100 and in neither of
    // the other numbers.
    EXPECT_EQ(ids("(212) 555"), QStringList({"a"}));
    EXPECT_EQ(ids("  "), QStringList({"a", "b", "c"}));
}

class ContactsScreenTest : public StoresScreen {
protected:
    void SetUp() override {
        StoresScreen::SetUp();
        // The folds live in one shared object, so an earlier test could have left these cards
        // open. The settings test needs its card closed at first, because its summary is read in
        // that state.
        for (const char* key : {"contacts.settings.the_list", "contact_stores.backups.backup_now",
                                 "contact_stores.backups.history"})
            VeltoFolds::instance().set(QString::fromLatin1(key), false);
        usePhone({phoneContact("a", "Ann Lee", {"+1 555 123 0001"}), phoneContact("b", "Bob Young", {"+1 555 123 0002"}),
                  phoneContact("c", "Cara Lee", {"+1 555 123 0003"})});
        nav->open(PageRoute::of([this] {
            auto* panel = new QLabel(QStringLiteral("Velto One members"));
            // The pointer is kept for the tests while the route owns the page. It is null until
            // the route builds its page, and listed() relies on that having happened.
            screen = new VeltoContactsScreen({.cache = cache.get(),
                                              .stores = stores.get(),
                                              .foldKey = QStringLiteral("zavevid.contacts"),
                                              .search = &search,
                                              .membersPanel = panel,
                                              .onReload = [this] { ++reloads; }},
                                             settings);
            return screen;
        }));
    }
    // The names the list shows, top to bottom.
    QStringList listed() const {
        QStringList names;
        QAbstractItemView* view = nullptr;
        for (auto* list : screen->findChildren<QAbstractItemView*>()) {
            if (list->accessibleName() != QLatin1String("Contacts")) continue;
            view = list;
        }
        if (!view) return names;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, 0).data().toString();
        return names;
    }
    // Looks under the page now in front, since the bar in use changes as tabs move between pages.
    QTabBar* tabBar() const { return nav->current()->widget()->findChild<QTabBar*>(); }
    // A label the bar does not have leaves the selection alone. Setting the index that is already
    // current makes QTabBar send no change signal.
    void tapTab(const QString& label) {
        QTabBar* bar = tabBar();
        ASSERT_TRUE(bar);
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == label) bar->setCurrentIndex(i);
    }

    TextController search;
    ContactsSettings settings{prefs};
    VeltoContactsScreen* screen = nullptr;
    int reloads = 0;
};

TEST_F(ContactsScreenTest, ListsThePhoneUnderThePanelAndFollowsTheSearchAndTheSort) {
    ASSERT_TRUE(waitUntil([&] { return listed().size() == 3; })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Velto One members"));
    EXPECT_TRUE(probe.shows("Phone contacts"));
    EXPECT_EQ(listed(), QStringList({"Ann Lee", "Bob Young", "Cara Lee"}));

    settings.setSort(ContactSort::lastName);
    // Three names are listed both before and after the sort, so the size alone would pass too
    // early. It is checked first because the second name is then read by index.
    ASSERT_TRUE(waitUntil([&] { return listed().size() == 3 && listed().first() == "Ann Lee" && listed()[1] == "Cara Lee"; }));
    EXPECT_EQ(listed(), QStringList({"Ann Lee", "Cara Lee", "Bob Young"}));
    EXPECT_TRUE(waitUntil([&] { return probe.shows("Velto One members"); })) << "the panel outlives the list made again";
    EXPECT_EQ(prefs.getText(ContactsSettings::sortKey), "lastName");

    ASSERT_TRUE(probe.type("Search contacts", "lee"));
    ASSERT_TRUE(waitUntil([&] { return listed().size() == 2; }));
    EXPECT_EQ(search.text(), "lee") << "the field is the add-on's controller";
    // The other direction: text set on the controller must narrow the list too. The digits
    // 5551230002 occur only in Bob's number.
    search.setText("555 123 0002");
    ASSERT_TRUE(waitUntil([&] { return listed() == QStringList({"Bob Young"}); }));
}

TEST_F(ContactsScreenTest, TabsReplaceEachOtherAndContactsOrBackClosesThem) {
    // Depths are compared with this starting value, so the test does not depend on how many routes
    // lie below the screen.
    const int depth = nav->depth();
    tapTab("Duplicates");
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == depth + 1 && probe.shows("Duplicates"); }));
    EXPECT_EQ(tabBar()->tabText(tabBar()->currentIndex()), "Duplicates");
    tapTab("Backups");
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Backup history"); })) << probe.describe().toStdString();
    // Had the page been pushed on top of Duplicates, the depth would be two above the start.
    EXPECT_EQ(nav->depth(), depth + 1) << "the backups page replaced the duplicates page";
    tapTab("Contacts");
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == depth; }));

    tapTab("Storage");
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Device & Cloud Storage"); }));
    tapTab("Storage");
    EXPECT_EQ(nav->depth(), depth + 1) << "the selected tab does nothing";
    // Leaves by Back this time, where the first round left by the Contacts tab; both must end on
    // the contacts page.
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == depth; }));
}

TEST_F(ContactsScreenTest, ComingBackToTheFrontReloadsTheFriendsWhileShown) {
    // Going hidden and coming back makes one reload, counted on the return and done by the time
    // setState is over.
    AppLifecycle::instance().setState(AppLifecycleState::hidden);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    EXPECT_EQ(reloads, 1);
    tapTab("Duplicates");
    // The page shown on top is not enough: the reload depends on the screen being visible, so the
    // test waits until it really is hidden before leaving and returning again.
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Duplicates") && !screen->isVisible(); }));
    AppLifecycle::instance().setState(AppLifecycleState::hidden);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    EXPECT_EQ(reloads, 1) << "not while another page lies over it";
}

TEST_F(ContactsScreenTest, TheSettingsPageSaysAndChangesTheSort) {
    ASSERT_TRUE(probe.click("Settings"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("The list"); }));
    // The card is still folded, and the folded card is what tells the sort in a sentence.
    EXPECT_TRUE(probe.shows("Sorted by first name")) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("The list"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Sort by last name"); })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Sort by last name"));
    ASSERT_TRUE(waitUntil([&] { return settings.sort() == ContactSort::lastName; }));
    ASSERT_TRUE(waitUntil([&] { return probe.find("The list") != nullptr; }));
    // Folds the card again, since the sentence about the sort is read from the closed card.
    ASSERT_TRUE(probe.click("The list"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Sorted by last name"); })) << probe.describe().toStdString();
}

}  // namespace
}  // namespace velto
