#pragma once
// One caption cue: a span of a recording with the words spoken in it. Transcribers make lists
// of them, the transcript journal stores them, players show them and caption burning draws
// them. Its JSON form is the one cue format of the whole suite.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <chrono>
#include <optional>

namespace velto {

class TimedWords {
public:
    // No check is made here: the end may lie before the start and the text may be blank;
    // each consumer filters what it can use.
    TimedWords(std::chrono::microseconds start, std::chrono::microseconds end, QString text);

    std::chrono::microseconds start() const { return start_; }
    std::chrono::microseconds end() const { return end_; }
    const QString& text() const { return text_; }

    TimedWords copyWith(const QString& text) const;

    // {"start": ms, "end": ms, "text": ...}, times in whole milliseconds truncated toward zero.
    Json toJson() const;
    // None unless `value` is an object whose "start" and "end" are JSON integers and whose
    // "text" is a string; other members are ignored.
    static std::optional<TimedWords> fromJson(const Json& value);

    bool operator==(const TimedWords&) const = default;

private:
    std::chrono::microseconds start_;
    std::chrono::microseconds end_;
    QString text_;
};

}  // namespace velto
