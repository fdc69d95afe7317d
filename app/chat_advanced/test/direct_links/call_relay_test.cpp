// Relay servers from the local test service: the hold time of each answer, one fetch shared by
// callers, and a list that never outlives its account.
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/calls/direct_links/call_relay.h"
#include "service_fault.h"
#include "test_service.h"
#include "tests/support/wait_for_calls.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

TEST(CallRelayShape, HoldTimeOfEachAnswer) {
    struct Case {
        size_t servers;
        qint64 ttl;
        qint64 hold;
    };
    // With at least one server the hold is half the ttl, rounded down and not below zero: 600
    // gives 300, 3 gives 1, 1 and -5 give 0. An empty list is not halved: 600 stays 600, and a ttl
    // of 0 still holds it for 30 seconds.
    for (const Case& c : {Case{2, 600, 300}, Case{1, 1, 0}, Case{1, 3, 1}, Case{0, 600, 600}, Case{0, 0, 30},
                          Case{3, 0, 0}, Case{1, -5, 0}, Case{1, CallRelay::ttlWhenMissing, 1800}})
        EXPECT_EQ(CallRelay::holdFor(c.servers, c.ttl).count(), c.hold) << c.servers << " servers, ttl " << c.ttl;
}

// A single string becomes a list of one address, an array keeps its order, and a null username
// turns into an empty one. Entries without usable urls and the bare text are dropped, so five
// entries give two servers.
TEST(CallRelayShape, ServersAreShapedForTheConnection) {
    const Json given = Json::parse(R"([{"urls": "turn:a:3478", "username": "1700:11", "credential": "c"},
                                       {"urls": ["turn:b:3478?transport=udp", "turns:b:443"], "username": null},
                                       {"username": "no urls"}, {"urls": null}, "text"])");
    const std::vector<RtcIceServer> shaped = CallRelay::parse(given);
    ASSERT_EQ(shaped.size(), 2u);
    EXPECT_EQ(shaped[0].urls, QStringList({"turn:a:3478"}));
    EXPECT_EQ(shaped[0].username, "1700:11");
    EXPECT_EQ(shaped[0].credential, "c");
    EXPECT_EQ(shaped[1].urls, QStringList({"turn:b:3478?transport=udp", "turns:b:443"}));
    EXPECT_TRUE(shaped[1].username.isEmpty());
    EXPECT_TRUE(CallRelay::parse(Json::object()).empty());
}

// The account the fixture's fields name.
class AccountOf final : public CallRelayHost {
public:
    AccountOf(const QString& token, const qint64& account) : token_(token), account_(account) {}
    QString token() const override { return token_; }
    qint64 account() const override { return account_; }

private:
    // References, not copies: a test that assigns the fixture's token or account changes what the
    // relay is told next. Both fields must outlive this host.
    const QString& token_;
    const qint64& account_;
};

class CallRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.devices().add(ServiceDevice{QStringLiteral("tok-ada"), 11, QStringLiteral("a1")});
        service.devices().add(ServiceDevice{QStringLiteral("tok-bea"), 22, QStringLiteral("b1")});
        relay = std::make_unique<CallRelay>(host, std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    }
    void answer(const Json& relay) {
        service.store("relay") = relay;
    }
    // The fetch is started first so that waitForCalls() has something to wait for; the task is
    // then awaited for its list.
    std::vector<RtcIceServer> servers() {
        auto asking = relay->servers();
        testing::waitForCalls();
        return waitForTask(std::move(asking));
    }
    int fetches() const { return int(service.requestsTo("GET", CallRelay::path).size()); }

    VirtualTime time;
    TestService service;
    QString token = QStringLiteral("tok-ada");
    qint64 account = 11;
    // Declared after the two fields it refers to and before the relay that uses it, since members
    // are destroyed in reverse order.
    AccountOf host{token, account};
    std::unique_ptr<CallRelay> relay;
};

TEST_F(CallRelayTest, ServersAreKeptForHalfTheirTimeToLive) {
    answer(Json::parse(R"({"iceServers": [{"urls": "turn:127.0.0.1:3478", "username": "u", "credential": "c"},
                                          {"urls": "turn:127.0.0.1:3479"}], "ttl": 600})"));
    EXPECT_EQ(servers().size(), 2u);
    // A ttl of 600 gives a hold of 300 seconds: at 299 the list is still kept, at 301 it has run
    // out.
    time.advance(299s);
    EXPECT_EQ(servers().size(), 2u);
    EXPECT_EQ(fetches(), 1);
    time.advance(2s);
    servers();
    EXPECT_EQ(fetches(), 2);
}

TEST_F(CallRelayTest, CallersWhileAFetchRunsShareIt) {
    answer(Json{{"turnPort", 3478}});
    // Both calls come before any waiting, so the second finds the first one's fetch still running.
    auto first = relay->servers();
    auto second = relay->servers();
    testing::waitForCalls();
    EXPECT_EQ(waitForTask(std::move(first)).size(), 1u);
    EXPECT_EQ(waitForTask(std::move(second)).size(), 1u);
    EXPECT_EQ(fetches(), 1);
}

TEST_F(CallRelayTest, AnotherAccountNeverGetsTheListOfThePreviousOne) {
    // Given a port instead of a list, the service answers with one server whose username ends in
    // the asking account's id, which shows whose list came back.
    answer(Json{{"turnPort", 3478}});
    const std::vector<RtcIceServer> ada = servers();
    ASSERT_EQ(ada.size(), 1u);
    EXPECT_TRUE(ada[0].username.endsWith(":11"));
    // The test does not advance the time, so the change of account alone has to cause the second
    // fetch.
    token = QStringLiteral("tok-bea");
    account = 22;
    const std::vector<RtcIceServer> bea = servers();
    ASSERT_EQ(bea.size(), 1u);
    EXPECT_TRUE(bea[0].username.endsWith(":22"));
    EXPECT_EQ(fetches(), 2);

    token.clear();
    account = 0;
    EXPECT_TRUE(servers().empty());
    EXPECT_EQ(fetches(), 2);  // no token, no request
}

TEST_F(CallRelayTest, AFailedOrMalformedAnswerGivesNoServersAndTheNextCallAsksAgain) {
    DebugLineCapture lines;
    // A ttl that is no number spoils the whole answer, although its server entry is well formed.
    answer(Json::parse(R"({"iceServers": [{"urls": "turn:127.0.0.1:3478"}], "ttl": "soon"})"));
    EXPECT_TRUE(servers().empty());
    EXPECT_TRUE(lines.contains("call relay: "));
    service.injectFault("GET", CallRelay::path, ServiceFault::answer(500));
    EXPECT_TRUE(servers().empty());
    service.clearFaults();
    answer(Json::parse(R"({"iceServers": [{"urls": "turn:127.0.0.1:3478"}]})"));
    EXPECT_EQ(servers().size(), 1u);
    // One second short of the 1800 the list is held. The three fetches are the malformed answer,
    // the 500 and the good one, so neither failure was held.
    time.advance(1799s);
    servers();
    EXPECT_EQ(fetches(), 3);  // no "ttl": kept for half an hour
}

}  // namespace
}  // namespace velto
