#pragma once
// A text from outside (a draft id, a chat key) made one segment of a request path: a "/", "?"
// or "#" in it is percent-encoded, so it cannot reach another route or add a query. The
// encoding is JavaScript's encodeURIComponent, which the service's other clients use.
#include <QString>
#include <QUrl>

namespace velto {

inline QString pathSegment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "!'()*")); }

}  // namespace velto
