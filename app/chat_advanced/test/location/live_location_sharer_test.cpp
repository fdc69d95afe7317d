// The sharer against the local test service on the virtual clock: the pace by speed, while
// unwatched and with a viewer link; the service ending a share; the end notice; a stop the
// service did not confirm; and resuming after a restart.
#include "chat_advanced/src/location/install_live_location.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_advanced/test/location/engine_share_host.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "places/test/fake_geolocation.h"
#include "routes/message_store.h"
#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

class LiveLocationSharerTest : public ChatEngineTest {
protected:
    // The engine comes before the sharer because the host hands out whatever `chat` points to.
    // Both conversations are opened here since `lineOf` uses the result of `conversation(key)`
    // without a null check, so a test that sends to another key must open that chat first.
    void SetUp() override {
        chat = makeEngine();
        chat->conversationWith(5);
        chat->conversationWith(6);
        sharer = makeSharer();
    }
    // The sharer goes first because it reaches the engine through the host and also holds a
    // pointer to `pace`. Calls it has already begun are waited for before the engine stops, and
    // again afterwards for those the stop sets off.
    void TearDown() override {
        sharer.reset();
        waitForCalls();
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    std::unique_ptr<LiveLocationSharer> makeSharer() {
        return std::make_unique<LiveLocationSharer>(host, &pace);
    }

    // A live location line sent to `key`, as the chat holds it once the service has it.
    ChatLine sendLive(const QString& key = QStringLiteral("u5"), qint64 minutes = 15) {
        const auto sent = waitForTask(chat->voiceAndLocations().sendLocation(key, 51.5, -0.1, 8.0, QString(), minutes));
        waitForCalls();
        EXPECT_TRUE(sent && sent->serverId > 0);
        // The result is a copy taken at this moment. Later changes in the chat don't show in it,
        // so tests look the line up again through `lineOf` or `liveHere` when they need its
        // present state.
        return sent ? *lineOf(key, sent->id) : ChatLine();
    }
    // Finds the line by its local id, not the service's id, and gives null when the conversation
    // doesn't hold it.
    const ChatLine* lineOf(const QString& key, const QString& id) const {
        for (const ChatLine& line : chat->conversation(key)->lines())
            if (line.id == id) return &line;
        return nullptr;
    }
    // Only the id of the passed line is used. The answer comes from the chat's present copy and
    // the virtual clock, and is false when the line or its location is gone.
    bool liveHere(const QString& key, const ChatLine& line) const {
        const ChatLine* now = lineOf(key, line.id);
        return now && now->location && now->location->isLive(Clock::nowUtc());
    }

    LocationFix fixAt(double latitude, std::optional<double> speed = std::nullopt) const {
        LocationFix fix;
        fix.latitude = latitude;
        fix.longitude = -0.1;
        fix.accuracy = 6;
        fix.speed = speed;
        fix.at = Clock::nowUtc();
        return fix;
    }
    // The device moves on by about 110 m, at that speed.
    void move(std::optional<double> speed) {
        latitude += 0.001;
        GeoPosition position;
        position.latitude = latitude;
        position.longitude = -0.1;
        // A position has no optional speed, so a missing one is passed as NaN.
        position.speed = speed.value_or(std::nan(""));
        position.speedAccuracy = 0.5;
        position.at = Clock::nowUtc();
        emit where.position(position);
    }
    // `seconds` of virtual time in 5 s steps, the device moving at `speed` before each step.
    void travel(qint64 seconds, std::optional<double> speed = std::nullopt, bool moving = false) {
        // The steps are whole, so a length that is not a multiple of 5 is rounded up: 12 would run
        // three steps, 15 s. The speed has no effect unless `moving` is true, because without a
        // move no position is emitted.
        for (qint64 done = 0; done < seconds; done += 5) {
            if (moving) move(speed);
            advanceOverCalls(time, 5s);
        }
    }

    // The fixes the service took for that message; with `tried`, every fix sent.
    int fixesFor(qint64 id, bool tried = false) const {
        int count = 0;
        // Fixes and stops go to the same path and differ by the `stop` flag in the body. A body
        // that can't be parsed is read as an empty object and so counts as a fix. Unless `tried`
        // is set, only answers of 200 count.
        for (const LoggedRequest& request : service.requestsTo("POST", QStringLiteral("/api/messages/%1/location").arg(id)))
            count += !json::flag(json::parse(request.body).value_or(Json::object()), "stop") && (tried || request.status == 200);
        return count;
    }
    int stopsFor(qint64 id) const {
        // Every request to the path that is not a fix is a stop, whatever its answer. The
        // subtraction needs `tried` as true: with accepted fixes only, a fix answered with 500
        // would be counted as a stop.
        return int(service.requestsTo("POST", QStringLiteral("/api/messages/%1/location").arg(id)).size()) - fixesFor(id, true);
    }
    // A test control of the service on that message.
    void control(qint64 id, Json change) {
        Json* message = messagestore::find(service, id);
        // A failed assertion leaves this helper only, and the calling test goes on without the
        // change having been made.
        ASSERT_TRUE(message);
        ApiClient api(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        waitForTask(api.post(QStringLiteral("/test/locations/%1").arg(id), change));
    }

    VirtualTime time;
    places_test::FakeGeolocation where;
    LiveLocationPace pace{&prefs};
    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<LiveLocationSharer> sharer;
    int reloads = 0;
    // The host refers to the `chat` pointer itself and not to the engine behind it, so an engine
    // put there later is the one the sharer sees. It is declared after `sharer` and thus destroyed
    // before it, which is why `TearDown` resets the sharer by hand.
    EngineShareHost host{chat, QStringLiteral("token-7"), &reloads};
    double latitude = 51.5;
};

}  // namespace

TEST_F(LiveLocationSharerTest, BySpeedAWatchedSharePostsAtItsPaceAndAnUnwatchedOneEveryTwoMinutes) {
    const ChatLine line = sendLive();
    sharer->start("u5", line, fixAt(51.5));
    EXPECT_TRUE(sharer->isSharing(line.serverId));
    EXPECT_EQ(reloads, 1) << "a friend chat's share reloads the agreements";
    waitForCalls();
    EXPECT_EQ(fixesFor(line.serverId), 0) << "the line was just sent with its fix";

    travel(180);
    EXPECT_EQ(fixesFor(line.serverId), 3) << "standing still with no speed: every minute";

    travel(60, 10.0, true);
    EXPECT_EQ(fixesFor(line.serverId), 3 + 6) << "driving: every 10 seconds";
    const auto now = sharer->nowOf(line.serverId);
    ASSERT_TRUE(now);
    EXPECT_DOUBLE_EQ(now->speed.value_or(0), 10.0);
    const ChatLine* shown = lineOf("u5", line.id);
    // The 60 s drive made 12 moves of 0.001 degrees, so the line should have gone from 51.5 to
    // 51.512.
    EXPECT_NEAR(shown->location->latitude, latitude, 1e-9) << "the line follows the service's answer";

    travel(60, 1.5, true);
    EXPECT_EQ(fixesFor(line.serverId), 9 + 2) << "walking: every 30 seconds";

    control(line.serverId, Json{{"watched", false}});
    // The control changes the service alone, so the sharer gets 30 s of driving in which to learn
    // that nobody watches. The count is read after that, and the 240 s that follow then hold
    // exactly two pauses of 120 s.
    travel(30, 10.0, true);
    const int afterWord = fixesFor(line.serverId);
    EXPECT_FALSE(sharer->anyWatched());
    travel(240, 10.0, true);
    EXPECT_EQ(fixesFor(line.serverId), afterWord + 2) << "nobody watches: every two minutes, whatever the speed";
}

TEST_F(LiveLocationSharerTest, AFixedPaceWithAViewerLinkKeepsItsPace) {
    pace.choose(10s);
    const ChatLine line = sendLive();
    control(line.serverId, Json{{"watched", false}});
    // A link for a message that isn't being shared must have no effect on the share started next.
    sharer->linked(line.serverId + 100, true);
    sharer->start("u5", line, fixAt(51.5));
    // The service says that nobody watches, so this link is all that keeps the 10 second pace: 60
    // s give 6 fixes, where the unwatched pace would give none.
    sharer->linked(line.serverId, true);
    travel(60);
    EXPECT_EQ(fixesFor(line.serverId), 6);
    EXPECT_TRUE(sharer->anyWatched()) << "the link counts as watching";

    sharer->linked(line.serverId, false);
    // Removing the same link twice must do no more than removing it once. The 120 s that follow
    // then bring a single fix, from 6 to 7.
    sharer->linked(line.serverId, false);
    travel(120);
    EXPECT_EQ(fixesFor(line.serverId), 7) << "without the link it slows to every two minutes";
}

TEST_F(LiveLocationSharerTest, TheServiceEndingTheShareEndsItAndItsLineAndOtherFailuresAreTriedAgain) {
    const ChatLine line = sendLive();
    DebugLineCapture lines;
    service.injectFault("POST", QStringLiteral("/api/messages/%1/location").arg(line.serverId), ServiceFault::answer(500).times(1));
    // Started without a fix, the share pushes at once, and that first push meets the injected 500.
    // In the other tests a start with a fix sends nothing until the pause is up.
    sharer->start("u5", line);
    waitForCalls();
    EXPECT_EQ(fixesFor(line.serverId), 0);
    EXPECT_TRUE(lines.contains("live location: ")) << lines.lines().join("\n").toStdString();
    EXPECT_EQ(reloads, 0) << "only a share that was just sent reloads the agreements";
    travel(55);
    EXPECT_EQ(fixesFor(line.serverId, true), 1) << "the failure kept its time: no push before the pause is up";
    travel(5);
    EXPECT_EQ(fixesFor(line.serverId), 1) << "the tick that is due tries again";
    EXPECT_TRUE(sharer->nowOf(line.serverId)) << "the push took a current fix";

    int told = 0;
    QObject::connect(sharer.get(), &Listenable::changed, [&] { ++told; });
    // Only the service knows of the end at this point. The sharer finds out from the 409 that
    // answers its next push, 60 s later, and then ends both the share and the chat's line with a
    // single change signal.
    control(line.serverId, Json{{"end", true}});
    travel(60);
    EXPECT_FALSE(sharer->isSharing(line.serverId));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(liveHere("u5", line));
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/api/messages/%1/location").arg(line.serverId)).last().status, 409);
    // This is 3 by now: the push answered with 500, the accepted one and the one answered with
    // 409. Counting the tries, not just the accepted fixes, shows that the sharer has really gone
    // quiet.
    const int sent = fixesFor(line.serverId, true);
    EXPECT_EQ(fixesFor(line.serverId), 1);
    travel(120);
    EXPECT_EQ(fixesFor(line.serverId, true), sent) << "nothing more is sent";
}

TEST_F(LiveLocationSharerTest, AnEndNoticeEndsOnlyTheLinesItNamesInTheChatWithItsSender) {
    const ChatLine first = sendLive();
    const ChatLine second = sendLive();
    const ChatLine elsewhere = sendLive("u6");
    for (const auto& [key, line] : {std::pair{"u5", first}, std::pair{"u5", second}, std::pair{"u6", elsewhere}})
        sharer->start(key, line, fixAt(51.5));
    // The taker is added before the engine starts, so it is in place for whatever the socket
    // delivers. Returning true marks the message as consumed, which keeps the notice from showing
    // up as a chat line below.
    chat->otherTakers.push_back([this](const ServerMessage& message) { return sharer->takeEnded(message, false); });
    waitForTask(chat->start());
    // Both ends of the connection are waited for, the engine's and the service's, before the
    // notice is posted.
    ASSERT_TRUE(test::waitUntil([&] { return chat->sync().socketOpen() && !service.sockets().open("background").isEmpty(); }));

    ApiClient api(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    // The notice comes from member 5 but also names the share in the chat with member 6. Of the
    // two ids only the first may end, and `second`, which is in the right chat but not named, must
    // go on.
    const QString ended = QStringLiteral(R"(BWLIVE1 {"how":"ended","messageIds":[%1, %2]})").arg(first.serverId).arg(elsewhere.serverId);
    waitForTask(api.post("/test/locations/notice", Json{{"from", 5}, {"to", 7}, {"body", ended.toStdString()}}));
    ASSERT_TRUE(test::waitUntil([&] { return !sharer->isSharing(first.serverId); }));
    EXPECT_FALSE(liveHere("u5", first));
    EXPECT_TRUE(sharer->isSharing(second.serverId));
    EXPECT_TRUE(liveHere("u5", second));
    EXPECT_TRUE(sharer->isSharing(elsewhere.serverId)) << "a notice concerns the chat with its sender only";
    for (const ChatLine& line : chat->conversation("u5")->lines()) EXPECT_FALSE(line.text.contains("BWLIVE1"));

    // From the member's own device the notice names the chat; ids may come as texts.
    ServerMessage own;
    own.body = QStringLiteral(R"(BWLIVE1 {"how":"ended","with":"6","messageIds":["%1"]})").arg(elsewhere.serverId);
    EXPECT_TRUE(sharer->takeEnded(own, true));
    EXPECT_FALSE(sharer->isSharing(elsewhere.serverId));
    ServerMessage unknown;
    unknown.fromUserId = 5;
    // An unknown `how`, an array in place of an object and plain text are not end notices, so each
    // is left unconsumed.
    for (const QString& body : {QStringLiteral(R"(BWLIVE1 {"how":"paused","messageIds":[1]})"), QStringLiteral("BWLIVE1 [1]"),
                                QStringLiteral("BWLIVE1 ended")}) {
        unknown.body = body;
        EXPECT_FALSE(sharer->takeEnded(unknown, false)) << body.toStdString();
    }
    unknown.body = QStringLiteral(R"(BWLIVE1 {"how":"ended"})");
    EXPECT_TRUE(sharer->takeEnded(unknown, false)) << "consumed, though it names nothing";
    EXPECT_TRUE(sharer->isSharing(second.serverId));
}

TEST_F(LiveLocationSharerTest, AFailedStopIsNotUndoneAndIsTriedAgainUntilConfirmed) {
    const ChatLine line = sendLive();
    sharer->start("u5", line, fixAt(51.5));
    const QString path = QStringLiteral("/api/messages/%1/location").arg(line.serverId);
    // Two failures cover the member's own stop and the first repeat, so the third stop is the
    // first one the service accepts.
    service.injectFault("POST", path, ServiceFault::answer(500).times(2));
    bool failed = false;
    try {
        waitForTask(sharer->stop("u5", line));
    } catch (const ApiException&) {
        failed = true;
    }
    EXPECT_TRUE(failed) << "the caller hears of the failure";
    EXPECT_FALSE(sharer->isSharing(line.serverId));
    EXPECT_FALSE(liveHere("u5", line)) << "the member's choice holds here";
    EXPECT_TRUE(sharer->stopPending(line.serverId));
    // The two sides disagree here: the chat shows the share as ended while the service still has
    // it live. The pending stop is what brings them together again.
    EXPECT_TRUE(json::flag(messagestore::find(service, line.serverId)->at("location"), "live"));

    // The service still calls the line live, so a resume that ignored the pending stop would start
    // the share again. A second resume within a minute scans nothing, hence the 60 s between the
    // two calls.
    sharer->resume();
    travel(60);
    sharer->resume();
    EXPECT_FALSE(sharer->isSharing(line.serverId)) << "resume leaves the line alone";
    EXPECT_EQ(stopsFor(line.serverId), 2) << "the stop was tried again and failed again";
    EXPECT_TRUE(sharer->stopPending(line.serverId));
    travel(60);
    EXPECT_EQ(stopsFor(line.serverId), 3);
    EXPECT_FALSE(sharer->stopPending(line.serverId));
    EXPECT_FALSE(json::flag(messagestore::find(service, line.serverId)->at("location"), "live"));
    travel(180);
    EXPECT_EQ(stopsFor(line.serverId), 3) << "a confirmed stop is not sent again";
    EXPECT_EQ(fixesFor(line.serverId), 0);
}

TEST_F(LiveLocationSharerTest, AStopEndsTheOtherSharesWithThatFriendAndAGoneLineCountsAsStopped) {
    const ChatLine first = sendLive();
    const ChatLine second = sendLive();
    const ChatLine elsewhere = sendLive("u6");
    sharer->start("u5", first, fixAt(51.5));
    sharer->start("u5", second, fixAt(51.5));
    sharer->start("u6", elsewhere, fixAt(51.5));
    // Only `first` is named, yet `second` must end too, since one stop covers the shares in that
    // chat. The share with u6 goes on.
    waitForTask(sharer->stop("u5", first));
    EXPECT_FALSE(sharer->isSharing(second.serverId));
    EXPECT_FALSE(liveHere("u5", second));
    EXPECT_TRUE(sharer->isSharing(elsewhere.serverId));

    service.injectFault("POST", QStringLiteral("/api/messages/%1/location").arg(elsewhere.serverId), ServiceFault::answer(404).times(1));
    // Unlike the 500 in the test before, a 404 neither throws to the caller nor leaves a stop
    // pending, because there is no message left to stop.
    waitForTask(sharer->stop("u6", elsewhere));
    EXPECT_FALSE(liveHere("u6", elsewhere));
    EXPECT_FALSE(sharer->stopPending(elsewhere.serverId));
}

TEST_F(LiveLocationSharerTest, ARestartedProcessResumesTheNewestOwnStillLiveLine) {
    const ChatLine older = sendLive();
    const ChatLine newer = sendLive();
    const ChatLine other = sendLive("u6", 60);
    // The lines are written to the store before the engine stops, since the restored engine has to
    // find them there. The old sharer is gone before `chat` is replaced, so it never works with
    // the new engine.
    waitForTask(chat->store().keepNow());
    waitForTask(chat->stop());
    sharer.reset();
    chat = restoredEngine();
    sharer = makeSharer();
    where.next.latitude = 51.6;
    where.next.longitude = -0.2;
    where.next.at = Clock::nowUtc();

    // `start` was never called for these lines, so the new sharer can only choose from what the
    // chat holds. Both lines to u5 are still live and just the newer one is taken up, while u6
    // gets its own share.
    sharer->resume();
    waitForCalls();
    EXPECT_FALSE(sharer->isSharing(older.serverId));
    EXPECT_TRUE(sharer->isSharing(newer.serverId));
    EXPECT_TRUE(sharer->isSharing(other.serverId));
    EXPECT_EQ(fixesFor(newer.serverId), 1) << "a resumed share pushes a current fix at once";
    // The lines were sent at 51.5, so 51.6 shows that the push asked the device for its present
    // place and did not repeat the stored one.
    EXPECT_DOUBLE_EQ(json::numberOr(messagestore::find(service, newer.serverId)->at("location"), "latitude"), 51.6);

    waitForTask(sharer->stop("u5", newer));
    sharer->resume();
    // `older` is still marked live, and with `newer` stopped, a scan at this point could take it
    // up.
    EXPECT_FALSE(sharer->isSharing(older.serverId)) << "a second resume within a minute scans nothing";
}

TEST_F(LiveLocationSharerTest, TheServiceCountsTheTriesThatCouldNotGiveAPlaceItself) {
    // The service needs this entry to take `token-5` as member 5, the friend who reads the
    // location. No sharer is started in this test: the requests go straight to the service.
    service.devices().add(ServiceDevice{QStringLiteral("token-5"), 5, QStringLiteral("50")});
    const ChatLine line = sendLive();
    control(line.serverId, Json{{"withholdFrom", 5}});
    ApiClient api(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
    const QString path = QStringLiteral("/api/messages/%1/location").arg(line.serverId);
    ApiGetOptions reading;
    reading.token = QStringLiteral("token-5");
    EXPECT_EQ(json::text(waitForTask(api.get(path, reading)), "mutual"), "shareToSee");
    EXPECT_FALSE(waitForTask(api.get(path, reading)).contains("latitude"));

    ApiPostOptions asFriend;
    asFriend.token = QStringLiteral("token-5");
    for (int tried = 1; tried <= 3; ++tried) {
        // Each request claims 3 tries but counts as one. If the claimed number were believed, the
        // first answer would already carry the place.
        const Json answer = waitForTask(api.post(path + "/unable", Json{{"tries", 3}}, asFriend));
        EXPECT_EQ(answer.contains("latitude"), tried == 3) << "a named count of 3 does not lift it at try " << tried;
    }
    // Once lifted, the withholding is gone for ordinary reads too, not just from the answer to the
    // third try.
    EXPECT_DOUBLE_EQ(json::numberOr(waitForTask(api.get(path, reading)), "latitude"), 51.5);
}

TEST_F(LiveLocationSharerTest, ALiveLineThatArrivesReloadsTheAgreementsAndGoesToTheFlows) {
    const ChatLine line = sendLive();
    std::vector<QString> handed;
    LiveLineArrival::answered = [&](const QString& key, const ChatLine& arrived) { handed.push_back(key + ":" + arrived.id); };
    ServerMessage message;
    // The message carries the service id of a line that the chat already holds, which is how the
    // arrival finds the line to hand on.
    message.id = line.serverId;
    message.location = MessageLocation{};
    int reloaded = 0;
    const auto reload = [&] { ++reloaded; };

    liveLineArrived(*chat, QStringLiteral("u5"), message, reload);
    EXPECT_EQ(reloaded, 0) << "a fixed place is not a live location";
    EXPECT_TRUE(handed.empty());

    message.location->live = true;
    liveLineArrived(*chat, QStringLiteral("u5"), message, reload);
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(handed, (std::vector<QString>{QStringLiteral("u5:") + line.id}));

    // No line has this id, so there is nothing to hand on and `handed` stays at one entry while
    // the reload still happens.
    message.id = line.serverId + 1000;
    liveLineArrived(*chat, QStringLiteral("u5"), message, reload);
    EXPECT_EQ(reloaded, 2) << "the agreements reload even when the chat has no such line";
    EXPECT_EQ(handed.size(), 1u);
    // The hook is shared by the whole process and refers to the local `handed`, so leaving it set
    // would let a later arrival write to a vector that is gone. The checks above are all
    // `EXPECT`s, which don't leave the test early; an `ASSERT` that failed would skip this line.
    LiveLineArrival::answered = nullptr;
}
