/*
 * Turns limits, hour counts and refusal switches into the English labels and fixed choice lists
 * shown to the member. The two limit lists and the limits summary use the same unit strings, so a
 * picked choice and its summary read alike. The functions keep no state and work only from their
 * arguments.
 */
#include "chat_ui/src/conversation_settings/settings_words.h"

#include "words/src/velto_when.h"

#include <QStringList>

namespace velto::settings_words {

// Only whole days are worded as days: 48 gives "2 days", 36 stays "36 hours". Zero also divides by
// 24, so it is kept out and reads "0 hours".
QString hours(qint64 hours) {
    if (hours % 24 == 0 && hours != 0) {
        const qint64 days = hours / 24;
        return QString::number(days) + (hours == 24 ? QStringLiteral(" day") : QStringLiteral(" days"));
    }
    return QString::number(hours) + (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
}

namespace {

std::vector<Choice> limitChoices(std::initializer_list<qint64> values, const QString& unit) {
    // The entry without a value comes first, so a limit that is not set has a choice of its own.
    std::vector<Choice> choices{{std::nullopt, QStringLiteral("No limit")}};
    for (const qint64 value : values) choices.push_back({value, QString::number(value) + unit});
    return choices;
}

QString limitWords(const std::optional<qint64>& value, const QString& unit) {
    return value ? QString::number(*value) + unit : QStringLiteral("No limit");
}

}  // namespace

std::vector<Choice> perMinuteChoices() { return limitChoices({1, 2, 5, 10, 30, 60}, QStringLiteral(" a minute")); }
std::vector<Choice> holdMoreChoices() { return limitChoices({1, 3, 5, 10, 20, 50}, QStringLiteral(" unseen")); }

std::vector<Choice> disappearChoices() {
    std::vector<Choice> choices;
    for (const qint64 value : {1, 8, 24, 48, 72, 168, 720}) choices.push_back({value, hours(value)});
    return choices;
}

std::vector<Choice> refusalLengths() {
    // Labels are written out because hours(168) would say "7 days" here. The value 0 means no end,
    // not zero hours.
    return {{1, QStringLiteral("1 hour")}, {8, QStringLiteral("8 hours")}, {24, QStringLiteral("1 day")},
            {168, QStringLiteral("1 week")}, {0, QStringLiteral("Until I turn it off")}};
}

QString limitsSummary(const ConversationLimits& limits) {
    return limitWords(limits.maxPerMinute, QStringLiteral(" a minute")) + QStringLiteral(" · ") +
           limitWords(limits.unreadLimit, QStringLiteral(" unseen"));
}

QString refusalsSummary(const ConversationLimits& limits) {
    QStringList on;
    if (limits.noMessages) on << QStringLiteral("No messages");
    if (limits.noCalls) on << QStringLiteral("No calls");
    if (limits.noPings) on << QStringLiteral("No pokes");
    return on.isEmpty() ? QStringLiteral("All allowed") : on.join(QStringLiteral(" · "));
}

QString refusalLine(const QString& what, bool on, const std::optional<Timestamp>& until) {
    // The switch is tested first, so an end time left on a switched-off refusal is not shown.
    if (!on) return QStringLiteral("Their ") + what.toLower() + QStringLiteral(" reach you");
    if (!until) return QStringLiteral("Refused until you turn it off");
    return QStringLiteral("Refused until ") + velto_when::chatWhen(until);
}

}  // namespace velto::settings_words
