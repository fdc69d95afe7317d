// Addresses, headers and the small readers of the service client.
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "api_client/src/shared_http.h"
#include "api_test_support.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"

#include <memory>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;
using testing_support::startService;

// The member client only builds addresses and headers here; tests that put a call on the wire make
// a second client, live, for their own test service.
class ApiClientTest : public ::testing::Test {
protected:
    // The account id is static: left set, it would add its header to the requests of the next
    // test.
    void TearDown() override { ApiClient::accountId = 0; }
    ApiClient client{SharedHttp::client(), "https://api.example.net", 10s};
};

TEST_F(ApiClientTest, BuildsAddressesFromThePathAndTheQuery) {
    EXPECT_EQ(client.uri("/api/users/7").toString(), "https://api.example.net/api/users/7");
    // An empty query leaves the one in the path alone.
    EXPECT_EQ(client.uri("/api/messages?after=3", {}).toString(), "https://api.example.net/api/messages?after=3");
    // A given query replaces the one in the path, so after=3 is gone. Blank, &, = and + are
    // escaped inside the value; a bare & would split it into two parameters.
    EXPECT_EQ(client.uri("/api/messages?after=3", {{"q", "a b&c=d+e"}, {"n", "1"}}).toString(QUrl::FullyEncoded),
              "https://api.example.net/api/messages?q=a%20b%26c%3Dd%2Be&n=1");
}

TEST_F(ApiClientTest, HeadersCarryTheTokenAndTheIdentityOnlyWhenSet) {
    HttpHeaders plain = client.headers("", false);
    // These two depend on the state of the process, which other tests may have changed. Without
    // them the rest can be compared exactly: no Authorization for an empty token, no Content-Type
    // when the flag is false and no account header for id 0.
    plain.remove("X-Device-Key");
    plain.remove("X-App-In-Front");
    EXPECT_EQ(plain, HttpHeaders({{"Accept", "application/json"}}));

    ApiClient::accountId = 42;
    const HttpHeaders full = client.headers("tok");
    EXPECT_EQ(full.value("Content-Type"), "application/json");
    EXPECT_EQ(full.value("Accept"), "application/json");
    EXPECT_EQ(full.value("Authorization"), "Bearer tok");
    EXPECT_EQ(full.value("X-Brimwell-Id"), "42");
}

TEST_F(ApiClientTest, IdentityHeadersFollowTheDeviceAndTheApp) {
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    // Loading is asynchronous and has to end before the header is compared with the current key.
    runToEnd(DeviceId::load());
    HttpHeaders identity = ApiClient::identityHeaders();
    EXPECT_EQ(identity.value("X-Device-Key"), DeviceId::current());
    EXPECT_EQ(identity.value("X-App-In-Front"), "1");
    // The account id is 0 in this test, which leaves the header out altogether.
    EXPECT_FALSE(identity.contains("X-Brimwell-Id"));
    AppLifecycle::instance().setState(AppLifecycleState::hidden);
    EXPECT_EQ(ApiClient::identityHeaders().value("X-App-In-Front"), "0");
}

TEST_F(ApiClientTest, SendsTheBuiltHeadersWithExtrasWinning) {
    TestService service;
    startService(service);
    ApiClient live(SharedHttp::client(), service.baseUrl(), 10s);
    ApiClient::accountId = 9;
    ApiClient::GetOptions options;
    options.token = "tok";
    // Accept is also among the built headers, so this shows that the extra value replaces it;
    // X-Connection-Id shows that a new name is added.
    options.extraHeaders = {{"Accept", "text/plain"}, {"X-Connection-Id", "c1"}};
    options.query = {{"n", "2"}};
    runToEnd(live.get("/api/test/ok", options));
    const LoggedRequest& request = service.requests().last();
    // Header names do not depend on case, so the spelling on the wire must not matter.
    auto header = [&](const QByteArray& name) {
        for (const auto& [key, value] : request.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return QByteArray();
    };
    EXPECT_EQ(header("Authorization"), "Bearer tok");
    EXPECT_EQ(header("Accept"), "text/plain");
    EXPECT_EQ(header("X-Connection-Id"), "c1");
    EXPECT_EQ(header("X-Brimwell-Id"), "9");
    EXPECT_EQ(request.query.queryItemValue("n"), "2");

    runToEnd(live.post("/api/test/upload", Json{{"text", "héllo"}}));
    EXPECT_EQ(service.requests().last().body, QString(R"({"text":"héllo"})").toUtf8());
}

// A client that goes while its call is on the wire: the answer still comes, and the caller's
// await ends with OwnerGone (which owned tasks end on quietly) instead of reading it through
// the client that is gone.
TEST_F(ApiClientTest, CallOfAClientThatWentEndsWithOwnerGone) {
    TestService service;
    startService(service);
    // The delay keeps the call on the wire long enough for the client to go in the middle of it.
    service.injectFault("GET", "/api/test/ok", ServiceFault::delayed(200ms).times(1));
    auto live = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s);
    QString ended;
    // The call and the pointer are parameters, not captures: they live in the coroutine's frame,
    // while the lambda itself is gone at the end of this statement.
    [](QCoro::Task<Json> call, QString* ended) -> QCoro::Task<> {
        try {
            co_await call;
            *ended = "answer";
        } catch (const OwnerGone&) {
            *ended = "owner gone";
        } catch (...) {
            *ended = "failure";
        }
    }(live->get("/api/test/ok"), &ended);
    // The client may go only once the call occupies a lane; earlier, the test would not cover a
    // call in flight.
    ASSERT_TRUE(testing_support::waitUntil([] { return SharedHttp::client().busy() > 0; }));
    live.reset();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended, "owner gone");
    // The lane must become free again even though nobody reads the answer.
    EXPECT_TRUE(testing_support::waitUntil([] { return SharedHttp::client().busy() == 0; }));
}

TEST(ApiClientReaders, ReadLeniently) {
    EXPECT_EQ(ApiClient::decode(R"({"a":1})"), Json({{"a", 1}}));
    // Valid JSON is not enough: only an object counts.
    EXPECT_FALSE(ApiClient::decode("[1]"));
    EXPECT_FALSE(ApiClient::decode("not json"));
    EXPECT_FALSE(ApiClient::decode(""));

    const Json values = {{"i", 4}, {"s", " 12 "}, {"d", 4.0}, {"x", "x"}, {"b", true}};
    EXPECT_EQ(ApiClient::asInt(json::member(values, "i")), 4);
    EXPECT_EQ(ApiClient::asInt(json::member(values, "s")), 12);
    // A number with a fraction part is refused even where its value is whole, as 4.0 is, while the
    // text " 12 " is trimmed and read.
    EXPECT_FALSE(ApiClient::asInt(json::member(values, "d")));
    EXPECT_FALSE(ApiClient::asInt(json::member(values, "x")));
    EXPECT_FALSE(ApiClient::asInt(json::member(values, "b")));
    EXPECT_FALSE(ApiClient::asInt(nullptr));

    EXPECT_TRUE(ApiClient::filled(QString("a")));
    EXPECT_FALSE(ApiClient::filled(QString("  ")));
    EXPECT_FALSE(ApiClient::filled(std::nullopt));

    EXPECT_EQ(ApiClient::message({{"error", "bad"}}), "bad");
    EXPECT_FALSE(ApiClient::message({{"error", ""}}));
    EXPECT_FALSE(ApiClient::message({{"error", 3}}));

    // The header's value is trimmed and read as whole seconds; a text such as "soon" gives none,
    // just like a missing header.
    EXPECT_EQ(ApiClient::retryAfter(HttpAnswer{429, {}, {{"Retry-After", " 12 "}}, {}}), std::chrono::seconds(12));
    EXPECT_FALSE(ApiClient::retryAfter(HttpAnswer{429, {}, {{"Retry-After", "soon"}}, {}}));
    EXPECT_FALSE(ApiClient::retryAfter(HttpAnswer{429, {}, {}, {}}));
}

TEST(ApiErrorText, NamesTheKind) {
    EXPECT_EQ(toText(ApiError::tooManyOnline), "ApiError.tooManyOnline");
    EXPECT_EQ(toText(ApiError::unreachable), "ApiError.unreachable");
}

}  // namespace
}  // namespace velto
