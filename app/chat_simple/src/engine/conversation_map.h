#pragma once
// The chat engine's conversations by chat key, in the order they were first put in. A changed
// conversation is put back under its key and keeps its place; removing one closes the gap.
#include "chat_simple/src/models/conversation.h"

#include <QHash>
#include <vector>

namespace velto {

class ConversationMap {
public:
    const Conversation* find(const QString& key) const {
        const auto it = index_.constFind(key);
        return it == index_.cend() ? nullptr : &items_[size_t(*it)];
    }
    bool contains(const QString& key) const { return index_.contains(key); }

    // Replaces the conversation under its key, or adds it at the end.
    const Conversation& put(Conversation conversation) {
        const auto it = index_.constFind(conversation.key());
        if (it != index_.cend()) {
            items_[size_t(*it)] = std::move(conversation);
            return items_[size_t(*it)];
        }
        index_.insert(conversation.key(), qsizetype(items_.size()));
        items_.push_back(std::move(conversation));
        return items_.back();
    }

    // Puts every conversation of `others` in their order. Into an empty map they come as a whole,
    // with no work per conversation, as a read of the store hands over its thousands of chats.
    void putAll(ConversationMap others) {
        if (items_.empty()) {
            *this = std::move(others);
            return;
        }
        for (const Conversation& conversation : others.items_) put(conversation);
    }

    // The removed conversation, or none.
    std::optional<Conversation> take(const QString& key) {
        const auto it = index_.constFind(key);
        if (it == index_.cend()) return std::nullopt;
        const auto at = size_t(*it);
        std::optional<Conversation> taken = std::move(items_[at]);
        items_.erase(items_.begin() + qsizetype(at));
        index_.clear();
        for (size_t i = 0; i < items_.size(); ++i) index_.insert(items_[i].key(), qsizetype(i));
        return taken;
    }

    void clear() {
        items_.clear();
        index_.clear();
    }

    // In order; references stay valid until the next put of a new key, take or clear.
    const std::vector<Conversation>& all() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<Conversation> items_;
    QHash<QString, qsizetype> index_;
};

}  // namespace velto
