// A provider's links on the profile page, for a provider put on the list by the test (this
// platform lists none): the links of that provider only, a refused link that forgets the
// provider's sign-in, and an unlink without an id that takes every link of the provider.
#include "account/src/ui/social_button.h"
#include "account/src/ui/social_link_button.h"
#include "account_pages_test_support.h"

namespace velto {
namespace {

using namespace testing_support;

class SocialLinkTest : public AccountPageTest {
protected:
    void signIn() {
        const Member member = addMember("robin", {"robin-pw"});
        bool done = false;
        // The lambda is kept in a variable because the coroutine still reaches its captures
        // through it after suspending; a temporary would be gone by then. A QCoro task starts when
        // called and runs on after the returned object is dropped, so `done` is what tells that it
        // ended.
        auto signingIn = [&]() -> QCoro::Task<> {
            co_await account->signIn(member.handle, member.number, "robin-pw");
            done = true;
        };
        signingIn();
        ASSERT_TRUE(probe().waitFor([&] { return done; }));
    }

    // The token is ready at once, with no provider contacted. `forget` captures the fixture to
    // count its calls, so the provider must not outlive the test.
    SocialProvider google() {
        return {.id = "google", .name = "Google", .icon = {},
                .getToken = []() -> QCoro::Task<std::optional<QString>> { co_return QString("google-token"); },
                .forget = [this]() -> QCoro::Task<> {
                    ++forgotten;
                    // Makes the lambda a coroutine; without it the body would be a plain function
                    // that returns no task.
                    co_return;
                }};
    }

    SocialLinkButton* show(SocialProvider provider) {
        // The current page becomes the parent, so Qt deletes the widget together with that page.
        auto* links = new SocialLinkButton(*account, std::move(provider), nav->current()->widget());
        links->resize(400, 200);
        links->show();
        return links;
    }

    int forgotten = 0;
};

TEST_F(SocialLinkTest, ListsOnlyItsProvidersLinksAndARefusedLinkForgetsTheSignIn) {
    signIn();
    service.injectFault("GET", "/api/user/social",
                        ServiceFault::answer(200, Json{{"logins", Json::array({
                                                           Json{{"provider", "google"}, {"email", "kim@example.com"}, {"id", 7}},
                                                           Json{{"provider", "facebook"}, {"id", 3}}})}}));
    service.injectFault("POST", "/api/user/social", ServiceFault::answer(409, Json{{"error", "linked elsewhere"}}));
    SocialLinkButton* links = show(google());
    ScreenProbe p(links);
    ASSERT_TRUE(p.waitFor([&] { return links->links().size() == 1; }));
    EXPECT_TRUE(p.shows("Google: kim@example.com · Unlink"));
    p.click("Link another Google account", QAccessible::Button);
    // Not being busy is also true before linking starts, so the count is what proves that the
    // refusal was handled.
    ASSERT_TRUE(p.waitFor([&] { return !links->isBusy() && forgotten == 1; }));
    EXPECT_EQ(banner(), "That Google account is linked to another Velto One account. Unlink it there first.");
    EXPECT_EQ(links->links().size(), 1u);
}

TEST_F(SocialLinkTest, UnlinkingAnEntryWithoutAnIdTakesEveryLinkOfTheProvider) {
    signIn();
    service.injectFault("GET", "/api/user/social",
                        ServiceFault::answer(200, Json{{"logins", Json::array({Json{{"provider", "google"}},
                                                                               Json{{"provider", "google"}, {"id", 8}}})}}));
    service.injectFault("DELETE", "/api/user/social/google", ServiceFault::answer(200, Json::object()));
    SocialLinkButton* links = show(google());
    ScreenProbe p(links);
    ASSERT_TRUE(p.waitFor([&] { return links->links().size() == 2; }));
    // This drops the listing with two links, so it cannot fill the list again after the unlink. It
    // drops the DELETE answer as well, which is why that one is set a second time.
    service.clearFaults();
    service.injectFault("DELETE", "/api/user/social/google", ServiceFault::answer(200, Json::object()));
    p.click("Google linked · Unlink", QAccessible::Button);
    // The question does not appear inside the `links` widget, so a probe without a root looks for
    // it.
    ScreenProbe everywhere;
    ASSERT_TRUE(everywhere.waitFor([&] { return everywhere.shows("Unlink Google?"); }));
    EXPECT_TRUE(everywhere.shows("Continue with Google as this Google account will no longer log in to this account. "
                                 "Your login number, handle and password still work."));
    everywhere.click("Unlink", QAccessible::Button);
    // One request without an id must empty the list from 2 links to 0, including the one with id
    // 8.
    ASSERT_TRUE(p.waitFor([&] { return links->links().empty() && !links->isBusy(); }));
    EXPECT_EQ(banner(), "Google unlinked");
    EXPECT_EQ(forgotten, 1);
    EXPECT_TRUE(p.shows("Link your Google account"));
}

TEST(SocialLinkLabels, AppleIsAnAppleIdAndEveryOtherProviderAnAccount) {
    // The flag tells whether the provider already has a link: false gives "Link your", true gives
    // "Link another". The empty functions are enough, since a label needs no sign-in.
    EXPECT_EQ(SocialLinkButton::linkLabel({.id = "apple", .name = "Apple", .icon = {}, .getToken = {}, .forget = {}}, false), "Link your Apple ID");
    EXPECT_EQ(SocialLinkButton::linkLabel({.id = "facebook", .name = "Facebook", .icon = {}, .getToken = {}, .forget = {}}, true), "Link another Facebook account");
    EXPECT_TRUE(SocialProvider::available().empty()) << "this platform offers no social sign-in";
}

}  // namespace
}  // namespace velto
