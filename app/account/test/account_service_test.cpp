// The account calls against the local test service: what each call sends (a table of request
// shapes), and how the answers are read.
#include "account/src/services/account_service.h"
#include "account_test_support.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "test_service.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

using testing_support::finish;

// Keys come back in the document's own order, so the comparisons below check the order as well as
// the names. Anything that is not an object gives an empty list, so a request without a body and
// one with "{}" look the same here.
QStringList keysOf(const Json& body) {
    QStringList keys;
    if (body.is_object())
        for (const auto& [key, value] : body.items()) keys.append(QString::fromStdString(key));
    return keys;
}

// Each test of this fixture starts with a running service and one registered account, robin on
// device dev-1 with the password pw-1. Members are destroyed in reverse order: the AccountService
// goes before the ApiClient it was made with, and the service they talk to goes last of the three.
class AccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without a
        // client or a registered account.
        ASSERT_TRUE(service.start());
        api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        accounts = std::make_unique<AccountService>(*api);
        auto made = finish(accounts->registerAccount("dev-1", "a@b.c", "pw-1", "", "windows", "robin"));
        ASSERT_TRUE(made->value) << "registration failed";
        token = made->value->deviceToken;
        // The registration is itself a logged request; dropping it leaves the log to the test's
        // own calls.
        service.clearRequests();
    }

    // With nothing logged this gives an empty record, because last() must not be called on an
    // empty list. A call that sent nothing then fails on its method and path.
    LoggedRequest lastRequest() const { return service.requests().isEmpty() ? LoggedRequest() : service.requests().last(); }

    // Answers the next call of that route with `body`.
    void answerWith(const QString& method, const QString& path, Json body, int status = 200) {
        // The answer serves one call, then the route is back to the service's own answer.
        // AnswerReaders relies on this when it asks for the account key twice in a row.
        service.injectFault(method, path, ServiceFault::answer(status, std::move(body)).times(1));
    }

    TestService service;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AccountService> accounts;
    QString token;
};

// Each row: the call, then what the service must have received.
struct Shape {
    // Names the row in a failure message, since all rows share the same check lines.
    const char* name;
    // The lambdas capture nothing and get the token as an argument, because it exists only after
    // SetUp. The call must be a Task<>, whatever the service method returns, which is why the rows
    // wrap theirs in ignore().
    std::function<QCoro::Task<>(AccountService&, const QString& token)> call;
    QString method;
    QString path;
    // Checked both ways: false demands that the authorization header is absent.
    bool withToken;
    QStringList bodyKeys;  // in order; empty for no body or "{}"
};

// Turns a task of any result type into a Task<>, so that calls with different results fit one
// table. It swallows exceptions too: the service may refuse a made-up key or password, and the
// request that was sent can still be checked. The task is taken by value, so this coroutine owns
// it while it waits.
template <typename T>
QCoro::Task<> ignore(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (...) {
    }
}

// Covers only the form of a request; the values in the bodies are checked in the next test. Rows
// share one account and one token and run in table order, so those that delete the account and log
// out stand last.
TEST_F(AccountServiceTest, EachCallSendsItsMethodPathTokenAndBodyKeysInOrder) {
    const QStringList none;
    // Pairs of rows show which arguments drop out of a body. "signIn plain" sends no
    // morePasswords, platform or takeOver for an empty list, no platform and false, yet still
    // sends an empty loginNumber. "register blank" leaves only androidId, as an address of one
    // space counts as blank. addPassword does send its hint key when no hint is given.
    const std::vector<Shape> shapes = {
        {"signIn", [](AccountService& s, const QString&) { return ignore(s.signIn("dev-1", " robin ", " 100001 ", {"pw-2"}, "pw-1", "windows", true)); },
         "POST", "/api/device/signin", false, {"androidId", "loginNumber", "loginHandle", "password", "morePasswords", "platform", "takeOver"}},
        {"signIn plain", [](AccountService& s, const QString&) { return ignore(s.signIn("dev-1", "robin", "", {}, "pw-1", std::nullopt, false)); },
         "POST", "/api/device/signin", false, {"androidId", "loginNumber", "loginHandle", "password"}},
        {"register", [](AccountService& s, const QString&) { return ignore(s.registerAccount("dev-2", "e@f.g", "pw", "555", "windows", "kim")); },
         "POST", "/api/device/register", false, {"androidId", "publicHandle", "platform", "email", "phone", "password"}},
        {"register blank", [](AccountService& s, const QString&) { return ignore(s.registerAccount("dev-3", " ", "", "", std::nullopt, "")); },
         "POST", "/api/device/register", false, {"androidId"}},
        {"socialSignIn", [](AccountService& s, const QString&) { return ignore(s.socialSignIn("dev-1", "windows", "google", "gt", "e@f.g", "pw", "555", "kim", true)); },
         "POST", "/api/device/social", false, {"provider", "token", "androidId", "platform", "takeOver", "publicHandle", "email", "password", "phone"}},
        {"keySignIn", [](AccountService& s, const QString&) { return ignore(s.keySignIn("dev-1", "windows", 1, "k")); },
         "POST", "/api/device/keysignin", false, {"androidId", "userId", "userKey", "platform"}},
        {"reportOpened", [](AccountService& s, const QString& t) { return ignore(s.reportOpened(t)); }, "POST", "/api/device/opened", true, none},
        {"accountKey", [](AccountService& s, const QString& t) { return ignore(s.accountKey(t)); }, "GET", "/api/user/key", true, none},
        {"user", [](AccountService& s, const QString& t) { return ignore(s.user(t)); }, "GET", "/api/user", true, none},
        {"profile", [](AccountService& s, const QString& t) { return ignore(s.profile(t)); }, "GET", "/api/user", true, none},
        {"updateUser", [](AccountService& s, const QString& t) { return ignore(s.updateUser(t, Json{{"public_nickname", "R"}})); },
         "PATCH", "/api/user", true, {"public_nickname"}},
        {"removePicture", [](AccountService& s, const QString& t) { return ignore(s.removePicture(t)); }, "DELETE", "/api/user/picture", true, none},
        {"pastPictures", [](AccountService& s, const QString& t) { return ignore(s.pastPictures(t)); }, "GET", "/api/user/picture/history", true, none},
        {"usePastPicture", [](AccountService& s, const QString& t) { return ignore(s.usePastPicture(t, 4)); }, "POST", "/api/user/picture/history/4/use", true, none},
        {"deletePastPicture", [](AccountService& s, const QString& t) { return ignore(s.deletePastPicture(t, 4)); }, "DELETE", "/api/user/picture/history/4", true, none},
        {"visibilityLists", [](AccountService& s, const QString& t) { return ignore(s.visibilityLists(t)); }, "GET", "/api/user/visibility", true, none},
        {"setVisibility", [](AccountService& s, const QString& t) { return ignore(s.setVisibility(t, "picture", "only", {3, 4})); },
         "PUT", "/api/user/visibility/picture", true, {"mode", "userIds"}},
        {"passwords", [](AccountService& s, const QString& t) { return ignore(s.passwords(t)); }, "GET", "/api/user/passwords", true, none},
        {"addPassword", [](AccountService& s, const QString& t) { return ignore(s.addPassword(t, std::nullopt, "pw-2")); },
         "POST", "/api/user/passwords", true, {"password", "hint"}},
        {"removePassword", [](AccountService& s, const QString& t) { return ignore(s.removePassword(t, 9, {"a"}, std::nullopt)); },
         "DELETE", "/api/user/passwords/9", true, {"known"}},
        {"removePassword with password", [](AccountService& s, const QString& t) { return ignore(s.removePassword(t, 9, {}, "pw-1")); },
         "DELETE", "/api/user/passwords/9", true, {"password"}},
        {"setPasswordHint", [](AccountService& s, const QString& t) { return ignore(s.setPasswordHint(t, 1, " h ", std::nullopt)); },
         "PATCH", "/api/user/passwords/1", true, {"password", "hint"}},
        {"checkPassword", [](AccountService& s, const QString& t) { return ignore(s.checkPassword(t, "pw-1")); },
         "POST", "/api/user/passwords/check", true, {"password"}},
        {"practiceLogin", [](AccountService& s, const QString& t) { return ignore(s.practiceLogin(t, " robin ", " 1 ", "pw")); },
         "POST", "/api/user/practice-login", true, {"loginNumber", "loginHandle", "password"}},
        {"socialLogins", [](AccountService& s, const QString& t) { return ignore(s.socialLogins(t)); }, "GET", "/api/user/social", true, none},
        {"linkSocial", [](AccountService& s, const QString& t) { return ignore(s.linkSocial(t, "google", "gt")); },
         "POST", "/api/user/social", true, {"provider", "token"}},
        {"unlinkSocial", [](AccountService& s, const QString& t) { return ignore(s.unlinkSocial(t, "google", 7)); },
         "DELETE", "/api/user/social/google/7", true, none},
        {"recoveryQuestions", [](AccountService& s, const QString&) { return ignore(s.recoveryQuestions(" robin ", " 1 ")); },
         "POST", "/api/recovery/questions", false, {"loginNumber", "loginHandle"}},
        {"recover", [](AccountService& s, const QString&) { return ignore(s.recover({"a", "b", "c"}, "robin", "1", "new")); },
         "POST", "/api/recovery/reset", false, {"loginNumber", "loginHandle", "answer_1", "answer_2", "answer_3", "password"}},
        {"handleAvailable", [](AccountService& s, const QString&) { return ignore(s.handleAvailable("kim")); },
         "GET", "/api/handle/available", false, none},
        {"deleteAccount", [](AccountService& s, const QString& t) { return ignore(s.deleteAccount(t, "")); }, "POST", "/api/user/delete", true, none},
        {"logout", [](AccountService& s, const QString& t) { return ignore(s.logout(t)); }, "POST", "/api/device/logout", true, none},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Without this, a row whose call sent nothing would be judged by the request of the row
        // before it.
        service.clearRequests();
        ASSERT_TRUE(finish(shape.call(*accounts, token))->done);
        const LoggedRequest sent = lastRequest();
        EXPECT_EQ(sent.method, shape.method);
        EXPECT_EQ(sent.path, shape.path);
        // A body that does not parse, such as the empty one of a GET, becomes a null document,
        // which has no keys.
        const Json body = json::parse(sent.body).value_or(Json());
        EXPECT_EQ(keysOf(body), shape.bodyKeys) << sent.body.constData();
        // HTTP header names ignore case, so the name is lowered before it is compared.
        const auto auth = std::find_if(sent.headers.begin(), sent.headers.end(),
                                       [](const auto& h) { return h.first.toLower() == "authorization"; });
        EXPECT_EQ(auth != sent.headers.end(), shape.withToken);
        // EXPECT does not stop the test, so the iterator is tested again before it is read; a
        // missing header is then one failure and not a read past the end.
        if (shape.withToken && auth != sent.headers.end()) {
            EXPECT_EQ(auth->second, "Bearer " + token.toUtf8());
        }
    }
}

// Logins lose the spaces around them, while the password keeps its own: " robin " is sent as
// "robin", but " pw-1 " stays as typed. The first check compares the whole body, so an extra key
// such as takeOver would fail it.
TEST_F(AccountServiceTest, LoginBodiesCarryTrimmedLoginsAndTheirValues) {
    finish(ignore(accounts->signIn("dev-9", " robin ", " 100001 ", {}, " pw-1 ", "windows", false)));
    const Json body = json::parse(lastRequest().body).value_or(Json());
    EXPECT_EQ(body, Json({{"androidId", "dev-9"}, {"loginNumber", "100001"}, {"loginHandle", "robin"},
                          {"password", " pw-1 "}, {"platform", "windows"}}));
    // Answers are numbered from one and only those given are sent: "a" becomes answer_1, "b"
    // becomes answer_2, and there is no answer_3.
    finish(ignore(accounts->recover({"a", "b"}, "robin", "1", "new")));
    const Json recovery = json::parse(lastRequest().body).value_or(Json());
    EXPECT_EQ(json::text(recovery, "answer_2"), "b");
    EXPECT_FALSE(recovery.contains("answer_3"));
    finish(ignore(accounts->handleAvailable("kim")));
    // The handle travels in the query, which the table of shapes does not look at.
    EXPECT_EQ(lastRequest().query.queryItemValue("handle"), "kim");
}

// A login answer may carry an id as text, so "42" reads as 42, and may lack the token and the key,
// which then read as empty. Without a device id it is refused, even though a token is present.
TEST_F(AccountServiceTest, LoginAnswersNeedBothIds) {
    answerWith("POST", "/api/device/keysignin", Json{{"userId", "42"}, {"deviceId", 3}});
    auto textId = finish(accounts->keySignIn("dev-1", std::nullopt, 42, "k"));
    ASSERT_TRUE(textId->value);
    EXPECT_EQ(*textId->value, DeviceAccount({42, 3, "", ""}));

    answerWith("POST", "/api/device/keysignin", Json{{"userId", 42}, {"deviceToken", "t"}});
    auto noDevice = finish(accounts->keySignIn("dev-1", std::nullopt, 42, "k"));
    ASSERT_TRUE(noDevice->error);
    // Only ApiException is caught; an error of another type leaves the test body and GoogleTest
    // reports it as a failure.
    try {
        std::rethrow_exception(noDevice->error);
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind, ApiError::server);
        // The injected answer had status 200, so the error comes from reading the answer, and its
        // status is 0 and not the HTTP one.
        EXPECT_EQ(error.status, 0);
        EXPECT_TRUE(error.message.endsWith(" sent back something unexpected."));
    }
}

TEST_F(AccountServiceTest, AnswerReaders) {
    // The key "short" is refused. The second call gets the service's own answer, since the
    // injected one is used up, and that key has 64 characters.
    answerWith("GET", "/api/user/key", Json{{"userKey", "short"}});
    EXPECT_TRUE(finish(accounts->accountKey(token))->error);
    EXPECT_EQ(finish(accounts->accountKey(token))->value->size(), 64);

    // An answer without fields still counts as success: the id falls back to 0 and the hint to the
    // one the caller passed in.
    answerWith("POST", "/api/user/passwords", Json::object());
    auto added = finish(accounts->addPassword(token, "my hint", "pw-2"));
    ASSERT_TRUE(added->value);
    EXPECT_EQ(added->value->id, 0);
    EXPECT_EQ(added->value->hint, "my hint");

    // The result is the reason for a refusal, so no value means the practice login succeeded. A
    // refusal that names no reason reads as "not_your_account".
    answerWith("POST", "/api/user/practice-login", Json{{"ok", false}});
    EXPECT_EQ(*finish(accounts->practiceLogin(token, "robin", "1", "x"))->value, std::optional<QString>("not_your_account"));
    answerWith("POST", "/api/user/practice-login", Json{{"ok", true}});
    EXPECT_EQ(*finish(accounts->practiceLogin(token, "robin", "1", "x"))->value, std::nullopt);

    // A question that is not text is turned into text, 7 into "7". An answer with no question list
    // is an error and not an empty list, so the caller can tell the two apart.
    answerWith("POST", "/api/recovery/questions", Json{{"questions", Json::array({"Pet?", 7})}});
    EXPECT_EQ(*finish(accounts->recoveryQuestions("robin", "1"))->value, QStringList({"Pet?", "7"}));
    answerWith("POST", "/api/recovery/questions", Json::object());
    EXPECT_TRUE(finish(accounts->recoveryQuestions("robin", "1"))->error);

    // Only the first of the three entries survives: the second has no provider and 5 is not an
    // object. Bad entries are skipped without failing the whole list.
    answerWith("GET", "/api/user/social", Json{{"logins", Json::array({Json{{"provider", "google"}, {"id", 3}}, Json{{"id", 4}}, 5})}});
    auto logins = finish(accounts->socialLogins(token));
    ASSERT_EQ(logins->value->size(), 1);
    EXPECT_EQ(logins->value->first().id, 3);

    // A taken handle is an ordinary result with its reason, not an exception.
    answerWith("GET", "/api/handle/available", Json{{"available", false}, {"error", "taken"}});
    auto handle = finish(accounts->handleAvailable("kim"));
    EXPECT_FALSE(handle->value->available);
    EXPECT_EQ(handle->value->error, "taken");

    EXPECT_TRUE(*finish(accounts->hasPasswords(token))->value);
}

// The picture result has two levels: the outer value says the call succeeded, the inner one
// whether there is a picture. Before the upload the outer is set and the inner empty.
TEST_F(AccountServiceTest, PicturesUploadAsMultipartAndReadBackOrGiveNone) {
    auto none = finish(accounts->picture(token, 1));
    ASSERT_TRUE(none->value);
    EXPECT_FALSE(none->value->has_value());

    // The line break followed by two dashes looks like the start of a multipart boundary, so
    // cutting the body at that pattern alone would shorten the picture. The length counts the
    // bytes: 4 by escape, 15 of text, 2 for the line break and 17 after it make 38.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 picture bytes \r\n-- not a boundary", 38);
    ASSERT_FALSE(finish(accounts->uploadPicture(token, jpeg))->error);
    const LoggedRequest upload = lastRequest();
    EXPECT_EQ(upload.path, "/api/user/picture");
    EXPECT_TRUE(upload.body.contains("name=\"picture\"; filename=\"picture.jpg\""));
    EXPECT_EQ(**finish(accounts->picture(token, 1))->value, jpeg);
    EXPECT_EQ(finish(accounts->pastPictures(token))->value->size(), 1);

    // A server failure must not pass for "no picture": it arrives as an error and keeps the HTTP
    // status, unlike the unreadable login answer, which gives 0.
    answerWith("GET", "/api/users/1/picture", Json::object(), 500);
    auto failed = finish(accounts->picture(token, 1));
    ASSERT_TRUE(failed->error);
    try {
        std::rethrow_exception(failed->error);
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 500);
        EXPECT_EQ(error.kind, ApiError::server);
    }
}

// Reads one answer full of doubtful values, then writes the profile out and reads it back.
// Unusable values fall back one by one and do not spoil the rest.
TEST(AccountRecords, ProfileReadingAndItsDocumentForm) {
    const Json answer{{"public_nickname", "Robin"}, {"public_handle", ""}, {"preferred_colour", 16},
                      {"picture_visibility", "nobody"}, {"last_online_visibility", "nobody"},
                      {"route_zavevid_broadcasts", 1}, {"pictureSet", "yes"},
                      {"passwords", Json::array({Json{{"id", 2}, {"hint", "h"}}, Json{{"hint", "no id"}}})}};
    const ServerProfile profile = ServerProfile::fromJson(answer);
    EXPECT_EQ(profile.publicNickname, "Robin");
    EXPECT_EQ(profile.publicHandle, std::nullopt);
    EXPECT_EQ(profile.preferredColour, std::nullopt);
    // "nobody" is not accepted for the picture and falls back to "everyone", while the same word
    // is kept for the last online time: the two settings accept different values.
    EXPECT_EQ(profile.pictureVisibility, "everyone");
    EXPECT_EQ(profile.lastOnlineVisibility, "nobody");
    // The number 1 counts as true here, but the text "yes" for pictureSet does not.
    EXPECT_TRUE(profile.routeZavevidBroadcasts);
    EXPECT_FALSE(profile.pictureSet);
    // The entry without an id is dropped, which leaves the one with id 2.
    ASSERT_EQ(profile.passwords.size(), 1);
    // A fraction is cut, not rounded, so 3.7 gives 3. Both 16 above and -1 below lie outside the
    // accepted range and read as no colour.
    EXPECT_EQ(ServerProfile::fromJson(Json{{"preferred_colour", 3.7}}).preferredColour, 3);
    EXPECT_EQ(ServerProfile::fromJson(Json{{"preferred_colour", -1}}).preferredColour, std::nullopt);

    // The written form has a fixed set and order of keys, including some the answer never had,
    // such as email_1, and public_handle although it read as none.
    const Json kept = profile.toJson();
    EXPECT_EQ(keysOf(kept), QStringList({"public_handle", "public_nickname", "passwords", "pictureSet", "email_1",
                                         "phone_1", "question_1", "phoneVerified", "emailVerified", "preferred_colour",
                                         "picture_visibility", "last_online_visibility", "device_online_visibility",
                                         "route_zavevid_broadcasts", "isModerator"}));
    const ServerProfile again = ServerProfile::fromJson(kept);
    EXPECT_EQ(again.publicNickname, "Robin");
    ASSERT_EQ(again.passwords.size(), 1);
    // Compared in whole seconds, so a written form that drops the milliseconds still passes.
    EXPECT_EQ(again.passwords.first().createdAt.toMSecsSinceEpoch() / 1000,
              profile.passwords.first().createdAt.toMSecsSinceEpoch() / 1000);
}

}  // namespace
}  // namespace velto
