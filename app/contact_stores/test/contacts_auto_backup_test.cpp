// The automatic backup on the virtual clock: the 24-hour gate, an unchanged list, a backup made
// by hand, a run under way, a missing source that must not open a dialog, and the fingerprint.
#include "contact_stores/src/contacts_auto_backup.h"
#include "stores_fixture.h"

#include "device/src/contacts_unavailable.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"

#include <chrono>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::finish;
using testing_support::phoneContact;
using testing_support::StoresTest;

// The tests drive ContactsAutoBackup::maybeRun against the test service on a virtual clock and
// count the POST requests, so a skipped run can be told from a real upload. The fixture switches
// the backup on and hands the cache a list of two contacts. Time passes either by advancing the
// clock or by writing the stored time of the last look, which the backup reads from the same
// preferences. The last test needs no fixture, since it calls the static fingerprint alone.
class AutoBackupTest : public StoresTest {
protected:
    // The base goes first: it signs Robin in and creates the cache that usePhone writes to.
    void SetUp() override {
        StoresTest::SetUp();
        autoBackup = std::make_unique<ContactsAutoBackup>(prefs, *account);
        autoBackup->setOn(true);
        usePhone({phoneContact("a", "Ann", {"+1 555 123 0001"}), phoneContact("b", "Bob", {"+1 555 123 0002"})});
    }
    // Stores a look `ago` before the virtual present, in milliseconds: 23h is written as now minus
    // 82,800,000.
    void checkedAgo(std::chrono::hours ago) {
        prefs.setInt(ContactsAutoBackup::checkedKey, clock.now().millis() - std::chrono::milliseconds(ago).count());
    }
    int uploads() const { return callsTo("POST", "/api/contacts"); }

    VirtualTime clock;
    std::unique_ptr<ContactsAutoBackup> autoBackup;
};

TEST_F(AutoBackupTest, RunsOnceADayAndOnlyWhenTheListChanged) {
    checkedAgo(23h);
    // The counter is compared before and after, since a false result alone would not show that the
    // gate closed ahead of reading the phone.
    const int builds = cache->indexChanges().value();
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_EQ(cache->indexChanges().value(), builds);  // the contacts were not read

    // 23 + 1 makes exactly 24 hours, so the boundary itself already counts as due.
    clock.advance(1h);
    EXPECT_TRUE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(json::parse(service.requestsTo("POST", "/api/contacts").last().body).value_or(Json())["automatic"], true);
    EXPECT_EQ(prefs.getInt(ContactsAutoBackup::checkedKey), clock.now().millis());
    EXPECT_EQ(prefs.getInt(ContactsAutoBackup::lastKey), clock.now().millis());
    ASSERT_TRUE(autoBackup->last());
    EXPECT_FALSE(autoBackup->running());

    // A day on, nothing changed: no backup, but the look is recorded.
    clock.advance(24h);
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(prefs.getInt(ContactsAutoBackup::checkedKey), clock.now().millis());

    // A backup made by hand of a changed list counts too.
    usePhone({phoneContact("a", "Ann", {"+1 555 123 0001"})});
    // made() uploads nothing, it records the list as backed up. Without it the next run would find
    // one contact where the last backup had two, and would upload.
    autoBackup->made(*finish(stores->phone(true))->value);
    clock.advance(24h);
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_EQ(uploads(), 1);
}

// A look stored while the clock ran ahead never holds backups off for longer than a day.
TEST_F(AutoBackupTest, ALookStoredAheadOfTheClockWaitsADayAtMost) {
    // Taking the stored time at its word would hold backups off for three years; a look this far
    // ahead is due at once.
    prefs.setInt(ContactsAutoBackup::checkedKey, clock.now().millis() + std::chrono::milliseconds(24h * 365 * 3).count());
    EXPECT_TRUE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_EQ(uploads(), 1);

    usePhone({phoneContact("a", "Ann", {"+1 555 123 0001"})});
    // One hour ahead is near enough to wait for. The run comes 24 hours after this first try, when
    // the stored time is just 23 hours old, so the wait is not stretched to 25.
    prefs.setInt(ContactsAutoBackup::checkedKey, clock.now().millis() + std::chrono::milliseconds(1h).count());
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    clock.advance(23h);
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    clock.advance(1h);
    EXPECT_TRUE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_EQ(uploads(), 2);
}

TEST_F(AutoBackupTest, GatesThatGiveFalseAtOnce) {
    checkedAgo(25h);
    // watch() starts the task without waiting for its end, which leaves the first run open while
    // the second call is made.
    auto first = testing_support::watch(autoBackup->maybeRun(*stores));
    EXPECT_TRUE(autoBackup->running());
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);  // one run at a time
    testing_support::waitUntil([&] { return first->done; });
    EXPECT_TRUE(*first->value);

    clock.advance(25h);
    autoBackup->setOn(false);
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    // The switch is read from the preferences, not from the object, to show that setOn stores it.
    EXPECT_EQ(prefs.getBool(ContactsAutoBackup::onKey), false);
    EXPECT_EQ(uploads(), 1);
}

TEST_F(AutoBackupTest, NoSourceEndsInADebugLineAndNoDialog) {
    // The hooks are static and the lambdas below capture locals by reference, so they must not
    // outlive this test.
    ScopedRestore<VCardContactsRepository::Hooks> restore(VCardContactsRepository::hooks);
    ContactsBackupService backups(newClient());
    int dialogs = 0;
    VCardContactsRepository::hooks.pickOverride = [&](VCardContactsRepository& repository) {
        return ContactStores::useCloudContactsOffPhone(repository, *account, backups);
    };
    VCardContactsRepository::hooks.openFile = [&](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
        ++dialogs;
        co_return std::nullopt;
    };
    // A new cache drops the list that SetUp handed over. The stores hold a reference to their
    // cache, so they are built again over the new one.
    cache = std::make_unique<ContactsCache>();
    stores = std::make_unique<ContactStores>(*cache, *account, std::make_unique<ContactsBackupService>(newClient()));
    DebugLineCapture lines;
    // Dereferencing the value also requires that the missing source ends the task with false and
    // not with an exception.
    EXPECT_FALSE(*finish(autoBackup->maybeRun(*stores))->value);
    EXPECT_TRUE(lines.contains(QStringLiteral("auto backup: ") + ContactsUnavailable::pickAFile));
    EXPECT_EQ(dialogs, 0);
    // With no look recorded, the next call is not held off for a day by a run that read nothing.
    EXPECT_FALSE(prefs.contains(ContactsAutoBackup::checkedKey));
}

TEST(AutoBackupFingerprint, CountsNamesAndNumbersNotOrder) {
    // The part before the colon is the number of contacts: 0 here, 2 for Ann and Bob below.
    EXPECT_EQ(ContactsAutoBackup::fingerprint({}), "0:811c9dc5");
    const ContactEntry ann{"1", "Ann", {"+15551230001"}, std::nullopt, std::nullopt};
    ContactEntry bob{"2", "Bob", {"+15551230002", "+15551230003"}, std::nullopt, std::nullopt};
    const QString print = ContactsAutoBackup::fingerprint({ann, bob});
    EXPECT_TRUE(print.startsWith("2:"));
    EXPECT_EQ(ContactsAutoBackup::fingerprint({bob, ann}), print);
    bob.info = ContactInfo{};
    bob.info->notes = "other details do not count";
    EXPECT_EQ(ContactsAutoBackup::fingerprint({ann, bob}), print);
    bob.name = "Bobby";
    EXPECT_NE(ContactsAutoBackup::fingerprint({ann, bob}), print);
}

}  // namespace
}  // namespace velto
