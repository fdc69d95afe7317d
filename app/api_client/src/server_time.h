#pragma once
// Reading the service's time stamps and the short English clock and date texts used in
// sentences. The service client, the chat records and the live-location texts use these.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

namespace velto {

// An ISO 8601 date or date-time ("T" or a blank between date and time, optional seconds,
// fraction and zone; up to six fraction digits are kept). A text without a zone is local time.
std::optional<Timestamp> parseIsoTime(const QString& text);

// Only the form the chat records write ("2024-05-01T10:00:00.000Z", or six fraction digits),
// read without the general pattern because long histories hold many of them; none for any
// other text, even a valid date in another form. From UTF-8 bytes or from UTF-16.
std::optional<Timestamp> parseWrittenIsoTime(std::string_view text);
std::optional<Timestamp> parseWrittenIsoTime(QStringView text);

// A service time stamp: a text without a zone is UTC; a bare date is local midnight.
// Only a JSON text counts.
std::optional<Timestamp> serverTime(const QString& value);
std::optional<Timestamp> serverTime(const Json& value);

// "9:30 am", "12:05 am", "12:00 pm" of a local time.
QString clock12(const QDateTime& time);
// "Mar 3, 2:07 pm" in the year of `now`, else "Mar 3, 2023, 2:07 pm". Both are local times.
QString dayAndClock12(const QDateTime& time, const QDateTime& now);
// "Mar 3, 2023".
QString monthDayYear(const QDateTime& time);

}  // namespace velto
