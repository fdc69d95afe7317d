#pragma once
// The words and fixed choices of a friend chat's settings page: the hour words, the choice
// lists, the summaries of the fold cards and the lines of the refusal switches.
#include "chat_simple/src/server/message_call_records.h"

#include <QString>
#include <optional>
#include <vector>

namespace velto::settings_words {

// "1 hour", "36 hours", "1 day", "7 days".
QString hours(qint64 hours);

struct Choice {
    std::optional<qint64> value;
    QString label;
};
std::vector<Choice> perMinuteChoices();   // none, 1, 2, 5, 10, 30, 60
std::vector<Choice> holdMoreChoices();    // none, 1, 3, 5, 10, 20, 50
std::vector<Choice> disappearChoices();   // 1, 8, 24, 48, 72, 168, 720 hours
std::vector<Choice> refusalLengths();     // 1, 8, 24, 168, 0 (until turned off)

// "No limit" or "n a minute" · "No limit" or "n unseen".
QString limitsSummary(const ConversationLimits& limits);
// "No messages · No pokes", or "All allowed".
QString refusalsSummary(const ConversationLimits& limits);
// "Refused until you turn it off", "Refused until <when>" or "Their <what> reach you".
QString refusalLine(const QString& what, bool on, const std::optional<Timestamp>& until);

}  // namespace velto::settings_words
