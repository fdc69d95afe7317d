#pragma once
// The one way the library talks to the service's REST interface. Every service object (the
// account, device keys, messages, groups, friends, ...) makes and keeps its own ApiClient;
// all of them send through the shared connection lanes. A client builds each call's address
// and headers, repeats calls that failed in transport for a short while, and turns every
// answer into a decoded JSON object or an ApiException with one finished sentence.
//
// The account and the device keys take part through the process-wide hook slots below, which
// they fill at start-up; an empty slot is simply skipped.
#include "api_client/src/api_exception.h"
#include "api_client/src/http_request.h"
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class LaneClient;

// Query parameters in the order given.
using QueryParams = QList<QPair<QString, QString>>;

// Options of the calls (their defaults are the calls' defaults). Not aggregates on purpose:
// g++ 12 destroys an aggregate temporary inside a co_await expression twice.
struct ApiGetOptions {
    ApiGetOptions() {}
    QueryParams query;
    QString token;
    HttpHeaders extraHeaders;
};
struct ApiPostOptions {
    ApiPostOptions() {}
    QString token;
    HttpHeaders extraHeaders;
    bool once = false;
};
struct ApiSendOptions {
    ApiSendOptions() {}
    bool allowEmpty = false;
    HttpHeaders extraHeaders;
    bool once = false;
};
struct ApiSendEmptyOptions {
    ApiSendEmptyOptions() {}
    Json body = Json::object();
    HttpHeaders extraHeaders;
};
struct ApiReadOptions {
    ApiReadOptions() {}
    std::optional<std::chrono::milliseconds> timeout;  // this client's when none
    bool retry = false;
    bool afterTimeout = true;
    bool allowEmpty = false;
};

class ApiClient {
public:
    static constexpr std::chrono::seconds kDefaultTimeout{10};

    // The shared lanes client, the service's base address and this client's time-out.
    ApiClient(LaneClient& client, QString baseUrl, std::chrono::milliseconds timeout);
    // The shared lanes, the service's address, and `timeout`.
    explicit ApiClient(std::chrono::milliseconds timeout = kDefaultTimeout);

    // Hook slots. accountId: the signed-in account's user id, 0 for none. onUnauthorized: the
    // refused-token handler, given the failure and the call's token. onSuspended: the
    // suspension notice. bodyHook: opens sealed bodies inside every decoded answer, in place,
    // before the caller reads it.
    static qint64 accountId;
    struct Hooks {
        std::function<void(const ApiException&, const QString& token)> onUnauthorized;
        std::function<void(const ApiException&)> onSuspended;
        std::function<QCoro::Task<>(Json& answer)> bodyHook;
        VELTO_HOOK_FIELDS(onUnauthorized, onSuspended, bodyHook)
    };
    static inline Hooks hooks;

    // Calls that failed in transport are repeated within this time of the first try, after
    // waiting 5 s and then 10 s for every later repeat.
    static const std::chrono::milliseconds recoverWithin;
    static const std::vector<std::chrono::milliseconds> recoveryWaits;

    const QString& baseUrl() const { return baseUrl_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    LaneClient& client() const { return client_; }

    QUrl uri(const QString& path, const QueryParams& query = {}) const;
    HttpHeaders headers(const QString& token, bool json = true) const;
    static HttpHeaders identityHeaders();

    using GetOptions = ApiGetOptions;
    using PostOptions = ApiPostOptions;
    using SendOptions = ApiSendOptions;
    using SendEmptyOptions = ApiSendEmptyOptions;
    using ReadOptions = ApiReadOptions;

    QCoro::Task<Json> get(const QString& path, GetOptions options = {});
    // The whole answer when its status is 2xx; no body hook.
    QCoro::Task<HttpAnswer> getRaw(const QString& path, const QString& token);
    QCoro::Task<Json> post(const QString& path, const Json& body, PostOptions options = {});
    QCoro::Task<Json> send(const QString& method, const QString& path, const Json& body, const QString& token,
                           SendOptions options = {});
    QCoro::Task<> sendEmpty(const QString& method, const QString& path, const QString& token,
                            SendEmptyOptions options = {});
    // The common path: `makeRequest` builds the request for each attempt (multipart uploads
    // build theirs with uri, headers(token, false) and a MultipartBody).
    QCoro::Task<Json> read(std::function<HttpRequest()> makeRequest, const QString& token, ReadOptions options = {});

    // The decoded object of a 2xx answer, or the ApiException of the answer.
    Json body(const HttpAnswer& answer, const QString& token, bool allowEmpty = false) const;

    static std::optional<Json> decode(const QByteArray& text);
    static std::optional<qint64> asInt(const Json* value);
    static bool filled(const std::optional<QString>& text);
    static std::optional<QString> message(const Json& answer);
    static QMap<QString, QString> fieldErrors(const Json& answer);
    static std::optional<std::chrono::seconds> retryAfter(const HttpAnswer& answer);

    // "<host> sent back something unexpected.": for callers whose answer lacks what they need.
    ApiException unexpected() const;

private:
    QCoro::Task<HttpAnswer> recovering(std::function<HttpRequest()> makeRequest, std::chrono::milliseconds timeout,
                                       bool retry, bool afterTimeout);
    QCoro::Task<HttpAnswer> attempt(HttpRequest request, std::chrono::milliseconds timeout);
    HttpRequest jsonRequest(const QString& method, const QString& path, const Json& body, const QString& token,
                            const HttpHeaders& extraHeaders) const;
    QString host() const;
    [[noreturn]] void throwRefusal(const HttpAnswer& answer, const std::optional<Json>& object,
                                   const QString& token) const;

    // Expires with this client (a copy has its own): a call whose answer comes after the client
    // is gone ends with OwnerGone, touching nothing of it.
    struct Life {
        Life() = default;
        Life(const Life&) : Life() {}
        Life& operator=(const Life&) { return *this; }
        std::shared_ptr<const int> token = std::make_shared<const int>(0);
    };

    LaneClient& client_;
    QString baseUrl_;
    std::chrono::milliseconds timeout_;
    Life life_;
};

}  // namespace velto
