#include "chat_ui/src/chat_media/chat_media_items.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace velto::chat_media_items {

bool shown(const ChatMedia& item) {
    if (item.hidden) return false;
    if (!item.isPicture() && !item.isVideo() && !item.isSound()) return false;
    return item.fromMe || !item.name.startsWith(QLatin1String("reaction-picture-"));
}

std::vector<ChatMedia> lineMedia(const Conversation& chat, const Timestamp& now) {
    std::vector<ChatMedia> items;
    for (const ChatLine& line : chat.lines()) {
        // Lines kept only on this device carry negative ids and count; unsent ones do not.
        if (line.serverId == 0 || line.hidden) continue;
        if (line.extras().expiresAt && *line.extras().expiresAt < now) continue;
        for (const bool voice : {false, true}) {
            if (voice ? !line.audio : !line.attachment) continue;
            std::optional<ChatMedia> item = ChatMedia::of(line, voice);
            item->chatKey = chat.key();
            if (shown(*item)) items.push_back(std::move(*item));
        }
    }
    return items;
}

std::vector<ChatMedia> merged(const std::vector<ChatMedia>& kept, const std::vector<const std::vector<ChatMedia>*>& lineLists) {
    size_t count = kept.size();
    for (const auto* list : lineLists) count += list->size();
    std::vector<ChatMedia> items;
    items.reserve(count);
    QSet<QString> keys;
    keys.reserve(qsizetype(count));
    // Each store key is made once: a chat of thousands of pictures makes as many.
    const auto put = [&](const ChatMedia& item) {
        QString key = item.key();
        if (keys.contains(key)) return;
        keys.insert(std::move(key));
        items.push_back(item);
    };
    for (const ChatMedia& item : kept)
        if (shown(item)) put(item);
    for (const auto* list : lineLists)
        for (const ChatMedia& item : *list) put(item);
    // Newest first, equal times in the order found. The places are sorted rather than the items,
    // which are large to move.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].at != items[b].at) return items[b].at < items[a].at;
        return a < b;
    });
    std::vector<ChatMedia> sorted;
    sorted.reserve(items.size());
    for (const size_t at : order) sorted.push_back(std::move(items[at]));
    return sorted;
}

std::vector<ChatMedia> merged(const std::vector<ChatMedia>& kept, const std::vector<const Conversation*>& chats,
                              const Timestamp& now) {
    std::vector<std::vector<ChatMedia>> lists;
    lists.reserve(chats.size());
    for (const Conversation* chat : chats) lists.push_back(lineMedia(*chat, now));
    std::vector<const std::vector<ChatMedia>*> lineLists;
    for (const auto& list : lists) lineLists.push_back(&list);
    return merged(kept, lineLists);
}

}  // namespace velto::chat_media_items
