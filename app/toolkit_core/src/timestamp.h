#pragma once
// A moment in time with microseconds, as the suite's records keep it (QDateTime holds
// milliseconds only). Counted in microseconds since 1970-01-01 UTC.
#include <QDateTime>
#include <QtGlobal>
#include <compare>

namespace velto {

class Timestamp {
public:
    constexpr Timestamp() = default;
    static constexpr Timestamp fromMicros(qint64 micros) { return Timestamp(micros); }
    static constexpr Timestamp fromMillis(qint64 millis) { return Timestamp(millis * 1000); }
    static Timestamp fromDateTime(const QDateTime& time) { return fromMillis(time.toMSecsSinceEpoch()); }

    constexpr qint64 micros() const { return micros_; }
    // Whole milliseconds, rounded towards the past.
    constexpr qint64 millis() const { return micros_ >= 0 ? micros_ / 1000 : -((-micros_ + 999) / 1000); }
    // The microseconds past the last whole millisecond, 0 to 999.
    constexpr int microsOfMilli() const { return int(micros_ - millis() * 1000); }

    QDateTime toUtc() const { return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC); }
    QDateTime toLocal() const { return QDateTime::fromMSecsSinceEpoch(millis(), Qt::LocalTime); }

    constexpr Timestamp plusMicros(qint64 micros) const { return Timestamp(micros_ + micros); }
    constexpr Timestamp plusMillis(qint64 millis) const { return Timestamp(micros_ + millis * 1000); }
    constexpr Timestamp plusSeconds(qint64 seconds) const { return Timestamp(micros_ + seconds * 1000000); }

    constexpr auto operator<=>(const Timestamp&) const = default;

private:
    constexpr explicit Timestamp(qint64 micros) : micros_(micros) {}
    qint64 micros_ = 0;
};

}  // namespace velto
