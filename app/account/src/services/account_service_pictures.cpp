// The picture and visibility calls of AccountService: picture reads and uploads build their
// own requests on the shared lanes, so they live apart from the plain JSON calls.
#include "account/src/services/account_service.h"

#include "api_client/src/api_client.h"
#include "api_client/src/lane_client.h"
#include "api_client/src/multipart_body.h"
#include "api_client/src/service_address.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

// Gives up waiting after `limit`; the call itself runs on until its lane ends it.
template <typename T>
QCoro::Task<T> within(std::chrono::milliseconds limit, QCoro::Task<T> call, ApiClient& api) {
    try {
        auto limited = withTimeLimit(std::move(call), limit);
        co_return co_await limited;
    } catch (const TimeoutException&) {
        throw ApiException(ApiError::unreachable,
                           serviceHostName(api.baseUrl()) + QStringLiteral(" isn\u2019t answering right now. We\u2019ll keep trying."), 0);
    }
}

QCoro::Task<HttpAnswer> fetch(LaneClient& lanes, QUrl url, HttpHeaders headers) {
    auto stream = co_await lanes.get(url, headers);
    co_return co_await stream->readAnswer();
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> AccountService::pictureAt(QString path, QString token) {
    HttpHeaders headers = ApiClient::identityHeaders();
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    auto fetching = within<HttpAnswer>(kPictureWait, fetch(api_.client(), api_.uri(path), headers), api_);
    const HttpAnswer answer = co_await fetching;
    if (answer.status == 200) co_return answer.body;
    if (answer.status == 404) co_return std::nullopt;
    api_.body(answer, token);
    throw api_.unexpected();
}

QCoro::Task<std::optional<QByteArray>> AccountService::picture(QString token, qint64 userId) {
    co_return co_await pictureAt(QStringLiteral("/api/users/%1/picture").arg(userId), token);
}

QCoro::Task<std::optional<QByteArray>> AccountService::pastPicture(QString token, qint64 id) {
    co_return co_await pictureAt(QStringLiteral("/api/user/picture/history/%1").arg(id), token);
}

QCoro::Task<> AccountService::uploadPicture(QString token, QByteArray bytes) {
    ApiClient& api = api_;
    auto makeRequest = [&api, token, bytes] {
        auto body = std::make_shared<MultipartBody>();
        body->addFile(QStringLiteral("picture"), QStringLiteral("picture.jpg"), bytes, QStringLiteral("image/jpeg"));
        body->open(QIODevice::ReadOnly);
        HttpRequest request;
        request.method = "POST";
        request.url = api.uri(QStringLiteral("/api/user/picture"));
        request.headers = api.headers(token, false);
        request.headers.insert(QStringLiteral("Content-Type"), body->contentType());
        request.bodyDevice = body;
        return request;
    };
    auto uploading = within<Json>(kUploadWait, api_.read(makeRequest, token), api_);
    co_await uploading;
}

QCoro::Task<> AccountService::removePicture(QString token) {
    co_await api_.sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/user/picture"), token);
}

QCoro::Task<QList<PastPicture>> AccountService::pastPictures(QString token) {
    ApiGetOptions options;
    options.token = token;
    const Json answer = co_await api_.get(QStringLiteral("/api/user/picture/history"), options);
    const Json* list = json::member(answer, "pictures");
    co_return list ? PastPicture::listFrom(*list) : QList<PastPicture>();
}

QCoro::Task<> AccountService::usePastPicture(QString token, qint64 id) {
    ApiPostOptions options;
    options.token = token;
    co_await api_.post(QStringLiteral("/api/user/picture/history/%1/use").arg(id), Json::object(), options);
}

QCoro::Task<> AccountService::deletePastPicture(QString token, qint64 id) {
    co_await api_.sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/user/picture/history/%1").arg(id), token);
}

QCoro::Task<QMap<QString, VisibilityList>> AccountService::visibilityLists(QString token) {
    ApiGetOptions options;
    options.token = token;
    const Json answer = co_await api_.get(QStringLiteral("/api/user/visibility"), options);
    QMap<QString, VisibilityList> lists;
    for (const char* kind : {"picture", "lastOnline", "deviceOnline"}) {
        const Json* value = json::member(answer, kind);
        lists.insert(QLatin1String(kind), value ? VisibilityList::fromJson(*value) : VisibilityList());
    }
    co_return lists;
}

QCoro::Task<VisibilityList> AccountService::setVisibility(QString token, QString kind, QString mode,
                                                          QList<qint64> userIds) {
    Json ids = Json::array();
    for (qint64 id : userIds) ids.push_back(id);
    const Json body{{"mode", json::fromText(mode)}, {"userIds", ids}};
    const Json answer = co_await api_.send(QStringLiteral("PUT"),
                                           QStringLiteral("/api/user/visibility/") + kind, body, token);
    co_return VisibilityList::fromJson(answer);
}

}  // namespace velto
