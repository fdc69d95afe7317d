/*
 * Runs whole devices against one in-memory service to check group keys, key backups, device
 * approval and signing out. Each device has its own secure store and calls, so devices learn of
 * each other only through the lists, bundles, messages and backups that the shared service keeps.
 * Time is virtual: tests advance it to let caches and codes run out or to hold a call half way. A
 * device is started and settled before use, because its start publishes keys and may save a backup
 * in the background. Tests check both what a call returns and what it left on the service.
 */
#include "e2e/src/device_keys.h"
#include "e2e/test/device_keys_fakes.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::FakeDevice;
using test::FakeKeyService;
using test::wait;

using test::alice;
using test::bob;
// In the group but never given a device, so the service has no device list for her.
constexpr qint64 carol = 33;
constexpr qint64 team = 70;

// How a call that waited ended: its sentence, its failure's text, or a word for its result.
struct Ending {
    // Tells a call still waiting from one that ended with an empty text.
    bool over = false;
    QString text;
};

// Waits for the call and notes how it ended, turning an exception into its text so that a test can
// compare both kinds of ending alike. The Ending is written when the call is over, so it has to
// outlive this coroutine.
QCoro::Task<> endingOf(QCoro::Task<QString> call, Ending* ending) {
    try {
        ending->text = co_await call;
    } catch (const std::exception& e) {
        ending->text = QString::fromUtf8(e.what());
    }
    ending->over = true;
}

// This and the two helpers below give different calls the same result type, so that the sign-out
// test can run them from one table.
QCoro::Task<QString> groupSeal(DeviceKeys& keys) {
    auto sealing = keys.lockForGroup(team, "to the team");
    co_await sealing;
    co_return QStringLiteral("sealed");
}

QCoro::Task<QString> approval(DeviceKeys& keys, QString code) {
    auto approving = keys.approval().approve(code);
    // No value means approved; otherwise it is the sentence shown to the member.
    const std::optional<QString> refused = co_await approving;
    co_return refused.value_or(QStringLiteral("approved"));
}

QCoro::Task<QString> collection(DeviceKeys& keys) {
    auto collecting = keys.approval().collect();
    const bool kept = co_await collecting;
    co_return kept ? QStringLiteral("kept") : QStringLiteral("none kept");
}

class DeviceKeysGroupTest : public ::testing::Test {
protected:
    // Adds a device that has finished its start. Devices are held by pointer, so the references
    // handed out stay valid when the vector grows.
    FakeDevice& device(qint64 user, qint64 id) {
        devices.push_back(std::make_unique<FakeDevice>(service, user, id));
        devices.back()->start();
        return *devices.back();
    }
    QString lastKeyId() const {
        const QString body = service.messages.back().second;
        return body.startsWith(DeviceKeys::groupKeyMagic) ? body : QString();
    }

    // The order matters at the end of a test: members are destroyed in reverse, so the devices go
    // before the service they refer to and before the virtual clock.
    VirtualTime time;
    FakeKeyService service;
    std::vector<std::unique_ptr<FakeDevice>> devices;
};

TEST_F(DeviceKeysGroupTest, FirstSealHandsOutTheKeyAndLaterSealsReuseItUntilDevicesChange) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    service.setGroup(team, {alice, bob, carol});  // carol has no list: left out

    const QString first = wait(a1.keys.lockForGroup(team, "hi team"));
    ASSERT_EQ(service.messages.size(), 1u);
    // These names refer into the vector itself, so they hold until the next key message is posted
    // and must not be used after the third seal below.
    const auto& [to, keyMessage] = service.messages[0];
    EXPECT_EQ(to, "group:70");
    ASSERT_TRUE(keyMessage.startsWith("BWGKEY1 BWE2E1 "));
    // mid(8) drops the prefix "BWGKEY1 ", seven characters and a space, and leaves the locked
    // text. It is sealed for the sender's own device as well as for bob's.
    EXPECT_EQ(VeltoE2e::lockedFor(keyMessage.mid(8)), (std::set<QString>{"1", "5"}));
    const QString firstKeyId = VeltoE2e::groupKeyOf(first)->keyId;

    // bob takes the key from the key message and then opens the group text.
    b1.receive(first);
    // The text came before its key, so it shows the placeholder. Once the key message has been
    // taken in, the text has to be received again before it opens.
    EXPECT_EQ(b1.keys.open(first), DeviceKeys::lockedText);
    b1.receive(keyMessage);
    b1.receive(first);
    EXPECT_EQ(b1.keys.open(first, alice), "hi team");

    const int calls = service.log.size();
    const QString second = wait(a1.keys.lockForGroup(team, "again"));
    // Not one call of any kind was made: the second seal works from what the device still holds.
    EXPECT_EQ(service.log.size(), calls);
    EXPECT_EQ(VeltoE2e::groupKeyOf(second)->keyId, firstKeyId);

    // After 120 s the group is read again; the same devices renew the key without a post.
    time.advance(121s);
    wait(a1.keys.lockForGroup(team, "same devices"));
    // One read for the first seal and one now; the unchanged message count shows that the key was
    // kept.
    EXPECT_EQ(service.count("group"), 2);
    EXPECT_EQ(service.messages.size(), 1u);

    // A device joins: the next seal after the group notice hands out a new key to it too.
    FakeDevice& b2 = device(bob, 6);
    // Joining takes two steps: a device already approved accepts the new one's code, and the new
    // device then collects the key bundle left for it.
    ASSERT_EQ(wait(b1.keys.approval().approve(b2.keys.approval().approvalCode()->encode())), std::nullopt);
    ASSERT_TRUE(wait(b2.keys.approval().collect()));
    a1.keys.groups().changed(team);
    time.advance(121s);  // bob's cached list runs out as well
    const QString third = wait(a1.keys.lockForGroup(team, "welcome"));
    ASSERT_EQ(service.messages.size(), 2u);
    // A new key and not the old one sent again, so the new device isn't handed the key of earlier
    // texts.
    EXPECT_NE(VeltoE2e::groupKeyOf(third)->keyId, firstKeyId);
    EXPECT_EQ(VeltoE2e::lockedFor(service.messages[1].second.mid(8)), (std::set<QString>{"1", "5", "6"}));
    b2.receive(service.messages[1].second);
    b2.receive(third);
    EXPECT_EQ(b2.keys.open(third), "welcome");
}

TEST_F(DeviceKeysGroupTest, FailedKeyPostSealsNothingAndKeyMessagesForAnotherDeviceAreIgnored) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    service.setGroup(team, {alice, bob});
    // The service now refuses the message that would hand the key out.
    a1.calls.failPosts = true;
    bool failed = false;
    try {
        wait(a1.keys.lockForGroup(team, "lost"));
    } catch (const std::exception&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    // A key that reached nobody must not be kept, or the next seal would reuse it without posting
    // and the others could never open the text.
    EXPECT_TRUE(a1.keys.groups().keys().empty());
    a1.calls.failPosts = false;
    wait(a1.keys.lockForGroup(team, "kept"));
    EXPECT_EQ(a1.keys.groups().keys().size(), 1u);

    // A key message signed by bob's device that claims alice's device as its sender.
    const QString forged = VeltoE2e::lockText(
        QString::fromUtf8(json::dump(Json{{"g", team}, {"s", "1"}, {"i", "AAAAAAAAAAAA"}, {"k", "x"}})),
        {{"5", b1.keys.identity().devicePair()->publicKey()}}, LockSender{bob, "5", *b1.keys.identity().devicePair()});
    // Counted beforehand, so the check holds whatever keys bob's device already has.
    const size_t before = b1.keys.groups().keys().size();
    b1.receive(DeviceKeys::groupKeyMagic + forged);
    EXPECT_EQ(b1.keys.groups().keys().size(), before);
}

// Uses the group tests' devices and service under a suite name of its own.
class DeviceKeysBackupTest : public DeviceKeysGroupTest {};

TEST_F(DeviceKeysBackupTest, DefaultBackupRestoresWithTheRightPinOnly) {
    // The spaces and the capital are there for the default PIN, which is the user id followed by
    // the handle trimmed and in lower case: 11 and " Alice " give "11alice".
    service.handles[alice] = " Alice ";
    FakeDevice& a1 = device(alice, 1);  // its first keys save a default backup
    ASSERT_TRUE(service.backups.count(alice));
    EXPECT_FALSE(service.backups[alice].ownPin);
    EXPECT_TRUE(wait(a1.keys.backups().handleLocked()));
    EXPECT_EQ(KeyBackups::defaultPin(alice, " Alice "), "11alice");
    // Sealed while a1 is the account's one device, so a2 can open it later only with a pair it
    // gets from the backup.
    const QString sealed = wait(a1.keys.lockFor(alice, "before the new device"));

    FakeDevice& a2 = device(alice, 2);
    // The account already has a list and a2 isn't on it, so a2 waits for approval instead of
    // making an identity of its own.
    EXPECT_TRUE(a2.keys.identity().needsApproval());
    EXPECT_EQ(wait(a2.keys.backups().restore("1234")), "That PIN doesn't open the backup.");
    // A failed restore leaves the device without account keys, as it was.
    EXPECT_FALSE(a2.keys.identity().accountKeys());
    // The slow key derivation runs off the event loop: the restore is still under way when the
    // call returns to this loop.
    std::optional<std::optional<QString>> restored;
    // The outer optional tells whether the restore has ended, the inner one carries its refusal.
    // The lambda has a name because its captures live in the lambda object, which has to exist
    // until the coroutine is done.
    auto watcher = [&]() -> QCoro::Task<> {
        auto restoring = a2.keys.backups().restoreDefault();
        restored = co_await restoring;
    };
    auto watching = watcher();
    // The task began running when it was called and is now suspended at the worker, so nothing can
    // have been stored yet.
    EXPECT_FALSE(restored);
    wait(std::move(watching));
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, std::nullopt);
    EXPECT_FALSE(a2.keys.identity().needsApproval());
    // The restored account goes on with the same identity; a new one would make the list signed so
    // far useless.
    EXPECT_EQ(a2.keys.identity().accountKeys()->identity().publicKey(), a1.keys.identity().accountKeys()->identity().publicKey());
    a2.receive(sealed);
    EXPECT_EQ(a2.keys.open(sealed), "before the new device");
    // Restoring also puts a2 on the published list, so others seal for it from now on.
    EXPECT_TRUE(SignedDeviceList::fromJson(json::parse(service.lists[alice].toUtf8()).value())->devices.count("2"));
}

TEST_F(DeviceKeysBackupTest, RestoreNeedsABackupAndTheAccountsIdentity) {
    FakeDevice& a1 = device(alice, 1);
    EXPECT_FALSE(service.backups.count(alice));  // no login handle, no default backup
    EXPECT_FALSE(wait(a1.keys.backups().saveDefault()));
    FakeDevice& a2 = device(alice, 2);
    EXPECT_EQ(wait(a2.keys.backups().restore("pin")), "There is no backup for this account.");
    // Without a login handle no default PIN can be formed, and that is reported before the missing
    // backup is.
    EXPECT_EQ(wait(a2.keys.backups().restoreDefault()), "This account has no default PIN.");

    wait(a1.keys.backups().save("old pin", true));
    // The member's own PIN is kept in the secure store under the user id, 11 for alice.
    EXPECT_EQ(a1.store.values().value("velto_e2e.backup_pin.11"), "old pin");
    // A copy, since the backup made after the new start replaces the entry on the service.
    const auto oldBackup = service.backups[alice];
    wait(a1.keys.identity().startAgain());
    a1.settle();
    service.backups[alice] = oldBackup;  // the refresh saved one under the new identity
    const QString list = service.lists[alice];
    // The PIN is right, so the backup opens; it is refused because its identity is no longer the
    // one that signs the account's list.
    EXPECT_EQ(wait(a2.keys.backups().restore("old pin")), "This backup is older than the account's security key.");
    // The refused restore must not have published a list under the old identity.
    EXPECT_EQ(service.lists[alice], list);
}

TEST(DeviceApprovalCodeTest, ReadsOnlyWellFormedCodesAndLivesFifteenMinutes) {
    // The time is 1,000,000 ms, which is the "1000000" at the end of the bad codes below.
    const DeviceApprovalCode code{11, "2", DeviceKeyPair::generate().publicKey(), Timestamp::fromMillis(1'000'000)};
    const QString text = code.encode();
    auto back = DeviceApprovalCode::decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId, 11);
    EXPECT_EQ(back->deviceId, "2");
    EXPECT_EQ(back->publicKey, code.publicKey);
    EXPECT_EQ(back->at, code.at);
    const QString key = VeltoE2e::b64(code.publicKey);
    // In order: no time, a part too many, a key that is too short, an empty device id, a time that
    // is no number, a user id that is no number, and another prefix.
    for (const QString& bad : QStringList
         {QString("BWAPPROVE1 11 2 ") + key, "BWAPPROVE1 11 2 " + key + " 1000000 9", "BWAPPROVE1 11 2 AAAA 1000000",
          "BWAPPROVE1 11  " + key + " 1000000", "BWAPPROVE1 11 2 " + key + " soon", "BWAPPROVE1 x 2 " + key + " 1",
          "BWAPPROVE2 11 2 " + key + " 1000000"})
        EXPECT_FALSE(DeviceApprovalCode::decode(bad)) << bad.toStdString();
    // Both ends are exclusive. A code is good for less than 900 seconds, and it may lie up to 299
    // seconds in the reader's future, which leaves room for clocks that differ.
    const std::vector<std::pair<qint64, bool>> ages{{-299, true}, {-300, false}, {899, true}, {900, false}};
    for (const auto& [seconds, current] : ages)
        EXPECT_EQ(code.isCurrent(code.at.plusSeconds(seconds)), current) << seconds;
}

TEST_F(DeviceKeysBackupTest, ApprovalAddsTheDeviceAndItOpensWhatWasSealedBefore) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    const QString before = wait(b1.keys.lockFor(alice, "sealed before a2 existed"));
    FakeDevice& a2 = device(alice, 2);
    // Three refusals with different causes: text that is no code, a code of another member, and an
    // approver that isn't approved itself.
    EXPECT_EQ(wait(a1.keys.approval().approve("hello")), "That isn't a Velto device code.");
    EXPECT_EQ(wait(a1.keys.approval().approve(b1.keys.approval().approvalCode()->encode())), "That code is for another account.");
    EXPECT_EQ(wait(a2.keys.approval().approve(a1.keys.approval().approvalCode()->encode())), "This device has to be approved first.");
    const QString code = a2.keys.approval().approvalCode()->encode();
    // Exactly 900 seconds, the first moment at which the code no longer counts.
    time.advance(900s);
    EXPECT_EQ(wait(a1.keys.approval().approve(code)), "That code has run out. Make a new one on the new device.");

    // A bundle sealed for a2 by a device that is not alice's is deleted and not kept.
    const DeviceKeyPair intruder = DeviceKeyPair::generate();
    // The bundle claims to come from alice's device 1 but is signed with a pair that isn't on her
    // list. Its content is genuine, so nothing but the signature gives it away.
    service.bundles.push_back({99, alice, 2,
                               VeltoE2e::lock(a1.keys.identity().accountKeys()->encode(),
                                              {{"2", a2.keys.identity().devicePair()->publicKey()}},
                                              LockSender{alice, "1", intruder})});
    EXPECT_EQ(wait(a1.keys.approval().approve(a2.keys.approval().approvalCode()->encode())), std::nullopt);
    EXPECT_EQ(service.bundles.size(), 2u);
    // With the forged bundle first, collect has to go past it to the good one instead of giving
    // up.
    std::swap(service.bundles[0], service.bundles[1]);  // the forged one first
    EXPECT_TRUE(wait(a2.keys.approval().collect()));
    // Both are gone: the good one because it was taken in, the forged one because it was refused.
    EXPECT_TRUE(service.bundles.empty());
    EXPECT_FALSE(a2.keys.identity().needsApproval());
    // Sealed when a1 was the only device, so it opens with a1's pair from the collected bundle.
    a2.receive(before);
    EXPECT_EQ(a2.keys.open(before, bob), "sealed before a2 existed");
}

TEST_F(DeviceKeysBackupTest, ForgedBundleAloneIsRefused) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& a2 = device(alice, 2);
    // Listed (so the identity and the list check pass), but the bundle is not sealed by a1.
    const DeviceKeyPair intruder = DeviceKeyPair::generate();
    EXPECT_EQ(wait(a1.keys.approval().approve(a2.keys.approval().approvalCode()->encode())), std::nullopt);
    // Takes away the bundle the approval left, so the forged one is all that a2 can find.
    service.bundles.clear();
    service.bundles.push_back({99, alice, 2,
                               VeltoE2e::lock(a1.keys.identity().accountKeys()->encode(),
                                              {{"2", a2.keys.identity().devicePair()->publicKey()}},
                                              LockSender{alice, "1", intruder})});
    EXPECT_FALSE(wait(a2.keys.approval().collect()));
    // The refused bundle is deleted too, so it isn't tried again at the next collect.
    EXPECT_TRUE(service.bundles.empty());
    EXPECT_TRUE(a2.keys.identity().needsApproval());
    EXPECT_FALSE(a2.keys.identity().accountKeys());
}

TEST_F(DeviceKeysBackupTest, SixthDeviceIsRefusedBeforeAnythingIsPublished) {
    FakeDevice& a1 = device(alice, 1);
    // With a1 these four make five devices, the most an account may have.
    for (qint64 id = 2; id <= 5; ++id) {
        FakeDevice& more = device(alice, id);
        ASSERT_EQ(wait(a1.keys.approval().approve(more.keys.approval().approvalCode()->encode())), std::nullopt);
    }
    // Approving a listed device again counts it once.
    FakeDevice& again = device(alice, 5);
    // The second object for device 5 has a store of its own and so a new key. Its id is already
    // listed, so the key is replaced and the count stays at five.
    EXPECT_EQ(wait(a1.keys.approval().approve(again.keys.approval().approvalCode()->encode())), std::nullopt);
    const QString list = service.lists[alice];
    FakeDevice& sixth = device(alice, 6);
    EXPECT_EQ(wait(a1.keys.approval().approve(sixth.keys.approval().approvalCode()->encode())),
              "You already have 5 devices approved. Remove one first.");
    // Compared as text: a list published before the limit was checked would differ.
    EXPECT_EQ(service.lists[alice], list);
}

TEST_F(DeviceKeysBackupTest, StartingOverWithANewKeyRetiresTheOldOne) {
    FakeDevice& a1 = device(alice, 1);
    FakeDevice& b1 = device(bob, 5);
    const QString old = wait(b1.keys.lockFor(alice, "to the old key"));
    // Copied before the new start, which replaces the pair.
    const QByteArray oldKey = a1.keys.identity().devicePair()->publicKey();
    wait(a1.keys.identity().startWithNewKey());
    a1.settle();
    EXPECT_NE(a1.keys.identity().devicePair()->publicKey(), oldKey);
    auto list = SignedDeviceList::fromJson(json::parse(service.lists[alice].toUtf8()).value());
    EXPECT_EQ(list->devices.at("1"), a1.keys.identity().devicePair()->publicKey());
    EXPECT_EQ(list->retired.at("1"), std::vector<QByteArray>{oldKey});
    // The text was sealed to the key that has just been replaced; it opens because the account
    // keys keep the retired pair.
    a1.receive(old);
    EXPECT_EQ(a1.keys.open(old), "to the old key");
}

// A sign-out while a group seal or an approval waits on the service clears the device's keys;
// the call that waited then fails or gives up instead of reading the cleared keys, and nothing
// of the old account comes back.
TEST_F(DeviceKeysBackupTest, SignOutWhileAGroupSealOrAnApprovalWaitsLeavesNoKeysBehind) {
    struct Case {
        const char* what;
        const char* slowCall;
        // Which device signs out: the new one when true, otherwise the one that was there first.
        bool newDeviceSignsOut;
        std::function<QCoro::Task<QString>(FakeDevice& a1, FakeDevice& a2)> start;
        QString ending;
        size_t bundlesLeft;
    };
    const std::vector<Case> cases{
        {"group seal", "postMessage", false, [](FakeDevice& a1, FakeDevice&) { return groupSeal(a1.keys); },
         "Not signed in.", 0},
        {"approving", "putDeviceList", false,
         [](FakeDevice& a1, FakeDevice& a2) { return approval(a1.keys, a2.keys.approval().approvalCode()->encode()); },
         "Sign in first.", 0},
        // The bundle stays on the service for a later sign-in to collect.
        {"being approved", "deviceList", true, [](FakeDevice&, FakeDevice& a2) { return collection(a2.keys); },
         "none kept", 1},
    };
    for (const Case& c : cases) {
        // Each case has its own service, so no list, bundle or group key carries over from the
        // case before. It is declared ahead of the devices because they refer to it.
        FakeKeyService keys;
        keys.setGroup(team, {alice, bob});
        FakeDevice a1(keys, alice, 1);
        a1.start();
        FakeDevice b1(keys, bob, 5);
        b1.start();
        FakeDevice a2(keys, alice, 2);
        a2.start();
        // For the collecting case the approval has to be complete first, so that a bundle is
        // waiting for a2.
        if (c.newDeviceSignsOut) {
            ASSERT_EQ(wait(a1.keys.approval().approve(a2.keys.approval().approvalCode()->encode())), std::nullopt);
        }
        FakeDevice& leaving = c.newDeviceSignsOut ? a2 : a1;
        // Slowed down only now, since starting and approving use the same calls and would
        // otherwise wait for a clock nobody advances.
        leaving.calls.slow[c.slowCall] = 1s;

        Ending ending;
        auto watching = endingOf(c.start(a1, a2), &ending);
        // Half of the one-second delay: the call has reached the service and has no answer yet,
        // which the next line makes sure of.
        time.advance(500ms);
        ASSERT_FALSE(ending.over) << c.what;
        leaving.signOut();
        // Takes the clock to 1.5 seconds, past the delay, so the held call goes on after the keys
        // were cleared.
        time.advance(1s);
        leaving.settle();

        EXPECT_TRUE(ending.over) << c.what;
        EXPECT_EQ(ending.text, c.ending) << c.what;
        EXPECT_FALSE(leaving.keys.identity().devicePair()) << c.what;
        EXPECT_FALSE(leaving.keys.identity().accountKeys()) << c.what;
        EXPECT_TRUE(leaving.keys.groups().keys().empty()) << c.what;
        // An approval that was cut short must not have left a bundle, while an interrupted
        // collection must leave its bundle in place.
        EXPECT_EQ(keys.bundles.size(), c.bundlesLeft) << c.what;
    }
}

}  // namespace
}  // namespace velto
