#pragma once
// Two members against the in-process test service: Robin signed in on this device, Sam with a
// device of his own; the friend requests, PINs and friends list of Robin's device.
#include "zavevid/src/velto_zavevid.h"

#include "account/src/services/friend_requests.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_pins.h"
#include "app/account/test/member_test_support.h"
#include "toolkit_core/src/app_lifecycle.h"

#include <QFile>

namespace velto::testing_support {

class FriendsTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        samToken = otherMember(samId, "sam");
        robinId = signUp("robin");
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        waker = std::make_unique<PhoneWaker>(*account, newClient());
        finish(pins->refresh());
    }
    void TearDown() override {
        settle();
        waker.reset();
        pins.reset();
        requests.reset();
        SignedInTest::TearDown();
    }

    // The friend-request reads that every refresh starts have ended.
    void settle() {
        testing_support::waitUntil([&] { return !requests->loading() && !pins->loading(); });
    }
    std::unique_ptr<VeltoZavevid> makeList() {
        return std::make_unique<VeltoZavevid>(VeltoZavevid::Services{*account, *requests, *pins, *waker, lifecycle},
                                              newClient(), filePath);
    }
    // Sam and Robin ask each other, which makes them friends.
    void becomeFriends() {
        ApiClient::PostOptions options;
        options.token = samToken;
        finish(account->api().post("/api/friendrequests", Json{{"userId", robinId}}, options));
        EXPECT_EQ(finish(requests->send(samId))->value, "accepted");
    }
    QString samPin() {
        ApiClient::GetOptions options;
        options.token = samToken;
        const auto answer = finish(account->api().get("/api/user/pins", options));
        return json::toText((*answer->value)["pins"][0]["pin"]);
    }
    Json file() const {
        QFile kept(filePath);
        if (!kept.open(QIODevice::ReadOnly)) return Json();
        return json::parse(kept.readAll()).value_or(Json());
    }
    int listCalls() const {
        int count = 0;
        for (const LoggedRequest& logged : service.requests()) count += logged.path == "/api/zavevid";
        return count;
    }

    AppLifecycle lifecycle;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<PhoneWaker> waker;
    QString filePath = dir.filePath("velto_zavevid.json");
    qint64 samId = 0;
    qint64 robinId = 0;
    QString samToken;
};

}  // namespace velto::testing_support
