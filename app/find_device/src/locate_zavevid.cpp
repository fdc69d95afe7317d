#include "find_device/src/locate_zavevid.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "find_device/src/record_json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "trusted_zavevid/src/trusted_zavevid.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Every call below names its task before awaiting it: g++ 12 may destroy the temporaries of a
// co_await operand twice.

qint64 requiredNumber(const Json& value, std::string_view key) {
    const Json* found = json::member(value, key);
    const std::optional<qint64> whole = found ? json::wholeNumber(*found) : std::nullopt;
    if (!whole) throw FindRecordError("locate: \"" + std::string(key) + "\" is not a number");
    return *whole;
}

QString textOr(const Json& value, std::string_view key, const QString& fallback) {
    const Json* found = json::member(value, key);
    return found && !found->is_null() ? recordText(found) : fallback;
}

std::optional<bool> optionalFlag(const Json& value, std::string_view key) {
    const Json* found = json::member(value, key);
    if (!found || found->is_null()) return std::nullopt;
    if (!found->is_boolean()) throw FindRecordError("locate: \"" + std::string(key) + "\" is not a bool");
    return found->get<bool>();
}

int wholeOr(const Json& value, std::string_view key, int fallback) {
    const Json* found = json::member(value, key);
    const std::optional<qint64> whole = found ? json::wholeNumber(*found) : std::nullopt;
    return whole ? int(*whole) : fallback;
}

QList<LocateRequest> requestsOf(const Json& answer, std::string_view key) {
    QList<LocateRequest> requests;
    if (const std::optional<Json> list = json::list(answer, key))
        for (const Json& entry : *list)
            if (entry.is_object()) requests.append(LocateRequest::fromJson(entry));
    return requests;
}

QString idPath(qint64 requestId, const char* rest = "") {
    return QStringLiteral("/api/locate/requests/") + QString::number(requestId) + QString::fromLatin1(rest);
}

}  // namespace

LocateApproval LocateApproval::fromJson(const Json& value) {
    requiredNumber(value, "userId");
    LocateApproval approval;
    approval.name = textOr(value, "name", QStringLiteral("A friend"));
    const Json* answer = json::member(value, "answer");
    if (answer && answer->is_boolean()) approval.answer = answer->get<bool>();
    return approval;
}

LocateRequest LocateRequest::fromJson(const Json& value) {
    LocateRequest request;
    request.id = requiredNumber(value, "id");
    requiredNumber(value, "ownerUserId");
    request.ownerName = textOr(value, "ownerName", QStringLiteral("Your friend"));
    request.phoneName = textOr(value, "phoneName", QStringLiteral("a friend"));
    request.required = wholeOr(value, "required", 1);
    request.status = recordText(json::member(value, "status"));
    if (const std::optional<Json> approvals = json::list(value, "approvals"))
        for (const Json& entry : *approvals)
            if (entry.is_object()) request.approvals.append(LocateApproval::fromJson(entry));
    request.myAnswer = optionalFlag(value, "myAnswer");
    request.expiresAt = recordTime(value, "expiresAt");
    request.ownerWaitEndsAt = recordTime(value, "ownerWaitEndsAt");
    request.waitMinutes = wholeOr(value, "waitMinutes", 10);
    request.accessMinutes = wholeOr(value, "accessMinutes", 60);
    return request;
}

int LocateRequest::approved() const {
    return int(std::count_if(approvals.begin(), approvals.end(),
                             [](const LocateApproval& approval) { return approval.answer == true; }));
}

QString LocateRequest::duration(int minutes) {
    if (minutes < 60 || minutes % 60 != 0)
        return minutes == 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes");
    const int hours = minutes / 60;
    return hours == 1 ? QStringLiteral("1 hour") : QString::number(hours) + QStringLiteral(" hours");
}

LocateZavevid::LocateZavevid(VeltoAccount& account, TrustedZavevid& trusted, std::unique_ptr<ApiClient> api)
    : account_(account), trusted_(trusted), api_(std::move(api)) {
    connect(&trusted, &TrustedZavevid::changed, this, &LocateZavevid::changed);
}

LocateZavevid::~LocateZavevid() = default;

LocateZavevid& LocateZavevid::instance() {
    static LocateZavevid* shared =
        new LocateZavevid(VeltoAccount::instance(), TrustedZavevid::instance(), std::make_unique<ApiClient>());
    return *shared;
}

QString LocateZavevid::token() const { return account_.deviceToken(); }

QList<LocateRequest> LocateZavevid::awaitingMe() const {
    QList<LocateRequest> waiting;
    for (const LocateRequest& request : aboutMe_)
        if (request.status == QStringLiteral("waiting")) waiting.append(request);
    return waiting;
}

QCoro::Task<> LocateZavevid::loadRequests() {
    ApiClient::GetOptions options;
    options.token = token();
    QCoro::Task<Json> call = guarded(this, api_->get(QStringLiteral("/api/locate/requests"), options));
    const Json answer = co_await std::move(call);
    QList<LocateRequest> asked = requestsOf(answer, "asked");
    QList<LocateRequest> fromThisPhone = requestsOf(answer, "fromThisPhone");
    QList<LocateRequest> aboutMe = requestsOf(answer, "aboutMe");
    asked_ = std::move(asked);
    fromThisPhone_ = std::move(fromThisPhone);
    aboutMe_ = std::move(aboutMe);
    emit changed();
}

QCoro::Task<> LocateZavevid::loadSetup() {
    QCoro::Task<Json> loading = guarded(this, trusted_.load());
    const Json setup = co_await std::move(loading);
    QList<Askable> askable;
    if (const std::optional<Json> list = json::list(setup, "askable"))
        for (const Json& entry : *list)
            if (entry.is_object())
                askable.append(Askable{requiredNumber(entry, "userId"), textOr(entry, "name", QStringLiteral("A friend"))});
    askable_ = std::move(askable);
    emit changed();
}

QCoro::Task<LocateRequest> LocateZavevid::ask(qint64 ownerUserId) {
    QPointer<LocateZavevid> self(this);
    Json body = Json::object();
    body["ownerUserId"] = ownerUserId;
    ApiClient::PostOptions options;
    options.token = token();
    QCoro::Task<Json> call = api_->post(QStringLiteral("/api/locate/requests"), body, options);
    const Json answer = co_await std::move(call);
    const Json* made = json::member(answer, "request");
    if (!made || !made->is_object()) throw FindRecordError("locate: the answer holds no request");
    const LocateRequest request = LocateRequest::fromJson(*made);
    // The request exists now: a failed reload must not send the caller asking the owner's
    // helpers a second time.
    if (self) {
        try {
            QCoro::Task<> reloading = loadRequests();
            co_await std::move(reloading);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("locate reload: ") + QString::fromUtf8(error.what()));
        }
    }
    co_return request;
}

QCoro::Task<> LocateZavevid::postThenReload(QString path, Json body) {
    ApiClient::PostOptions options;
    options.token = token();
    QCoro::Task<Json> call = guarded(this, api_->post(path, body, options));
    co_await std::move(call);
    QCoro::Task<> reloading = loadRequests();
    co_await std::move(reloading);
}

QCoro::Task<> LocateZavevid::answer(qint64 requestId, bool approve) {
    Json body = Json::object();
    body["approve"] = approve;
    return postThenReload(idPath(requestId, "/answer"), body);
}

QCoro::Task<> LocateZavevid::ownerAnswer(qint64 requestId, bool approve) {
    Json body = Json::object();
    body["approve"] = approve;
    return postThenReload(idPath(requestId, "/owner"), body);
}

QCoro::Task<> LocateZavevid::end(qint64 requestId) { return postThenReload(idPath(requestId, "/end"), Json::object()); }

QCoro::Task<QList<FoundDevice>> LocateZavevid::devices(qint64 requestId) {
    ApiClient::GetOptions options;
    options.token = token();
    QCoro::Task<Json> call = api_->get(idPath(requestId, "/devices"), options);
    const Json answer = co_await std::move(call);
    const Json* list = json::member(answer, "devices");
    QList<FoundDevice> devices = list ? FoundDevice::listFromJson(*list) : QList<FoundDevice>();
    for (FoundDevice& device : devices) device.location.reset();
    co_return devices;
}

Json LocateZavevid::payloadFor(std::optional<double> volume, bool wait) {
    Json payload = Json::object();
    if (wait) payload["wait"] = true;
    if (volume) payload["volume"] = std::round(std::clamp(*volume, 0.1, 1.0) * 100) / 100;
    return payload;
}

QCoro::Task<FindAsk> LocateZavevid::command(qint64 requestId, qint64 deviceId, QString command,
                                           std::optional<double> volume, bool wait) {
    Json body = Json::object();
    body["deviceId"] = deviceId;
    body["command"] = command.toStdString();
    body["payload"] = payloadFor(volume, wait);
    ApiClient::PostOptions options;
    options.token = token();
    QCoro::Task<Json> call = api_->post(idPath(requestId, "/commands"), body, options);
    const Json answer = co_await std::move(call);
    co_return FindAsk::fromAnswer(answer);
}

QCoro::Task<FindAsk> LocateZavevid::follow(qint64 requestId, qint64 commandId) {
    ApiClient::GetOptions options;
    options.token = token();
    QCoro::Task<Json> call = api_->get(idPath(requestId, "/commands/") + QString::number(commandId), options);
    const Json answer = co_await std::move(call);
    co_return FindAsk::fromAnswer(answer);
}

void LocateZavevid::pushed() {
    startOwnedTask(this, QStringLiteral("locate push"), [this]() -> QCoro::Task<> {
        // A push only hints that something changed; the screens reload on their own.
        auto reloading = attempt([this] { return loadRequests(); });
        co_await reloading;
    });
}

}  // namespace velto
