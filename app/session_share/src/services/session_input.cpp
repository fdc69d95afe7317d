/*
 * Recognises what a member typed, pasted or scanned as a session code, a link with a short id, or
 * a bare short id, and returns nothing for the rest.
 */
#include "session_share/src/services/session_input.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace velto {

namespace {

// The session key a short link carries in its fragment: base64url without padding.
QString keyIn(const QUrl& url) {
    static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString fragment = url.fragment(QUrl::FullyDecoded);
    return key.match(fragment).hasMatch() ? fragment : QString();
}

}  // namespace

bool isShortId(const QString& text) {
    static const QRegularExpression shortId(QStringLiteral("^[A-Za-z0-9]{13}$"));
    return shortId.match(text).hasMatch();
}

std::optional<SessionInput> parseSessionInput(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Tested before the URL, since "mc1:" would itself pass as a scheme. Only the test ignores
    // case; the text is kept as entered.
    if (trimmed.toLower().startsWith(QLatin1String("mc1:"))) return Mc1Input{trimmed};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QUrlQuery query(url);
        for (const QString& name : {QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("join")}) {
            // The first name present decides: a bad "id" gives nothing, even beside a good "join".
            if (!query.hasQueryItem(name)) continue;
            const QString id = query.queryItemValue(name, QUrl::FullyDecoded);
            if (!isShortId(id)) return std::nullopt;
            // "abcdefghijk12" becomes "ABCDEFGHIJK12", while the key keeps its case, which matters
            // in base64url.
            return ShortIdInput{id.toUpper(), keyIn(url)};
        }
        return std::nullopt;
    }
    if (isShortId(trimmed)) return ShortIdInput{trimmed.toUpper(), {}};
    return std::nullopt;
}

}  // namespace velto
