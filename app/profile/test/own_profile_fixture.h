#pragma once
// Robin, signed up and signed in on this device against the local test service, with the own
// profile and its pins and pictures read: the fixture of the own profile's service and page tests.
#include "account/src/services/velto_pins.h"
#include "app/account/test/member_test_support.h"
#include "members/src/member_pictures.h"
#include "profile/src/velto_profile.h"
#include "routes/account_book.h"

namespace velto::testing_support {

class OwnProfileFixture : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");
        pins = std::make_unique<VeltoPins>(*account, prefs);
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
        profile = std::make_unique<VeltoProfile>(*account, prefs, *pins, *pictures);
        ASSERT_TRUE(waitUntil([&] { return profile->profile() && !profile->loading(); }));
    }
    void TearDown() override {
        waitUntil([&] { return !profile || !profile->loading(); });
        profile.reset();
        pictures.reset();
        pins.reset();
        SignedInTest::TearDown();
    }
    BookAccount& book() { return *AccountBook::of(service)->byId(robinId); }

    qint64 robinId = 0;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<VeltoProfile> profile;
};

}  // namespace velto::testing_support
