#include "chat_simple/src/engine/chats_order.h"

#include <algorithm>

namespace velto {

Timestamp ChatsOrder::latestAt(const Conversation& conversation) { return conversation.latestAt(); }

namespace {

bool sameObject(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

const QList<Conversation>& ChatsOrder::withYourself(const Conversation& self, bool atTop) {
    const std::weak_ptr<const void> selfNow = self.identity();
    if (listedMade_ && listedAtTop_ == atTop && listedFrom_.isSharedWith(order_) && sameObject(listedSelf_, selfNow))
        return listed_;
    QList<Conversation> order = order_;
    if (atTop) {
        order.prepend(self);
    } else {
        const Timestamp selfAt = latestAt(self);
        const auto before = std::find_if(order.begin(), order.end(),
                                         [&](const Conversation& other) { return latestAt(other) < selfAt; });
        order.insert(before, self);
    }
    listed_ = std::move(order);
    listedFrom_ = order_;
    listedSelf_ = selfNow;
    listedAtTop_ = atTop;
    listedMade_ = true;
    return listed_;
}

bool ChatsOrder::listable(const Conversation& conversation) {
    if (conversation.isSelf() || conversation.isHere()) return false;
    return !conversation.lines().empty() || conversation.groupId() > 0;
}

namespace {

// Newest first; a tie keeps the order of `all`.
bool ahead(const std::pair<Timestamp, size_t>& a, const std::pair<Timestamp, size_t>& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
}

}  // namespace

bool ChatsOrder::moved(const std::vector<Conversation>& all, size_t changed) {
    if (places_.size() != size_t(order_.size())) return false;
    const auto old = std::find_if(places_.begin(), places_.end(), [&](const auto& place) { return place.second == changed; });
    const Conversation& now = all[changed];
    const bool listed = listable(now);
    if (old != places_.end()) {
        const auto at = qsizetype(old - places_.begin());
        places_.erase(old);
        order_.removeAt(at);
    }
    if (listed) {
        const std::pair<Timestamp, size_t> place{latestAt(now), changed};
        const auto to = std::lower_bound(places_.begin(), places_.end(), place, ahead);
        order_.insert(qsizetype(to - places_.begin()), now);
        places_.insert(to, place);
    }
    seen_[changed] = now.identity();
    return true;
}

const QList<Conversation>& ChatsOrder::of(const std::vector<Conversation>& all) {
    if (seen_.size() == all.size()) {
        // A line arriving or a mark changes one conversation: it alone moves.
        size_t changed = all.size();
        int changes = 0;
        for (size_t i = 0; i < all.size() && changes < 2; ++i)
            if (!all[i].isObject(seen_[i])) {
                changed = i;
                ++changes;
            }
        if (changes == 0) return order_;
        if (changes == 1 && moved(all, changed)) return order_;
    }
    seen_.clear();
    seen_.reserve(all.size());
    // The listed ones are sorted as places in `all` with their times, so that the conversations
    // themselves are copied once, into the order; a tie keeps the order of `all`.
    std::vector<std::pair<Timestamp, size_t>> listed;
    listed.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const Conversation& conversation = all[i];
        seen_.push_back(conversation.identity());
        if (listable(conversation)) listed.emplace_back(latestAt(conversation), i);
    }
    std::stable_sort(listed.begin(), listed.end(), ahead);
    QList<Conversation> order;
    order.reserve(qsizetype(listed.size()));
    for (const auto& [at, index] : listed) order.append(all[index]);
    order_ = std::move(order);
    places_ = std::move(listed);
    return order_;
}

}  // namespace velto
