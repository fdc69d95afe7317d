#include "chat_simple/src/engine/conversation_book.h"

#include <algorithm>

namespace velto {

namespace {

QString removedMark(const QString& key, qint64 serverId) { return key + QLatin1Char(':') + QString::number(serverId); }

ChatLines sortedByTime(std::vector<ChatLine> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const ChatLine& a, const ChatLine& b) { return a.at < b.at; });
    return ChatLines(std::move(lines));
}

Conversation withLines(const Conversation& conversation, ChatLines lines) {
    ConversationChanges changes;
    changes.lines = std::move(lines);
    return conversation.copyWith(changes);
}

// The line with the fields that only a waiting send carries taken away.
ChatLine withoutSendState(const ChatLine& line) {
    Json stored = line.toJson();
    for (const char* key : {"held", "heldDetail", "scheduledId", "clientId"}) stored.erase(key);
    return ChatLine::fromJson(stored).value_or(line);
}

}  // namespace

void ConversationBook::clear() {
    conversations_.clear();
    removedHere_.clear();
}

const ChatLine* ConversationBook::findLine(const QString& key, const QString& lineId) const {
    const Conversation* conversation = conversations_.find(key);
    if (!conversation) return nullptr;
    for (const ChatLine& line : conversation->lines()) {
        if (line.id == lineId) return &line;
    }
    return nullptr;
}

void ConversationBook::putLine(const QString& key, const QString& lineId,
                               const std::function<std::optional<ChatLine>(const ChatLine&)>& change) {
    const Conversation* conversation = conversations_.find(key);
    if (!conversation) return;
    changeLines(*conversation, [&](const ChatLine& line) { return line.id == lineId; }, change);
}

void ConversationBook::markRemovedHere(const QString& key, qint64 serverId) {
    if (serverId > 0) removedHere_.insert(removedMark(key, serverId));
}

bool ConversationBook::isRemovedHere(const QString& key, qint64 serverId) const {
    return serverId > 0 && removedHere_.contains(removedMark(key, serverId));
}

void ConversationBook::add(const Conversation& conversation, const ChatLine& line) {
    if (isRemovedHere(conversation.key(), line.serverId)) return;
    const ChatLines& lines = conversation.lines();
    // New lines are nearly always the latest: append without sorting the history again.
    if (lines.empty() || !(line.at < lines.back().at)) {
        conversations_.put(withLines(conversation, lines.appended(line)));
        return;
    }
    std::vector<ChatLine> all = lines.toVector();
    all.push_back(line);
    conversations_.put(withLines(conversation, sortedByTime(std::move(all))));
}

void ConversationBook::settle(const QString& key, const QString& localId, qint64 serverId, std::optional<Timestamp> at,
                       std::optional<QString> heldFor) {
    const Conversation* found = conversations_.find(key);
    if (!found) return;
    const Conversation conversation = *found;
    const ChatLine* twin = nullptr;
    for (const ChatLine& line : conversation.lines()) {
        if (line.id != localId && line.serverId == serverId) twin = &line;
    }
    const QString twinId = twin ? twin->id : QString();
    std::vector<ChatLine> lines;
    lines.reserve(size_t(conversation.lines().size()));
    for (const ChatLine& line : conversation.lines()) {
        if (twin && line.id == twinId) continue;
        if (line.id != localId) {
            lines.push_back(line);
            continue;
        }
        ChatLine sent = withoutSendState(line);
        sent.status = ChatStatus::sent;
        sent.serverId = serverId;
        sent.at = at ? *at : (twin ? twin->at : line.at);
        if (twin && twin->readAt) sent.readAt = twin->readAt;
        if (twin && twin->deliveredAt) sent.deliveredAt = twin->deliveredAt;
        sent.heldDetail = heldFor ? QStringLiteral("Held until they take messages again") : QString();
        sent.held.reset();
        lines.push_back(std::move(sent));
    }
    conversations_.put(withLines(conversation, sortedByTime(std::move(lines))));
}

bool ConversationBook::changeLines(const Conversation& conversation, const std::function<bool(const ChatLine&)>& test,
                            const std::function<std::optional<ChatLine>(const ChatLine&)>& change) {
    const ChatLines& lines = conversation.lines();
    if (std::none_of(lines.begin(), lines.end(), test)) return false;
    const QString key = conversation.key();
    std::vector<ChatLine> kept;
    kept.reserve(size_t(lines.size()));
    std::set<qint64> gone;
    for (const ChatLine& line : lines) {
        if (!test(line)) {
            kept.push_back(line);
            continue;
        }
        if (std::optional<ChatLine> changed = change(line)) kept.push_back(std::move(*changed));
        else if (line.serverId != 0) gone.insert(line.serverId);
    }
    conversations_.put(withLines(conversation, ChatLines(std::move(kept))));
    if (!gone.empty()) tellGone(key, gone);
    return true;
}

void ConversationBook::tellGone(const QString& key, const std::optional<std::set<qint64>>& serverIds) const {
    if (gone_) gone_(key, serverIds);
}

}  // namespace velto
