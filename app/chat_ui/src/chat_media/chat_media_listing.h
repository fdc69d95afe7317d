#pragma once
// The chat media page's list, kept up to date chat by chat: each chat's line media are read
// once and read again only when that chat's lines change, so an arriving line costs one chat,
// not every chat the page shows. The store's kept items still rebuild the whole list.
// The order is chat_media_items::merged's: newest first, a kept item winning over its line.
#include "chat_services/src/media/chat_media.h"
#include "chat_simple/src/models/conversation.h"

#include <QSet>
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace velto {

class ChatMediaListing {
public:
    // What an update changed: the items gone and the items come (a changed item is both).
    struct Change {
        std::vector<ChatMedia> removed;
        std::vector<ChatMedia> added;
        bool empty() const { return removed.empty() && added.empty(); }
    };

    // Reads everything afresh.
    void rebuild(std::vector<ChatMedia> kept, const std::vector<const Conversation*>& chats, const Timestamp& now);
    // Reads again the chats whose lines changed (or whose media expired) and those that came
    // or went, and applies what changed to the list.
    Change update(const std::vector<const Conversation*>& chats, const Timestamp& now);

    // Newest first; a deque, so that a new newest item goes in without moving tens of thousands.
    const std::deque<ChatMedia>& items() const { return items_; }

    // Where an item goes in a list that is newest first: after those as new or newer.
    template <typename Items>
    static size_t placeOf(const Items& items, const Timestamp& at) {
        const auto place = std::partition_point(items.begin(), items.end(), [&](const ChatMedia& item) { return !(item.at < at); });
        return size_t(place - items.begin());
    }
    // The row of the item with this key and time in such a list; none when it is not there.
    template <typename Items>
    static std::optional<size_t> rowOf(const Items& items, const QString& key, const Timestamp& at) {
        auto row = std::partition_point(items.begin(), items.end(), [&](const ChatMedia& item) { return at < item.at; });
        for (; row != items.end() && row->at == at; ++row)
            if (row->key() == key) return size_t(row - items.begin());
        return std::nullopt;
    }

private:
    struct ChatPart {
        ChatLines lines;
        std::vector<ChatMedia> items;  // in line order
        std::optional<Timestamp> firstExpiry;
    };
    static ChatPart partOf(const Conversation& chat, const Timestamp& now);
    static bool sameLines(const ChatLines& a, const ChatLines& b);

    std::vector<ChatMedia> kept_;
    QSet<QString> keptKeys_;
    std::map<QString, ChatPart> parts_;
    std::deque<ChatMedia> items_;
    QSet<QString> listed_;
};

}  // namespace velto
