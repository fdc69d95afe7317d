#include "silent_ping/src/velto_secret_pings.h"

#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "silent_ping/src/secret_ping.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "words/src/velto_when.h"

using namespace velto;
using namespace velto::testing;
using velto::test::waitUntil;

namespace {

// The answers to posted messages that the client has read. An answer's task ends as soon as
// its answer is read, before the event loop runs again.
int postAnswersRead = 0;

QCoro::Task<> countPostAnswer(Json& answer) {
    if (answer.contains("id")) ++postAnswersRead;
    co_return;
}

class SecretPingsTest : public ChatEngineTest {
    ScopedRestore<VeltoSecretPings::Hooks> veltoSecretPingsHooks{VeltoSecretPings::hooks};
    ScopedRestore<ApiClient::Hooks> apiClientHooks{ApiClient::hooks};
protected:
    void SetUp() override {
        postAnswersRead = 0;
        ApiClient::hooks.bodyHook = countPostAnswer;
        chat = makeEngine();
        chat->conversationWith(5);
        VeltoSecretPings::Setup setup;
        setup.chat = chat.get();
        setup.prefs = &prefs;
        setup.keys = &keys;
        pings = std::make_unique<VeltoSecretPings>(std::move(setup), running);
    }
    // The app as the pings see it: while it runs (the test's account; nothing stored), or from a
    // background push (no signed-in account; the stored one, which hides from member 6).
    struct Host final : SecretPingsHost {
        Host(SecretPingsTest& test, bool background) : test(test), background(background) {}
        std::optional<DeviceAccount> account() override {
            return background ? std::nullopt : test.account;
        }
        std::unique_ptr<ApiClient> ownClient() override {
            return std::make_unique<ApiClient>(SharedHttp::client(), test.service.baseUrl(), std::chrono::seconds(10));
        }
        QCoro::Task<> loadDeviceId() override { co_return; }
        QCoro::Task<std::optional<DeviceAccount>> storedAccount() override {
            // A copy: `co_return account` would move the token out of the account the engine uses.
            const std::optional<DeviceAccount> stored = background ? test.account : std::nullopt;
            co_return stored;
        }
        QCoro::Task<bool> hiddenStored(qint64, qint64 userId) override { co_return background && userId == 6; }
        SecretPingsTest& test;
        bool background;
    };
    Host running{*this, false};
    Host background{*this, true};
    static ServerMessage from(qint64 userId, const QString& body) {
        ServerMessage message;
        message.id = 90;
        message.fromUserId = userId;
        message.body = body;
        return message;
    }

    // The bodies this device posted and the service answered, in order.
    QStringList posted() const {
        QStringList bodies;
        for (const LoggedRequest& call : service.requestsTo("POST", "/api/messages"))
            if (call.status != 0) bodies << json::text(*json::parse(call.body), "body");
        return bodies;
    }

    // Answers run on their own: each has read its reply before the test goes on, or ends.
    void waitForPosts(qsizetype count) {
        ASSERT_TRUE(waitUntil([&] { return posted().size() == count && postAnswersRead >= count; }))
            << posted().join(" | ").toStdString();
    }
    // The nonce of the `index`th answer this device posted.
    QString answeredNonce(qsizetype index) const {
        const auto answer = SecretPing::decodeAnswer(posted().value(index));
        return answer ? answer->nonce : QString();
    }

    QString lineText(const QString& lineId) const {
        for (const ChatLine& line : chat->conversation("u5")->lines())
            if (line.id == lineId) return line.text;
        return QString();
    }

    std::unique_ptr<VeltoChat> chat;
    std::unique_ptr<VeltoSecretPings> pings;
};

}  // namespace

TEST_F(SecretPingsTest, APingIsAnsweredOncePerNonce) {
    VeltoSecretPings::hooks.batteryAnswer = [](qint64 userId) { return Json{{"battery", Json{{"percent", userId * 10}}}}; };
    EXPECT_TRUE(pings->take(from(5, "BWSPING1 aa")));
    waitForPosts(1);
    EXPECT_TRUE(pings->take(from(5, "BWSPING1 aa")));  // the same ping again, say by push
    // A later ping's answer comes after any answer the repeat would have started.
    EXPECT_TRUE(pings->take(from(5, "BWSPING1 bb")));
    waitForPosts(2);
    EXPECT_EQ(answeredNonce(1), "bb");
    const auto answer = SecretPing::decodeAnswer(posted()[0]);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->nonce, "aa");
    EXPECT_EQ(answer->extras, Json({{"battery", Json{{"percent", 50}}}}));
    EXPECT_EQ(json::integerOr(*json::parse(service.requestsTo("POST", "/api/messages")[0].body), "to"), 5);
}

TEST_F(SecretPingsTest, OnlyTheLastFiftyNoncesAreKept) {
    QStringList answered{"aa"};
    for (int n = 1; n < VeltoSecretPings::answeredKept; ++n) answered << QStringLiteral("old%1").arg(n);
    prefs.setTextList(VeltoSecretPings::answeredKey, answered);
    pings->take(from(5, "BWSPING1 aa"));
    pings->take(from(5, "BWSPING1 bb"));
    waitForPosts(1);
    pings->take(from(5, "BWSPING1 aa"));
    waitForPosts(2);
    EXPECT_EQ(SecretPing::decodeAnswer(posted()[1])->nonce, "aa");
}

TEST_F(SecretPingsTest, PingsThatAreConsumedWithoutAnAnswer) {
    VeltoChat::hooks.hidesFrom = [](qint64 userId) { return userId == 6; };
    EXPECT_TRUE(pings->take(from(6, "BWSPING1 cc")));  // appears offline to them
    EXPECT_TRUE(pings->take(from(5, "BWSPING1 ")));
    EXPECT_TRUE(pings->take(from(5, "BWSPONG1 not json")));
    EXPECT_FALSE(pings->take(from(7, "BWSPING1 dd")));  // the member's own line
    EXPECT_FALSE(pings->take(from(5, "BWCALL1 {}")));
    // A later ping's answer comes after any answer those would have started.
    EXPECT_TRUE(pings->take(from(5, "BWSPING1 ee")));
    waitForPosts(1);
    EXPECT_EQ(answeredNonce(0), "ee");
}

TEST_F(SecretPingsTest, ThePingLineShowsWhenTheirPhoneAnswered) {
    VirtualTime time;
    EXPECT_EQ(waitForTask(pings->send("u5", 5)), std::nullopt);
    const QString nonce = SecretPing::nonceOf(posted()[0]).value();
    EXPECT_TRUE(json::flag(*json::parse(service.requestsTo("POST", "/api/messages")[0].body), "ping"));
    const QString asked = velto_when::chatClock(time.now());
    EXPECT_EQ(lineText("spg" + nonce),
              "Checked if online at " + asked + ": no answer yet. Their phone answers by itself while it is on.");

    QList<std::pair<qint64, Json>> answers;
    VeltoSecretPings::hooks.onAnswer = [&](qint64 userId, const Json& extras) { answers.append(std::make_pair(userId, extras)); };
    time.advance(std::chrono::minutes(5));
    EXPECT_TRUE(pings->take(from(5, SecretPing::answer(nonce, Json{{"battery", Json{{"percent", 3}}}}))));
    EXPECT_EQ(lineText("spg" + nonce), "Checked if online at " + asked + ": their phone is on (it answered at " +
                                           velto_when::chatClock(time.now()) + ").");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].second, Json({{"battery", Json{{"percent", 3}}}}));

    // An answer to a ping sent from another device tells the hook and changes no line.
    EXPECT_TRUE(pings->take(from(5, SecretPing::answer("ffff", Json::object()))));
    EXPECT_EQ(answers.size(), 2);
}

// Their phone may answer before the service's answer to the ping is read here: the ping's
// line, made once that answer came, shows the phone's.
TEST_F(SecretPingsTest, AnAnswerThatCameBeforeThePingsLineShowsOnIt) {
    service.injectFault("POST", "/api/messages", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    auto sending = pings->send("u5", 5);
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo("POST", "/api/messages").size() == 1; }));
    const Json asked = *json::parse(service.requestsTo("POST", "/api/messages")[0].body);
    const QString nonce = SecretPing::nonceOf(json::text(asked, "body")).value();
    EXPECT_TRUE(pings->take(from(5, SecretPing::answer(nonce, Json::object()))));
    service.answerDelayed();
    EXPECT_EQ(waitForTask(std::move(sending)), std::nullopt);
    EXPECT_TRUE(lineText("spg" + nonce).contains(": their phone is on (it answered at ")) << lineText("spg" + nonce).toStdString();
}

TEST_F(SecretPingsTest, HeldAndRefusedPings) {
    VirtualTime time;
    service.injectFault("POST", "/api/messages", ServiceFault::answer(200, Json{{"id", 3}, {"held", "pings"}}).times(1));
    EXPECT_EQ(waitForTask(pings->send("u5", 5)), std::nullopt);
    EXPECT_TRUE(chat->conversation("u5")->lines().back().text.endsWith(": held, they have No pokes on. Their phone was not asked."));

    service.injectFault("POST", "/api/messages", ServiceFault::answer(403, Json{{"error", "No."}}).times(1));
    EXPECT_EQ(waitForTask(pings->send("u5", 5)), "Check if online is only for Velto One friends who take pokes.");
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 1);
}

TEST_F(SecretPingsTest, AnOwnDevicesPingMakesThisDeviceReportIn) {
    QStringList reported;
    VeltoSecretPings::hooks.ownPingAnswer = [&](QString token) -> QCoro::Task<> {
        reported << token;
        co_return;
    };
    EXPECT_TRUE(pings->takeOwn(from(7, "BWSPING1 ee")));
    EXPECT_TRUE(pings->takeOwn(from(7, "BWSPING1 ee")));
    EXPECT_FALSE(pings->takeOwn(from(7, "BWCMD1 ring")));
    EXPECT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_EQ(reported, QStringList({"token-7"}));
    EXPECT_TRUE(posted().isEmpty());

    EXPECT_EQ(waitForTask(pings->sendToOwn(71)), std::nullopt);
    const Json sent = *json::parse(service.requestsTo("POST", "/api/messages")[0].body);
    EXPECT_EQ(json::integerOr(sent, "to"), 7);
    EXPECT_EQ(json::integerOr(sent, "deviceId"), 71);
    account.reset();
    EXPECT_EQ(waitForTask(pings->sendToOwn(71)), "Log in first.");
}

TEST_F(SecretPingsTest, APushedPingIsAnsweredFromTheStoredAccount) {
    VeltoSecretPings::Setup setup;
    setup.chat = chat.get();
    setup.prefs = &prefs;
    setup.keys = &keys;
    VeltoSecretPings background(std::move(setup), this->background);
    auto pushOf = [](qint64 fromUser, const char* body) {
        return Json{{"message", Json{{"fromUserId", fromUser}, {"body", body}}}};
    };
    EXPECT_TRUE(waitForTask(background.answerFromPush(pushOf(5, "BWSPING1 ff"))));
    EXPECT_EQ(posted().size(), 1);
    EXPECT_TRUE(waitForTask(background.answerFromPush(pushOf(6, "BWSPING1 gg"))));
    EXPECT_TRUE(waitForTask(background.answerFromPush(pushOf(5, "BWSPONG1 {}"))));
    EXPECT_FALSE(waitForTask(background.answerFromPush(pushOf(5, "hello"))));
    EXPECT_EQ(posted().size(), 1);
    // The socket brings the same ping later: it was answered already.
    pings->take(from(5, "BWSPING1 ff"));
    pings->take(from(5, "BWSPING1 hh"));
    waitForPosts(2);
    EXPECT_EQ(answeredNonce(1), "hh");
}
