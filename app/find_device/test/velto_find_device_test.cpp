// Find my devices against the test service: the owner's commands and their payloads, a
// command followed to its end with its photo and clips, and the answering side's pushes
// answered once per id, the ids that never reach a path, and the own-ping report.
#include "find_device/src/velto_find_device.h"

#include "api_client/src/api_client.h"
#include "app/account/test/member_test_support.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"
#include "service_fault.h"
#include "wait_for_calls.h"

namespace velto {
namespace {

using testing_support::finish;

// Runs the find service without any page, as both the owner who asks and the device that answers.
class FindDeviceTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        robinId = signUp("robin");
        robinToken = account->account()->deviceToken;
        // Robin's phone is this device, answering with this device's token.
        service.store("find_device")["devices"][std::to_string(robinId)] = Json::array(
            {Json{{"deviceId", 5}, {"name", "Robin's phone"}, {"platform", "android"}, {"commands", Json::array({"RING", "LOCATE"})},
                  {"token", robinToken.toStdString()}},
             Json{{"deviceId", 6}, {"platform", "windows"}, {"token", "elsewhere"}}});
        VeltoFindDevice::Setup setup;
        setup.prefs = &prefs;
        setup.lifecycle = &lifecycle;
        find = std::make_unique<VeltoFindDevice>(setup, host, newClient());
    }
    void TearDown() override {
        // Calls started by `pushed()` or `start()` have no task to wait on, so they are let finish
        // here before `find` is destroyed.
        testing::waitForCalls();
        find.reset();
        SignedInTest::TearDown();
    }
    // Looks only at the latest request of that method and path. It gives a null Json when none was
    // sent or the body doesn't parse, so a comparison with a real body fails instead of crashing.
    Json sentBody(const QString& method, const QString& path) const {
        const auto sent = service.requestsTo(method, path);
        return sent.isEmpty() ? Json() : json::parse(sent.last().body).value_or(Json());
    }
    // Push fields are all text: the id is "7", not 7, and `lead` is "true" or "false", not a
    // boolean.
    Json push(const QString& id, const QString& kind, const QString& lead = "true") {
        return Json{{"type", "find"}, {"command", id.toStdString()}, {"find", kind.toStdString()}, {"lead", lead.toStdString()}};
    }
    // A reference into the store, so a write changes what the service answers next.
    Json& stored(qint64 commandId) { return service.store("find_device")["commands"][std::to_string(commandId)]; }

    // The test's account and fresh clients on the local service; no silent pings go out.
    struct Host final : FindDeviceHost {
        explicit Host(FindDeviceTest& test) : test(test) {}
        std::optional<DeviceAccount> account() override { return test.account->account(); }
        std::unique_ptr<ApiClient> ownClient() override { return test.newClient(); }
        QCoro::Task<> loadDeviceId() override { co_return; }
        QCoro::Task<std::optional<DeviceAccount>> storedAccount() override { co_return test.account->account(); }
        QCoro::Task<std::optional<QString>> sendToOwn(qint64) override { co_return std::nullopt; }
        FindDeviceTest& test;
    };

    AppLifecycle lifecycle;
    // `find` is given the host and a pointer to the lifecycle, so both are declared ahead of it
    // and outlast it.
    Host host{*this};
    std::unique_ptr<VeltoFindDevice> find;
    qint64 robinId = 0;
    QString robinToken;
};

TEST_F(FindDeviceTest, TheOwnerListsDevicesAndSendsCommandsWithTheirPayloads) {
    const QList<FoundDevice> devices = *finish(find->devices())->value;
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].title(), "Robin's phone");
    // This device is recognised by its token, which equals the account's; device 6 carries another
    // one.
    EXPECT_TRUE(devices[0].thisDevice);
    EXPECT_TRUE(devices[0].canRing());
    // Device 6 was stored without a name, so its title is made from the platform.
    EXPECT_EQ(devices[1].title(), "Windows PC");
    EXPECT_FALSE(devices[1].thisDevice);

    // Volume is kept within 0.1 to 1.0 and rounded to two decimals: 0.05 becomes 0.1, 0.456
    // becomes 0.46 and 3.0 becomes 1.0. Each command sends only what applies to it: LOUD_PING
    // drops `wait`, RING drops the volume and keeps `wait`, and STOP_RING and LOCATE send an empty
    // payload.
    const struct {
        const char* command;
        std::optional<double> volume;
        bool wait;
        Json payload;
    } cases[] = {
        {"LOUD_PING", 0.05, false, Json{{"volume", 0.1}}},
        {"LOUD_PING", 0.456, true, Json{{"volume", 0.46}}},
        {"LOUD_PING", 3.0, false, Json{{"volume", 1.0}}},
        {"LOUD_PING", std::nullopt, false, Json::object()},
        {"STOP_RING", std::nullopt, true, Json::object()},
        {"RING", 0.5, true, Json{{"wait", true}}},
        {"LOCATE", std::nullopt, false, Json::object()},
    };
    for (const auto& each : cases) {
        const FindAsk asked = *finish(find->ask(5, each.command, each.volume, each.wait))->value;
        EXPECT_EQ(asked.command, each.command);
        EXPECT_TRUE(asked.pending());
        EXPECT_EQ(sentBody("POST", "/api/commands"),
                  (Json{{"deviceId", 5}, {"command", each.command}, {"payload", each.payload}}))
            << each.command;
    }
    // A device that is not the member's is refused, and the refusal reaches the caller.
    EXPECT_TRUE(finish(find->ask(99, "RING"))->error);
}

TEST_F(FindDeviceTest, ACommandIsFollowedToItsEndWithItsPhotoAndClips) {
    const FindAsk asked = *finish(find->ask(5, "PHOTO_FRONT"))->value;
    // There are two layers here: the call succeeds, so the outer value is set, while the inner one
    // is empty because there is no photo yet. Treating that as an error would make an ordinary
    // wait look like a failure.
    EXPECT_EQ(finish(find->photo(asked.id))->value.value(), std::nullopt);  // not taken yet: no debug line either

    stored(asked.id)["status"] = "done";
    stored(asked.id)["result"] = Json{{"stoppedBy", "finder"}};
    service.store("find_device")["photos"][std::to_string(asked.id)] = "jpeg bytes";
    service.store("find_device")["clips"][std::to_string(asked.id)] = Json{{"1", "clip one"}, {"2", "clip two"}};
    const FindAsk followed = *finish(find->follow(asked.id))->value;
    EXPECT_TRUE(followed.over());
    EXPECT_EQ(followed.stoppedBy(), "finder");
    EXPECT_EQ(finish(find->photo(asked.id))->value.value(), QByteArray("jpeg bytes"));

    // The 1 is the last clip already held, so of clips 1 and 2 only 2 is reported. `over` is true
    // because the command has ended.
    const VeltoFindDevice::Recordings ready = *finish(find->recordingsReady(asked.id, 1))->value;
    EXPECT_TRUE(ready.over);
    EXPECT_EQ(ready.seqs, QList<qint64>{2});
    EXPECT_EQ(finish(find->recordingClip(asked.id, 2))->value.value(), QByteArray("clip two"));
    // Asking for a clip that doesn't exist is also a success with an empty inner value.
    EXPECT_EQ(finish(find->recordingClip(asked.id, 3))->value.value(), std::nullopt);

    DebugLineCapture lines;
    // The path names command 1, the first one asked in this test's store.
    service.injectFault("GET", "/api/commands/1/recordings", ServiceFault::answer(500));
    // A failed look still gives a value: not over and no clips. A caller that keeps asking until
    // `over` thus goes on after a passing error, and only the debug line tells of it.
    const VeltoFindDevice::Recordings failed = *finish(find->recordingsReady(asked.id, 0))->value;
    EXPECT_FALSE(failed.over);
    EXPECT_TRUE(failed.seqs.isEmpty());
    EXPECT_TRUE(lines.contains("find recordings: "));
}

TEST_F(FindDeviceTest, APushedCommandIsAnsweredOncePerId) {
    const FindAsk asked = *finish(find->ask(5, "LOUD_PING", 0.8))->value;
    const QString id = QString::number(asked.id);
    // The same id arrives twice, first awaited and then through `pushed()`, which returns nothing
    // to wait on; hence the wait before counting. The second must post neither start nor result.
    EXPECT_TRUE(*finish(find->answerFromPush(push(id, "loud_ping")))->value);
    find->pushed(push(id, "loud_ping"));
    testing::waitForCalls();
    EXPECT_EQ(callsTo("POST", "/api/commands/" + id + "/start"), 1);
    EXPECT_EQ(callsTo("POST", "/api/commands/" + id + "/result"), 1);
    EXPECT_EQ(sentBody("POST", "/api/commands/" + id + "/result"), (Json{{"ok", true}, {"result", Json{{"played", true}}}}));
    const FindAsk done = *finish(find->follow(asked.id))->value;
    EXPECT_EQ(done.status, "done");
    // Header names carry no fixed case in HTTP, so the name is lowered before it is compared.
    const auto started = service.requestsTo("POST", "/api/commands/" + id + "/start");
    EXPECT_TRUE(std::any_of(started[0].headers.begin(), started[0].headers.end(), [](const auto& header) {
        return header.first.toLower() == "x-app-in-front" && header.second == "0";
    }));

    // This platform can neither ring nor tell its battery: both answer their failure.
    const FindAsk ring = *finish(find->ask(5, "RING"))->value;
    // A device that can't carry out a command still posts a result, so the owner following it gets
    // a reason instead of waiting for an answer that won't come.
    finish(find->answerFromPush(push(QString::number(ring.id), "ring")));
    EXPECT_EQ(finish(find->follow(ring.id))->value->error,
              "The phone could not ring. Notifications may be off for the app.");
    const FindAsk battery = *finish(find->ask(5, "BATTERY"))->value;
    finish(find->answerFromPush(push(QString::number(battery.id), "battery")));
    EXPECT_EQ(finish(find->follow(battery.id))->value->error, "This device does not say its battery.");
}

TEST_F(FindDeviceTest, PushesThatAreNotCommandsMakeNoRequest) {
    // Signing up has already made requests; they are dropped so the empty list at the end speaks
    // only of the pushes below.
    service.clearRequests();
    DebugLineCapture lines;
    // False means the push is of another type and is left to others. True, as in the cases below,
    // means it was a find push and is dealt with, even if nothing was done.
    EXPECT_FALSE(*finish(find->answerFromPush(Json{{"type", "message"}, {"command", "1"}, {"find", "ring"}}))->value);
    // The id becomes part of the path `/api/commands/<id>/start`, so only plain digits may pass.
    // "../devices" or "1?x=2" would otherwise reach a different address, and "1 " and "0x10" are
    // refused too, though a lenient number parser might accept them.
    for (const QString id : {"../devices", "1/result", "1?x=2", "..", "", "1 ", "0x10"})
        EXPECT_TRUE(*finish(find->answerFromPush(push(id, "stop")))->value) << id.toStdString();
    // Here the id is a good number but the kind is unknown, and that too ends without a request.
    EXPECT_TRUE(*finish(find->answerFromPush(push("7", "dance")))->value);
    // Off switches post nothing, not even the start.
    EXPECT_TRUE(*finish(find->answerFromPush(push("8", "locate")))->value);
    prefs.setBool(VeltoFindDevice::ringKey, false);
    EXPECT_TRUE(*finish(find->answerFromPush(push("9", "ring")))->value);
    // Not leading: a battery or loud ping does nothing.
    EXPECT_TRUE(*finish(find->answerFromPush(push("10", "battery", "false")))->value);
    testing::waitForCalls();
    // One check at the end covers every push above, after anything still running has finished.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(lines.contains("find push: a command id that is not a number"));
}

TEST_F(FindDeviceTest, TheAnsweredListKeepsTheLastFifty) {
    // These are 51 ids, 1000 to 1050, for a list of 50, so the oldest, 1000, falls out and 1001
    // becomes the first. A push that isn't leading is remembered as well.
    for (int id = 1000; id <= 1050; ++id) finish(find->answerFromPush(push(QString::number(id), "stop", "false")));
    const QStringList answered = prefs.getTextList(VeltoFindDevice::answeredKey).value();
    EXPECT_EQ(answered.size(), 50);
    EXPECT_EQ(answered.first(), "1001");
    EXPECT_EQ(answered.last(), "1050");
}

TEST_F(FindDeviceTest, AnOwnPingReportsInAndStartTellsWhatThisDeviceAnswers) {
    // The token given is this device's own. The report is the request for pending commands, and
    // the service notes `lastSeenAt` on the device when it comes.
    finish(find->answerOwnPing(robinToken));
    EXPECT_EQ(callsTo("GET", "/api/commands/pending"), 1);
    EXPECT_TRUE(json::member(service.store("find_device")["devices"][std::to_string(robinId)][0], "lastSeenAt"));

    // The service switches finding off; it can never switch it on.
    prefs.setBool(VeltoFindDevice::findKey, true);
    service.store("find_device")["settings"][std::to_string(robinId)] = Json{{"findMyPhone", false}};
    find->start();
    // `start()` returns before its calls are done, so the test waits for the details post first
    // and then for whatever else is still running before it reads the switch.
    EXPECT_TRUE(testing_support::waitUntil([&] { return callsTo("POST", "/api/commands/details") == 1; }));
    testing::waitForCalls();
    EXPECT_FALSE(find->findOn());
    // The change is also written to the preferences, so finding stays off at the next start.
    EXPECT_EQ(prefs.getBool(VeltoFindDevice::findKey), false);
    // An empty command list is still sent, so the service learns that this device answers none.
    EXPECT_EQ(sentBody("POST", "/api/commands/details"),
              (Json{{"kind", "app"}, {"os", "windows"}, {"commands", Json::array()}}));

    // The marker alone isn't a signal; it has to be followed by a kind such as "ring".
    EXPECT_TRUE(VeltoFindDevice::signal("BWCMD1 ring"));
    EXPECT_FALSE(VeltoFindDevice::signal("BWCMD1"));
}

}  // namespace
}  // namespace velto
