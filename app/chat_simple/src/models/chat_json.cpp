#include "chat_simple/src/models/chat_json.h"

#include "api_client/src/server_time.h"

#include <cmath>

namespace velto::chatjson {

namespace {

void putDigits(char16_t*& out, qint64 value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char16_t('0' + value % 10);
        value /= 10;
    }
    out += count;
}

}  // namespace

QString isoUtc(Timestamp time) {
    const QDateTime utc = time.toUtc();
    const QDate date = utc.date();
    if (date.year() < 1 || date.year() > 9999) {
        QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (time.microsOfMilli() != 0) text += QStringLiteral("%1").arg(time.microsOfMilli(), 3, 10, QLatin1Char('0'));
        return text + QLatin1Char('Z');
    }
    const qint64 millisOfDay = ((time.millis() % 86400000) + 86400000) % 86400000;
    const bool micros = time.microsOfMilli() != 0;
    QString text(micros ? 27 : 24, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    putDigits(out, date.year(), 4);
    *out++ = '-';
    putDigits(out, date.month(), 2);
    *out++ = '-';
    putDigits(out, date.day(), 2);
    *out++ = 'T';
    putDigits(out, millisOfDay / 3600000, 2);
    *out++ = ':';
    putDigits(out, millisOfDay / 60000 % 60, 2);
    *out++ = ':';
    putDigits(out, millisOfDay / 1000 % 60, 2);
    *out++ = '.';
    putDigits(out, millisOfDay % 1000, 3);
    if (micros) putDigits(out, time.microsOfMilli(), 3);
    *out = 'Z';
    return text;
}

std::optional<Timestamp> lineDate(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return parseIsoTime(json::toText(*value));
}

std::optional<Timestamp> serverDate(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value) return std::nullopt;
    return serverTime(*value);
}

std::optional<qint64> truncated(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value ? truncated(*value) : std::nullopt;
}

std::optional<qint64> truncated(const Json& value) {
    if (json::isInteger(value)) return value.get<qint64>();
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
    return qint64(std::trunc(number));
}

}  // namespace velto::chatjson
