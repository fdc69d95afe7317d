// Locating a member's devices from a friend's phone, against the test service with three
// members: Sam's phone asks on Robin's behalf, Kim (Robin's trusted friend) approves, Robin
// lets it go, Sam's phone acts on Robin's devices without learning where they are and ends
// it. Then the records' odd values, and an ask whose reload fails.
#include "find_device/src/locate_zavevid.h"

#include "app/account/test/member_test_support.h"
#include "service_fault.h"
#include "toolkit_core/src/debug_line.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "wait_for_calls.h"

namespace velto {
namespace {

using testing_support::finish;

class LocateTest : public testing_support::SignedInTest {
protected:
    struct Member {
        explicit Member(const QString& path) : prefs(path) {}
        Preferences prefs;
        MemorySecureStore secure;
        std::unique_ptr<VeltoAccount> account;
        std::unique_ptr<TrustedZavevid> trusted;
        std::unique_ptr<LocateZavevid> locate;
        qint64 userId = 0;
    };

    void SetUp() override {
        SignedInTest::SetUp();
        for (const QString handle : {"robin", "kim", "sam"}) {
            DeviceId::forgetForTest();
            auto member = std::make_unique<Member>(dir.filePath(handle + ".json"));
            member->account = std::make_unique<VeltoAccount>(member->prefs, member->secure, newClient());
            finish(member->account->load());
            const auto made = finish(member->account->signUp(handle + "@example.com", "", "pw-" + handle, "", handle));
            member->userId = made->value ? made->value->userId : 0;
            member->trusted = std::make_unique<TrustedZavevid>(*member->account, newClient());
            member->locate = std::make_unique<LocateZavevid>(*member->account, *member->trusted, newClient());
            members.push_back(std::move(member));
        }
        // Kim is Robin's one trusted friend; Robin's phone is lost, with a place on the service.
        service.store("locate_setup")[std::to_string(robin().userId)] =
            Json{{"helpers", Json::array({kim().userId})}, {"required", 1}, {"waitMinutes", 10}, {"accessMinutes", 90}};
        service.store("find_device")["devices"][std::to_string(robin().userId)] = Json::array(
            {Json{{"deviceId", 5}, {"name", "Robin's phone"}, {"commands", Json::array({"RING"})}, {"token", "lost"},
                  {"location", Json{{"latitude", 52.5}, {"longitude", 13.4}}}}});
    }
    void TearDown() override {
        testing::waitForCalls();
        members.clear();
        SignedInTest::TearDown();
    }
    Member& robin() { return *members[0]; }
    Member& kim() { return *members[1]; }
    Member& sam() { return *members[2]; }

    std::vector<std::unique_ptr<Member>> members;
};

TEST_F(LocateTest, AFriendsPhoneAsksAHelperApprovesTheOwnerLetsItGoAndThePhoneEndsIt) {
    const LocateRequest asked = *finish(sam().locate->ask(robin().userId))->value;
    EXPECT_EQ(asked.status, "pending");
    EXPECT_EQ(asked.ownerName, "robin");
    EXPECT_EQ(asked.accessMinutes, 90);
    ASSERT_EQ(sam().locate->fromThisPhone().size(), 1);

    finish(kim().locate->loadRequests());
    ASSERT_EQ(kim().locate->asked().size(), 1);
    EXPECT_EQ(kim().locate->asked()[0].myAnswer, std::nullopt);
    EXPECT_EQ(kim().locate->asked()[0].phoneName, "sam");
    ASSERT_FALSE(finish(kim().locate->answer(asked.id, true))->error);
    EXPECT_EQ(kim().locate->asked()[0].myAnswer, true);
    EXPECT_EQ(kim().locate->asked()[0].approved(), 1);

    finish(robin().locate->loadRequests());
    ASSERT_EQ(robin().locate->awaitingMe().size(), 1);
    EXPECT_TRUE(robin().locate->awaitingMe()[0].ownerWaitEndsAt);
    ASSERT_FALSE(finish(robin().locate->ownerAnswer(asked.id, true))->error);
    EXPECT_TRUE(robin().locate->awaitingMe().isEmpty());
    EXPECT_EQ(robin().locate->aboutMe()[0].status, "approved");

    const QList<FoundDevice> devices = *finish(sam().locate->devices(asked.id))->value;
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].title(), "Robin's phone");
    EXPECT_FALSE(devices[0].location);  // the service sent it; the phone never keeps it
    const FindAsk ring = *finish(sam().locate->command(asked.id, 5, "RING", 0.456, true))->value;
    const auto sent = service.requestsTo("POST", "/api/locate/requests/" + QString::number(asked.id) + "/commands");
    EXPECT_EQ(json::parse(sent.last().body).value()["payload"], (Json{{"wait", true}, {"volume", 0.46}}));
    EXPECT_TRUE(finish(sam().locate->follow(asked.id, ring.id))->value->pending());

    ASSERT_FALSE(finish(sam().locate->end(asked.id))->error);
    EXPECT_TRUE(sam().locate->fromThisPhone().isEmpty());
    EXPECT_TRUE(finish(sam().locate->devices(asked.id))->error);  // over: nothing more to do
}

TEST_F(LocateTest, AnAskWhoseReloadFailsStillGivesTheRequest) {
    service.injectFault("GET", "/api/locate/requests", ServiceFault::answer(503));
    DebugLineCapture lines;
    const auto asked = finish(sam().locate->ask(robin().userId));
    ASSERT_FALSE(asked->error);
    EXPECT_EQ(asked->value->status, "pending");
    EXPECT_TRUE(lines.contains("locate reload: "));
    EXPECT_EQ(callsTo("POST", "/api/locate/requests"), 1);

    // An owner without trusted friends is refused with the service's words.
    const auto refused = finish(sam().locate->ask(kim().userId));
    ASSERT_TRUE(refused->error);
}

TEST(LocateRequest, ReadsOddValues) {
    const LocateRequest request = LocateRequest::fromJson(
        Json{{"id", 3},
             {"ownerUserId", 9},
             {"required", 0},
             {"approvals", Json::array({Json{{"userId", 1}, {"answer", Json()}}, Json{{"userId", 2}, {"answer", true}, {"name", 7}}, 5})},
             {"expiresAt", "soon"}});
    EXPECT_EQ(request.status, "null");
    EXPECT_EQ(request.required, 0);
    EXPECT_EQ(request.ownerName, "Your friend");
    ASSERT_EQ(request.approvals.size(), 2);
    EXPECT_EQ(request.approvals[0].answer, std::nullopt);
    EXPECT_EQ(request.approvals[0].name, "A friend");
    EXPECT_EQ(request.approvals[1].name, "7");
    EXPECT_EQ(request.approved(), 1);
    EXPECT_FALSE(request.expiresAt);
    EXPECT_EQ(request.waitMinutes, 10);

    EXPECT_THROW(LocateRequest::fromJson(Json{{"id", 3}}), FindRecordError);
    EXPECT_THROW(LocateRequest::fromJson(Json{{"id", 3}, {"ownerUserId", 9}, {"approvals", Json::array({Json{{"name", "x"}}})}}),
                 FindRecordError);
    EXPECT_THROW(LocateRequest::fromJson(Json{{"id", 3}, {"ownerUserId", 9}, {"myAnswer", "yes"}}), FindRecordError);

    const struct {
        int minutes;
        const char* words;
    } durations[] = {{0, "0 minutes"}, {1, "1 minute"}, {59, "59 minutes"}, {60, "1 hour"}, {61, "61 minutes"},
                     {90, "90 minutes"}, {120, "2 hours"}};
    for (const auto& each : durations) EXPECT_EQ(LocateRequest::duration(each.minutes), each.words) << each.minutes;
}

}  // namespace
}  // namespace velto
