// The Storage, Duplicates and Backups pages against the test service: the cloud row and its
// menu, adding a contact into the cloud, the duplicates question's words, the groups of shared
// numbers and the refused delete, and backing up, switching and deleting backups.
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/duplicate_groups.h"
#include "contact_stores/src/ui/backups_page.h"
#include "contact_stores/src/ui/duplicates_page.h"
#include "contact_stores/src/ui/store_contacts_page.h"
#include "contact_stores/src/ui/stores_page.h"
#include "device/src/contacts_unavailable.h"
#include "device/src/vcard_contacts_repository.h"

#include "stores_screen.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/debug_line.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QTemporaryDir>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::phoneContact;
using testing_support::StoresScreen;
using testing_support::waitUntil;

// Takes the Storage, Duplicates and Backups pages through their menus and dialogs, and tests the
// grouping of duplicates and the wording of counts as plain functions. The page tests share a
// phone of three contacts, two of them with one number, and a cloud that is empty until the test
// backs up. What a page says is compared with what the service then holds, since adding a contact
// makes a new backup rather than changing the old one. A few tests replace the cache or the
// stores, which has to happen before the page is opened.
ContactEntry entry(const QString& id, const QString& name, QStringList numbers) {
    return ContactEntry{id, name, std::move(numbers), {}, {}};
}

TEST(DuplicateGroups, GroupsContactsThatShareANumberHoweverItIsWritten) {
    struct Case {
        const char* what;
        QList<ContactEntry> contacts;
        QList<QStringList> groups;  // ids
    };
    // A group is formed by a shared number, not by a person: Ann has one number in common with Bo
    // and another with Cy, so she is in two groups. When the same two people share both their
    // numbers, the pair is listed once.
    const std::vector<Case> cases{
        {"two with one number", {entry("a", "Ann", {"+15551230001"}), entry("b", "Bo", {"+15551230001"})}, {{"a", "b"}}},
        {"two sharing two numbers form one group",
         {entry("a", "Ann", {"+15551230001", "+15551230002"}), entry("b", "Bo", {"+15551230001", "+15551230002"})},
         {{"a", "b"}}},
        {"one contact in two groups",
         {entry("a", "Ann", {"+15551230001", "+15551230002"}), entry("b", "Bo", {"+15551230001"}),
          entry("c", "Cy", {"+15551230002"})},
         {{"a", "b"}, {"a", "c"}}},
        {"numbers written differently", {entry("a", "Ann", {"0044 20 7946 0958"}), entry("b", "Bo", {"+44 20 7946 0958"})},
         {{"a", "b"}}},
        {"nobody shares", {entry("a", "Ann", {"+15551230001"}), entry("b", "Bo", {"+15551230002"})}, {}},
    };
    for (const Case& c : cases) {
        // Compared as lists of lists, so the order of the groups and of the people within them
        // counts too.
        QList<QStringList> ids;
        for (const QList<ContactEntry>& group : duplicateGroups(c.contacts, "1")) {
            QStringList members;
            for (const ContactEntry& member : group) members << member.id;
            ids << members;
        }
        EXPECT_EQ(ids, c.groups) << c.what;
    }
}

TEST(StoresPageWords, TheDuplicatesQuestionCountsPeopleAndCopiesAndListsThirtyGroups) {
    const QList<ContactEntry> three{entry("a", "Ann", {}), entry("b", "Ann", {}), entry("c", "Ann", {})};
    // A group counts as one person, and everyone in it after the first is an extra copy: 3 - 1 =
    // 2.
    EXPECT_TRUE(StoresPage::dedupeWords({three}).startsWith(
        "1 person is saved more than once, with the same name and numbers (2 extra copies). "));
    EXPECT_EQ(StoresPage::dedupeLines({three}), QStringList({"Ann ×3"}));

    QList<QList<ContactEntry>> many;
    // One group more than the thirty that are listed. With two entries in each, there are 31
    // people and 31 extra copies.
    for (int i = 0; i < 31; ++i)
        many << QList<ContactEntry>{entry("x", "+15551230001", {"+15551230001"}), entry("y", "Y", {})};
    EXPECT_TRUE(StoresPage::dedupeWords(many).startsWith("31 people are saved more than once, with the same name and "
                                                         "numbers (31 extra copies). "));
    const QStringList lines = StoresPage::dedupeLines(many);
    // Thirty groups and the closing line that counts the one left out.
    ASSERT_EQ(lines.size(), 31);
    EXPECT_EQ(lines.first(), "+1 (555) 123-0001 ×2") << "a name that is its number is shown as one";
    EXPECT_EQ(lines.last(), "and 1 more");

    // With no count yet there are only dots. A search still running names how many it looks
    // through, and a finished one names how many it found.
    EXPECT_EQ(StoresPage::countText(std::nullopt, false, std::nullopt), "...");
    EXPECT_EQ(StoresPage::countText(120, true, std::nullopt), "Searching 120 contacts...");
    // Only the length of the found list matters, so empty entries will do.
    EXPECT_EQ(StoresPage::countText(120, true, QList<ContactEntry>(3)), "3 of 120 contacts");
    EXPECT_EQ(StoresPage::countText(1, false, std::nullopt), "1 contact");
}

class StorePagesTest : public StoresScreen {
protected:
    void SetUp() override {
        StoresScreen::SetUp();
        window.resize(420, 1200);
        // Opens both cards so their buttons and rows can be reached. The folds are one shared
        // object, so the state is set for each test and not assumed.
        for (const char* key : {"contact_stores.backups.backup_now", "contact_stores.backups.history"})
            VeltoFolds::instance().set(QString::fromLatin1(key), true);
        // Ann Lee and Ann Twice have the same number and Bob has his own, so there is exactly one
        // group of duplicates. The same two are the ones a search for "ann" finds.
        usePhone({phoneContact("a", "Ann Lee", {"+1 555 123 0001"}), phoneContact("b", "Bob Ray", {"+1 555 123 0002"}),
                  phoneContact("c", "Ann Twice", {"+1 555 123 0001"})});
    }
    void open(std::function<QWidget*()> page) { nav->open(PageRoute::of(std::move(page))); }
    // Takes plain pointers to the current cache and stores, so it has to be called after a test
    // has replaced either of them. The tests call it inside the route's builder.
    ContactsTabs tabs() { return ContactsTabs(cache.get(), stores.get()); }
    // Clicks the first switch found in the window with the mouse, so the page's own question is
    // set off as it would be by a person.
    void toggleAutomatic() {
        auto* toggle = window.findChild<ToggleSwitch*>();
        ASSERT_TRUE(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
};

// Follows the cloud from no backup to a first one of three contacts and a second one of four, with
// the row's menu and its words checked along the way.
TEST_F(StorePagesTest, TheCloudRowWithoutABackupAndAContactAddedIntoIt) {
    open([this] { return new StoresPage(*stores, tabs()); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("0 contacts · no backup yet"); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("3 contacts"));

    ASSERT_TRUE(probe.click("More of Velto Rorid Cloud"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Add new contact"); }));
    EXPECT_TRUE(probe.shows("View contacts"));
    EXPECT_TRUE(probe.shows("Compare with..."));
    EXPECT_FALSE(probe.shows("Copy to...")) << "the cloud holds nobody yet";
    EXPECT_FALSE(probe.shows("Delete all here..."));
    // The menu has to be gone before the test goes on, or its entries would still be found by the
    // later checks.
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !probe.shows("Add new contact"); }));

    // Made directly through the stores, not through the page, so the row keeps its old words until
    // Refresh reads again.
    ASSERT_TRUE(finish(stores->backupNow())->value);
    ASSERT_TRUE(probe.click("Refresh"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("3 contacts · backup of " + newestCloud().backup()->when()); }))
        << probe.describe().toStdString();

    // The search text is a phone number that nobody has. It shall turn up in the new contact's
    // number field and leave the name empty.
    ASSERT_TRUE(probe.type("Search every store", "555 0199"));
    ASSERT_TRUE(waitUntil([&] { return probe.find("More of Velto Rorid Cloud") != nullptr; }));
    ASSERT_TRUE(probe.click("More of Velto Rorid Cloud"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Add new contact"); }));
    ASSERT_TRUE(probe.click("Add new contact"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("New contact in Velto Rorid Cloud"); }));
    EXPECT_EQ(probe.value("Phone number", QAccessible::EditableText), "555 0199");
    EXPECT_EQ(probe.value("Name", QAccessible::EditableText), "");
    // Pressed with the name still empty: the contact is refused with a banner, and the dialog has
    // to be opened again from the menu.
    ASSERT_TRUE(probe.click("Add", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::showing("A name and a phone number are needed."); }));

    ASSERT_TRUE(probe.click("More of Velto Rorid Cloud"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Add new contact"); }));
    ASSERT_TRUE(probe.click("Add new contact"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("New contact in Velto Rorid Cloud"); }));
    // Only the name is typed; the number is again the one from the search field.
    ASSERT_TRUE(probe.type("Name", "Dee"));
    ASSERT_TRUE(probe.click("Add", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::showing("Added Dee to Velto Rorid Cloud."); }))
        << probe.describe().toStdString();
    // The first backup is kept beside the new one, which holds its 3 contacts and Dee.
    EXPECT_EQ(serviceBackups().size(), 2u);
    EXPECT_EQ(newestCloud().backup()->contacts, 4) << "the new backup holds one more";
}

TEST_F(StorePagesTest, AStoresContactsAreCountedAsTheSearchNarrowsThem) {
    open([this] { return new StoreContactsPage(*stores, ContactStore::phoneStore()); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("3 contacts"); })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.type("Search", "ann"));
    // Ann Lee and Ann Twice. The total stays in the sentence while the search narrows the list,
    // even when nobody is found.
    ASSERT_TRUE(waitUntil([&] { return probe.shows("2 of 3 contacts"); }));
    ASSERT_TRUE(probe.type("Search", "zz"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("0 of 3 contacts"); }));

    // No backup was made in this test, so the cloud has nobody and the page shows a sentence in
    // place of a count.
    open([this] { return new StoreContactsPage(*stores, ContactStore::cloudStore(std::nullopt)); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("No contacts are kept here."); })) << probe.describe().toStdString();
    auto* copy = probe.widget("Copy to...");
    ASSERT_TRUE(copy);
    // The button stays in view but is off, as there is nobody to copy.
    EXPECT_FALSE(copy->isEnabled());
}

// Signing out touches only the cloud: the phone is still counted, while the cloud's row gives way
// to a sentence and loses its menu.
TEST_F(StorePagesTest, SignedOutTheCloudIsASentence) {
    finish(account->logOut());
    open([this] { return new StoresPage(*stores, tabs()); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("3 contacts"); }));
    EXPECT_TRUE(probe.shows("Sign in with your Velto Rorid ID to keep your contacts in Velto Rorid Cloud."));
    EXPECT_EQ(probe.find("More of Velto Rorid Cloud"), nullptr);
}

// The shared number is the group's heading, written out for reading, and Bob is left out because
// nobody else has his number.
TEST_F(StorePagesTest, DuplicatesListTheSharedNumberAndADeleteIsRefused) {
    open([this] { return new DuplicatesPage(*cache, "1", tabs()); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("+1 (555) 123-0001"); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("Ann Lee"));
    EXPECT_TRUE(probe.shows("Ann Twice"));
    EXPECT_FALSE(probe.shows("Bob Ray"));
    ASSERT_TRUE(probe.click("Delete Ann Twice"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("This contact is taken out of the phone's address book."); }));
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    // The refusal comes only after the confirmation. The list must not drop the contact ahead of
    // the answer, so the group is checked once more afterwards.
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::showing("That contact could not be deleted."); }));
    EXPECT_TRUE(probe.shows("Ann Twice")) << "the group stays";
}

TEST_F(StorePagesTest, DuplicatesWithoutASourceSayWhyAndTryAgain) {
    // A fresh cache has no source of contacts, so the page's first read fails and gives the
    // reason.
    cache = std::make_unique<ContactsCache>();
    open([this] { return new DuplicatesPage(*cache, "1", tabs()); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Try again"); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows(ContactsUnavailable::pickAFile)) << probe.describe().toStdString();
    // The source is given after the page has failed, and nothing changes until the button is
    // pressed. Both contacts share one number, so a second read that works shows them as a group.
    usePhone({phoneContact("a", "Ann", {"+1 555 123 0001"}), phoneContact("b", "Bo", {"+1 555 123 0001"})});
    ASSERT_TRUE(probe.click("Try again"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Bo"); })) << probe.describe().toStdString();
}

// Goes once round: no backup, one, and none again. The page is expected to read the list again
// after each change, without a press on Refresh.
TEST_F(StorePagesTest, BackingUpAddsTheNewestRowAndDeletingItWarnsAndReadsAgain) {
    open([this] { return new BackupsPage(*stores, tabs()); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("No backups yet. Backup Now makes the first."); }))
        << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Back up now"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("3 contacts · by you · Velto Rorid Cloud now"); }))
        << probe.describe().toStdString();
    EXPECT_TRUE(NotificationBar::showing("Backed up 3 contacts to Velto Rorid Cloud."));
    // With a single backup there is no pair to compare.
    EXPECT_FALSE(probe.shows("Compare the last two backups"));

    ASSERT_TRUE(probe.click("More"));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Delete this backup..."); }));
    ASSERT_TRUE(probe.click("Delete this backup..."));
    ASSERT_TRUE(waitUntil([&] { return bannerStartsWith("Its 3 contacts are taken off ") || probe.shows("Delete"); }));
    const QStringList shown = probe.texts();
    // Only the end of the sentence is looked for, among all the texts shown. It is the part that
    // tells what becomes of the cloud when its newest backup goes.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& text) {
        return text.endsWith(" Velto Rorid Cloud becomes the backup before it.");
    })) << probe.describe().toStdString();
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return probe.shows("No backups yet. Backup Now makes the first."); }))
        << probe.describe().toStdString();
    EXPECT_TRUE(serviceBackups().empty());
}

// The service holds the backup once the upload has answered; a phone read that fails after it
// only leaves the automatic backup's record undone.
TEST_F(StorePagesTest, ABackupTheServiceHoldsIsReportedAsMadeWhenTheReadAfterItFails) {
    // The file picker is replaced for this test, and the hook is shared by all repositories, so it
    // is put back at the end.
    ScopedRestore<VCardContactsRepository::Hooks> restore(VCardContactsRepository::hooks);
    QTemporaryDir folder;
    const QString cards = testing_support::annLeeCards(folder);
    std::optional<QString> picked = cards;
    // Held by reference, so each call gives the value of that moment. Resetting it later makes the
    // same hook answer as if no file had been picked.
    VCardContactsRepository::hooks.openFile = [&picked](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
        co_return picked;
    };
    cache = std::make_unique<ContactsCache>();
    // Built on the new cache, so it has to come after it. From here on the contacts are read from
    // the picked card file and not from the phone list of SetUp.
    stores = std::make_unique<ContactStores>(*cache, *account, std::make_unique<ContactsBackupService>(newClient()));
    // Holds up a single upload for 400 milliseconds, which leaves time to take the source away
    // before the answer arrives.
    service.injectFault("POST", "/api/contacts", ServiceFault::delayed(std::chrono::milliseconds(400)).times(1));

    open([this] { return new BackupsPage(*stores, std::nullopt); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("No backups yet. Backup Now makes the first."); }))
        << probe.describe().toStdString();
    // Starts listening before the press, so the line written during the backup is caught.
    DebugLineCapture lines;
    ASSERT_TRUE(probe.click("Back up now"));
    // While the upload is on its way, the source goes: the read after it finds no file.
    ASSERT_TRUE(waitUntil([&] { return !service.requestsTo("POST", "/api/contacts").isEmpty(); }));
    // Both steps are needed, in this order. Clearing the cache makes the next read go back to the
    // source, and by then the source must already answer with no file; contacts still in the cache
    // would let that read succeed.
    picked.reset();
    cache->clear();
    // The one contact of the card file. The backup is reported as made, and the failed read goes
    // only to the debug log.
    ASSERT_TRUE(waitUntil([&] { return probe.shows("1 contact · by you · Velto Rorid Cloud now"); }))
        << probe.describe().toStdString();
    EXPECT_TRUE(NotificationBar::showing("Backed up 1 contact to Velto Rorid Cloud."));
    EXPECT_FALSE(bannerStartsWith("Could not back up"));
    EXPECT_TRUE(lines.contains(QStringLiteral("contact stores: ") + ContactsUnavailable::pickAFile));
}

TEST_F(StorePagesTest, TurningTheAutomaticBackupOnAsksFirst) {
    // The switch belongs to the whole process, so it is set off first; if it were on, the click
    // would turn it off.
    ContactsAutoBackup::instance().setOn(false);
    open([this] { return new BackupsPage(*stores, std::nullopt); });
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Automatic backup"); }));
    toggleAutomatic();
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Turn on automatic backup?"); }));
    ASSERT_TRUE(probe.click("Not now"));
    ASSERT_TRUE(waitUntil([&] { return !probe.shows("Turn on automatic backup?"); }));
    // The switch is not on until the question has been answered with yes, and saying no does not
    // stop it from asking the next time.
    EXPECT_FALSE(ContactsAutoBackup::instance().on());
    toggleAutomatic();
    ASSERT_TRUE(waitUntil([&] { return probe.shows("Turn on automatic backup?"); }));
    ASSERT_TRUE(probe.click("Turn on"));
    ASSERT_TRUE(waitUntil([&] { return ContactsAutoBackup::instance().on(); }));
    // Folded, the card says the switch is on, once the page draws itself again.
    ASSERT_TRUE(probe.click("Refresh"));
    // The check also acts: each round closes the backup card if it is open, because SetUp opened
    // it and the sentence stands only on the folded card. Cards that are not visible are passed
    // over.
    ASSERT_TRUE(waitUntil([&] {
        for (VeltoFoldCard* card : window.findChildren<VeltoFoldCard*>())
            if (card->isVisible() && card->foldKey() == "contact_stores.backups.backup_now" && card->isOpen()) card->toggle();
        return probe.shows("Automatic backup on");
    })) << probe.describe().toStdString();
    // Leaves the shared switch off for the tests that run after this one.
    ContactsAutoBackup::instance().setOn(false);
}

}  // namespace
}  // namespace velto
