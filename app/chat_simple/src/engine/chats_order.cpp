#include "chat_simple/src/engine/chats_order.h"

#include <algorithm>

namespace velto {

Timestamp ChatsOrder::latestAt(const Conversation& conversation) {
    const ChatLine* latest = conversation.latest();
    return latest ? latest->at : Timestamp();
}

const QList<Conversation>& ChatsOrder::of(const std::vector<Conversation>& all) {
    bool same = seen_.size() == all.size();
    for (size_t i = 0; same && i < all.size(); ++i) {
        same = seen_[i].lock() == all[i].identity().lock();
    }
    if (same) return order_;
    seen_.clear();
    seen_.reserve(all.size());
    // The listed ones are sorted as places in `all` with their times, so that the conversations
    // themselves are copied once, into the order; a tie keeps the order of `all`.
    std::vector<std::pair<Timestamp, size_t>> listed;
    listed.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const Conversation& conversation = all[i];
        seen_.push_back(conversation.identity());
        if (conversation.isSelf() || conversation.isHere()) continue;
        if (!conversation.lines().empty() || conversation.groupId() > 0) listed.emplace_back(latestAt(conversation), i);
    }
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Conversation> order;
    order.reserve(qsizetype(listed.size()));
    for (const auto& [at, index] : listed) order.append(all[index]);
    order_ = std::move(order);
    return order_;
}

}  // namespace velto
