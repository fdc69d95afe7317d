// Start-up's account listener with a test account on the local test service, and the work it
// leaves until after the first frame, on the virtual clock.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "one/src/account_listener.h"
#include "one/src/service_wiring.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// The listener's key is the member's id and the device token joined by a bar, so id 5 with token
// abc would record "start 5|abc". Either half changing makes a new key, which is why the same
// member signing in again counts as a change.
TEST(StartUp, TheAccountListenerActsOncePerChangeOfMemberOrDeviceToken) {
    TestService service;
    ASSERT_TRUE(service.start());
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    MemorySecureStore secure;
    VeltoAccount account(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    QStringList steps;
    AccountListener listener({.signedIn = [&] { steps << "start " + AccountListener::keyOf(account); },
                              .signedOut = [&] { steps << "clear"; }});
    // Connected before the load, so that the very first notice is recorded too.
    QObject::connect(&account, &VeltoAccount::changed, [&] { listener.changed(account); });

    waitForTask(account.load());
    EXPECT_EQ(steps, QStringList({"clear"})) << "the first notice acts even though nobody was signed in";
    emit account.changed();
    EXPECT_EQ(steps.size(), 1) << "the same state again does nothing";

    const DeviceAccount robin = waitForTask(account.signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
    const QString firstKey = QString::number(robin.userId) + "|" + robin.deviceToken;
    ASSERT_EQ(steps, QStringList({"clear", "start " + firstKey}));
    emit account.changed();
    EXPECT_EQ(steps.size(), 2);

    waitForTask(account.logOut());
    waitForTask(account.signIn("robin", "", "pw-robin", {}, true));
    // Two steps so far, one for the log-out and one for the new sign-in make four. The assertion
    // ends the test on any other count, before the lines below index past the end of the list.
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[2], "clear");
    EXPECT_NE(steps[3], "start " + firstKey) << "a fresh sign-in of the same member has a new device token";
    EXPECT_TRUE(steps[3].startsWith("start " + QString::number(robin.userId) + "|"));
}

// Virtual time lets the test cross the three seconds without waiting for them.
TEST(StartUp, CaptionsAndTheTranscriptionModelLoadThreeSecondsAfterTheFirstFrame) {
    VirtualTime time;
    AppLifecycle lifecycle;
    ASSERT_FALSE(lifecycle.firstFrameDone()) << "no window is on screen";
    QStringList ran;
    followLifecycleWithTranscriber(lifecycle, {
                                                  .loadCaptions = [&]() -> QCoro::Task<> { ran << "captions"; co_return; },
                                                  .installModel = [&]() -> QCoro::Task<> { ran << "model"; co_return; },
                                              });
    // Ten seconds is well over the delay, so an empty list here shows that the delay counts from
    // the first frame and not from the call above.
    time.advance(10s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "nothing before the first frame";

    lifecycle.markFirstFrameForTest();
    QCoreApplication::processEvents();
    // Stops 100 ms short of the delay; the next advance makes 2900 + 100 = 3000 ms, and both tasks
    // run, captions first.
    time.advance(2900ms);
    EXPECT_TRUE(ran.isEmpty());
    time.advance(100ms);
    EXPECT_EQ(ran, QStringList({"captions", "model"}));
    time.advance(1min);
    EXPECT_EQ(ran.size(), 2) << "once";
}

}  // namespace
}  // namespace velto
