// The home's "My code": the QR of the member's first public PIN, fetched when none is known yet,
// or the banner that there is none.
#include "account/src/services/velto_pins.h"
#include "account/src/ui/after_sign_up_page.h"
#include "app/account/test/member_test_support.h"
#include "one/src/friend_flows.h"
#include "one/src/service_wiring.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/page_frame.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

struct MyCodeTest : testing_support::SignedInTest {
    void TearDown() override {
        root.reset();
        Deferred::drain();
        SignedInTest::TearDown();
    }
    QWidget* home() {
        root = std::make_unique<Navigator>();
        root->resize(420, 760);
        QWidget* page = nullptr;
        root->open(PageRoute::of([&] { return page = new PageFrame("Chats"); }));
        root->show();
        return page;
    }
    std::unique_ptr<Navigator> root;
};

TEST_F(MyCodeTest, ShowsTheFirstPinOrSaysThereIsNoneYet) {
    signUp("robin");
    // Neither the pins' own first fetch nor the one that "My code" asks for gets an answer.
    service.injectFault("GET", "/api/user/pins", ServiceFault::answer(500, Json{{"error", "down"}}).times(2));
    VeltoPins pins(*account, prefs);
    QWidget* context = home();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !pins.loading(); }));
    waitForTask(friendFlows::showMyCodeWith(context, pins));
    EXPECT_TRUE(NotificationBar::showing("No public pin yet. Get one on Your Profile."));
    EXPECT_EQ(root->findChild<PinQrPage*>(), nullptr);

    // The service answers again: the missing pin is fetched and its code shown.
    startTask("my code", friendFlows::showMyCodeWith(context, pins));
    ASSERT_TRUE(testing_support::waitUntil([&] { return root->findChild<PinQrPage*>() != nullptr; }));
    ASSERT_TRUE(pins.first());
    EXPECT_EQ(callsTo("GET", "/api/user/pins"), 3);
}

TEST_F(MyCodeTest, TheWiredPageAfterSignUpOffersTheQrCodeOfThePin) {
    ScopedRestore afterSignUpHooks(AfterSignUpPage::hooks);
    const SubsystemWiring friends = friendsWiring();
    for (const HookSlot& slot : friends.hookSlots) {
        if (slot.slot == &AfterSignUpPage::hooks.showMyPinQr) slot.fill();
    }
    ASSERT_TRUE(AfterSignUpPage::hooks.showMyPinQr);
    VeltoPins pins(*account, prefs);
    home();
    root->open(AfterSignUpPage::route(pins));
    ScreenProbe p(root.get());
    ASSERT_TRUE(p.find("Show my QR code", QAccessible::Button));
    p.click("Show my QR code", QAccessible::Button);
    // The app's own pins belong to nobody signed in here: the flow says the pin has not come.
    EXPECT_TRUE(testing_support::waitUntil([] { return NotificationBar::showing("Your public pin has not come yet."); }));
}

}  // namespace
}  // namespace velto
