#include "media/src/timed_words.h"

#include "platform/src/json.h"

#include <cstdlib>

namespace velto {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TimedWords::TimedWords(microseconds start, microseconds end, QString text)
    : start_(start), end_(end), text_(std::move(text)) {}

TimedWords TimedWords::copyWith(const QString& text) const { return TimedWords(start_, end_, text); }

Json TimedWords::toJson() const {
    // duration_cast truncates toward zero, so -1500 µs is written as -1.
    Json object = Json::object();
    object["start"] = duration_cast<milliseconds>(start_).count();
    object["end"] = duration_cast<milliseconds>(end_).count();
    object["text"] = text_.toStdString();
    return object;
}

std::optional<TimedWords> TimedWords::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto start = json::integer(value, "start");
    auto end = json::integer(value, "end");
    const Json* text = json::member(value, "text");
    if (!start || !end || !text || !text->is_string()) return std::nullopt;
    // Cues come from other members; past this (about 31 years) a time would overflow in µs.
    constexpr qint64 latestMillis = 1'000'000'000'000;
    if (std::abs(*start) > latestMillis || std::abs(*end) > latestMillis) return std::nullopt;
    return TimedWords(milliseconds(*start), milliseconds(*end), json::toText(*text));
}

}  // namespace velto
