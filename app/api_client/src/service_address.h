#pragma once
// Where the service lives: the built-in base address, which the environment variable
// VELTO_SERVICE_URL replaces (tests and local runs point it at the local test service).
// Every service client, the reachability probe and the keep-warm requests read it here.
#include <QString>
#include <QUrl>

namespace velto {

// Scheme and host (and port), without a trailing slash.
QString serviceBaseUrl();

// The service's web address, which the short links of sessions live under; VELTO_WEB_URL
// replaces it. Scheme and host (and port), without a trailing slash.
QString webBaseUrl();

// The host name that the client's sentences begin with ("api.velto.one").
QString serviceHostName(const QString& baseUrl);

// An address safe for a debug line: without its query, fragment and user part, which may
// carry a device token.
QString redactedUrl(const QUrl& url);

}  // namespace velto
