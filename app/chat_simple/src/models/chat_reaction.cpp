/*
 * Reads reactions from JSON and writes them back, with the count kept between 1 and 999,999. An
 * entry of the service goes through allIn, which returns a plain emoji as one reaction and opens a
 * sealed one into a list of texts, each taken apart by split. The opener hook must be set before
 * sealed entries are read, or they yield nothing.
 */
#include "chat_simple/src/models/chat_reaction.h"

#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/sealed_bodies.h"

#include <QRegularExpression>
#include <algorithm>

namespace velto {

namespace {
constexpr qint64 maxTimes = 999999;
}

Json ChatReaction::toJson() const {
    Json out = Json::object();
    out["userId"] = userId;
    chatjson::putText(out, "emoji", emoji);
    // A count of 1 is left out, and fromJson puts it back as its default.
    if (times > 1) out["times"] = times;
    return out;
}

std::optional<ChatReaction> ChatReaction::fromJson(const Json& value) {
    const auto userId = json::integer(value, "userId");
    const QString emoji = json::text(value, "emoji");
    if (!userId || emoji.isEmpty()) return std::nullopt;
    const qint64 times = json::integerOr(value, "times", 1);
    return ChatReaction{.userId = *userId, .emoji = emoji, .times = times > 1 ? std::min(times, maxTimes) : 1};
}

QList<ChatReaction> ChatReaction::allIn(const Json& value) {
    const auto entry = fromJson(value);
    if (!entry) return {};
    if (!SealedBodies::isLocked(entry->emoji)) return {*entry};
    const SealedBodies::Opener* opener = SealedBodies::hooks.opener;
    if (!opener) return {};
    // The opener gets the member's id along with the sealed text, and each reaction found inside
    // is credited to that same member.
    const QString opened = opener->open(entry->emoji, entry->userId);
    if (opener->isUnreadable(opened)) return {};
    const auto list = json::parse(opened.toUtf8());
    if (!list || !list->is_array()) return {};
    QList<ChatReaction> result;
    for (const Json& item : *list) {
        const QString text = json::toText(item);
        if (text.isEmpty()) continue;
        const auto [emoji, count] = split(text);
        result.append(ChatReaction{.userId = entry->userId, .emoji = emoji, .times = count});
    }
    return result;
}

std::pair<QString, qint64> ChatReaction::split(const QString& text) {
    // The lazy first group leaves spaces before the sign out of the emoji. Seven digits do not
    // match, so such a text stays whole with count 1, while "× 0" is cut off and counts as 1.
    static const QRegularExpression counted(QStringLiteral(u"^(.+?)\\s*\u00d7\\s*([0-9]{1,6})$"));
    const auto match = counted.match(text.trimmed());
    if (!match.hasMatch()) return {text, 1};
    bool ok = false;
    const qint64 count = match.captured(2).toLongLong(&ok);
    return {match.captured(1), ok && count > 0 ? count : 1};
}

}  // namespace velto
