// The device key manager against the local test service over real HTTP.
#include "api_client/test/api_test_support.h"
#include "routes/account_book.h"
#include "e2e/src/device_keys.h"
#include "e2e/test/device_keys_fakes.h"
#include "e2e/test/service_device_keys.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "wait_on_events.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;
using testing_support::ServiceDeviceKeys;
using testing_support::waitOnEvents;

using test::alice;
using test::bob;

// Each test gets a service of its own. A failed start in SetUp is fatal, so gtest skips the test
// body. The devices are locals of the test bodies and the service is a member, so the devices are
// gone before the service is.
class DeviceKeysServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    TestService service;
};

TEST_F(DeviceKeysServiceTest, SealsForAMemberAndApprovesANewDeviceThroughTheService) {
    ServiceDeviceKeys a1(service, alice, "1");
    ServiceDeviceKeys b1(service, bob, "5");
    // Two first devices make two first lists. The count is read without a wait, so publishing has
    // to be over when the constructors return.
    EXPECT_EQ(service.requestsTo("PUT", "/api/device/list").size(), 2);
    const QString before = runToEnd(a1.keys.lockFor(bob, "hello bob"));
    // open() answers at once and can't ask the service for anything, so prepare() has to have
    // handled the text before it.
    runToEnd(b1.keys.prepare(Json{{"body", before.toStdString()}}));
    EXPECT_EQ(b1.keys.open(before, alice), "hello bob");

    // A second device finds the list and waits; its own first list would be refused with 409.
    ServiceDeviceKeys a2(service, alice, "2");
    EXPECT_TRUE(a2.keys.identity().needsApproval());
    EXPECT_FALSE(runToEnd(a2.keys.approval().collect()));
    // The code travels from the waiting device to the approving one, and nullopt means that
    // approve() had nothing to complain about. The collect() before it gave false because no
    // bundle was there yet.
    ASSERT_EQ(runToEnd(a1.keys.approval().approve(a2.keys.approval().approvalCode()->encode())), std::nullopt);
    EXPECT_TRUE(runToEnd(a2.keys.approval().collect()));
    EXPECT_TRUE(service.store("key_bundles").empty());
    EXPECT_FALSE(a2.keys.identity().needsApproval());
    // This text was sealed before a2 existed, so a2 can read it only through what it collected.
    runToEnd(a2.keys.prepare(Json{{"body", before.toStdString()}}));
    EXPECT_EQ(a2.keys.open(before, alice), "hello bob");

    // There is no backup yet (no login handle): the service answers 404.
    EXPECT_FALSE(runToEnd(a1.keys.backups().state()).kept);
    EXPECT_EQ(runToEnd(a2.keys.backups().restore("1234")), "There is no backup for this account.");
}

TEST_F(DeviceKeysServiceTest, GroupKeyIsPostedBeforeTheFirstGroupTextOnly) {
    ServiceDeviceKeys a1(service, alice, "1");
    ServiceDeviceKeys b1(service, bob, "5");
    // Membership is written straight into the store, replacing whatever groups were there. Both
    // accounts need the status "member" here to be given the group key.
    service.store("groups") = Json{{"70", {{"members", Json::array({Json{{"status", "member"}, {"userId", alice}},
                                                                    Json{{"status", "member"}, {"userId", bob}}})}}}};
    const QString first = runToEnd(a1.keys.lockForGroup(70, "hi team"));
    // lockForGroup() posts the key message itself but only returns the sealed text, so the one
    // stored message is the key.
    ASSERT_EQ(service.store("messages").size(), 1u);
    const QString keyMessage = json::text(service.store("messages")[0], "body");
    EXPECT_TRUE(keyMessage.startsWith(DeviceKeys::groupKeyMagic));
    service.clearRequests();
    runToEnd(a1.keys.lockForGroup(70, "again"));
    // The second text costs no request at all: the key, the members and their lists are all
    // reused.
    EXPECT_TRUE(service.requests().isEmpty());
    runToEnd(b1.keys.prepare(Json::array({keyMessage.toStdString(), first.toStdString()})));
    EXPECT_EQ(b1.keys.open(first), "hi team");
}

TEST_F(DeviceKeysServiceTest, DeviceJoiningTheGroupGetsANewKeyAfterTheRecheck) {
    // Declared ahead of the devices, so that it is in place before they start and is destroyed
    // after them.
    VirtualTime time;
    ServiceDeviceKeys a1(service, alice, "1");
    ServiceDeviceKeys b1(service, bob, "5");
    service.store("groups") = Json{{"70", {{"members", Json::array({Json{{"status", "member"}, {"userId", alice}},
                                                                    Json{{"status", "member"}, {"userId", bob}}})}}}};
    const QString first = runToEnd(a1.keys.lockForGroup(70, "hi team"));

    // Device 6 gets into bob's list after the first group key was made, so that key was not sealed
    // for it.
    ServiceDeviceKeys b2(service, bob, "6");
    ASSERT_EQ(runToEnd(b1.keys.approval().approve(b2.keys.approval().approvalCode()->encode())), std::nullopt);
    ASSERT_TRUE(runToEnd(b2.keys.approval().collect()));
    // Work still on the wire when the clock jumps would time out at once, and its retry would
    // close the lane under the next request.
    ASSERT_TRUE(b1.settle() && b2.settle() && a1.settle());
    // Lists are reused for 120 s, so at 121 s the next group text has to look at the members'
    // devices again and finds 6.
    time.advance(121s);
    service.clearRequests();
    const QString after = runToEnd(a1.keys.lockForGroup(70, "welcome"));

    const auto posts = service.requestsTo("POST", "/api/messages");
    ASSERT_EQ(posts.size(), 1);
    const QString keyMessage = json::text(json::parse(posts[0].body).value_or(Json::object()), "body");
    ASSERT_TRUE(keyMessage.startsWith(DeviceKeys::groupKeyMagic));
    // The magic is cut off first because lockedFor() reads the sealed text that follows it. The
    // new key goes to alice's own device 1 as well as to bob's 5 and 6.
    EXPECT_EQ(VeltoE2e::lockedFor(keyMessage.mid(DeviceKeys::groupKeyMagic.size())), (std::set<QString>{"1", "5", "6"}));
    // A new key id shows that a fresh key was made, not the old one sent once more to device 6.
    EXPECT_NE(VeltoE2e::groupKeyOf(after)->keyId, VeltoE2e::groupKeyOf(first)->keyId);
    runToEnd(b2.keys.prepare(Json::array({keyMessage.toStdString(), after.toStdString()})));
    EXPECT_EQ(b2.keys.open(after), "welcome");
}

// Backups of members whose login handle the service gives, so that their default PIN is made of
// it; a call the test holds back with a delay fault waits until the test answers it.
class KeyBackupServiceTest : public DeviceKeysServiceTest {
protected:
    // The account is taken by reference, so setting the handle changes the entry in the book. A
    // null handle gives an account without one.
    qint64 member(const QString& handle) {
        BookAccount& account = AccountBook::of(service)->create();
        account.handle = handle;
        return account.userId;
    }
    // Gives a null Json for a user without a backup, which the tests tell apart from an object.
    Json backupOf(qint64 userId) { return service.store("key_backups").value(std::to_string(userId), Json()); }
    // The next read of the login handle waits until answerDelayed().
    void holdTheHandle() { service.injectFault("GET", "/api/user", ServiceFault::delayed(1h).times(1)); }
    // Counts in the half-open range from..to, so one log size can end one range and begin the next
    // without a call counted twice: with 5 as the border, entry 4 is in the first and entry 5 in
    // the second.
    int calls(const QString& method, const QString& path, qsizetype from, qsizetype to) const {
        int count = 0;
        for (qsizetype i = from; i < to; ++i) count += service.requests()[i].method == method && service.requests()[i].path == path;
        return count;
    }
    static constexpr auto backupPath = "/api/device/key-backup";
};

TEST_F(KeyBackupServiceTest, AnOwnPinSavedWhileARefreshWaitsForTheHandleIsWhatStays) {
    const qint64 anna = member("Anna");
    ServiceDeviceKeys device(service, anna, "1", nullptr, true);
    ASSERT_TRUE(device.settled);
    // The first keys saved a default backup.
    ASSERT_TRUE(backupOf(anna).is_object());
    ASSERT_FALSE(json::flag(backupOf(anna), "ownPin"));

    holdTheHandle();
    auto refreshing = device.keys.backups().refresh();
    // The save may begin only once the refresh is really stuck at the handle, otherwise the two
    // would not overlap.
    ASSERT_TRUE(waitOnEvents([&] { return service.heldCalls() == 1; }, 20s));
    auto saving = device.keys.backups().save("4321", true);
    // The answer has to be let go before either task is run to its end, since the refresh can't
    // finish while its call is held.
    service.answerDelayed();
    runToEnd(std::move(refreshing));
    runToEnd(std::move(saving));

    // The PIN is checked in both places, the service's flag and the device's own store, as a late
    // default from the refresh could overwrite either.
    EXPECT_TRUE(json::flag(backupOf(anna), "ownPin"));
    EXPECT_EQ(device.store.values().value("velto_e2e.backup_pin." + QString::number(anna)), "4321");
    EXPECT_FALSE(runToEnd(device.keys.backups().handleLocked()));
    EXPECT_TRUE(runToEnd(device.keys.backups().keptBundle()));
}

TEST_F(KeyBackupServiceTest, OfTwoRefreshesTheSecondBeginsOnceTheFirstIsSaved) {
    const qint64 anna = member("anna");
    ServiceDeviceKeys device(service, anna, "1", nullptr, true);
    ASSERT_TRUE(device.settled);
    service.clearRequests();
    // How many calls had come when the first PUT was answered.
    std::optional<qsizetype> firstSaved;
    // The connection ends with this object. It is declared after firstSaved and so destroyed
    // before it, which keeps the lambda from writing to a dead variable.
    QObject watch;
    QObject::connect(&service, &TestService::requestAnswered, &watch, [&](int index) {
        const LoggedRequest& call = service.requests()[index];
        if (!firstSaved && call.method == "PUT" && call.path == backupPath) firstSaved = service.requests().size();
    });

    auto first = device.keys.backups().refresh();
    auto second = device.keys.backups().refresh();
    runToEnd(std::move(first));
    runToEnd(std::move(second));

    ASSERT_TRUE(firstSaved);
    const qsizetype all = service.requests().size();
    // Had the second refresh begun early, its read of the handle would fall before the first PUT
    // was answered, and these two counts would be 2 and 0, not 1 and 1.
    EXPECT_EQ(calls("GET", "/api/user", 0, *firstSaved), 1);
    EXPECT_EQ(calls("GET", "/api/user", *firstSaved, all), 1);
    EXPECT_EQ(calls("GET", backupPath, *firstSaved, all), 2);  // the state, then again before the PUT
    EXPECT_EQ(calls("PUT", backupPath, *firstSaved, all), 1);
}

TEST_F(KeyBackupServiceTest, ARefreshForAnAccountThatSignedOutSendsNothing) {
    // ben has no handle to make a default PIN of, so a backup showing up after the switch would
    // come from anna's refresh.
    const qint64 anna = member("anna"), ben = member(QString());
    ServiceDeviceKeys device(service, anna, "1", nullptr, true);
    ASSERT_TRUE(device.settled);

    holdTheHandle();
    auto refreshing = device.keys.backups().refresh();
    ASSERT_TRUE(waitOnEvents([&] { return service.heldCalls() == 1; }, 20s));
    device.account = KeysAccount{};
    device.keys.identity().accountChanged();
    device.token = QStringLiteral("token-ben");
    // The service has to know the token before accountChanged() makes the device use it.
    service.devices().add(ServiceDevice{device.token, ben, QStringLiteral("1")});
    device.account = KeysAccount{ben, 1, device.token};
    device.keys.identity().accountChanged();
    ASSERT_TRUE(waitOnEvents([&] { return device.keys.identity().heldFor() == ben && device.keys.identity().accountKeys(); }, 60s));
    // Taken while anna's call is still held, so the range counted below holds just what follows
    // its answer.
    const qsizetype before = service.requests().size();
    service.answerDelayed();
    runToEnd(std::move(refreshing));
    // Lets leftover background work finish, so that a late PUT would be in the log before it is
    // counted.
    ASSERT_TRUE(device.settle());

    EXPECT_EQ(calls("PUT", backupPath, before, service.requests().size()), 0);
    EXPECT_TRUE(backupOf(ben).is_null());
}

}  // namespace
}  // namespace velto
