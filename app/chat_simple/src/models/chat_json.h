#pragma once
// The small reading and writing rules that every chat record shares: dates as ISO 8601 UTC
// texts with microseconds only when not zero, and keys left out unless they carry something.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string_view>

namespace velto::chatjson {

// The same value as json::parse and the same bytes as json::dump, made in one pass over the text
// instead of character by character: the chat store reads and writes every stored line through
// these. Anything they do not handle themselves (a number with a fraction, an escaped surrogate,
// text that is not valid UTF-8, very deep nesting, invalid JSON) goes through json::parse and
// json::dump, so the results never differ.
std::optional<Json> parseText(QByteArrayView text);
// The same, but a string whose text reaches `longestString` bytes is kept to about its first
// `longestString` bytes (cut at the start of a character) and the rest of it is passed over
// unread: an oversized text in a store is read no further than any of its readers will keep.
// Where the full parser reads the text instead, its strings are whole.
std::optional<Json> parseText(QByteArrayView text, size_t longestString);
// The one pass of that alone: none where it would hand the text to the full parser.
std::optional<Json> parseTextInOnePass(QByteArrayView text, size_t longestString);
QByteArray dumpText(const Json& value);

// "2024-05-01T10:00:00.000Z", or "...00.000123Z" when the microseconds are not zero.
QString isoUtc(Timestamp time);

// Dates of chat lines: a text without a zone is local time. The second form reads a member
// already found (none for a missing one).
std::optional<Timestamp> lineDate(const Json& object, std::string_view key);
std::optional<Timestamp> lineDate(const Json* value);
// parseIsoTime of a date text in UTF-8; the form isoUtc writes is read straight from the bytes.
std::optional<Timestamp> parseDate(std::string_view text);
// Dates of conversations and locations: a text without a zone is UTC.
std::optional<Timestamp> serverDate(const Json& object, std::string_view key);

// Any JSON number, cut towards zero to an integer; none for a number outside the integers.
std::optional<qint64> truncated(const Json& object, std::string_view key);
std::optional<qint64> truncated(const Json& value);

// A text as a JSON string, as json::fromText makes it; an all-ASCII text (most stored texts) is
// narrowed straight into the string.
Json textValue(const QString& text);

inline void putText(Json& out, const char* key, const QString& value) { out[key] = textValue(value); }
inline void putTextIf(Json& out, const char* key, const QString& value) {
    if (!value.isEmpty()) putText(out, key, value);
}
inline void putOptionalText(Json& out, const char* key, const std::optional<QString>& value) {
    if (value) putText(out, key, *value);
}
inline void putFlagIf(Json& out, const char* key, bool value) {
    if (value) out[key] = true;
}
// isoUtc's text, under `key` when there is a date.
void putDate(Json& out, const char* key, const std::optional<Timestamp>& value);

}  // namespace velto::chatjson
