#include "session_share/src/services/transport/relay_endpoints.h"

#include "api_client/src/service_address.h"
#include "session_share/src/models/relay_refusal.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>
#include <memory>
#include <stdexcept>

namespace velto {

namespace {

int& inFlight() {
    static int count = 0;
    return count;
}

// Test runs must never call out of the machine, whatever base address they were given.
bool callAllowed(const QUrl& url) {
    static const bool testRun = qEnvironmentVariableIsSet("VELTO_TEST");
    return !testRun || QHostAddress(url.host()).isLoopback();
}

// The answer's object, or RelayRefusal with the relay's close code and message.
Json readAnswer(int status, const QByteArray& bytes) {
    Json body = Json::object();
    if (!bytes.isEmpty())
        if (std::optional<Json> parsed = json::parse(bytes); parsed && parsed->is_object()) body = std::move(*parsed);
    if (status >= 200 && status <= 299) return body;
    std::optional<int> closeCode;
    if (const Json* code = json::member(body, "closeCode"))
        if (std::optional<qint64> whole = json::wholeNumber(*code)) closeCode = int(*whole);
    const Json* error = json::member(body, "error");
    const QString message = error && error->is_string() ? json::text(body, "error")
                                                        : QStringLiteral("HTTP ") + QString::number(status);
    throw RelayRefusal(message, closeCode);
}

}  // namespace

QUrl RelayEndpoints::of(const QString& token, const QString& action) {
    QString base = serviceBaseUrl();
    if (base.endsWith(u'/')) base.chop(1);
    QString address = base + QStringLiteral("/api/relay/") + QString::fromUtf8(QUrl::toPercentEncoding(token));
    if (!action.isEmpty()) address += u'/' + action;
    return QUrl(address, QUrl::StrictMode);
}

int RelayEndpoints::callsInFlight() { return inFlight(); }

void RelayEndpoints::abortCalls(QNetworkAccessManager& client) {
    for (QNetworkReply* reply : client.findChildren<QNetworkReply*>()) reply->abort();
}

QCoro::Task<Json> RelayEndpoints::call(QNetworkAccessManager& client, QByteArray method, QUrl url, Json body,
                                       std::chrono::milliseconds timeout) {
    if (!callAllowed(url)) throw std::runtime_error("test runs call loopback addresses only");
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(0);
    QPointer<QNetworkReply> reply = method == "GET" ? client.get(request)
                                                    : client.sendCustomRequest(request, method, json::dump(body));
    ++inFlight();
    auto finished = std::make_shared<Completion<>>();
    // The reply is the client's child: it goes with the client, and then the wait ends too.
    QObject::connect(reply, &QNetworkReply::finished, [finished] { finished->complete(); });
    QObject::connect(reply, &QObject::destroyed, [finished] { finished->complete(); });
    bool timedOut = false;
    try {
        auto answered = finished->wait(timeout);
        co_await answered;
    } catch (const TimeoutException&) {
        timedOut = true;
    }
    --inFlight();
    if (!reply) throw std::runtime_error("the relay client was closed");
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> owned(reply.data());
    if (timedOut) {
        owned->abort();
        throw TimeoutException("the relay did not answer in time");
    }
    const QVariant status = owned->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw std::runtime_error(owned->errorString().toStdString());
    co_return readAnswer(status.toInt(), owned->readAll());
}

QCoro::Task<std::optional<QString>> RelayEndpoints::meet(QString ownKey, QString ownToken, QString theirToken) {
    QNetworkAccessManager client;
    try {
        auto asking = call(client, "POST", of(theirToken, QStringLiteral("meet")),
                           Json{{"own", ownToken.toStdString()}, {"key", ownKey.toStdString()}}, meetWait);
        const Json answer = co_await asking;
        if (json::text(answer, "host") != QStringLiteral("you")) co_return std::nullopt;
        const Json* detail = json::member(answer, "detail");
        co_return detail && detail->is_string() ? json::text(answer, "detail") : stayHost;
    } catch (const RelayRefusal&) {
        co_return std::nullopt;
    } catch (...) {
        debugLine(QStringLiteral("relay meet: ") + errorText(std::current_exception()));
        co_return std::nullopt;
    }
}

}  // namespace velto
