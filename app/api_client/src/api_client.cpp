/*
 * Sends requests to the service and turns each answer into a JSON object or an ApiException. The
 * calling methods build a complete HttpRequest and hand it to recovering, which runs attempts
 * until one is answered or the time for repeats is used up. Only a missing answer is repeated; an
 * answer with any status ends the loop and goes to body, which returns the decoded object or has
 * throwRefusal translate the refusal. The account id and the hooks are shared by all clients.
 * Coroutines that outlast their client notice it through life_ and stop with OwnerGone.
 */
#include "api_client/src/api_client.h"

#include "api_client/src/app_in_front.h"
#include "api_client/src/device_id.h"
#include "api_client/src/server_reachability.h"
#include "api_client/src/server_time.h"
#include "api_client/src/service_address.h"
#include "api_client/src/shared_http.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

namespace velto {

using namespace std::chrono_literals;

// Sent as X-Brimwell-Id with the requests of every client while it is above zero; 0 means no
// account.
qint64 ApiClient::accountId = 0;

// Limits when a repeat may still be decided on, not the whole call: a failure after 19 s still
// gets its wait and one more full attempt.
const std::chrono::milliseconds ApiClient::recoverWithin = 20s;
// Wait before each repeat; the last entry serves for all later ones. If every attempt fails at
// once, they run at 0, 5, 15 and 25 s, and the failure at 25 s is final.
const std::vector<std::chrono::milliseconds> ApiClient::recoveryWaits = {5s, 10s};

namespace {

// Runs apart from its caller, which may have stopped waiting after a timeout. The request is
// therefore held by value and the completion is shared. Every exception goes into done, as nobody
// awaits this task.
QCoro::Task<> runAttempt(LaneClient& client, HttpRequest request, std::shared_ptr<Completion<HttpAnswer>> done) {
    try {
        auto stream = co_await client.send(std::move(request));
        done->complete(co_await stream->readAnswer());
    } catch (...) {
        done->fail(std::current_exception());
    }
}

// After a timeout the service may already have carried the request out. POST and PATCH could then
// take effect twice, so only the other methods are repeated.
bool repeatsAfterTimeout(const QString& method) {
    return method != QLatin1String("POST") && method != QLatin1String("PATCH");
}

}  // namespace

ApiClient::ApiClient(LaneClient& client, QString baseUrl, std::chrono::milliseconds timeout)
    : client_(client), baseUrl_(std::move(baseUrl)), timeout_(timeout) {}

ApiClient::ApiClient(std::chrono::milliseconds timeout)
    : ApiClient(SharedHttp::client(), serviceBaseUrl(), timeout) {}

QString ApiClient::host() const { return serviceHostName(baseUrl_); }

// The path is joined to the base address as it stands, so it brings its own leading slash. An
// empty query adds no question mark.
QUrl ApiClient::uri(const QString& path, const QueryParams& query) const {
    QUrl url(baseUrl_ + path);
    if (!query.isEmpty()) {
        QStringList items;
        // Names and values are encoded before joining, so a value such as "a&b" becomes "a%26b"
        // and cannot split into two parameters.
        for (const auto& [name, value] : query)
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
        url.setQuery(items.join('&'), QUrl::StrictMode);
    }
    return url;
}

// An empty token leaves out Authorization, which is how signed-out calls are made. The json flag
// governs only Content-Type; Accept is sent either way.
HttpHeaders ApiClient::headers(const QString& token, bool json) const {
    HttpHeaders built;
    if (json) built.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    built.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    if (!token.isEmpty()) built.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    const HttpHeaders identity = identityHeaders();
    for (auto it = identity.cbegin(); it != identity.cend(); ++it) built.insert(it.key(), it.value());
    return built;
}

// A header whose value is not known is left out rather than sent empty.
HttpHeaders ApiClient::identityHeaders() {
    HttpHeaders identity;
    const QString deviceKey = DeviceId::serverKey();
    if (!deviceKey.isEmpty()) identity.insert(QStringLiteral("X-Device-Key"), deviceKey);
    if (accountId > 0) identity.insert(QStringLiteral("X-Brimwell-Id"), QString::number(accountId));
    if (const auto inFront = AppInFront::flag()) identity.insert(QStringLiteral("X-App-In-Front"), *inFront);
    return identity;
}

// Builds the body and headers once. send and sendEmpty copy the finished request for each attempt,
// so a repeat carries the same bytes and token even if accountId has changed in the meantime.
HttpRequest ApiClient::jsonRequest(const QString& method, const QString& path, const Json& body,
                                   const QString& token, const HttpHeaders& extraHeaders) const {
    HttpRequest request;
    request.method = method.toLatin1();
    request.url = uri(path);
    request.headers = headers(token);
    for (auto it = extraHeaders.cbegin(); it != extraHeaders.cend(); ++it) request.headers.insert(it.key(), it.value());
    request.body = json::dump(body);
    return request;
}

QCoro::Task<Json> ApiClient::get(const QString& path, GetOptions options) {
    HttpRequest request;
    // The method is left at HttpRequest's default, and the request has no body.
    request.url = uri(path, options.query);
    request.headers = headers(options.token);
    for (auto it = options.extraHeaders.cbegin(); it != options.extraHeaders.cend(); ++it)
        request.headers.insert(it.key(), it.value());
    ReadOptions reading;
    reading.retry = true;
    std::function<HttpRequest()> make = [request] { return request; };  // named: see ApiReadOptions
    co_return co_await read(std::move(make), options.token, reading);
}

// Returns a successful answer undecoded, for content that need not be JSON. It goes to recovering
// directly instead of through read, so bodyHook does not run for it.
QCoro::Task<HttpAnswer> ApiClient::getRaw(const QString& path, const QString& token) {
    HttpRequest request;
    request.url = uri(path);
    request.headers = headers(token, false);
    std::function<HttpRequest()> make = [request] { return request; };
    HttpAnswer answer = co_await recovering(std::move(make), timeout_, true, true);
    if (answer.status >= 200 && answer.status < 300) co_return answer;
    body(answer, token);  // throws for every other status
    // Not reached, because body throws for every status outside 200 to 299; it gives the function
    // an end on every path.
    throw unexpected();
}

QCoro::Task<Json> ApiClient::post(const QString& path, const Json& body, PostOptions options) {
    SendOptions sending;
    sending.extraHeaders = options.extraHeaders;
    // once rules out all repeats. Without it a POST is still repeated after a failed connection,
    // though not after a timeout.
    sending.once = options.once;
    co_return co_await send(QStringLiteral("POST"), path, body, options.token, sending);
}

QCoro::Task<Json> ApiClient::send(const QString& method, const QString& path, const Json& body, const QString& token,
                                  SendOptions options) {
    const HttpRequest request = jsonRequest(method, path, body, token, options.extraHeaders);
    ReadOptions reading;
    reading.retry = !options.once;
    reading.afterTimeout = repeatsAfterTimeout(method);
    reading.allowEmpty = options.allowEmpty;
    std::function<HttpRequest()> make = [request] { return request; };
    co_return co_await read(std::move(make), token, reading);
}

// For calls whose answer does not matter beyond success: an empty 2xx body is accepted and the
// object is dropped. Refusals throw as they do in send.
QCoro::Task<> ApiClient::sendEmpty(const QString& method, const QString& path, const QString& token,
                                   SendEmptyOptions options) {
    const HttpRequest request = jsonRequest(method, path, options.body, token, options.extraHeaders);
    ReadOptions reading;
    reading.retry = true;
    reading.afterTimeout = repeatsAfterTimeout(method);
    reading.allowEmpty = true;
    std::function<HttpRequest()> make = [request] { return request; };
    co_await read(std::move(make), token, reading);
}

// The common path of get, send and sendEmpty. token is a reference that is used again after the
// wait, so it must live until the task ends; get and post pass one held in their own frames.
QCoro::Task<Json> ApiClient::read(std::function<HttpRequest()> makeRequest, const QString& token,
                                  ReadOptions options) {
    const HttpAnswer answer = co_await recovering(std::move(makeRequest), options.timeout.value_or(timeout_),
                                                  options.retry, options.afterTimeout);
    Json object = body(answer, token, options.allowEmpty);
    // Runs for successful answers only, since body has thrown for the others, and finishes before
    // the caller gets the object.
    if (hooks.bodyHook) co_await hooks.bodyHook(object);
    co_return object;
}

QCoro::Task<HttpAnswer> ApiClient::attempt(HttpRequest request, std::chrono::milliseconds timeout) {
    // The limit does not cancel the request: it stays on its lane until its answer ends or
    // the next reset closes it.
    auto done = std::make_shared<Completion<HttpAnswer>>();
    // The request is copied, because the timeout message below still needs it.
    runAttempt(client_, request, done);
    // Taken before the wait. If the client is destroyed meanwhile, the token expires and no member
    // may be touched afterwards.
    const std::weak_ptr<const int> alive = life_.token;
    try {
        HttpAnswer answer = co_await done->wait(timeout);
        if (alive.expired()) throw OwnerGone{};
        co_return answer;
    } catch (const TimeoutException&) {
        if (alive.expired()) throw OwnerGone{};
        throw TimeoutException(QStringLiteral("%1 %2: no answer within %3 ms")
                                   .arg(QString::fromLatin1(request.method), redactedUrl(request.url))
                                   .arg(timeout.count())
                                   .toStdString());
    }
}

// Repeats the request until it is answered. A repeat needs retry, less than recoverWithin since
// the start and, after a timeout, afterTimeout as well. makeRequest is called anew for each
// attempt, because attempt takes its request by value.
QCoro::Task<HttpAnswer> ApiClient::recovering(std::function<HttpRequest()> makeRequest,
                                              std::chrono::milliseconds timeout, bool retry, bool afterTimeout) {
    const Timestamp start = Clock::nowUtc();
    const std::weak_ptr<const int> alive = life_.token;
    size_t repeats = 0;
    for (;;) {
        // The velto:: prefix is needed, as the member attempt hides the free function that turns
        // an exception into a value.
        auto asking = velto::attempt([&] { return attempt(makeRequest(), timeout); });
        Attempt<HttpAnswer> asked = co_await asking;
        if (asked) {
            // Any answer counts as reachable, even a refusal or a server error; its status is
            // judged later in body.
            ServerReachability::instance().answered();
            co_return std::move(*asked);
        }
        const std::exception_ptr failure = asked.failure();
        const bool timedOut = asked.failureAs<TimeoutException>().has_value();
        // For a timeout, attempt has already checked that the client lives. Other failures arrive
        // unchecked, so the check comes here, before any member is used.
        if (!timedOut && alive.expired()) throw OwnerGone{};
        debugLine(QStringLiteral("api: ") + errorText(failure));
        const auto elapsed = std::chrono::microseconds(Clock::nowUtc().micros() - start.micros());
        if (retry && elapsed < recoverWithin && (!timedOut || afterTimeout)) {
            // Makes the repeat start afresh and closes a timed-out request that is still on its
            // lane.
            client_.reset();
            // repeats picks the wait: 0 gives 5 s, 1 gives 10 s, and from 2 on the index stays at
            // the last entry.
            co_await delay(recoveryWaits[std::min(repeats, recoveryWaits.size() - 1)]);
            // The client may have gone during the wait, and the next round uses its members.
            if (alive.expired()) throw OwnerGone{};
            ++repeats;
            continue;
        }
        // Also done when giving up, so the next call does not meet the failed connections. A call
        // without retry leaves them alone.
        if (retry) client_.reset();
        ServerReachability::instance().unanswered();
        // Callers see this one sentence with status 0 whatever went wrong; the actual cause goes
        // only to the debug line above.
        throw ApiException(ApiError::unreachable,
                           host() + QStringLiteral(" isn\u2019t answering right now. We\u2019ll keep trying."), 0);
    }
}

// For a successful status whose body cannot be used. The error carries status 0, not the status of
// the answer.
ApiException ApiClient::unexpected() const {
    return ApiException(ApiError::server, host() + QStringLiteral(" sent back something unexpected."), 0);
}

// Accepts only a JSON object. Broken text and valid JSON of another kind, such as [1] or null,
// both give nullopt, so callers need not tell them apart.
std::optional<Json> ApiClient::decode(const QByteArray& text) {
    std::optional<Json> value = json::parse(text);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

// Reads whole numbers that arrive as numbers or as text: 42 and " 42 " both give 42. Other values
// are tried through their JSON text, so 3.5 and true give nullopt.
std::optional<qint64> ApiClient::asInt(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<qint64>();
    const QString text = value->is_string() ? json::toText(*value) : QString::fromUtf8(json::dump(*value));
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

bool ApiClient::filled(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// An empty or non-text error counts as absent, so that the callers' value_or puts their own
// sentence in its place.
std::optional<QString> ApiClient::message(const Json& answer) {
    const Json* error = json::member(answer, "error");
    if (!error || !error->is_string()) return std::nullopt;
    const QString text = json::toText(*error);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

namespace {

// In the answer's own order, so "the first field error" is the one the service put first.
QList<QPair<QString, QString>> orderedFieldErrors(const Json& answer) {
    QList<QPair<QString, QString>> found;
    const Json* errors = json::member(answer, "errors");
    if (!errors || !errors->is_object()) return found;
    for (const auto& [key, value] : errors->items()) {
        if (value.is_string()) {
            found.append({QString::fromStdString(key), json::toText(value)});
        } else if (value.is_array() && !value.empty() && value.front().is_string()) {
            found.append({QString::fromStdString(key), json::toText(value.front())});
        }
    }
    return found;
}

}  // namespace

// QMap sorts by field name, so the service's order is lost here. Whoever needs the first error
// uses orderedFieldErrors.
QMap<QString, QString> ApiClient::fieldErrors(const Json& answer) {
    QMap<QString, QString> map;
    for (const auto& [field, text] : orderedFieldErrors(answer)) map.insert(field, text);
    return map;
}

// Understands only a number of seconds. The date form that HTTP also allows does not parse and
// gives nullopt, as if the header were missing.
std::optional<std::chrono::seconds> ApiClient::retryAfter(const HttpAnswer& answer) {
    if (!answer.hasHeader("retry-after")) return std::nullopt;
    bool ok = false;
    const qint64 seconds = answer.header("retry-after").trimmed().toLongLong(&ok);
    return ok ? std::optional<std::chrono::seconds>(seconds) : std::nullopt;
}

// Returns the object of a 2xx answer and throws for every other status. With allowEmpty, any 2xx
// body that is not an object, not just an empty one, is read as {}.
Json ApiClient::body(const HttpAnswer& answer, const QString& token, bool allowEmpty) const {
    std::optional<Json> object = decode(answer.body);
    if (answer.status >= 200 && answer.status < 300) {
        if (object) return *object;
        if (allowEmpty) return Json::object();
        throw unexpected();
    }
    throwRefusal(answer, object, token);
}

namespace {

// Only a JSON true counts; 1 and "true" do not.
bool isTrue(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Text that is present but empty comes back as an empty string; nullopt means absent or not text.
std::optional<QString> textOf(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return json::toText(*value);
}

std::optional<Timestamp> timeOf(const Json& object, std::string_view key) {
    const auto text = textOf(object, key);
    return text ? parseIsoTime(*text) : std::nullopt;
}

}  // namespace

namespace {

// Sets only the kind and the sentence; status, server message and data stay as throwRefusal filled
// them unless the caller clears them.
void refuse(ApiException& failure, ApiError kind, const QString& sentence) {
    failure.kind = kind;
    failure.message = sentence;
}

// A hook of the client's owner hears of the refusal; what it throws goes no further than a
// debug line, so the caller still gets the refusal itself.
void tellHook(const QString& which, const std::function<void()>& hook) {
    try {
        hook();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("api: ") + which + QStringLiteral(" hook: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        debugLine(QStringLiteral("api: ") + which + QStringLiteral(" hook: unknown error"));
    }
}

// The refusals of 403 that say why: logged out by the owner, suspended, blocked by the other
// member, or the other member blocked. False for any other 403.
bool readForbidden(ApiException& failure, const Json& object) {
    // The cases are tried in this order and the first match wins, so an answer marked both logged
    // out and suspended is reported as logged out.
    if (isTrue(object, "loggedOutByOwner")) {
        refuse(failure, ApiError::refused, QStringLiteral("This phone was logged out by the account's owner."));
        failure.loggedOutByOwner = true;
        failure.serverMessage.clear();
        failure.data = Json::object();
        return true;
    }
    if (isTrue(object, "suspended")) {
        // An absent or unreadable end time leaves until empty; the account still counts as
        // suspended. Unlike the other cases here, this one keeps the server message and data.
        const std::optional<Timestamp> until = timeOf(object, "suspendedUntil");
        refuse(failure, ApiError::refused,
               ApiException::suspendedText(until, textOf(object, "reason").value_or(QString())));
        failure.suspended = true;
        failure.suspendedUntil = until;
        return true;
    }
    // The field's presence decides, not its value: a number there is no readable time, yet the
    // refusal still counts as blocked, with no end time.
    if (json::member(object, "blockedUntil")) {
        const QString name = textOf(object, "blockedBy").value_or(QString());
        const std::optional<Timestamp> until = timeOf(object, "blockedUntil");
        refuse(failure, ApiError::refused, ApiException::blockedText(name, until));
        failure.blocked = true;
        failure.blockedUntil = until;
        failure.otherName = name;
        failure.data = Json::object();
        return true;
    }
    if (isTrue(object, "youBlocked")) {
        const QString name = textOf(object, "blockedName").value_or(QString());
        refuse(failure, ApiError::refused,
               QStringLiteral("You blocked ") + (name.isEmpty() ? QStringLiteral("them") : name) +
                   QStringLiteral(". Unblock them to message them."));
        // blocked is set for both directions; youBlocked tells which side did it.
        failure.blocked = true;
        failure.youBlocked = true;
        failure.otherName = name;
        failure.data = Json::object();
        return true;
    }
    return false;
}

// 409: too many apps online, this app opened elsewhere, or a step that has already happened.
void readConflict(ApiException& failure, const Json& object, const std::optional<QString>& serverText) {
    const std::optional<QString> reason = textOf(object, "reason");
    // The phrase is accepted in either reason or error.
    if (reason == QLatin1String("too many online") || serverText == QLatin1String("too many online")) {
        // Missing or unreadable numbers fall back to 3 apps and 30 seconds: with "limit": "2" and
        // no retryAfterSeconds, the result is a limit of 2 and a wait of 30 s.
        failure.limit = int(ApiClient::asInt(json::member(object, "limit")).value_or(3));
        failure.retryAfter = std::chrono::seconds(ApiClient::asInt(json::member(object, "retryAfterSeconds")).value_or(30));
        refuse(failure, ApiError::tooManyOnline,
               QStringLiteral("Only %1 of your computer and browser apps get messages at once.").arg(failure.limit));
        failure.serverMessage.clear();
        failure.data = Json::object();
        return;
    }
    if (reason == QLatin1String("replaced")) {
        refuse(failure, ApiError::replaced, QStringLiteral("This app is open in another tab or window."));
        failure.serverMessage.clear();
        failure.data = Json::object();
        return;
    }
    const std::optional<QString> detail = textOf(object, "detail");
    // "queued" is a code rather than a sentence, so detail is shown in its place when there is
    // one. Other server text is shown as it came.
    const QString sentence = serverText == QLatin1String("queued") && detail
                                 ? *detail
                                 : serverText.value_or(QStringLiteral("That has already happened."));
    // "not connected" gets its own kind, so callers can tell it from an ordinary refusal without
    // comparing text.
    refuse(failure, serverText == QLatin1String("not connected") ? ApiError::stale : ApiError::refused, sentence);
    failure.fieldErrors = ApiClient::fieldErrors(object);
}

// 429: the service's own words, else how long to wait when it said.
void readRateLimit(ApiException& failure, const Json& object, std::optional<std::chrono::seconds> wait) {
    // The wait comes from the Retry-After header, not from the body as for 409. With "12" and no
    // detail, the sentence ends "Try again in 12 seconds."
    failure.retryAfter = wait;
    const std::optional<QString> detail = textOf(object, "detail");
    QString sentence;
    if (detail) sentence = *detail;
    else if (failure.retryAfter)
        sentence = QStringLiteral("Too many requests just now. Try again in %1 seconds.").arg(failure.retryAfter->count());
    else sentence = QStringLiteral("Too many requests just now. Try again in a moment.");
    refuse(failure, ApiError::rateLimited, sentence);
}

}  // namespace

// Fills the common fields first; the branch for the status then sets kind and sentence and clears
// what callers should not see. It ends by throwing on every path.
void ApiClient::throwRefusal(const HttpAnswer& answer, const std::optional<Json>& decoded,
                             const QString& token) const {
    const int status = answer.status;
    // An undecodable body is treated as {}, so the branches can look up members without checking
    // and fall back to their own sentences.
    const Json object = decoded.value_or(Json::object());
    const std::optional<QString> serverText = message(object);
    ApiException failure;
    failure.status = status;
    failure.serverMessage = serverText.value_or(QString());
    failure.data = object;

    if (status == 401) {
        refuse(failure, ApiError::refused, serverText.value_or(QStringLiteral("Log in again to carry on.")));
        if (hooks.onUnauthorized)
            tellHook(QStringLiteral("unauthorized"), [&] { hooks.onUnauthorized(failure, token); });
    } else if (status == 403 && readForbidden(failure, object)) {
        // readForbidden has already filled in the failure by now; of its four cases only a
        // suspension is passed on to a hook.
        if (failure.suspended && hooks.onSuspended)
            tellHook(QStringLiteral("suspended"), [&] { hooks.onSuspended(failure); });
    } else if (status == 404) {
        refuse(failure, ApiError::missing, serverText.value_or(QStringLiteral("That is not there any more.")));
    } else if (status == 409) {
        readConflict(failure, object, serverText);
    } else if (status == 422) {
        // The sentence is the first field error in the service's order, then its general text,
        // then the fixed one.
        const auto ordered = orderedFieldErrors(object);
        refuse(failure, ApiError::invalid,
               !ordered.isEmpty() ? ordered.front().second
                                  : serverText.value_or(QStringLiteral("Some of that could not be used.")));
        failure.fieldErrors = fieldErrors(object);
    } else if (status == 429) {
        readRateLimit(failure, object, retryAfter(answer));
    } else {
        // Takes all remaining statuses, including a 403 that readForbidden did not recognise. The
        // wait is kept in case the service named one, while the raw data is dropped.
        refuse(failure, ApiError::server,
               serverText.value_or(host() + QStringLiteral(" could not do that (%1).").arg(status)));
        failure.retryAfter = retryAfter(answer);
        failure.data = Json::object();
    }
    throw failure;
}

}  // namespace velto
