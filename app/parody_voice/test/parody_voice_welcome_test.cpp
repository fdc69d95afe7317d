// Greetings of new members against the test service: who is greeted, the upload's form, and
// the counting of failures, with the watch finding the voice service up.
#include "parody_voice_fixture.h"

#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "platform/src/json.h"
#include "service_fault.h"

namespace velto::testing_support {
namespace {

using namespace std::chrono_literals;

// Drives the test service through its own control paths, and runs the watch one round at a time so
// that the calls of each round can be counted.
class ParodyVoiceWelcomeTest : public ParodyVoiceTest {
protected:
    Json control(const QString& path, const Json& body) {
        ApiClient client(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        auto answer = finish(client.post(path, body));
        // A failed call gives a null value here, so a set-up that went wrong shows up in the
        // checks that follow it.
        return answer->value.value_or(Json());
    }
    Json greeted() {
        ApiClient client(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        auto answer = finish(client.get(QStringLiteral("/test/welcome/greeted")));
        return answer->value.value_or(Json());
    }
    // Replaces the list of members waiting to be greeted. It stays as set until the next call,
    // whatever has been greeted since, unless the service itself changes it.
    void pending(Json list) { control(QStringLiteral("/test/welcome/pending"), Json{{"pending", std::move(list)}}); }
    int greetCalls(qint64 id) const { return callsTo("POST", QStringLiteral("/api/welcome/%1/greet").arg(id)); }
    // One watch, and the jobs it queued.
    void pass() {
        const int before = callsTo("GET", QStringLiteral("/api/welcome/pending"));
        time.advance(ParodyVoice::watchEvery);
        // Both halves are needed. The add-on is still idle just before the watch begins, so
        // idleness alone would end the wait too early, and a new call alone would end it before
        // the greetings were sent.
        settle([&] { return callsTo("GET", QStringLiteral("/api/welcome/pending")) > before && addOn->isIdle(); }, 5s,
               100ms);
    }
};

// Of the six entries only 501 is usable. The others have an id given as text, a blank name, no
// object at all, no name, and an id that is not whole; each is passed over without stopping the
// rest.
TEST_F(ParodyVoiceWelcomeTest, NamedMembersAreGreetedWithThreeClips) {
    pending(Json::parse(R"([{"userId": 501, "name": "  Ana  "}, {"userId": "502", "name": "Bo"},
                           {"userId": 503, "name": "   "}, 7, {"userId": 504}, {"userId": 5.5, "name": "Cy"}])"));
    make();
    pass();
    const Json all = greeted();
    ASSERT_EQ(all.size(), 1u) << all.dump();
    const Json& ana = all["501"];
    // The service's record of the upload is checked first, then the raw bytes, so an error in the
    // form is caught even where the service reads it leniently.
    EXPECT_TRUE(QString::fromStdString(ana["contentType"].get<std::string>())
                    .contains(QRegularExpression(QStringLiteral("^multipart/form-data; boundary=velto-\\d{16}$"))));
    const Json& parts = ana["parts"];
    ASSERT_EQ(parts.size(), 3u);
    const QStringList names{"hello", "anyway", "thatsRight"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(json::text(parts[i], "disposition"),
                  QStringLiteral("form-data; name=\"%1\"; filename=\"%1.mp3\"").arg(names[i]));
        EXPECT_EQ(json::text(parts[i], "type"), QStringLiteral("audio/mpeg"));
        // The clips are kept by the service as base64 text, so they are decoded before being
        // compared with the tone.
        EXPECT_EQ(QByteArray::fromBase64(json::text(parts[i], "bytes").toLatin1()), voice.tone());
    }
    QStringList spoken;
    for (const auto& say : says()) spoken.append(json::text(json::parse(say.body).value_or(Json()), "text"));
    // Three separate say requests, in the order of the form's parts, each with the name trimmed of
    // its blanks.
    EXPECT_EQ(spoken, QStringList({"Hello Ana.", "Anyway, Ana.", "That's right Ana."}));

    const QList<LoggedRequest> uploads = service.requestsTo("POST", "/api/welcome/501/greet");
    ASSERT_EQ(uploads.size(), 1);
    const LoggedRequest& upload = uploads.first();
    QByteArray authorization;
    // Header names do not depend on case, so they are compared without it.
    for (const auto& [name, value] : upload.headers)
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) authorization = value;
    EXPECT_EQ(authorization, "Bearer " + account->account()->deviceToken.toUtf8());
    // The pattern above allows just one equals sign, so the last piece is the whole boundary.
    const QByteArray boundary = QByteArray::fromStdString(ana["contentType"].get<std::string>()).split('=').last();
    EXPECT_TRUE(upload.body.startsWith("--" + boundary +
                                       "\r\nContent-Disposition: form-data; name=\"hello\"; filename=\"hello.mp3\"\r\n"
                                       "Content-Type: audio/mpeg\r\n\r\n"));
    // The closing boundary carries two more dashes than the opening one; without them a reader
    // would take the form as cut short.
    EXPECT_TRUE(upload.body.endsWith("\r\n--" + boundary + "--\r\n"));
    // The stated length must match the body as sent, or the receiver would cut it off or wait for
    // more.
    EXPECT_EQ(QByteArray::fromStdString(ana["length"].get<std::string>()), QByteArray::number(upload.body.size()));

    EXPECT_TRUE(logHas(QStringLiteral("new account 501 (\"Ana\"): named greeting queued")));
    EXPECT_TRUE(logHas(QStringLiteral("  name clips made for 501: %1 bytes MP3 in ").arg(3 * voice.tone().size())));
    EXPECT_TRUE(logHas(QStringLiteral("  named greeting for 501: 200 {\"ok\":true}, ")));
    EXPECT_FALSE(logHas(QStringLiteral("new account 502")));
}

// The answer 409 means that the member was greeted before, which is the state wanted, so it must
// not raise his count of failures.
TEST_F(ParodyVoiceWelcomeTest, AnAnswerOf409CountsAsDone) {
    pending(Json::parse(R"([{"userId": 501, "name": "Ana"}])"));
    make();
    pass();
    pass();  // still listed: greeted again, and the service says he already was
    // The list still holds him, so the second round greets him again; the add-on relies on the
    // service to refuse the repeat.
    EXPECT_EQ(greetCalls(501), 2);
    EXPECT_TRUE(logHas(QStringLiteral("  named greeting for 501: 409 {\"error\":\"already greeted\"}, ")));
    EXPECT_FALSE(logHas(QStringLiteral("FAILED")));
}

// The second watch finds the same member while his clips are still being made. He must be
// recognised as queued already, or he would get two greetings.
TEST_F(ParodyVoiceWelcomeTest, AMemberIsQueuedOnceWhileHisGreetingWaits) {
    pending(Json::parse(R"([{"userId": 501, "name": "Ana"}])"));
    // Slows each of the three clips so that the greeting is still under way when the second watch
    // comes.
    voice.faults.sayDelayMs = 400;
    make();
    time.advance(ParodyVoice::watchEvery);
    ASSERT_TRUE(settle([&] { return logHas(QStringLiteral("named greeting queued")); }, 1s, 100ms));
    time.advance(ParodyVoice::watchEvery);
    // Waits until the second list has been asked for; without that, a single greeting would prove
    // nothing.
    ASSERT_TRUE(settle([&] { return callsTo("GET", QStringLiteral("/api/welcome/pending")) == 2; }, 1s, 100ms));
    ASSERT_TRUE(settle([&] { return addOn->isIdle(); }, 10s, 100ms));
    EXPECT_EQ(log().count(QStringLiteral("named greeting queued")), 1);
    EXPECT_EQ(greetCalls(501), 1);
}

// Failures are counted for each member across the watches. Each round makes one try, so the first
// five rounds call the service and the last two leave him alone.
TEST_F(ParodyVoiceWelcomeTest, AMemberIsSkippedAfterFiveFailures) {
    pending(Json::parse(R"([{"userId": 501, "name": "Ana"}])"));
    control(QStringLiteral("/test/welcome/fail"), Json{{"status", 500}});
    make();
    for (int i = 0; i < 7; ++i) pass();
    EXPECT_EQ(greetCalls(501), 5);
    EXPECT_TRUE(logHas(QStringLiteral("  named greeting FAILED for 501 (try 1): greet 500: {\"error\":\"greetings are failing\"}")));
    EXPECT_TRUE(logHas(QStringLiteral("  named greeting FAILED for 501 (try 5): ")));
    EXPECT_FALSE(logHas(QStringLiteral("(try 6)")));
}

// Text where the list should be is logged and ends that round only; the next watch asks again.
TEST_F(ParodyVoiceWelcomeTest, APendingListThatIsNotAListEndsThePass) {
    control(QStringLiteral("/test/welcome/pending"), Json{{"pending", "everyone"}});
    make();
    pass();
    EXPECT_TRUE(logHas(QStringLiteral("who to greet not read: the pending members are not a list")));
    // An object without the list counts as nobody waiting, not as an error, which is why the
    // message stays at one.
    control(QStringLiteral("/test/welcome/pending"), Json::object());  // none listed
    pass();
    EXPECT_EQ(log().count(QStringLiteral("who to greet not read")), 1);
    EXPECT_TRUE(says().isEmpty());
}

}  // namespace
}  // namespace velto::testing_support

namespace velto::testing_support {
namespace {

using namespace std::chrono_literals;

// One watch may outlast the time between two. The next is then left out, not run beside it, and
// watching resumes once the slow one has ended.
TEST_F(ParodyVoiceTest, AWatchThatIsStillRunningIsNotStartedAgain) {
    // The hour is far longer than this test moves the clock, so the call stays open until it is
    // released below.
    service.injectFault("GET", "/api/welcome/pending", ServiceFault::delayed(std::chrono::hours(1)));
    make();
    time.advance(ParodyVoice::watchEvery);
    // Waits in real time, without moving the virtual clock, so that no second watch can fall due
    // yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.heldCalls() == 1; }, 5000));
    EXPECT_EQ(healthChecks(), 1);
    time.advance(ParodyVoice::watchEvery + 1s);  // past the next watch: the list is still being asked for
    // Gives events one short turn and leaves the clock where it is.
    settle([] { return false; }, 0ms);
    EXPECT_EQ(healthChecks(), 1);
    // The fault is lifted before the held call is answered, so the later watch gets its list
    // without delay.
    service.clearFaults();
    service.answerDelayed();
    ASSERT_TRUE(settle([&] { return addOn->isIdle(); }, 30s, 100ms));
    const int before = healthChecks();
    time.advance(ParodyVoice::watchEvery);
    // A new health check shows that the mark of a running watch was cleared when the slow one
    // finished.
    EXPECT_TRUE(settle([&] { return healthChecks() > before; }, 1s, 100ms));
}

}  // namespace
}  // namespace velto::testing_support
