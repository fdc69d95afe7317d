/*
 * Matches text against one shared pattern that captures only the digits, so normalize can rebuild
 * "t 123" as "T123", while pinIn tries the whole text before a URL path.
 */
#include "words/src/public_pin_text.h"
#include <QRegularExpression>
#include <QUrl>

namespace velto {

namespace {
const QRegularExpression& pin() {
    static const QRegularExpression pattern("^[tT]\\s*([0-9]+)$");
    return pattern;
}
}  // namespace

QString PublicPinText::normalize(const QString& text) {
    QString trimmed = text.trimmed();
    auto match = pin().match(trimmed);
    // Text that doesn't match comes back trimmed, not empty.
    return match.hasMatch() ? "T" + match.captured(1) : trimmed;
}

bool PublicPinText::isPin(const QString& text) { return pin().match(text.trimmed()).hasMatch(); }

std::optional<QString> PublicPinText::pinIn(const QString& text) {
    QString trimmed = text.trimmed();
    if (isPin(trimmed)) return normalize(trimmed);
    QUrl url(trimmed);
    QStringList segments = url.isValid() ? url.path(QUrl::FullyDecoded).split('/', Qt::SkipEmptyParts) : QStringList();
    // Empty parts are already dropped, so /add/T12/ passes, but /x/add/T12 has three segments and
    // doesn't.
    if (segments.size() == 2 && segments[0] == "add" && isPin(segments[1])) return normalize(segments[1]);
    return std::nullopt;
}

}  // namespace velto
