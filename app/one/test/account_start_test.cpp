// The signed-in account's start with the production wiring, against the local test service:
// the blocked members load for the account and a timed block ends on time; the login practice
// checks at once and every 180 s and shows its reminder on the root navigator.
#include "account/src/services/blocked_members.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "one/src/service_wiring.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "wait_for_calls.h"

#include <QDateTime>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

constexpr qint64 blockedMember = 424242;

bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

void signUpBlockAndPractise() {
    // The service sets block ends by the real clock, so virtual time starts there.
    VirtualTime time(Timestamp::fromMillis(QDateTime::currentMSecsSinceEpoch()));
    TestService service;
    ASSERT_TRUE(service.start());
    qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
    setSecureStorage(std::make_unique<MemorySecureStore>());
    Navigator root;
    wireServices();

    VeltoAccount& account = VeltoAccount::instance();
    waitForTask(account.load());
    const DeviceAccount robin = waitForTask(account.signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
    LoginPractice& practice = LoginPractice::instance();
    ASSERT_TRUE(eventually([&] { return practice.shownText().has_value(); }));
    EXPECT_TRUE(practice.shownText()->startsWith("Welcome! Your login number is #" + QString::number(robin.userId)));
    EXPECT_TRUE(NotificationBar::showing(*practice.shownText()));

    // A block made on another device reaches this one when the account signs in again.
    ApiClient::PostOptions options;
    options.token = robin.deviceToken;
    waitForTask(account.api().post("/api/blocks", Json{{"user", blockedMember}, {"untilHours", 2}}, options));
    BlockedMembers& blocks = BlockedMembers::instance();
    EXPECT_FALSE(blocks.isBlocked(blockedMember));
    waitForTask(account.logOut());
    EXPECT_FALSE(practice.shownText());
    waitForTask(account.signIn("robin", "", "pw-robin", {}, true));
    ASSERT_TRUE(eventually([&] { return blocks.isBlocked(blockedMember); }));
    ASSERT_TRUE(blocks.until(blockedMember));
    EXPECT_NEAR(double(blocks.until(blockedMember)->millis() - Clock::nowUtc().millis()), 2.0 * 3600 * 1000, 60'000);

    // The practice checks again every 180 s.
    const auto checks = [&] { return service.requestsTo("GET", "/api/user/login-practice").size(); };
    ASSERT_TRUE(eventually([&] { return practice.shownText().has_value(); }));  // the sign-in's check is over
    const auto before = checks();
    // The sign-in's own calls end before the clock moves, and so do the calls each step of it
    // starts: a call on its way when the clock jumps past its time limit fails at once.
    testing::waitForCalls();
    time.advance(LoginPractice::kCheckEvery);
    EXPECT_TRUE(eventually([&] { return checks() == before + 1; }));

    testing::advanceOverCalls(time, 2h + 1min, 5s);
    EXPECT_FALSE(blocks.isBlocked(blockedMember));
    EXPECT_FALSE(blocks.blocks().contains(blockedMember));

    // The production services live on in this program's singletons after the test: signed out,
    // they have nothing more to ask of this test's service once it is gone.
    waitForTask(account.logOut());
    testing::waitForCalls();
    qunsetenv("VELTO_SERVICE_URL");
}

// The app's account and the services around it are made once per process and read the
// service's address and the secure store when they are made. Other tests of this program make
// them first (the home asks for the account), against the built-in address and a store this
// test replaces, so the road runs in a fresh process of this program, started for it alone.
TEST(AccountStart, LoadsTheBlocksEndsATimedOneAndRemindsOfThePractice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            signUpBlockAndPractise();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velto
