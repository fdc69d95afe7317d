/*
 * Sends the console's requests through the account's ApiClient and turns the answers into records.
 * The calls share one pattern: build the query or body, put the device token in the options, await
 * the request. Pictures take a separate path: picture() checks the scheme, then ownsAddress()
 * chooses between a fetch with the account's headers and fetchElsewhere(), which has none. Both
 * fetches are given the same byte cap and time limit.
 */
#include "moderation/src/moderation_service.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/lane_client.h"
#include "api_client/src/lane_stream.h"
#include "media/src/picture_decoding.h"
#include "toolkit_core/src/tasks.h"

#include <stdexcept>

namespace velto {

namespace {

// For id 12 and "close" this gives "/api/moderation/reports/12/close". The action goes in as
// Latin-1 text without any escaping, so pass plain path words.
QString reportPath(qint64 id, const char* action) {
    return QStringLiteral("/api/moderation/reports/") + QString::number(id) + QLatin1Char('/') + QLatin1String(action);
}

QString userPath(qint64 userId, const char* action) {
    return QStringLiteral("/api/moderation/users/") + QString::number(userId) + QLatin1Char('/') + QLatin1String(action);
}

// QUrl::port() is -1 when the address names no port, so the scheme's usual one is filled in. An
// https address with ":443" and one without a port then compare as equal.
int portOf(const QUrl& url) {
    if (url.port() >= 0) return url.port();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return 443;
    if (scheme == QLatin1String("http")) return 80;
    return -1;
}

// A picture from another host: a client of its own for this one call, with no headers.
QCoro::Task<QByteArray> fetchElsewhere(QUrl url, qint64 cap) {
    // The client is held in the coroutine's frame and declared before the stream, so it stays
    // alive across every suspension while the stream is in use.
    auto client = std::make_shared<LaneClient>();
    std::unique_ptr<LaneStream> stream = co_await client->get(url);
    if (stream->status() >= 400)
        throw std::runtime_error(QString::fromLatin1("picture answered %1").arg(stream->status()).toStdString());
    // The announced length is tested before the body is read, so a picture that declares itself
    // too large is refused without reading it. The second test goes by the bytes that arrived;
    // exactly `cap` bytes still pass.
    if (stream->length() > cap) throw std::runtime_error("picture is too large");
    QByteArray body = co_await stream->readAll();
    if (body.size() > cap) throw std::runtime_error("picture is too large");
    stream.reset();
    co_return body;
}

}  // namespace

ModerationService::ModerationService(VeltoAccount& account) : account_(account) {}

ModerationService& ModerationService::instance() {
    static ModerationService service(VeltoAccount::instance());
    return service;
}

// Asked of the account for each call and not stored, so a request carries the token the account
// holds at that moment.
QString ModerationService::token() const {
    return account_.deviceToken();
}

// The parameters are taken by value, here and in the calls below, because a coroutine can outlive
// the caller's expression and a reference could dangle after a suspension.
QCoro::Task<ModerationReports> ModerationService::reports(QString status, std::optional<qint64> before, int limit) {
    ApiClient::GetOptions options;
    options.token = token();
    options.query = {{QStringLiteral("status"), status}, {QStringLiteral("limit"), QString::number(limit)}};
    // Leaving `before` out asks for the first page; for the following one pass the `next` of the
    // page just received.
    if (before) options.query.append({QStringLiteral("before"), QString::number(*before)});
    const Json answer = co_await account_.api().get(QStringLiteral("/api/moderation/reports"), options);
    co_return ModerationReports::fromJson(answer);
}

QCoro::Task<ModerationReport> ModerationService::close(qint64 id, QString note, QString outcome) {
    Json body{{"outcome", outcome.toStdString()}};
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty()) body["note"] = trimmed.toStdString();
    ApiClient::PostOptions options;
    options.token = token();
    const Json answer = co_await account_.api().post(reportPath(id, "close"), body, options);
    co_return ModerationReport::fromJson(answer);
}

QCoro::Task<> ModerationService::suspend(qint64 userId, std::optional<qint64> hours, QString reason,
                                         std::optional<qint64> reportId) {
    // The hours key is present in both cases: 24 is sent as 24, none as an explicit null. A
    // missing reportId is treated differently, its key being left out altogether.
    Json body{{"hours", hours ? Json(*hours) : Json(nullptr)}, {"reason", reason.toStdString()}};
    if (reportId) body["reportId"] = *reportId;
    ApiClient::PostOptions options;
    options.token = token();
    co_await account_.api().post(userPath(userId, "suspend"), body, options);
}

QCoro::Task<> ModerationService::unsuspend(qint64 userId, QString note) {
    // Starts as an empty object because a default Json is null; without a note the body is
    // therefore {} and not null.
    Json body = Json::object();
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty()) body["note"] = trimmed.toStdString();
    ApiClient::PostOptions options;
    options.token = token();
    co_await account_.api().post(userPath(userId, "unsuspend"), body, options);
}

QCoro::Task<> ModerationService::takeDown(QString subject, QString reason, qint64 reportId) {
    const Json body{{"subject", subject.toStdString()}, {"reason", reason.toStdString()}, {"reportId", reportId}};
    ApiClient::PostOptions options;
    options.token = token();
    co_await account_.api().post(QStringLiteral("/api/moderation/takedown"), body, options);
}

HttpHeaders ModerationService::mediaHeaders() const { return account_.api().headers(token(), false); }

// The path plays no part, and the host must match in full apart from letter case: a subdomain,
// another port or plain http against an https base all count as foreign. An address without a host
// is never the service's own.
bool ModerationService::ownsAddress(const QUrl& url) const {
    const QUrl base(account_.api().baseUrl());
    return url.isValid() && !url.host().isEmpty() && url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && portOf(url) == portOf(base);
}

QCoro::Task<QByteArray> ModerationService::picture(QString url) const {
    const QUrl address(url);
    // Relative addresses have an empty scheme and are refused here, as are file and data
    // addresses, before anything is fetched.
    const auto scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw std::runtime_error("not a picture address");
    // This test decides whether the device token leaves with the request, so mediaHeaders() must
    // stay inside this branch.
    if (ownsAddress(address)) {
        auto fetching = withTimeLimit(fetchPicture(url, mediaHeaders(), {}, kMostPictureBytes), kPictureTimeout);
        co_return co_await fetching;
    }
    auto fetching = withTimeLimit(fetchElsewhere(address, kMostPictureBytes), kPictureTimeout);
    co_return co_await fetching;
}

}  // namespace velto
