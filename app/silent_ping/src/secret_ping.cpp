#include "silent_ping/src/secret_ping.h"

#include "api_client/src/device_id.h"
#include "toolkit_core/src/clock.h"

#include <QDateTime>

namespace velto {

namespace {

const QString pingTag = QStringLiteral("BWSPING1 ");
const QString answerTag = QStringLiteral("BWSPONG1 ");

std::optional<Timestamp> parsedTime(const QString& text) {
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid()) return std::nullopt;
    return Timestamp::fromDateTime(time);
}

}  // namespace

QString SecretPing::ping(const QString& nonce) { return pingTag + nonce; }

QString SecretPing::lineId(const QString& nonce) { return QStringLiteral("spg") + nonce; }

// Eight secure random bytes as 16 lower-case hex digits: the same form as a client id.
QString SecretPing::newNonce() { return DeviceId::generate(); }

bool SecretPing::isPing(const QString& text) { return text.startsWith(pingTag); }

bool SecretPing::isAnswer(const QString& text) { return text.startsWith(answerTag); }

std::optional<QString> SecretPing::nonceOf(const QString& text) {
    if (!isPing(text)) return std::nullopt;
    const QString nonce = text.mid(pingTag.size()).trimmed();
    if (nonce.isEmpty()) return std::nullopt;
    return nonce;
}

QString SecretPing::answer(const QString& nonce, const Json& extras) {
    Json body = extras.is_object() ? extras : Json::object();
    body["nonce"] = nonce.toStdString();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowUtc().millis(), Qt::UTC);
    body["at"] = now.toString(Qt::ISODateWithMs).toStdString();
    return answerTag + QString::fromUtf8(json::dump(body));
}

std::optional<PingAnswer> SecretPing::decodeAnswer(const QString& text) {
    if (!isAnswer(text)) return std::nullopt;
    const std::optional<Json> decoded = json::parse(text.mid(answerTag.size()).toUtf8());
    if (!decoded || !decoded->is_object()) return std::nullopt;
    const Json* nonce = json::member(*decoded, "nonce");
    if (!nonce || !nonce->is_string()) return std::nullopt;
    Json extras = *decoded;
    const Json* at = json::member(*decoded, "at");
    const std::optional<Timestamp> answeredAt = at ? parsedTime(json::toText(*at)) : std::nullopt;
    extras.erase("nonce");
    extras.erase("at");
    return PingAnswer{answeredAt.value_or(Clock::nowUtc()), std::move(extras), json::toText(*nonce)};
}

}  // namespace velto
