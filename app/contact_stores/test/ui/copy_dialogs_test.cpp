// Copying between stores through the copy dialog, against the test service: the dialog's target
// and words, the banner of the outcome, a store with nowhere to copy to, and a failed copy.
#include "contact_stores/src/ui/store_dialogs.h"

#include "stores_screen.h"
#include "ui/src/bars/notification_bar.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::phoneContact;
using testing_support::StoresScreen;
using testing_support::waitUntil;
using testing_support::watch;

// Runs the copy dialog over these three phone contacts, with the cloud holding one, all or none of
// them. The tests start copyWithDialogs without waiting for it, answer the dialog where one
// appears, and then read the task's result, the banner and the uploads. The result is true only
// when somebody was copied: a cancel, nobody new, no target and a failed upload all give false.
// What tells those apart is the banner and whether a new backup was sent.
const QList<RawContact> threeOnThePhone = {
    phoneContact("a", "Ann Lee", {"+1 555 123 0001"}),
    phoneContact("b", "Bob Ray", {"+1 555 123 0002"}),
    phoneContact("c", "Cid Moe", {"+1 555 123 0003"}),
};

class CopyDialogs : public StoresScreen {
protected:
    // The backup with one of the three, so two are new to the cloud.
    void cloudHoldsAnn() {
        usePhone(threeOnThePhone.mid(0, 1));
        ASSERT_TRUE(finish(stores->backupNow())->value);
        usePhone(threeOnThePhone);
    }
};

// Ann is matched by her number, so of three people two are copied and one is counted as already
// there. The new backup holds 1 + 2 = 3.
TEST_F(CopyDialogs, EveryoneOfThePhoneIntoTheCloud) {
    cloudHoldsAnn();
    auto copied = watch(copyWithDialogs(home, ContactStore::phoneStore(), *stores));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(probe.shows("Copy from This phone (all places)"));
    EXPECT_TRUE(probe.shows("Everyone kept there is copied into the store you pick. Nothing is taken out of This phone "
                            "(all places)."));
    EXPECT_TRUE(probe.shows("Copy to"));
    // The target is chosen before anyone touches the box.
    EXPECT_EQ(target(), "Velto Rorid Cloud");
    auto* box = window.findChild<QComboBox*>();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->itemIcon(box->currentIndex()).isNull()) << "the target's icon beside its title";
    EXPECT_TRUE(probe.shows("Velto Rorid Cloud keeps a new backup: what it had, and these added. Earlier backups stay "
                            "as they were."));
    EXPECT_TRUE(probe.shows("Anyone with a number it already has."));

    ASSERT_TRUE(probe.click("Copy", QAccessible::Button));
    // Done covers the whole run, with the upload and the closing of the progress dialog, so what
    // follows needs no further waiting.
    ASSERT_TRUE(waitUntil([&] { return copied->done; }));
    EXPECT_EQ(copied->value, true);
    EXPECT_FALSE(dialogOpen()) << "the progress dialog closed with the copy";
    EXPECT_TRUE(NotificationBar::showing("Copied 2 contacts to Velto Rorid Cloud; 1 already there."));
    EXPECT_EQ(newestCloud().backup()->contacts, 3);
}

TEST_F(CopyDialogs, CountedPeopleWithAPhonePreferredFallBackToTheCloudAndCancelCopiesNothing) {
    cloudHoldsAnn();
    // Seeding the cloud has already made an upload, so the count is compared with this figure and
    // not with zero.
    const int backupsBefore = callsTo("POST", "/api/contacts");
    // Bob and Cid, the second and third of the phone's list.
    const QList<ContactEntry> two = finish(stores->phone())->value->mid(1, 2);
    // The source is a backup, but the people given replace its full list, which is why the dialog
    // speaks of 2 contacts and not of everyone.
    auto copied = watch(copyWithDialogs(home, ContactStore::backupStore(*newestCloud().backup()), *stores,
                                        {.people = two, .to = ContactStore::phoneStore()}));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(probe.shows("2 contacts copied into the store you pick."));
    EXPECT_EQ(target(), "Velto Rorid Cloud") << "a phone cannot receive, so the cloud is offered first";
    ASSERT_TRUE(probe.click("Cancel", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return copied->done; }));
    EXPECT_EQ(copied->value, false);
    EXPECT_EQ(callsTo("POST", "/api/contacts"), backupsBefore);
}

TEST_F(CopyDialogs, EveryoneAlreadyThereCopiesNothingAndSaysSo) {
    usePhone(threeOnThePhone);
    ASSERT_TRUE(finish(stores->backupNow())->value);
    const int backupsBefore = callsTo("POST", "/api/contacts");
    auto copied = watch(copyWithDialogs(home, ContactStore::phoneStore(), *stores));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    ASSERT_TRUE(probe.click("Copy", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return copied->done; }));
    // Nobody was copied, so the answer is false although nothing went wrong. No backup is made
    // either, as it would only repeat the newest one.
    EXPECT_EQ(copied->value, false);
    EXPECT_TRUE(NotificationBar::showing("Copied 0 contacts to Velto Rorid Cloud; 3 already there."));
    EXPECT_EQ(callsTo("POST", "/api/contacts"), backupsBefore);
}

// The phone cannot receive and the cloud is the source itself, so no target is left. The task then
// ends with a banner and never opens the dialog.
TEST_F(CopyDialogs, FromTheCloudThereIsNowhereToCopyTo) {
    auto copied = watch(copyWithDialogs(home, newestCloud(), *stores));
    ASSERT_TRUE(waitUntil([&] { return copied->done; }));
    EXPECT_EQ(copied->value, false);
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(NotificationBar::showing("There is no other store to copy them to."));
}

TEST_F(CopyDialogs, AFailedCopyClosesTheProgressAndShowsTheBanner) {
    usePhone(threeOnThePhone);
    // No backup is made beforehand in this test, so the copy's own upload is the request that
    // meets the 500.
    service.injectFault("POST", "/api/contacts", ServiceFault::answer(500, Json{{"error", "down"}}));
    auto copied = watch(copyWithDialogs(home, ContactStore::phoneStore(), *stores));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    ASSERT_TRUE(probe.click("Copy", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return copied->done; }));
    EXPECT_EQ(copied->value, false);
    EXPECT_FALSE(dialogOpen());
    // Only the start is compared, since the rest of the banner comes from the error.
    EXPECT_TRUE(bannerStartsWith("Could not copy them: ")) << probe.describe().toStdString();
}

}  // namespace
}  // namespace velto
