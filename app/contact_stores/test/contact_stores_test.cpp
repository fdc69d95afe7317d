// The stores against the test service: backing up, the list of stores, copies into the cloud,
// duplicates and their removal, emptying the cloud, and what a signed-out member is told.
#include "stores_fixture.h"

#include "device/src/contacts_unavailable.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"

#include <QTemporaryDir>
#include <array>

namespace velto {
namespace {

using testing_support::failureOf;
using testing_support::finish;
using testing_support::phoneContact;
using testing_support::StoresTest;

// Three people with four numbers: Cid has two, so a count of numbers could not pass for a count of
// contacts.
const QList<RawContact> threeOnThePhone = {
    phoneContact("a", "Ann Lee", {"+1 555 123 0001"}),
    phoneContact("b", "Bob Ray", {"+1 555 123 0002"}),
    phoneContact("c", "Cid Moe", {"+1 555 123 0003", "+1 555 123 0004"}),
};

// A cloud store equals any other cloud store whatever backup it carries, while the same backup
// shown as a store of its own is a different one. Other tests lean on this when they compare a
// cloud taken earlier with a newer one.
TEST(ContactStoreValues, EqualityRestsOnTheKey) {
    const ContactBackup seven{7, QDateTime(QDate(2025, 3, 3), QTime(9, 5)), 2, false};
    EXPECT_EQ(ContactStore::cloudStore(seven), ContactStore::cloudStore(std::nullopt));
    EXPECT_NE(ContactStore::backupStore(seven), ContactStore::cloudStore(seven));
    EXPECT_EQ(ContactStore::backupStore(seven).key(), "backup:7");
    // Built from 9:05 in the morning: the minutes keep their leading zero and the hour gets none.
    EXPECT_EQ(ContactStore::backupStore(seven).title(), "Backup of Mar 3, 2025 9:05 am");
    EXPECT_EQ(ContactStore::colorOf(ContactAccountRef{"x", "com.google"}), 0xFFEA4335u);
    // The first number is the contacts copied and the second those already there. One copied gives
    // the singular "contact"; a later test covers the plural with 0.
    EXPECT_EQ(CopyResult({1, 2, 0, 0}).describe(ContactStore::cloudStore(std::nullopt)),
              "Copied 1 contact to Velto Rorid Cloud; 2 already there.");
}

// Makes two backups of different sizes, so that each store in the list can be told by its count: 3
// in the older, 2 in the newer.
TEST_F(StoresTest, BackUpNowThenListTheStores) {
    usePhone(threeOnThePhone);
    const auto first = finish(stores->backupNow());
    ASSERT_TRUE(first->value) << failureOf(first).toStdString();
    EXPECT_EQ(first->value->contacts, 3);
    usePhone(threeOnThePhone.mid(0, 2));
    // The true argument marks this backup as automatic, which is checked on the cloud store below.
    ASSERT_TRUE(finish(stores->backupNow(true))->value);
    ASSERT_EQ(serviceBackups().size(), 2u);
    // The service keeps the newest backup first, so index 1 is the earlier one with all three
    // people.
    EXPECT_EQ(serviceBackups()[1]["contacts"].size(), 3u);

    const auto listed = finish(stores->all());
    ASSERT_TRUE(listed->value);
    const QList<ContactStore>& all = *listed->value;
    // Two backups and the phone make three stores, not four: the newest backup is shown as the
    // cloud, and only the older one is listed as a backup.
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].isPhone());
    ASSERT_TRUE(all[1].isCloud() && all[1].backup());
    EXPECT_EQ(all[1].backup()->contacts, 2);
    EXPECT_TRUE(all[1].backup()->automatic);
    ASSERT_TRUE(all[2].isBackup());
    EXPECT_EQ(all[2].backup()->contacts, 3);

    const auto older = finish(stores->load(all[2]));
    ASSERT_TRUE(older->value);
    ASSERT_EQ(older->value->size(), 3);
    // Numbers come back without spaces: "+1 555 123 0003" was saved as "+15551230003". Their order
    // within the contact is kept.
    EXPECT_EQ(older->value->at(2).numbers, QStringList({"+15551230003", "+15551230004"}));
}

TEST_F(StoresTest, CopyingIntoTheCloudLeavesOutPeopleAlreadyThere) {
    usePhone(threeOnThePhone);
    ASSERT_TRUE(finish(stores->backupNow())->value);
    // Forgets the calls made by the backup above, so the count of POSTs below covers the copy
    // alone.
    service.clearRequests();

    // Taken after the backup, so this cloud store carries the three contacts.
    const ContactStore cloud = newestCloud();
    const auto nothing = finish(stores->copy(ContactStore::phoneStore(), std::nullopt, true, cloud));
    ASSERT_TRUE(nothing->value) << failureOf(nothing).toStdString();
    EXPECT_EQ(nothing->value->describe(cloud), "Copied 0 contacts to Velto Rorid Cloud; 3 already there.");
    // When everyone is already there the copy sends nothing, and no empty or repeated backup is
    // added to the history.
    EXPECT_EQ(callsTo("POST", "/api/contacts"), 0);

    // A new person, and one who shares a number with her: only the first goes.
    QList<RawContact> more = threeOnThePhone;
    more.append(phoneContact("d", "Dee Fox", {"+1 555 123 0009"}));
    more.append(phoneContact("e", "Dee F.", {"+1 555 123 0009"}));
    usePhone(more);
    const auto one = finish(stores->copy(ContactStore::phoneStore(), std::nullopt, true, cloud));
    ASSERT_TRUE(one->value) << failureOf(one).toStdString();
    EXPECT_EQ(one->value->copied, 1);
    // Of five people on the phone, Ann, Bob and Cid are in the cloud already. Dee Fox is copied,
    // and "Dee F." then counts as already there because her number has just been taken: 3 + 1 = 4.
    EXPECT_EQ(one->value->alreadyThere, 4);
    ASSERT_EQ(serviceBackups().size(), 2u);
    // The copy makes a new newest backup of the 3 old contacts and the 1 new one.
    EXPECT_EQ(serviceBackups()[0]["contacts"].size(), 4u);
    EXPECT_EQ(serviceBackups()[1]["contacts"].size(), 3u);  // the earlier backup is as it was
    // The source was fetched before the copy and carries an older backup, yet it is still the same
    // store as the newest cloud, so the copy is refused.
    EXPECT_EQ(failureOf(finish(stores->copy(cloud, std::nullopt, false, newestCloud()))), "Pick another store to copy to.");
}

// Finds duplicates on the phone and in the cloud with the same call, but removal succeeds only in
// the cloud. The first two entries match although the case, the outer spaces and the order of the
// numbers differ.
TEST_F(StoresTest, DuplicatesAreRemovedInTheCloudOnly) {
    usePhone({phoneContact("a", "Ann Lee", {"+1 555 123 0001", "+1 555 123 0002"}),
              phoneContact("b", "  ann lee ", {"+1 555 123 0002", "+1 555 123 0001"}),
              phoneContact("c", "Ann Lee", {}), phoneContact("d", "Ann Lee", {}),
              phoneContact("e", "Bob", {"+1 555 123 0003"})});
    const auto onPhone = finish(stores->duplicates(ContactStore::phoneStore()));
    ASSERT_TRUE(onPhone->value);
    ASSERT_EQ(onPhone->value->size(), 1);  // no numbers and different ids: not the same
    EXPECT_EQ(onPhone->value->at(0).size(), 2);
    EXPECT_EQ(failureOf(finish(stores->removeDuplicates(ContactStore::phoneStore(), *onPhone->value))),
              "This phone (all places) cannot be cleaned up here.");
    // With no groups to remove the answer is 0, even for the phone, which refuses a real removal.
    EXPECT_EQ(*finish(stores->removeDuplicates(ContactStore::phoneStore(), {}))->value, 0);

    // A backup saved before the service merged repeated contacts.
    const auto saved = [](const char* id, const char* name, const char* type) {
        return Json{{"id", id}, {"name", name}, {"places", Json::array({Json{{"type", type}, {"name", "me"}}})},
                    {"phones", Json::array({Json{{"number", "+15551230001"}}})}};
    };
    // Written straight into the service's storage, because a backup sent the usual way would have
    // its repeated contacts merged.
    service.store("contact_backups")[std::to_string(robinId)] =
        Json{{"next", 8},
             {"backups", Json::array({Json{{"id", 7}, {"createdAt", "2026-01-05T15:07:00Z"}, {"automatic", false},
                                           {"contacts", Json::array({saved("a", "Ann Lee", "sim"), saved("b", "ann lee", "com.google"),
                                                                     saved("c", "Ann Lee", "sim")})}}})}};
    // Fetched after the storage is filled, so that it carries backup 7.
    const ContactStore cloud = newestCloud();
    const auto inCloud = finish(stores->duplicates(cloud));
    ASSERT_TRUE(inCloud->value);
    ASSERT_EQ(inCloud->value->size(), 1);
    const auto removed = finish(stores->removeDuplicates(cloud, *inCloud->value));
    ASSERT_TRUE(removed->value) << failureOf(removed).toStdString();
    // The group has three entries and one is kept, so two are removed.
    EXPECT_EQ(*removed->value, 2);
    EXPECT_TRUE(stores->books().isEmpty());
    ASSERT_EQ(serviceBackups().size(), 2u);
    const Json kept = serviceBackups()[0]["contacts"];
    ASSERT_EQ(kept.size(), 1u);  // once, with the places of all its copies
    // The copies came from "sim", "com.google" and "sim" again. The repeated place is kept once,
    // which leaves two.
    EXPECT_EQ(kept[0]["places"].size(), 2u);
    // Removal writes a new backup and leaves the one it started from with its three entries, so
    // the step can be undone from the history.
    EXPECT_EQ(serviceBackups()[1]["contacts"].size(), 3u);
}

// Emptying adds an empty backup on top of the full one. The result counts the contacts taken out,
// here 3.
TEST_F(StoresTest, EmptyingTheCloudKeepsTheHistory) {
    usePhone(threeOnThePhone);
    ASSERT_TRUE(finish(stores->backupNow())->value);
    EXPECT_EQ(*finish(stores->emptyCloud(newestCloud()))->value, 3);
    ASSERT_EQ(serviceBackups().size(), 2u);
    EXPECT_TRUE(serviceBackups()[0]["contacts"].empty());
    // The cloud has to be fetched again, since the store used above carries the full backup.
    const ContactStore emptied = newestCloud();
    EXPECT_TRUE(finish(stores->load(emptied))->value->isEmpty());

    const auto listed = finish(stores->all());
    // The list runs phone, cloud, older backups, so index 2 is the full backup. Deleting it leaves
    // only the empty one.
    ASSERT_TRUE(finish(stores->deleteBackup(*listed->value->at(2).backup()))->value);
    EXPECT_EQ(serviceBackups().size(), 1u);
}

// Without an account the list shrinks to the phone, and asking for backups gives an empty list,
// not a failure. Actions that need the cloud fail with a message for the member.
TEST_F(StoresTest, SignedOutOnlyThePhoneAndNoCloud) {
    finish(account->logOut());
    usePhone(threeOnThePhone);
    const auto listed = finish(stores->all());
    ASSERT_EQ(listed->value->size(), 1);
    EXPECT_TRUE(finish(stores->backups())->value->isEmpty());
    EXPECT_EQ(failureOf(finish(stores->copy(ContactStore::phoneStore(), std::nullopt, false,
                                            ContactStore::cloudStore(std::nullopt)))),
              "Velto Rorid Cloud cannot take contacts here.");
    EXPECT_EQ(failureOf(finish(stores->backupNow())), ContactStoreException::signIn);
    usePhone({});
    // Still signed out, but with an empty phone the message is about contacts and not about
    // signing in: the lack of contacts is reported first.
    EXPECT_EQ(failureOf(finish(stores->backupNow())), "There are no contacts with phone numbers to back up.");
}

// A failed request for the backups must not hide the other stores. The list still has the phone
// and a cloud store without a backup, and the failure goes to the debug line.
TEST_F(StoresTest, UnreadableBackupsStillGiveACloudStore) {
    service.injectFault("GET", "/api/contacts/backups", ServiceFault::answer(500, Json{{"error", "down"}}));
    // Has to exist before the call, as it catches only lines written while it lives.
    DebugLineCapture lines;
    const auto listed = finish(stores->all());
    ASSERT_TRUE(listed->value);
    ASSERT_EQ(listed->value->size(), 2);
    EXPECT_TRUE(listed->value->at(1).isCloud());
    EXPECT_FALSE(listed->value->at(1).backup());
    EXPECT_TRUE(lines.contains("contact stores: "));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The cloud as the contacts cache's first source: the newest backup's contacts, else a file,
// which a quiet read never asks for.
class CloudSourceTest : public StoresTest {
protected:
    void SetUp() override {
        // The base comes first: the backup service needs its client, and the hooks below use its
        // account.
        StoresTest::SetUp();
        backups = std::make_unique<ContactsBackupService>(newClient());
        VCardContactsRepository::hooks.pickOverride = [this](VCardContactsRepository& repository) {
            return ContactStores::useCloudContactsOffPhone(repository, *account, *backups);
        };
        // Stands in for a file dialog that is cancelled, and counts how often it was asked for.
        VCardContactsRepository::hooks.openFile = [this](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
            ++dialogs;
            co_return std::nullopt;
        };
    }
    std::unique_ptr<ContactsBackupService> backups;
    // The hooks are static and shared by every test. This saves them when the fixture is
    // constructed, before SetUp changes them. It is declared after backups and so destroyed before
    // it, which means the hooks that use backups are gone first.
    ScopedRestore<VCardContactsRepository::Hooks> restoreHooks{VCardContactsRepository::hooks};
    int dialogs = 0;
};

TEST_F(CloudSourceTest, TheNewestBackupIsReadBeforeAFileIsAskedFor) {
    // With no backup and no file a quiet read fails and opens no dialog, while the plain read
    // after it opens one.
    const auto quietMiss = finish(stores->phone(true, PhoneRead::quiet));
    EXPECT_EQ(failureOf(quietMiss), ContactsUnavailable::pickAFile);
    EXPECT_EQ(dialogs, 0);
    finish(stores->phone(true));
    EXPECT_EQ(dialogs, 1);

    ASSERT_TRUE(finish(backups->upload(account->account()->deviceToken,
                                       {Json{{"id", "k"}, {"name", "Kim"}, {"phones", Json::array({Json{{"number", "+15551239999"}}})}}}))
                    ->value);
    const auto read = finish(stores->phone(true, PhoneRead::quiet));
    ASSERT_TRUE(read->value) << failureOf(read).toStdString();
    ASSERT_EQ(read->value->size(), 1);
    EXPECT_EQ(read->value->at(0).name, "Kim");
    // Kim came from the uploaded backup, so the count stays at the one dialog of the earlier read.
    EXPECT_EQ(dialogs, 1);
}

// Covers the order of sources when the cloud has nothing yet: the file is asked for once and then
// used again.
TEST_F(CloudSourceTest, APickedFileStaysThePhoneListWhileTheCloudHasNoBackup) {
    // The folder is removed when this goes out of scope, so it must outlast the reads of the file
    // in it.
    QTemporaryDir folder;
    const QString cards = testing_support::annLeeCards(folder);
    // Replaces the cancelled dialog from SetUp with one that picks the file. The path is captured
    // by value, and the fixture restores the hooks afterwards.
    VCardContactsRepository::hooks.openFile = [this, cards](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
        ++dialogs;
        co_return cards;
    };
    const auto first = finish(stores->phone(true));
    ASSERT_TRUE(first->value) << failureOf(first).toStdString();
    EXPECT_EQ(first->value->size(), 1);
    EXPECT_EQ(dialogs, 1);

    // Backing up reads the list afresh; the file picked above is still its source.
    const auto backedUp = finish(stores->backupNow());
    ASSERT_TRUE(backedUp->value) << failureOf(backedUp).toStdString();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(newestCloud().backup()->contacts, 1);
}


// The automatic check reads quietly a few seconds after start; a member who opens Contacts
// meanwhile still gets the file dialog, once, however many screens asked together.
TEST_F(CloudSourceTest, AnInteractiveReadThatMeetsAQuietOneStillAsksForAFileOnce) {
    QTemporaryDir folder;
    const QString cards = testing_support::annLeeCards(folder);
    VCardContactsRepository::hooks.openFile = [this, cards](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
        ++dialogs;
        co_return cards;
    };
    // The quiet read waits on the service's list of backups while the screens open.
    const auto quiet = testing_support::watch(stores->phone(true, PhoneRead::quiet));
    // The quiet read must still be waiting here; had it finished, the two reads below would never
    // meet it.
    ASSERT_FALSE(quiet->done);
    const auto screen = testing_support::watch(stores->phone());
    const auto otherScreen = testing_support::watch(stores->phone());
    ASSERT_TRUE(testing_support::waitUntil([&] { return quiet->done && screen->done && otherScreen->done; }));

    // The quiet read ends with its own failure, and the two screens do not inherit it: both get
    // the contacts from the picked file.
    EXPECT_EQ(failureOf(quiet), ContactsUnavailable::pickAFile);
    for (const auto& read : std::array{screen, otherScreen}) {
        ASSERT_TRUE(read->value) << failureOf(read).toStdString();
        ASSERT_EQ(read->value->size(), 1);
        EXPECT_EQ(read->value->at(0).name, "Ann Lee");
    }
    // Two interactive reads were waiting, yet they share a single dialog and its answer.
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
}  // namespace velto
