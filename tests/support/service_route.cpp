/*
 * Looks up request headers, builds responses and matches request paths against route patterns. A
 * pattern is split into segments once, when constructed, and match() splits each path the same way
 * and compares the two position by position.
 */
#include "service_route.h"

#include <QUrl>

namespace velto {

QByteArray ServiceRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

QString ServiceRequest::bearerToken() const {
    // After trimming, a header holding just the scheme has lost the prefix's trailing space, so it
    // yields the empty text.
    const QByteArray value = header("Authorization").trimmed();
    static const QByteArray prefix = "Bearer ";
    if (!value.startsWith(prefix)) return {};
    return QString::fromUtf8(value.mid(prefix.size()).trimmed());
}

ServiceResponse ServiceResponse::json(Json body, int status) {
    ServiceResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

ServiceResponse ServiceResponse::error(int status, const QString& message) {
    return json(Json{{"error", message.toStdString()}}, status);
}

ServiceResponse ServiceResponse::empty(int status) {
    ServiceResponse response;
    response.status = status;
    return response;
}

RoutePattern::RoutePattern(const QString& pattern)
    : text_(pattern), segments_(pattern.split('/', Qt::SkipEmptyParts)) {}

std::optional<QMap<QString, QString>> RoutePattern::match(const QString& path) const {
    // Empty segments are dropped on both sides, so "/api//messages/7/" matches
    // "/api/messages/:id".
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    if (parts.size() != segments_.size()) return std::nullopt;
    QMap<QString, QString> params;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& segment = segments_[i];
        // Decoding after the split keeps an encoded slash inside its segment:
        // "/api/messages/a%2Fb" still has three, and `id` becomes "a/b".
        const QString part = QUrl::fromPercentEncoding(parts[i].toUtf8());
        if (segment.startsWith(':')) {
            params.insert(segment.mid(1), part);
        } else if (segment != part) {
            return std::nullopt;
        }
    }
    // An all-literal pattern that matches returns an empty map, which is distinct from no match.
    return params;
}

}  // namespace velto
