// Locating a member's devices with each member on a device of their own: three client driver
// processes on the test service program. Sam's phone asks on Robin's behalf, Kim (Robin's one
// trusted friend) approves, Robin lets it go, and Sam's phone lists Robin's devices without
// their places, though the service sends them.
#include "members_fixture.h"

namespace velto {
namespace {

class LocateWithDrivers : public MembersFixture {
protected:
    // Runs a locate command on that driver: its event, or {} after a failure.
    Json call(DeviceDriver& device, const QString& command, const Json& args, const QString& event) {
        device.process().send(args.is_null() ? command : command + ' ' + QString::fromUtf8(json::dump(args)));
        const std::optional<Json> answer = device.process().waitForAnswer(event, std::chrono::seconds(60));
        if (!answer || json::text(*answer, "event") == "error") {
            ADD_FAILURE() << command.toStdString() << " failed\n" << device.log();
            return Json::object();
        }
        return *answer;
    }
};

TEST_F(LocateWithDrivers, TheAskerListsTheOwnersDevicesWithoutPlacesOnceAFriendApprovedAndTheOwnerLetItGo) {
    auto robin = member("robin", Joined::signedUp);
    auto kim = member("kim", Joined::signedUp);
    auto sam = member("sam", Joined::signedUp);
    ASSERT_TRUE(robin && kim && sam);
    call(*robin, "locate_trust", Json{{"helpers", Json::array({kim->userId()})}, {"required", 1}}, "locate_trusted");
    ASSERT_TRUE(service.control(
        "/test/find/devices",
        Json{{"userId", robin->userId()},
             {"devices", Json::array({Json{{"deviceId", 5}, {"name", "Robin's phone"}, {"commands", Json::array({"RING"})},
                                           {"token", "lost"}, {"location", Json{{"latitude", 52.5}, {"longitude", 13.4}}}}})}}));

    const Json asked = call(*sam, "locate_ask", Json{{"owner", robin->userId()}}, "locate_asked")["request"];
    const qint64 id = json::integerOr(asked, "id");
    ASSERT_GT(id, 0);
    EXPECT_EQ(json::text(asked, "status"), "pending");
    EXPECT_EQ(json::text(asked, "ownerName"), "robin");

    // Before any answer the phone may not act.
    sam->process().send("locate_devices " + QString::fromUtf8(json::dump(Json{{"id", id}})));
    const std::optional<Json> early = sam->process().waitForAnswer("locate_devices", std::chrono::seconds(60));
    ASSERT_TRUE(early);
    EXPECT_EQ(json::text(*early, "event"), "error");

    const Json kimSees = call(*kim, "locate_approve", Json{{"id", id}}, "locate_approved");
    ASSERT_EQ(kimSees["asked"].size(), 1u);
    EXPECT_EQ(kimSees["asked"][0]["myAnswer"], true);
    EXPECT_EQ(json::text(kimSees["asked"][0], "phoneName"), "sam");

    const Json robinSees = call(*robin, "locate_release", Json{{"id", id}}, "locate_released");
    ASSERT_EQ(robinSees["aboutMe"].size(), 1u);
    EXPECT_EQ(json::text(robinSees["aboutMe"][0], "status"), "approved");

    const Json samSees = call(*sam, "locate_list", Json(), "locate_requests");
    ASSERT_EQ(samSees["fromThisPhone"].size(), 1u);
    EXPECT_EQ(json::text(samSees["fromThisPhone"][0], "status"), "approved");
    const Json devices = call(*sam, "locate_devices", Json{{"id", id}}, "locate_devices")["devices"];
    EXPECT_EQ(devices, (Json::array({Json{{"deviceId", 5}, {"name", "Robin's phone"}, {"hasPlace", false}}})));
}

}  // namespace
}  // namespace velto
