#include "api_client/src/service_address.h"

namespace velto {

namespace {

const QString kBuiltInBaseUrl = QStringLiteral("https://api.velto.one");

}  // namespace

QString serviceBaseUrl() {
    QString url = qEnvironmentVariable("VELTO_SERVICE_URL").trimmed();
    if (url.isEmpty()) url = kBuiltInBaseUrl;
    while (url.endsWith('/')) url.chop(1);
    return url;
}

QString serviceHostName(const QString& baseUrl) {
    const QString host = QUrl(baseUrl).host();
    return host.isEmpty() ? baseUrl : host;
}

QString redactedUrl(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

}  // namespace velto
