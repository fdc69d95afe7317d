// The test service's device routes: registration, the three sign-ins, log-out and the
// opened report, plus two control routes: one revokes a member's tokens as a real service would
// after a password change elsewhere, one names the account of a login handle.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QUrl>

namespace velto {

namespace {

QString textOf(const Json& body, const char* key) { return json::text(body, key).trimmed(); }

ServiceResponse wrongLogin() { return ServiceResponse::error(401, "wrong login or password"); }

ServiceResponse lockedOut() {
    ServiceResponse response = ServiceResponse::json(
        Json{{"error", "too many wrong tries"}, {"lockedOut", true}, {"retryAfterSeconds", AccountBook::kLockoutSeconds}},
        429);
    response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(AccountBook::kLockoutSeconds)));
    return response;
}

// A device held by another account is refused unless the caller takes it over.
std::optional<ServiceResponse> deviceTaken(AccountBook& book, const BookAccount& account, const QString& androidId,
                                           bool takeOver) {
    BookAccount* holder = book.holderOf(androidId);
    if (!holder || holder->userId == account.userId) return std::nullopt;
    if (!takeOver) return ServiceResponse::error(409, "this device is registered to another user");
    book.forgetDevice(*holder, androidId);
    return std::nullopt;
}

bool isKnownDevice(const BookAccount& account, const QString& androidId) {
    for (const BookDevice& device : account.devices) {
        if (device.androidId == androidId) return true;
    }
    return false;
}

// How many of the given passwords are the account's (each counted once).
int acceptedPasswords(const BookAccount& account, const QStringList& given) {
    QList<qint64> matched;
    for (const QString& password : given) {
        for (const BookPassword& known : account.passwords) {
            if (known.password == password && !matched.contains(known.id)) {
                matched.append(known.id);
                break;
            }
        }
    }
    return int(matched.size());
}

ServiceResponse signIn(AccountBook& book, const ServiceRequest& request) {
    const Json& body = request.json;
    BookAccount* account = book.byLogin(textOf(body, "loginHandle"), textOf(body, "loginNumber"));
    if (!account) return ServiceResponse::error(404, "no account with that login");
    if (account->wrongTries >= AccountBook::kWrongTriesBeforeLockout) return lockedOut();
    const QString androidId = json::text(body, "androidId");
    QStringList given{json::text(body, "password")};
    given += json::texts(body, "morePasswords");
    const int accepted = acceptedPasswords(*account, given);
    if (accepted == 0 || acceptedPasswords(*account, {given.first()}) == 0) {
        ++account->wrongTries;
        return account->wrongTries >= AccountBook::kWrongTriesBeforeLockout ? lockedOut() : wrongLogin();
    }
    const int needed = isKnownDevice(*account, androidId)
                           ? 1
                           : std::min(account->newDevicePasswords, int(account->passwords.size()));
    if (accepted < needed) {
        return ServiceResponse::json(Json{{"error", "more passwords needed"},
                                          {"detail", "This phone is new to the account: type another of its passwords."},
                                          {"passwordsNeeded", needed},
                                          {"passwordsGiven", accepted}},
                                     422);
    }
    if (auto refusal = deviceTaken(book, *account, androidId, json::flag(body, "takeOver"))) return *refusal;
    account->wrongTries = 0;
    return ServiceResponse::json(AccountBook::loginAnswer(*account, book.signInDevice(*account, androidId)));
}

ServiceResponse registerAccount(AccountBook& book, const ServiceRequest& request) {
    const Json& body = request.json;
    const QString androidId = json::text(body, "androidId");
    if (androidId.isEmpty()) return ServiceResponse::error(422, "androidId is missing");
    const QString handle = textOf(body, "publicHandle");
    if (!handle.isEmpty() && book.byHandle(handle)) {
        return ServiceResponse::json(
            Json{{"error", "that handle is taken"}, {"errors", {{"publicHandle", "That handle is taken."}}}}, 422);
    }
    if (BookAccount* holder = book.holderOf(androidId)) book.forgetDevice(*holder, androidId);
    BookAccount& account = book.create();
    account.handle = handle;
    account.email = textOf(body, "email");
    account.phone = textOf(body, "phone");
    const QString password = json::text(body, "password");
    if (!password.isEmpty()) account.passwords.append(BookPassword{1, password, {}, AccountBook::nowText()});
    return ServiceResponse::json(AccountBook::loginAnswer(account, book.signInDevice(account, androidId)));
}

ServiceResponse keySignIn(AccountBook& book, const ServiceRequest& request) {
    const Json& body = request.json;
    BookAccount* account = book.byId(json::integerOr(body, "userId"));
    if (!account || json::text(body, "userKey") != account->userKey) return ServiceResponse::error(401, "wrong account key");
    const QString androidId = json::text(body, "androidId");
    for (const BookDevice& device : account->devices) {
        if (device.androidId == androidId && device.loggedOutByOwner)
            return ServiceResponse::json(Json{{"error", "logged out by owner"}, {"loggedOutByOwner", true}}, 403);
    }
    if (auto refusal = deviceTaken(book, *account, androidId, false)) return *refusal;
    return ServiceResponse::json(AccountBook::loginAnswer(*account, book.signInDevice(*account, androidId)));
}

}  // namespace

void addAccountRoutes(TestService& service) {
    auto book = std::make_shared<AccountBook>(service.devices());
    AccountBook::attach(service, book);
    service.keepAlongside(QStringLiteral("accounts"), [book] { return book->toJson(); },
                          [book](const Json& kept) { book->load(kept); });
    service.addRoute("POST", "/api/device/register",
                     [book](ServiceRequest& request) { return registerAccount(*book, request); }, RouteAuth::Open);
    service.addRoute("POST", "/api/device/signin",
                     [book](ServiceRequest& request) { return signIn(*book, request); }, RouteAuth::Open);
    service.addRoute("POST", "/api/device/keysignin",
                     [book](ServiceRequest& request) { return keySignIn(*book, request); }, RouteAuth::Open);
    service.addRoute("POST", "/api/device/social", [](ServiceRequest&) {
        return ServiceResponse::error(503, "social sign-in is not switched on");
    }, RouteAuth::Open);
    service.addRoute("POST", "/api/device/logout", [book](ServiceRequest& request) {
        if (BookAccount* account = book->byId(request.device->userId)) book->revoke(*account, request.device->token);
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("POST", "/api/device/opened",
                     [](ServiceRequest&) { return ServiceResponse::json(Json::object()); });

    // Test control: refuse every token of the account from now on, or mark one device as
    // logged out by the account's owner ({"userId", "byOwner": true}).
    service.addRoute("POST", "/test/account/revoke", [book](ServiceRequest& request) {
        BookAccount* account = book->byId(json::integerOr(request.json, "userId"));
        if (!account) return ServiceResponse::error(404, "no such account");
        const bool byOwner = json::flag(request.json, "byOwner");
        for (BookDevice& device : account->devices) device.loggedOutByOwner = byOwner;
        book->revokeAll(*account);
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    // Test control: the user id of the account with that login handle, for a window test that
    // signed a member up through the pages.
    service.addRoute("GET", "/test/account/handle/:handle", [book](ServiceRequest& request) {
        const BookAccount* account = book->byHandle(QUrl::fromPercentEncoding(request.params.value("handle").toUtf8()));
        if (!account) return ServiceResponse::error(404, "no such account");
        return ServiceResponse::json(Json{{"userId", account->userId}});
    }, RouteAuth::Open);

    addAccountUserRoutes(service, book);
}

}  // namespace velto
