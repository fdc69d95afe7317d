// Push messages: which step a background push reaches, and what a foreground push of each kind
// does.
#include "one/src/push_handlers.h"

#include "account/src/services/velto_account.h"
#include "find_device/src/velto_find_device.h"
#include "notifications/src/velto_notifications.h"
#include "own_process.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "wait_for_calls.h"

#include <QTest>

#include <QStringList>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Each step notes its name, a background answer as it is told; a tapped notice finds an
// account that loads and a gate that opens when told.
struct Road final : PushSteps {
    PushHandlers handlers() { return PushHandlers(*this); }

    QCoro::Task<bool> answering(QString name, bool answer) {
        taken << name;
        co_return answer;
    }
    QCoro::Task<bool> answerFindDevice(PushData) override { return answering("find device", findDevice); }
    QCoro::Task<bool> showCall(PushData) override { return answering("call", false); }
    QCoro::Task<bool> answerSilentPing(PushData) override { return answering("silent ping", silentPing); }
    QCoro::Task<> showChatNotice(PushData) override {
        taken << "chat notice";
        co_return;
    }
    void findDevicePushed(const PushData&) override { taken << "find device"; }
    void refreshRecovery() override { taken << "recovery"; }
    void locatePushed() override { taken << "locate"; }
    void showCarried(const QString&, const PushData&, const QString& key) override { taken << "carried " + key; }
    void chatPushed(const PushData&) override { taken << "chat"; }
    void refreshFriends() override { taken << "friends"; }
    void friendRequestsPushed(const QString& kind, const PushData&) override { taken << "requests " + kind; }
    bool callNoticeOpened(const QString& payload) override { return payload.startsWith("call:"); }
    bool signedIn() override { return signedInNow; }
    QCoro::Task<> loadAccount() override {
        taken << "load account";
        signedInNow = signsInOnLoad;
        co_return;
    }
    QCoro::Task<> whenAppOpen() override {
        taken << "wait for the app";
        co_await appOpen.wait();
    }
    QCoro::Task<> openChat(qint64 userId) override {
        taken << "open " + QString::number(userId);
        co_return;
    }

    bool findDevice = false;
    bool silentPing = false;
    bool signedInNow = true;
    bool signsInOnLoad = false;
    Completion<void> appOpen;
    QStringList taken;
};

TEST(PushHandlers, ABackgroundPushStopsAtTheFirstStepThatHandlesIt) {
    struct Case {
        PushData data;
        bool findDevice;
        bool silentPing;
        QStringList taken;
    };
    for (const Case& c : std::vector<Case>{
             {{{"type", "find"}}, true, false, {"find device"}},
             {{{"type", "sync"}, {"call", "c1"}}, false, false, {"find device", "call"}},
             {{{"type", "ping"}}, false, true, {"find device", "call", "silent ping"}},
             {{{"type", "sync"}}, false, false, {"find device", "call", "silent ping", "chat notice"}},
         }) {
        Road road;
        road.findDevice = c.findDevice;
        road.silentPing = c.silentPing;
        waitForTask(road.handlers().pushedInBackground(PushMessage{c.data}));
        EXPECT_EQ(road.taken, c.taken) << c.data.value("type").toStdString();
    }
}

TEST(PushHandlers, AForegroundPushOfEachKind) {
    struct Case {
        QString kind;
        QStringList taken;
    };
    for (const Case& c : std::vector<Case>{
             {"find", {"find device"}},
             {"recovery", {"recovery", "carried recovery"}},
             {"locate", {"locate", "carried request"}},
             {"sync", {"chat", "friends", "requests sync"}},
             {"request", {"friends", "requests request"}},
             {"something new", {"friends", "requests something new"}},
         }) {
        Road road;
        road.handlers().pushed(c.kind, {{"type", c.kind}});
        EXPECT_EQ(road.taken, c.taken) << c.kind.toStdString();
    }
}

TEST(PushHandlers, ATappedNoticeOpensOnlyAChatWithAFriendOnceSignedIn) {
    struct Case {
        QString payload;
        bool signedIn;
        bool signsInOnLoad;
        QStringList taken;
    };
    for (const Case& c : std::vector<Case>{
             {"chat:5", true, false, {"wait for the app", "open 5"}},
             {"chat:5", false, true, {"load account", "wait for the app", "open 5"}},
             {"chat:5", false, false, {"load account"}},
             {"chat:0", true, false, {}},
             {"chat:ana", true, false, {}},
             {"call:c1", true, false, {}},
         }) {
        Road tap;
        tap.signedInNow = c.signedIn;
        tap.signsInOnLoad = c.signsInOnLoad;
        tap.appOpen.complete();
        waitForTask(tap.handlers().openChatFrom(c.payload));
        EXPECT_EQ(tap.taken, c.taken) << c.payload.toStdString() << (c.signedIn ? " signed in" : " signed out");
    }
}

TEST(PushHandlers, AChatNoticeTappedWhileTheAccountLoadsWaitsForTheSignedInApp) {
    Road tap;
    const PushHandlers handlers = tap.handlers();
    auto opening = handlers.openChatFrom("chat:7");
    EXPECT_EQ(tap.taken, QStringList({"wait for the app"}));
    tap.appOpen.complete();
    waitForTask(std::move(opening));
    EXPECT_EQ(tap.taken, QStringList({"wait for the app", "open 7"}));
}

// The app's own steps, against the test service with the app's own services: a find push
// reaches the find-device answerer, a locate push reloads the requests and shows its notice,
// and a background push that find-device answers goes no further.
void appStepsReachTheFeatures() {
    TestService service;
    ASSERT_TRUE(service.start());
    qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());
    setSecureStorage(std::make_unique<MemorySecureStore>());
    VeltoAccount& account = VeltoAccount::instance();
    waitForTask(account.load());
    const DeviceAccount robin = waitForTask(account.signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
    // Robin's phone is this device.
    service.store("find_device")["devices"][std::to_string(robin.userId)] = Json::array(
        {Json{{"deviceId", 5}, {"name", "Robin's phone"}, {"platform", "android"}, {"commands", Json::array({"RING", "LOCATE"})},
              {"token", robin.deviceToken.toStdString()}}});
    const auto asked = [] { return waitForTask(VeltoFindDevice::instance().ask(5, "LOUD_PING", 0.8)); };
    const auto findPush = [](const FindAsk& command) {
        return PushData{{"type", "find"}, {"command", QString::number(command.id)}, {"find", "loud_ping"}, {"lead", "true"}};
    };
    const auto callsTo = [&](const QString& method, const QString& path) { return service.requestsTo(method, path).size(); };
    const PushHandlers handlers(PushHandlers::appSteps());

    const FindAsk foreground = asked();
    handlers.pushed("find", findPush(foreground));
    const QString started = "/api/commands/" + QString::number(foreground.id) + "/start";
    EXPECT_TRUE(QTest::qWaitFor([&] { return callsTo("POST", started) == 1; }, 10000)) << "the foreground find push";

    {
        DebugLineCapture lines;
        const auto reloads = callsTo("GET", "/api/locate/requests");
        handlers.pushed("locate", {{"type", "locate"}, {"title", "Robin"}, {"body", "asks where you are"}, {"request", "3"}});
        EXPECT_TRUE(QTest::qWaitFor([&] { return callsTo("GET", "/api/locate/requests") == reloads + 1; }, 10000));
        // This platform's notices only log that they cannot be shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return lines.contains("notification: "); }, 10000)) << "the carried notice";
    }

    {
        ScopedRestore notices(VeltoNotifications::hooks);
        VeltoNotifications::hooks.onTappedInBackground = nullptr;
        DebugLineCapture lines;
        const FindAsk background = asked();
        // A find push that also names a call: find-device answers it, so neither the call alert
        // nor a chat notice is shown.
        PushData data = findPush(background);
        data.insert("call", "c1");
        waitForTask(handlers.pushedInBackground(PushMessage{data}));
        const QString startedInBackground = "/api/commands/" + QString::number(background.id) + "/start";
        EXPECT_EQ(callsTo("POST", startedInBackground), 1u);
        testing::waitForCalls();
        EXPECT_FALSE(lines.contains("notification")) << lines.lines().join("\n").toStdString();
        EXPECT_TRUE(VeltoNotifications::hooks.onTappedInBackground) << "the background tap slot";
    }
}

// The app's account and find-device services are made once per process and read the service's
// address when they are made; another test of this program may have made them first against
// the built-in address, so the road runs in a fresh process of this program, started for it.
TEST(PushHandlers, TheAppStepsReachTheFeatures) { testing_support::inOwnProcess(appStepsReachTheFeatures); }

}  // namespace
}  // namespace velto
