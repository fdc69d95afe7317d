#include "api_client/src/server_time.h"

#include <QRegularExpression>
#include <array>

namespace velto {

namespace {

const QRegularExpression& isoPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

// Micro-seconds from the digits of a fraction: the first six count, the rest are cut.
qint64 fractionMicros(const QString& digits) {
    QString six = digits.left(6);
    while (six.size() < 6) six += QLatin1Char('0');
    return six.toLongLong();
}

bool hasZone(const QString& text) {
    if (!text.contains(QLatin1Char('T')) && !text.contains(QLatin1Char(' '))) return true;
    if (text.endsWith(QLatin1Char('Z')) || text.endsWith(QLatin1Char('z'))) return true;
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('T')), text.lastIndexOf(QLatin1Char(' ')));
    static const QRegularExpression offset(QStringLiteral(R"([+-]\d\d(:?\d\d)?$)"));
    return offset.match(text.mid(cut + 1)).hasMatch();
}

const std::array<const char*, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString monthDay(const QDateTime& time) {
    const QDate date = time.date();
    return QStringLiteral("%1 %2").arg(QLatin1String(monthNames[size_t(date.month() - 1)])).arg(date.day());
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The code unit at a place of a text as UTF-8 bytes or as UTF-16.
char16_t unitAt(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }
char16_t unitAt(QStringView text, size_t at) { return text[qsizetype(at)].unicode(); }

template <typename Text>
int digitsAt(Text text, size_t at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unitAt(text, at + size_t(i));
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

template <typename Text>
std::optional<Timestamp> writtenForm(Text text) {
    const size_t size = size_t(text.size());
    const auto is = [&](size_t at, char c) { return unitAt(text, at) == char16_t(c); };
    if ((size != 24 && size != 27) || !is(4, '-') || !is(7, '-') || !is(10, 'T') || !is(13, ':') ||
        !is(16, ':') || !is(19, '.') || !is(size - 1, 'Z')) {
        return std::nullopt;
    }
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    const int fraction = digitsAt(text, 20, int(size) - 21);
    if (year < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fraction < 0 ||
        !QDate::isValid(year, month, day)) {
        return std::nullopt;
    }
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return Timestamp::fromMicros(seconds * 1000000 + (size == 24 ? fraction * 1000 : fraction));
}

}  // namespace

std::optional<Timestamp> parseWrittenIsoTime(std::string_view text) { return writtenForm(text); }
std::optional<Timestamp> parseWrittenIsoTime(QStringView text) { return writtenForm(text); }

std::optional<Timestamp> parseIsoTime(const QString& text) {
    if (auto written = parseWrittenIsoTime(QStringView(text))) return written;
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const QTime time(hour, minute, second);
    qint64 millis = 0;
    if (m.capturedLength(8) == 0) {
        millis = QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
    } else {
        millis = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
        if (m.capturedLength(9) > 0) {
            const int offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
            const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
            millis -= qint64(sign) * offsetMinutes * 60000;
        }
    }
    return Timestamp::fromMillis(millis).plusMicros(fractionMicros(m.captured(7)));
}

std::optional<Timestamp> serverTime(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (hasZone(text)) return parseIsoTime(text);
    if (auto utc = parseIsoTime(text + QLatin1Char('Z'))) return utc;
    return parseIsoTime(text);
}

std::optional<Timestamp> serverTime(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return serverTime(json::toText(value));
}

QString clock12(const QDateTime& time) {
    const int hour = time.time().hour();
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve)
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QLatin1String("am") : QLatin1String("pm"));
}

QString dayAndClock12(const QDateTime& time, const QDateTime& now) {
    if (time.date().year() == now.date().year()) return monthDay(time) + QLatin1String(", ") + clock12(time);
    return QStringLiteral("%1, %2, %3").arg(monthDay(time)).arg(time.date().year()).arg(clock12(time));
}

QString monthDayYear(const QDateTime& time) {
    return QStringLiteral("%1, %2").arg(monthDay(time)).arg(time.date().year());
}

}  // namespace velto
