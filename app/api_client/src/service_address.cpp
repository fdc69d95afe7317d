/*
 * Each call reads the environment anew, so a variable changed with qputenv counts from the next
 * call on; an unset or blank one gives way to the built-in address.
 */
#include "api_client/src/service_address.h"

namespace velto {

namespace {

const QString kBuiltInBaseUrl = QStringLiteral("https://api.velto.one");
const QString kBuiltInWebUrl = QStringLiteral("https://velto.one");

QString fromEnvironment(const char* name, const QString& builtIn) {
    QString url = qEnvironmentVariable(name).trimmed();
    if (url.isEmpty()) url = builtIn;
    while (url.endsWith('/')) url.chop(1);
    return url;
}

}  // namespace

QString serviceBaseUrl() { return fromEnvironment("VELTO_SERVICE_URL", kBuiltInBaseUrl); }

QString webBaseUrl() { return fromEnvironment("VELTO_WEB_URL", kBuiltInWebUrl); }

QString serviceHostName(const QString& baseUrl) {
    const QString host = QUrl(baseUrl).host();
    // A base without a scheme, such as "localhost", parses as a path with no host, so it is
    // returned whole.
    return host.isEmpty() ? baseUrl : host;
}

QString redactedUrl(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

}  // namespace velto
