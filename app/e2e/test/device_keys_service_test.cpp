// The device key manager against the local test service over real HTTP.
#include "api_client/test/api_test_support.h"
#include "e2e/src/device_keys.h"
#include "e2e/test/device_keys_fakes.h"
#include "e2e/test/service_device_keys.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;
using testing_support::ServiceDeviceKeys;

using test::alice;
using test::bob;

class DeviceKeysServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    TestService service;
};

TEST_F(DeviceKeysServiceTest, SealsForAMemberAndApprovesANewDeviceThroughTheService) {
    ServiceDeviceKeys a1(service, alice, "1");
    ServiceDeviceKeys b1(service, bob, "5");
    EXPECT_EQ(service.requestsTo("PUT", "/api/device/list").size(), 2);
    const QString before = runToEnd(a1.keys.lockFor(bob, "hello bob"));
    runToEnd(b1.keys.prepare(Json{{"body", before.toStdString()}}));
    EXPECT_EQ(b1.keys.open(before, alice), "hello bob");

    // A second device finds the list and waits; its own first list would be refused with 409.
    ServiceDeviceKeys a2(service, alice, "2");
    EXPECT_TRUE(a2.keys.identity().needsApproval());
    EXPECT_FALSE(runToEnd(a2.keys.approval().collect()));
    ASSERT_EQ(runToEnd(a1.keys.approval().approve(a2.keys.approval().approvalCode()->encode())), std::nullopt);
    EXPECT_TRUE(runToEnd(a2.keys.approval().collect()));
    EXPECT_TRUE(service.store("key_bundles").empty());
    EXPECT_FALSE(a2.keys.identity().needsApproval());
    runToEnd(a2.keys.prepare(Json{{"body", before.toStdString()}}));
    EXPECT_EQ(a2.keys.open(before, alice), "hello bob");

    // There is no backup yet (no login handle): the service answers 404.
    EXPECT_FALSE(runToEnd(a1.keys.backups().state()).kept);
    EXPECT_EQ(runToEnd(a2.keys.backups().restore("1234")), "There is no backup for this account.");
}

TEST_F(DeviceKeysServiceTest, GroupKeyIsPostedBeforeTheFirstGroupTextOnly) {
    ServiceDeviceKeys a1(service, alice, "1");
    ServiceDeviceKeys b1(service, bob, "5");
    service.store("groups") = Json{{"70", {{"members", Json::array({Json{{"status", "member"}, {"userId", alice}},
                                                                    Json{{"status", "member"}, {"userId", bob}}})}}}};
    const QString first = runToEnd(a1.keys.lockForGroup(70, "hi team"));
    ASSERT_EQ(service.store("messages").size(), 1u);
    const QString keyMessage = json::text(service.store("messages")[0], "body");
    EXPECT_TRUE(keyMessage.startsWith(DeviceKeys::groupKeyMagic));
    service.clearRequests();
    runToEnd(a1.keys.lockForGroup(70, "again"));
    EXPECT_TRUE(service.requests().isEmpty());
    runToEnd(b1.keys.prepare(Json::array({keyMessage.toStdString(), first.toStdString()})));
    EXPECT_EQ(b1.keys.open(first), "hi team");
}

TEST_F(DeviceKeysServiceTest, DeviceJoiningTheGroupGetsANewKeyAfterTheRecheck) {
    VirtualTime time;
    ServiceDeviceKeys a1(service, alice, "1");
    ServiceDeviceKeys b1(service, bob, "5");
    service.store("groups") = Json{{"70", {{"members", Json::array({Json{{"status", "member"}, {"userId", alice}},
                                                                    Json{{"status", "member"}, {"userId", bob}}})}}}};
    const QString first = runToEnd(a1.keys.lockForGroup(70, "hi team"));

    ServiceDeviceKeys b2(service, bob, "6");
    ASSERT_EQ(runToEnd(b1.keys.approval().approve(b2.keys.approval().approvalCode()->encode())), std::nullopt);
    ASSERT_TRUE(runToEnd(b2.keys.approval().collect()));
    // Work still on the wire when the clock jumps would time out at once, and its retry would
    // close the lane under the next request.
    ASSERT_TRUE(b1.settle() && b2.settle() && a1.settle());
    time.advance(121s);
    service.clearRequests();
    const QString after = runToEnd(a1.keys.lockForGroup(70, "welcome"));

    const auto posts = service.requestsTo("POST", "/api/messages");
    ASSERT_EQ(posts.size(), 1);
    const QString keyMessage = json::text(json::parse(posts[0].body).value_or(Json::object()), "body");
    ASSERT_TRUE(keyMessage.startsWith(DeviceKeys::groupKeyMagic));
    EXPECT_EQ(VeltoE2e::lockedFor(keyMessage.mid(DeviceKeys::groupKeyMagic.size())), (std::set<QString>{"1", "5", "6"}));
    EXPECT_NE(VeltoE2e::groupKeyOf(after)->keyId, VeltoE2e::groupKeyOf(first)->keyId);
    runToEnd(b2.keys.prepare(Json::array({keyMessage.toStdString(), after.toStdString()})));
    EXPECT_EQ(b2.keys.open(after), "welcome");
}

}  // namespace
}  // namespace velto
