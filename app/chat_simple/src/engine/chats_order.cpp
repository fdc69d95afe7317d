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
    QList<Conversation> order;
    for (const Conversation& conversation : all) {
        seen_.push_back(conversation.identity());
        if (conversation.isSelf() || conversation.isHere()) continue;
        if (!conversation.lines().empty() || conversation.groupId() > 0) order.append(conversation);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Conversation& a, const Conversation& b) { return latestAt(a) > latestAt(b); });
    order_ = std::move(order);
    return order_;
}

}  // namespace velto
