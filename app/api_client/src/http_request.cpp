/*
 * Finds headers by scanning them all, because names must match in any letter case while the
 * containers compare keys exactly.
 */
#include "api_client/src/http_request.h"

namespace velto {

QString HttpRequest::header(const QString& name) const {
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    }
    return {};
}

QByteArray HttpAnswer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// Tells an absent header from one sent with an empty value, which header() answers alike.
bool HttpAnswer::hasHeader(const QByteArray& name) const {
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace velto
