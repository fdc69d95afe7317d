// A real call end to end: two drivers, each with its call engine on GStreamer's webrtcbin (test
// sources, ICE on 127.0.0.1 only, no STUN), place and answer a voice call through the test
// service, talk, restart the connection, hang up, and log the call; a call recorded on one
// side, whose recording reaches both chats when it ends; and calls through a relay server of
// the test's own (coturn) with the drivers' connections offering relay candidates alone: over
// UDP and over TCP, and up each rung of the connect ladder to giving up.
#include "chat_advanced/test/turn_server.h"
#include "driver_process.h"
#include "process_wait.h"
#include "service_process.h"
#include "spoken_sound.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

qint64 startCalling(DriverProcess& driver, const QString& handle, const QString& media = QString()) {
    driver.send("call_media " + media);
    if (!driver.waitForEvent("call_media")) return 0;
    const Json member{{"email", (handle + "@example.com").toStdString()},
                      {"name", handle.toStdString()},
                      {"password", ("pw of " + handle).toStdString()},
                      {"handle", handle.toStdString()}};
    driver.send("signup " + json::dump(member));
    const auto signedIn = driver.waitForEvent("signed_in");
    const qint64 userId = signedIn ? json::integerOr(*signedIn, "userId") : 0;
    if (userId == 0) return 0;
    driver.send("chat_start");
    const auto started = driver.waitForEvent("chat_started");
    if (!started || !json::flag(*started, "syncing")) return 0;
    // A call to a member whose device list is not published yet is refused: wait for ours.
    driver.send("keys");
    const auto keys = driver.waitForEvent("keys");
    if (!keys || !json::flag(*keys, "hasAccountKeys")) return 0;
    return userId;
}

// The answer to `command` (its event `name`) once `wanted` holds for it, asked again until
// `limit`. The call's media run in real time in the drivers, and a loaded machine connects and
// rebuilds them slowly: the limit only bounds a call that never gets there.
std::optional<Json> askUntil(DriverProcess& driver, const QString& command, const QString& name,
                             const std::function<bool(const Json&)>& wanted, std::chrono::milliseconds limit = 20s) {
    std::optional<Json> answer;
    bool unanswered = false;
    const bool held = pollUntil(
        [&] {
            driver.send(command);
            answer = driver.waitForAnswer(name);
            unanswered = !answer;
            return unanswered || wanted(*answer);
        },
        limit);
    if (!held || unanswered) return std::nullopt;
    return answer;
}

std::optional<Json> callOnceIt(DriverProcess& driver, const std::function<bool(const Json&)>& wanted,
                               std::chrono::milliseconds limit = 20s) {
    return askUntil(driver, "call_state", "call_state", wanted, limit);
}

bool connectedWithControl(const Json& state) {
    return json::text(state, "phase") == "connected" && json::flag(state, "control");
}

// Audio received, read again until it has grown past `above`.
std::optional<qint64> audioAbove(DriverProcess& driver, qint64 above) {
    const auto stats = askUntil(driver, "call_stats", "call_stats",
                                [above](const Json& read) { return json::integerOr(read, "audioBytesReceived") > above; });
    if (!stats) return std::nullopt;
    return json::integerOr(*stats, "audioBytesReceived");
}

// The far side's level as `driver` reads it (before its playback volume), once `wanted` holds.
bool farLevelOnceIt(DriverProcess& driver, const std::function<bool(double)>& wanted) {
    return askUntil(driver, "call_stats", "call_stats", [&wanted](const Json& read) {
               return read.contains("farLevel") && read["farLevel"].is_number() && wanted(read["farLevel"].get<double>());
           }).has_value();
}

TEST(CallMediaEndToEnd, AVoiceCallConnectsOnLoopbackTalksRestartsAndIsLogged) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    ASSERT_TRUE(service.start());
    QTemporaryDir homeA, homeB;
    DriverProcess a(VELTO_CLIENT_DRIVER), b(VELTO_CLIENT_DRIVER);
    ASSERT_TRUE(a.start(service.baseUrl(), homeA.path()));
    ASSERT_TRUE(b.start(service.baseUrl(), homeB.path()));
    const qint64 aId = startCalling(a, "ada");
    const qint64 bId = startCalling(b, "bea");
    ASSERT_GT(aId, 0) << a.eventLog() << a.standardError().constData();
    ASSERT_GT(bId, 0) << b.eventLog() << b.standardError().constData();

    a.send(QStringLiteral(R"(call_place {"to": %1, "name": "Bea", "video": false})").arg(bId));
    const auto placed = a.waitForEvent("call_placed");
    ASSERT_TRUE(placed) << a.eventLog() << a.standardError().constData();
    const QString callId = json::text(*placed, "callId");
    ASSERT_TRUE(callOnceIt(b, [](const Json& state) { return json::text(state, "phase") == "ringing"; }))
        << b.eventLog() << b.standardError().constData();

    b.send("call_accept");
    ASSERT_TRUE(b.waitForEvent("call_accepted"));
    const auto upA = callOnceIt(a, connectedWithControl);
    const auto upB = callOnceIt(b, connectedWithControl);
    ASSERT_TRUE(upA && upB) << a.eventLog() << a.standardError().constData() << b.standardError().constData();
    // Both sides count the call's length in wall time from when it connected, before now.
    const QDeadlineTimer aSecondConnected(std::chrono::milliseconds(1200));
    EXPECT_EQ(json::text(*upA, "status"), "Connected directly");
    EXPECT_EQ(json::text(*upB, "status"), "Connected directly");

    // Audio flows both ways, over the loopback address.
    const auto heardByA = audioAbove(a, 0);
    const auto heardByB = audioAbove(b, 0);
    ASSERT_TRUE(heardByA && heardByB);
    EXPECT_TRUE(audioAbove(a, *heardByA));
    EXPECT_TRUE(audioAbove(b, *heardByB));
    a.send("call_stats");
    const auto route = a.waitForEvent("call_stats");
    ASSERT_TRUE(route);
    EXPECT_EQ(json::text(*route, "route"), "127.0.0.1 host");

    // A restart rebuilds both ends, and the control channel opens again on both.
    b.send("call_stats");
    const auto beforeRestart = b.waitForEvent("call_stats");
    ASSERT_TRUE(beforeRestart);
    const qint64 buildsBefore = json::integerOr(*beforeRestart, "builds");
    a.send("call_restart");
    ASSERT_TRUE(a.waitForEvent("call_restarted"));
    // Each side tells when its part of the restart is done: the callee once its answer went out,
    // the caller once that answer is set.
    for (DriverProcess* side : {&b, &a}) {
        EXPECT_TRUE(side->waitForEvent("call_restart_done", 120s))
            << "a side did not complete the restart" << side->eventLog() << side->standardError().constData();
    }
    const auto rebuilt = askUntil(b, "call_stats", "call_stats",
                                  [&](const Json& read) { return json::integerOr(read, "builds") > buildsBefore; });
    EXPECT_TRUE(rebuilt) << "the callee's connection was not rebuilt" << b.standardError().constData();
    EXPECT_TRUE(callOnceIt(a, connectedWithControl)) << a.standardError().constData();
    EXPECT_TRUE(callOnceIt(b, connectedWithControl)) << b.standardError().constData();
    EXPECT_TRUE(audioAbove(b, 0));
    EXPECT_TRUE(audioAbove(a, 0));

    // The hang-up reaches the other side.
    // A call of a second or more, so its length shows: the restart has mostly taken longer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return aSecondConnected.hasExpired(); }, 5000));
    a.send("call_hang_up");
    const auto hungUp = a.waitForEvent("call_hung_up");
    ASSERT_TRUE(hungUp);
    EXPECT_EQ(json::text(*hungUp, "outcome"), "completed");
    const auto ended = callOnceIt(b, [](const Json& state) { return json::text(state, "phase") == "ended"; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(json::text(*ended, "status"), "Call ended.");
    EXPECT_EQ(json::text(*ended, "outcome"), "completed");

    // One record from each side at the service, and a call line in each chat.
    std::map<qint64, Json> records;
    const bool logged = QTest::qWaitFor([&] {
        records.clear();
        const Json log = service.read("/test/calls/log");  // named: a range-for keeps no temporary alive
        for (const Json& record : log["records"])
            if (json::text(record, "callId") == callId) records[json::integerOr(record, "userId")] = record;
        return records.size() >= 2;
    }, 10000);
    ASSERT_TRUE(logged) << records.size() << " records";
    ASSERT_EQ(records.size(), 2u);
    for (const auto& [userId, record] : records) {
        EXPECT_EQ(json::text(record, "outcome"), "completed");
        EXPECT_GE(json::integerOr(record, "durationSeconds"), 1);
        EXPECT_TRUE(record.contains("connectedAt"));
        EXPECT_FALSE(json::flag(record, "video"));
        EXPECT_EQ(json::flag(record, "outgoing"), userId == aId);
        EXPECT_EQ(json::integerOr(record, "peerUserId"), userId == aId ? bId : aId);
    }
    const QString lineOfA = QStringLiteral(R"(call_line {"callId": "%1", "with": %2})").arg(callId).arg(bId);
    const QString lineOfB = QStringLiteral(R"(call_line {"callId": "%1", "with": %2})").arg(callId).arg(aId);
    const auto found = [](const Json& line) { return json::flag(line, "found"); };
    const auto atA = askUntil(a, lineOfA, "call_line", found);
    const auto atB = askUntil(b, lineOfB, "call_line", found);
    ASSERT_TRUE(atA && atB);
    static const QRegularExpression length(QStringLiteral(", \\d+:\\d\\d$"));
    EXPECT_TRUE(json::text(*atA, "text").startsWith("Outgoing Velto call, ")) << json::text(*atA, "text").toStdString();
    EXPECT_TRUE(json::text(*atB, "text").startsWith("Incoming Velto call, ")) << json::text(*atB, "text").toStdString();
    EXPECT_TRUE(length.match(json::text(*atA, "text")).hasMatch());
    EXPECT_TRUE(json::flag(*atA, "notice"));

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0);
    EXPECT_EQ(b.waitForExit(), 0);
}

// A and B in a connected voice call on loopback, each with audio received; A says a sentence
// over and over, B is silent.
struct ConnectedCall {
    const QString sentence = QStringLiteral("The orange garden needs water before the summer evening.");
    ServiceProcess service{VELTO_TEST_SERVICE};
    QTemporaryDir speech, homeA, homeB;
    DriverProcess a{VELTO_CLIENT_DRIVER}, b{VELTO_CLIENT_DRIVER};
    qint64 aId = 0, bId = 0;

    ::testing::AssertionResult start() {
        if (!service.start()) return ::testing::AssertionFailure() << "no test service";
        if (!a.start(service.baseUrl(), homeA.path()) || !b.start(service.baseUrl(), homeB.path()))
            return ::testing::AssertionFailure() << "no drivers";
        // The sentence over and over, for longer than the call.
        if (!testing::speak(sentence, speech.filePath("once.wav"))) return ::testing::AssertionFailure() << "no espeak-ng";
        if (QProcess::execute(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-stream_loop", "30", "-i", speech.filePath("once.wav"),
                                                         "-c", "copy", speech.filePath("speech.wav")}) != 0)
            return ::testing::AssertionFailure() << "no ffmpeg";
        aId = startCalling(a, "ada", QStringLiteral(R"({"speech": "%1"})").arg(speech.filePath("speech.wav")));
        bId = startCalling(b, "bea", QStringLiteral(R"({"silent": true})"));
        if (aId <= 0 || bId <= 0) return ::testing::AssertionFailure() << a.eventLog() << b.eventLog();
        a.send(QStringLiteral(R"(call_place {"to": %1, "name": "Bea", "video": false})").arg(bId));
        if (!a.waitForEvent("call_placed")) return ::testing::AssertionFailure() << a.standardError().constData();
        if (!callOnceIt(b, [](const Json& state) { return json::text(state, "phase") == "ringing"; }))
            return ::testing::AssertionFailure() << "B never rang" << b.standardError().constData();
        b.send("call_accept");
        if (!b.waitForEvent("call_accepted") || !callOnceIt(a, connectedWithControl) || !callOnceIt(b, connectedWithControl))
            return ::testing::AssertionFailure() << a.standardError().constData() << b.standardError().constData();
        if (!audioAbove(a, 0) || !audioAbove(b, 0)) return ::testing::AssertionFailure() << "no audio";
        return ::testing::AssertionSuccess();
    }
};

// A records: B is told at once, both sounds are kept across a restart, and when A hangs up
// the part (both sides mixed by ffmpeg) goes into the chat, captioned with its length, and its
// words are written down.
TEST(CallMediaEndToEnd, ARecordedCallReachesTheChatAsOneMixedPart) {
    ConnectedCall call;
    ASSERT_TRUE(call.start());
    DriverProcess& a = call.a;
    DriverProcess& b = call.b;

    a.send("call_record");
    const auto recording = a.waitForEvent("call_recorded");
    ASSERT_TRUE(recording) << a.standardError().constData();
    ASSERT_TRUE((*recording)["error"].is_null()) << json::text(*recording, "error").toStdString();
    EXPECT_TRUE(callOnceIt(a, [](const Json& state) { return json::flag(state, "recordingHere"); }));
    EXPECT_TRUE(callOnceIt(b, [](const Json& state) { return json::flag(state, "theyRecord"); }));
    a.send("call_record");  // one recording at a time
    const auto second = a.waitForEvent("call_recorded");
    ASSERT_TRUE(second);
    EXPECT_FALSE((*second)["error"].is_null());

    const auto heard = audioAbove(b, 0);
    ASSERT_TRUE(heard);
    ASSERT_TRUE(audioAbove(b, *heard + 8000));  // a second or more of sound
    a.send("call_restart");
    ASSERT_TRUE(a.waitForEvent("call_restarted"));
    EXPECT_TRUE(callOnceIt(a, connectedWithControl)) << a.standardError().constData();
    EXPECT_TRUE(audioAbove(a, 0));
    // B hears A's sentence after the restart, and silence while A is muted.
    const auto speaking = [](double level) { return level > 0.03; };
    const auto silent = [](double level) { return level < 0.002; };
    EXPECT_TRUE(farLevelOnceIt(b, speaking));
    a.send(R"(call_mute {"on": true})");
    ASSERT_TRUE(a.waitForEvent("call_muted"));
    EXPECT_TRUE(farLevelOnceIt(b, silent));
    a.send(R"(call_mute {"on": false})");
    ASSERT_TRUE(a.waitForEvent("call_muted"));
    EXPECT_TRUE(farLevelOnceIt(b, speaking));
    a.send("call_hang_up");
    ASSERT_TRUE(a.waitForEvent("call_hung_up"));
    EXPECT_TRUE(callOnceIt(b, [](const Json& state) { return !json::flag(state, "theyRecord"); }));

    const auto sentOne = [](const Json& read) { return read["recordings"].size() >= 1; };
    const auto atA = askUntil(a, QStringLiteral(R"(call_recordings {"with": %1})").arg(call.bId), "call_recordings", sentOne, 60s);
    const auto atB = askUntil(b, QStringLiteral(R"(call_recordings {"with": %1})").arg(call.aId), "call_recordings", sentOne, 30s);
    ASSERT_TRUE(atA && atB) << a.standardError().constData();
    ASSERT_EQ((*atA)["recordings"].size(), 1u);  // mixed into one part
    const Json& part = (*atA)["recordings"][0];
    static const QRegularExpression name(QStringLiteral("^call-recording-\\d+-1\\.[a-z0-9]+$"));
    EXPECT_TRUE(name.match(json::text(part, "name")).hasMatch()) << json::text(part, "name").toStdString();
    EXPECT_TRUE(json::flag(part, "fromMe"));
    EXPECT_GT(json::integerOr(part, "bytes"), 2000);
    static const QRegularExpression caption(QStringLiteral("^Call recording · 0:0\\d$"));
    EXPECT_TRUE(caption.match(json::text(part, "text")).hasMatch()) << json::text(part, "text").toStdString();
    EXPECT_EQ(json::text((*atB)["recordings"][0], "name"), json::text(part, "name"));
    EXPECT_FALSE(json::flag((*atB)["recordings"][0], "fromMe"));
    const auto written = askUntil(
        a, QStringLiteral(R"(call_recordings {"with": %1})").arg(call.bId), "call_recordings",
        [](const Json& read) { return !json::text(read["recordings"][0], "transcript").isEmpty(); }, 90s);
    ASSERT_TRUE(written) << a.standardError().right(3000).constData();
    // The recording takes A's side from A's own microphone as sent (B's side is silent), and the
    // on-device model hears it through the mix loosely, worse on a busy machine, where it may
    // catch other words of the sentence than on a quiet one: two of its seven words show that A's
    // voice is what was transcribed.
    const QString words = json::text((*written)["recordings"][0], "transcript");
    const QStringList sentenceWords{"orange", "garden", "needs", "water", "before", "summer", "evening"};
    EXPECT_THAT(testing::missingWords(words, sentenceWords), ::testing::SizeIs(::testing::Le(sentenceWords.size() - 2)))
        << words.toStdString();

    a.send("quit");
    b.send("quit");
    EXPECT_EQ(a.waitForExit(), 0) << a.standardError().right(3000).constData();
    EXPECT_EQ(b.waitForExit(), 0) << b.standardError().right(3000).constData();
}


// A and B with the test tone, each ready to call, and the service handing out credentials for
// a relay server of the test's own, reached over UDP or, `tcpOnly`, over TCP alone.
struct RelayCall {
    explicit RelayCall(bool tcpOnly = false) : turn(tcpOnly) {}

    // `mediaA` and `mediaB`: each side's "call_media" options.
    ::testing::AssertionResult start(const QString& mediaA, const QString& mediaB) {
        if (!turn.start()) return ::testing::AssertionFailure() << "no relay server: " << turn.output.constData();
        if (!service.start()) return ::testing::AssertionFailure() << "no test service";
        if (!service.control("/test/calls/relay", Json{{"turnPort", turn.port}, {"transport", turn.tcpOnly ? "tcp" : "udp"}}))
            return ::testing::AssertionFailure() << "the relay was not set";
        if (!a.start(service.baseUrl(), homeA.path()) || !b.start(service.baseUrl(), homeB.path()))
            return ::testing::AssertionFailure() << "no drivers";
        aId = startCalling(a, "ada", mediaA);
        bId = startCalling(b, "bea", mediaB);
        if (aId <= 0 || bId <= 0) return ::testing::AssertionFailure() << a.eventLog() << b.eventLog();
        return ::testing::AssertionSuccess();
    }
    // A calls B, and B answers.
    ::testing::AssertionResult placeAndAnswer() {
        a.send(QStringLiteral(R"(call_place {"to": %1, "name": "Bea", "video": false})").arg(bId));
        if (!a.waitForEvent("call_placed")) return ::testing::AssertionFailure() << a.standardError().constData();
        if (!callOnceIt(b, [](const Json& state) { return json::text(state, "phase") == "ringing"; }))
            return ::testing::AssertionFailure() << "B never rang" << b.standardError().constData();
        b.send("call_accept");
        if (!b.waitForEvent("call_accepted")) return ::testing::AssertionFailure() << b.standardError().constData();
        return ::testing::AssertionSuccess();
    }
    std::string logs() const {
        return "A: " + std::string(a.standardError().right(3000).constData()) + "\nB: " +
               std::string(b.standardError().right(3000).constData()) + "\nrelay: " + turn.output.right(2000).toStdString();
    }
    void quit() {
        a.send("quit");
        b.send("quit");
        EXPECT_EQ(a.waitForExit(), 0);
        EXPECT_EQ(b.waitForExit(), 0);
    }

    test::TurnServer turn;
    ServiceProcess service{VELTO_TEST_SERVICE};
    QTemporaryDir homeA, homeB;
    DriverProcess a{VELTO_CLIENT_DRIVER}, b{VELTO_CLIENT_DRIVER};
    qint64 aId = 0, bId = 0;
};

const QString relayAlone = QStringLiteral(R"({"relayOnly": true})");
constexpr std::chrono::seconds rungs{50};  // each rung of the ladder waits 12 s before the next

bool connected(const Json& state) { return json::text(state, "phase") == "connected"; }

// The technique of the call's selected pair once it has one.
QString techniqueOf(DriverProcess& driver) {
    const auto stats = askUntil(driver, "call_stats", "call_stats",
                                [](const Json& read) { return !json::text(read, "technique").isEmpty(); });
    return stats ? json::text(*stats, "technique") : QString();
}

// Through the relay alone, over UDP or TCP: the call connects with that technique on both
// sides, and each side hears the other's tone.
TEST(CallRelayEndToEnd, ACallThroughTheRelayServerAloneOverUdpAndOverTcp) {
    if (!test::haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    for (const bool tcpOnly : {false, true}) {
        SCOPED_TRACE(tcpOnly ? "over TCP" : "over UDP");
        RelayCall call(tcpOnly);
        ASSERT_TRUE(call.start(relayAlone, relayAlone));
        ASSERT_TRUE(call.placeAndAnswer());
        ASSERT_TRUE(callOnceIt(call.a, connectedWithControl, 30s)) << call.logs();
        ASSERT_TRUE(callOnceIt(call.b, connectedWithControl, 30s)) << call.logs();
        for (DriverProcess* side : {&call.a, &call.b}) {
            EXPECT_EQ(techniqueOf(*side).toStdString(), tcpOnly ? "relay-tcp" : "relay-udp");
            EXPECT_TRUE(farLevelOnceIt(*side, [](double level) { return level > 0.01; })) << call.logs();
        }
        call.quit();
    }
}

// A's stored route says direct, so its first attempt offers no relay and, with A offering
// relay candidates alone, cannot connect; after 12 s without progress the restart with every
// kind of address connects through the relay.
TEST(CallRelayEndToEnd, AStalledDirectAttemptConnectsThroughTheEveryWayRestart) {
    if (!test::haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    RelayCall call;
    ASSERT_TRUE(call.start(relayAlone, QString()));
    ASSERT_TRUE(call.service.control("/test/calls/route",
                                     Json{{"member", call.aId}, {"peer", call.bId}, {"direct", true}, {"source", "pair"}}));
    call.a.send(QStringLiteral(R"(call_route {"with": %1})").arg(call.bId));
    const auto route = call.a.waitForEvent("call_route");
    ASSERT_TRUE(route);
    ASSERT_EQ(json::text(*route, "route"), "direct");
    ASSERT_TRUE(call.placeAndAnswer());
    ASSERT_TRUE(callOnceIt(call.a, connected, rungs)) << call.logs();
    ASSERT_TRUE(callOnceIt(call.b, connected, 20s)) << call.logs();
    EXPECT_EQ(techniqueOf(call.a).toStdString(), "relay-udp");
    call.a.send("call_stats");
    const auto stats = call.a.waitForEvent("call_stats");
    ASSERT_TRUE(stats);
    EXPECT_GE(json::integerOr(*stats, "builds"), 2);  // the restart built the connection again
    call.quit();
}

// The relay list comes 5 s late, so the first attempt goes without relays after its 3 s wait
// and stalls; the relay-only restart waits for the list and connects through the relay,
// "Connecting through the server…" meanwhile.
TEST(CallRelayEndToEnd, ASlowRelayListIsWaitedForByTheRelayOnlyRestart) {
    if (!test::haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    RelayCall call;
    ASSERT_TRUE(call.start(relayAlone, relayAlone));
    ASSERT_TRUE(call.service.control("/test/fault",
                                     Json{{"method", "GET"}, {"path", "/api/calls/relay"}, {"kind", "delay"}, {"ms", 5000}, {"count", 1}}));
    ASSERT_TRUE(call.placeAndAnswer());
    EXPECT_TRUE(callOnceIt(call.a, [](const Json& state) { return json::text(state, "status") == "Connecting through the server…"; }, rungs))
        << call.logs();
    ASSERT_TRUE(callOnceIt(call.a, connected, rungs)) << call.logs();
    ASSERT_TRUE(callOnceIt(call.b, connected, 20s)) << call.logs();
    EXPECT_EQ(techniqueOf(call.a).toStdString(), "relay-udp");
    call.a.send("call_stats");
    const auto stats = call.a.waitForEvent("call_stats");
    ASSERT_TRUE(stats);
    EXPECT_GE(json::integerOr(*stats, "builds"), 2);  // connected by the restart, not the first attempt
    call.quit();
}

// With the relay server stopped before the call, every rung stalls: A gives up with the
// sentence that says so, B takes A's bye "failed", and both end the call as failed.
TEST(CallRelayEndToEnd, WithTheRelayServerStoppedTheCallFailsOnBothSides) {
    if (!test::haveTurnServer()) GTEST_SKIP() << "coturn is not installed";
    RelayCall call;
    ASSERT_TRUE(call.start(relayAlone, relayAlone));
    call.turn.stop();
    ASSERT_TRUE(call.placeAndAnswer());
    const std::pair<DriverProcess*, QString> sides[] = {
        {&call.a, QStringLiteral("The call could not connect, directly or through the server.")},
        {&call.b, QStringLiteral("The call could not connect.")}};
    for (const auto& [side, sentence] : sides) {
        const auto ended = callOnceIt(*side, [](const Json& state) { return json::text(state, "phase") == "ended"; }, rungs);
        ASSERT_TRUE(ended) << call.logs();
        EXPECT_EQ(json::text(*ended, "status").toStdString(), sentence.toStdString());
        EXPECT_EQ(json::text(*ended, "outcome").toStdString(), "failed");
    }
    call.quit();
}

}  // namespace
}  // namespace velto
