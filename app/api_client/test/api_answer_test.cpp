// Every kind of answer through the real client against the test service: the decoded object
// of a 2xx answer, and the failure each refusal becomes, row by row in the order they apply.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "api_test_support.h"
#include "toolkit_core/src/debug_line.h"

#include <cstdlib>
#include <ctime>
#include <qcoro/qcorotask.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;
using testing_support::startService;

// One row: what the service answers and the failure it must become. The setters name what
// differs from a plain failure (empty data, no server text, no field errors, ...).
struct Row {
    Row(const char* name, int status, Json body, std::optional<int> retryAfterHeader, ApiError kind, QString message)
        : name(name), status(status), body(std::move(body)), retryAfterHeader(retryAfterHeader), kind(kind),
          message(std::move(message)) {}
    // Each setter returns the row itself, so the calls chain inside the braced list of rows().
    Row& withData(Json value) { data = std::move(value); return *this; }
    Row& withServerMessage(QString value) { serverMessage = std::move(value); return *this; }
    Row& withFieldErrors(QMap<QString, QString> value) { fieldErrors = std::move(value); return *this; }
    Row& withRetryAfter(std::chrono::seconds value) { retryAfter = value; return *this; }
    // Sets the block and its direction together; byMe is false when the other side did the
    // blocking, and an empty name stands for one the answer did not give.
    Row& withBlock(bool byMe, QString name) { blocked = true; youBlocked = byMe; otherName = std::move(name); return *this; }
    Row& withLimit(int value) { limit = value; return *this; }
    Row& withLoggedOutByOwner() { loggedOutByOwner = true; return *this; }
    Row& withSuspended() { suspended = true; return *this; }
    Row& withHooks(QStringList value) { hooks = std::move(value); return *this; }

    const char* name;
    int status;
    Json body;
    std::optional<int> retryAfterHeader;
    ApiError kind;
    QString message;
    // An empty object, not null, is what a failure carries when its answer's body is not kept. The
    // block, owner logout, "too many online", "replaced" and 500 rows expect it although their
    // answers had a body.
    Json data = Json::object();
    QString serverMessage;
    QMap<QString, QString> fieldErrors;
    std::optional<std::chrono::seconds> retryAfter;
    bool blocked = false;
    bool youBlocked = false;
    QString otherName;
    int limit = 0;
    bool loggedOutByOwner = false;
    bool suspended = false;
    QStringList hooks;  // the hooks called, in order, before the throw
};

// The two belong together and must change together: kAt is kUntil worded in the UTC zone that the
// suite sets, so 14:07Z reads 2:07 pm.
const Json kUntil = "2030-03-03T14:07:00Z";
const char* kAt = "Mar 3, 2030, 2:07 pm";

// Where two rules could apply to one answer, the row carries the marks of both and so pins which
// one wins. The owner logout row also says suspended, yet expects neither the suspended flag nor
// the suspended hook.
std::vector<Row> rows() {
    const Json tokenExpired = {{"error", "token expired"}};
    // The blanks around the reason must be gone from the sentence, which ends in "rules: spam",
    // while the data keeps them as they came.
    const Json suspendedAnswer = {{"suspended", true}, {"suspendedUntil", kUntil}, {"reason", "  spam  "},
                                  {"error", "suspended"}};
    // Three texts compete here: detail becomes the message, error stays as the server's text, and
    // the list under "to" gives its first entry, "gone", as the field error.
    const Json queued = {{"error", "queued"}, {"detail", "Sent when they come online."}, {"errors", {{"to", {"gone"}}}}};
    // A field's error may be a text or a list, of which the first text counts: zeta gives "too
    // long" and alpha "bad". The number under n and the empty list under m are left out. The
    // message is zeta's error, the first in the order of the answer rather than of the alphabet,
    // and it goes before the general "invalid".
    const Json fieldErrors = {{"errors", {{"zeta", {"too long", "x"}}, {"alpha", "bad"}, {"n", 4}, {"m", Json::array()}}},
                              {"error", "invalid"}};
    // Without numbers in the answer the limit is 3 and the wait 30 s. The row that gives them has
    // the limit as the text "5" and the wait as the number 12, and both must be read. Either
    // "reason" or "error" may hold the words "too many online".
    const QString limitSentence = "Only %1 of your computer and browser apps get messages at once.";
    using R = Row;
    // A row without a setter expects the defaults of Row, so leaving one out is a check too: "409
    // replaced" must not pass on the server's text "x". The header's retry-after is expected on
    // the 503 as well as on the 429, but only the 429 words it in its sentence.
    return {
        R("401 with text", 401, tokenExpired, {}, ApiError::refused, "token expired")
            .withData(tokenExpired).withServerMessage("token expired").withHooks({"unauthorized tok-1"}),
        R("401 bare", 401, {}, {}, ApiError::refused, "Log in again to carry on.").withHooks({"unauthorized tok-1"}),
        R("403 logged out by owner", 403, {{"loggedOutByOwner", true}, {"suspended", true}, {"error", "x"}}, {},
          ApiError::refused, "This phone was logged out by the account's owner.").withLoggedOutByOwner(),
        R("403 suspended until", 403, suspendedAnswer, {}, ApiError::refused,
          QString("Your account is suspended until %1 for breaking Velto's rules: spam").arg(kAt))
            .withData(suspendedAnswer).withServerMessage("suspended").withSuspended().withHooks({"suspended"}),
        R("403 suspended", 403, {{"suspended", true}}, {}, ApiError::refused,
          "Your account is suspended until Velto's moderators lift it for breaking Velto's rules.")
            .withData({{"suspended", true}}).withSuspended().withHooks({"suspended"}),
        R("403 blocked, null end", 403, {{"blockedUntil", nullptr}, {"error", "blocked"}}, {}, ApiError::refused,
          "They have blocked you until they unblock you.").withServerMessage("blocked").withBlock(false, ""),
        R("403 blocked until", 403, {{"blockedUntil", kUntil}, {"blockedBy", "Ana"}, {"youBlocked", true}}, {},
          ApiError::refused, QString("Ana has blocked you until %1.").arg(kAt)).withBlock(false, "Ana"),
        R("403 you blocked", 403, {{"youBlocked", true}, {"blockedName", "Ben"}}, {}, ApiError::refused,
          "You blocked Ben. Unblock them to message them.").withBlock(true, "Ben"),
        R("403 you blocked, no name", 403, {{"youBlocked", true}, {"blockedName", ""}}, {}, ApiError::refused,
          "You blocked them. Unblock them to message them.").withBlock(true, ""),
        R("404 with text", 404, {{"error", "no such chat"}}, {}, ApiError::missing, "no such chat")
            .withData({{"error", "no such chat"}}).withServerMessage("no such chat"),
        R("404 bare", 404, {}, {}, ApiError::missing, "That is not there any more."),
        R("409 too many online", 409, {{"reason", "too many online"}, {"error", "x"}}, {}, ApiError::tooManyOnline,
          limitSentence.arg(3)).withLimit(3).withRetryAfter(30s),
        R("409 too many online, limits given", 409,
          {{"error", "too many online"}, {"limit", "5"}, {"retryAfterSeconds", 12}}, {}, ApiError::tooManyOnline,
          limitSentence.arg(5)).withLimit(5).withRetryAfter(12s),
        R("409 replaced", 409, {{"reason", "replaced"}, {"error", "x"}}, {}, ApiError::replaced,
          "This app is open in another tab or window."),
        R("409 not connected", 409, {{"error", "not connected"}}, {}, ApiError::stale, "not connected")
            .withData({{"error", "not connected"}}).withServerMessage("not connected"),
        R("409 queued", 409, queued, {}, ApiError::refused, "Sent when they come online.")
            .withData(queued).withServerMessage("queued").withFieldErrors({{"to", "gone"}}),
        R("409 bare", 409, {}, {}, ApiError::refused, "That has already happened."),
        R("422 field errors", 422, fieldErrors, {}, ApiError::invalid, "too long")
            .withData(fieldErrors).withServerMessage("invalid").withFieldErrors({{"zeta", "too long"}, {"alpha", "bad"}}),
        R("422 text", 422, {{"error", "nope"}}, {}, ApiError::invalid, "nope")
            .withData({{"error", "nope"}}).withServerMessage("nope"),
        R("422 bare", 422, {}, {}, ApiError::invalid, "Some of that could not be used."),
        R("429 detail", 429, {{"detail", "Slow down."}}, 12, ApiError::rateLimited, "Slow down.")
            .withData({{"detail", "Slow down."}}).withRetryAfter(12s),
        R("429 retry-after", 429, {}, 12, ApiError::rateLimited, "Too many requests just now. Try again in 12 seconds.")
            .withRetryAfter(12s),
        R("429 bare", 429, {}, {}, ApiError::rateLimited, "Too many requests just now. Try again in a moment."),
        R("500 with text", 500, {{"error", "db down"}}, {}, ApiError::server, "db down").withServerMessage("db down"),
        R("500 bare", 500, {}, {}, ApiError::server, "127.0.0.1 could not do that (500)."),
        R("503 retry-after", 503, {}, 7, ApiError::server, "127.0.0.1 could not do that (503).").withRetryAfter(7s),
        R("403 other", 403, {{"error", "forbidden"}}, {}, ApiError::server, "forbidden").withServerMessage("forbidden"),
    };
}

// The token comes back as the argument of the unauthorized hook, which is how the rows can expect
// "unauthorized tok-1".
ApiClient::GetOptions withToken(const QString& token) {
    ApiClient::GetOptions options;
    options.token = token;
    return options;
}

// Each test gets its own service and client, while the hooks are static and shared by the whole
// process. Those set here capture the fixture, so they must not stay in place after it;
// apiClientHooks is built before SetUp() changes them and guards the earlier ones.
class ApiAnswerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The block and suspension sentences word their end in local time.
        qputenv("TZ", "UTC");
        // Makes the C library take over the changed TZ, which has to happen before the first
        // sentence with a local time is formed.
        tzset();
    }

    // The service is started before its base address is read, so the client can only be made here
    // and is held in an optional.
    void SetUp() override {
        startService(service);
        client.emplace(SharedHttp::client(), service.baseUrl(), 10s);
        // Besides noting the call, each hook checks that the failure it is handed is already
        // filled in, since it runs before the caller sees the exception.
        ApiClient::hooks.onUnauthorized = [this](const ApiException& failure, const QString& token) {
            hooks.append("unauthorized " + token);
            EXPECT_EQ(failure.status, 401);
        };
        ApiClient::hooks.onSuspended = [this](const ApiException& failure) {
            hooks.append("suspended");
            EXPECT_TRUE(failure.suspended);
        };
    }

    // The failure of GET /api/test/row, the hooks having been noted before it was caught.
    std::optional<ApiException> failureOf(const QString& method = "GET") {
        try {
            // The token goes along in both branches; a method other than GET also sends an empty
            // JSON object as its body.
            if (method == "GET") runToEnd(client->get("/api/test/row", withToken("tok-1")));
            else runToEnd(client->send(method, "/api/test/row", Json::object(), "tok-1"));
        } catch (const ApiException& failure) {
            hooks.append("thrown");
            return failure;
        }
        // Reached when the call was answered without a failure, which the tests see as an empty
        // optional.
        return std::nullopt;
    }

    TestService service;
    std::optional<ApiClient> client;
    QStringList hooks;
    // Declared last, so it is destroyed first, while the list that the hooks write to is still
    // there.
    ScopedRestore<ApiClient::Hooks> apiClientHooks{ApiClient::hooks};
};

TEST_F(ApiAnswerTest, EveryRefusalBecomesItsFailure) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // All rows share one fixture, so the calls noted for the row before have to go.
        hooks.clear();
        // The fault serves one request only; the next row then meets its own answer and not a
        // leftover.
        service.injectFault("GET", "/api/test/row", ServiceFault::answer(row.status, row.body, row.retryAfterHeader).times(1));
        const std::optional<ApiException> failure = failureOf();
        // The checks below read through the optional. A missing failure ends the whole test here,
        // and the rows after it do not run.
        ASSERT_TRUE(failure);
        // Compared as texts, so that a mismatch prints the names of the kinds.
        EXPECT_EQ(toText(failure->kind), toText(row.kind));
        EXPECT_EQ(failure->message, row.message);
        // what() has to give the same sentence as the message, in UTF-8.
        EXPECT_EQ(QString::fromUtf8(failure->what()), row.message);
        EXPECT_EQ(failure->status, row.status);
        EXPECT_EQ(failure->data, row.data);
        EXPECT_EQ(failure->serverMessage, row.serverMessage);
        EXPECT_EQ(failure->fieldErrors, row.fieldErrors);
        // Compares the optionals themselves: a wait that no rule gave must be absent, not zero.
        EXPECT_EQ(failure->retryAfter, row.retryAfter);
        EXPECT_EQ(failure->blocked, row.blocked);
        EXPECT_EQ(failure->youBlocked, row.youBlocked);
        EXPECT_EQ(failure->otherName, row.otherName);
        EXPECT_EQ(failure->limit, row.limit);
        EXPECT_EQ(failure->loggedOutByOwner, row.loggedOutByOwner);
        EXPECT_EQ(failure->suspended, row.suspended);
        // The whole list is compared, so a row without hooks also fails if one is called, and
        // "thrown" at the end proves that the hooks ran before the exception reached the caller.
        EXPECT_EQ(hooks, row.hooks + QStringList{"thrown"});
    }
}

TEST_F(ApiAnswerTest, RefusalsCarryTheirEndsInUtc) {
    // Both ends below name this one instant: 16:07 at +02:00 is 14:07 in UTC.
    const Timestamp until = Timestamp::fromMillis(QDateTime::fromString("2030-03-03T14:07:00Z", Qt::ISODate).toMSecsSinceEpoch());
    service.injectFault("GET", "/api/test/row", ServiceFault::answer(403, {{"blockedUntil", kUntil}}).times(1));
    EXPECT_EQ(failureOf()->blockedUntil, until);
    service.injectFault("GET", "/api/test/row",
                        ServiceFault::answer(403, {{"suspended", true}, {"suspendedUntil", "2030-03-03T16:07:00+02:00"}}).times(1));
    EXPECT_EQ(failureOf()->suspendedUntil, until);
}

TEST_F(ApiAnswerTest, AThrowingHookNeverReplacesTheFailure) {
    // Takes the place of the hook from SetUp(). Its exception has to end in a debug line, and the
    // caller still gets the failure of the 401.
    ApiClient::hooks.onUnauthorized = [](const ApiException&, const QString&) { throw std::runtime_error("account gone"); };
    DebugLineCapture lines;
    service.injectFault("GET", "/api/test/row", ServiceFault::answer(401).times(1));
    const auto failure = failureOf();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, ApiError::refused);
    EXPECT_TRUE(lines.contains("api: unauthorized hook: account gone"));
}

TEST_F(ApiAnswerTest, AnAnswerWithoutAnObjectIsUnexpected) {
    // An empty 200, a 200 with an array and a 204 all lack the JSON object that a plain get must
    // return.
    for (const auto& [status, body] : std::vector<std::pair<int, Json>>{{200, {}}, {200, Json::array({1})}, {204, {}}}) {
        SCOPED_TRACE(status);
        service.injectFault("GET", "/api/test/row", ServiceFault::answer(status, body).times(1));
        const auto failure = failureOf();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ApiError::server);
        // The status is 0 although the service answered 200 or 204, so this failure cannot be told
        // from its status alone.
        EXPECT_EQ(failure->status, 0);
        EXPECT_EQ(failure->message, "127.0.0.1 sent back something unexpected.");
        // Callers that find an answer unusable themselves can get the same sentence from
        // unexpected().
        EXPECT_EQ(failure->message, client->unexpected().message);
    }
}

ApiClient::SendOptions allowEmpty() {
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    return options;
}

TEST_F(ApiAnswerTest, EmptyAnswersPassWhereAllowed) {
    // Two requests follow, send and sendEmpty, and each uses up one of the two faults.
    service.injectFault("PUT", "/api/test/row", ServiceFault::answer(204).times(2));
    // With allowEmpty the 204 reads as an empty object, where a plain get fails as unexpected.
    EXPECT_EQ(runToEnd(client->send("PUT", "/api/test/row", Json::object(), "", allowEmpty())), Json::object());
    runToEnd(client->sendEmpty("PUT", "/api/test/row", ""));
    // Must hold before the second request is read by its index.
    ASSERT_EQ(service.requestsTo("PUT", "/api/test/row").size(), 2);
    // Even sendEmpty puts an empty JSON object on the wire, not an empty body.
    EXPECT_EQ(service.requestsTo("PUT", "/api/test/row")[1].body, "{}");
}

TEST_F(ApiAnswerTest, AnswersPassThroughTheBodyHook) {
    // The hook gets the decoded object by reference and is a coroutine that the call waits for, so
    // what it changes is part of the answer that get returns.
    ApiClient::hooks.bodyHook = [](Json& answer) -> QCoro::Task<> {
        answer["opened"] = true;
        co_return;
    };
    const Json answer = runToEnd(client->get("/api/test/ok"));
    EXPECT_EQ(answer, Json({{"ok", true}, {"opened", true}}));

    // The raw answer is handed over as it came.
    const HttpAnswer raw = runToEnd(client->getRaw("/robots.txt", ""));
    EXPECT_EQ(raw.status, 200);
    EXPECT_EQ(raw.body, "User-agent: *\nDisallow: /\n");
    // The name is given in lower case, however the service spelled it.
    EXPECT_EQ(raw.header("content-type"), "text/plain");
}

// getRaw leaves out the decoding but not the check of the status: a 404 becomes the same kind of
// failure as in a decoded call.
TEST_F(ApiAnswerTest, ARawGetFailsOnARefusal) {
    service.injectFault("GET", "/api/test/row", ServiceFault::answer(404).times(1));
    try {
        runToEnd(client->getRaw("/api/test/row", ""));
        FAIL() << "no failure";
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.kind, ApiError::missing);
        EXPECT_EQ(failure.status, 404);
    }
}

}  // namespace
}  // namespace velto
