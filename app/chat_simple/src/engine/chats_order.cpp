#include "chat_simple/src/engine/chats_order.h"

#include <algorithm>
#include <cstring>

namespace velto {

Timestamp ChatsOrder::latestAt(const Conversation& conversation) { return conversation.latestAt(); }

void ChatsOrder::moveIn(QList<Conversation>& chats, qsizetype from, qsizetype to, const Conversation& now) {
    static_assert(QTypeInfo<Conversation>::isRelocatable);
    if (from < 0) {
        if (to >= 0) chats.insert(to, now);
        return;
    }
    if (to < 0) {
        chats.removeAt(from);
        return;
    }
    if (from != to) {
        Conversation* data = chats.data();
        alignas(Conversation) unsigned char moving[sizeof(Conversation)];
        std::memcpy(moving, static_cast<void*>(data + from), sizeof(Conversation));
        if (from < to)
            std::memmove(static_cast<void*>(data + from), static_cast<const void*>(data + from + 1), size_t(to - from) * sizeof(Conversation));
        else
            std::memmove(static_cast<void*>(data + to + 1), static_cast<const void*>(data + to), size_t(from - to) * sizeof(Conversation));
        std::memcpy(static_cast<void*>(data + to), moving, sizeof(Conversation));
    }
    chats[to] = now;
}

namespace {

bool sameObject(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

const QList<Conversation>& ChatsOrder::withYourself(const Conversation& self, bool atTop) {
    const std::weak_ptr<const void> selfNow = self.identity();
    const bool sameSelf = sameObject(listedSelf_, selfNow);
    if (listedMade_ && listedAtTop_ == atTop && listedFrom_ == made_ && sameSelf) return listed_;
    qsizetype selfAt = 0;
    if (!atTop) {
        const Timestamp at = latestAt(self);
        // The places hold the order's times: it goes in front of the first older chat.
        selfAt = qsizetype(std::partition_point(places_.begin(), places_.end(),
                                                [&](const auto& place) { return !(place.first < at); }) -
                           places_.begin());
    }
    // One step behind, in a list nobody else holds: without the self chat it is the order
    // before its last move, so that move is made in it and the self chat put back at its place.
    const bool oneStep = listedMade_ && listedAtTop_ == atTop && listed_.isDetached() &&
                         (listedFrom_ == made_ || (listedFrom_ + 1 == made_ && lastMove_.made == made_));
    if (oneStep) {
        listed_.removeAt(listedSelfAt_);
        if (listedFrom_ != made_) {
            const qsizetype to = lastMove_.to;
            moveIn(listed_, lastMove_.from, to, to >= 0 ? order_.at(to) : self);
        }
        listed_.insert(selfAt, self);
    } else {
        // Made in one pass, each chat copied once.
        QList<Conversation> order;
        order.reserve(order_.size() + 1);
        for (qsizetype i = 0; i <= order_.size(); ++i) {
            if (i == selfAt) order.append(self);
            if (i < order_.size()) order.append(order_.at(i));
        }
        listed_ = std::move(order);
    }
    listedSelfAt_ = selfAt;
    listedFrom_ = made_;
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
    const qsizetype n = order_.size();
    const qsizetype at = old == places_.end() ? -1 : qsizetype(old - places_.begin());
    const std::pair<Timestamp, size_t> place{latestAt(now), changed};
    // Where it goes: the others keep their order, which is sorted without it.
    qsizetype to = -1;
    if (listed && at < 0) {
        to = qsizetype(std::lower_bound(places_.begin(), places_.end(), place, ahead) - places_.begin());
    } else if (listed && at > 0 && ahead(place, places_[size_t(at - 1)])) {
        to = qsizetype(std::lower_bound(places_.begin(), old, place, ahead) - places_.begin());
    } else if (listed && at + 1 < n && ahead(places_[size_t(at + 1)], place)) {
        to = qsizetype(std::lower_bound(old + 1, places_.end(), place, ahead) - places_.begin()) - 1;
    } else if (listed) {
        to = at;
    }
    seen_[changed] = now.identity();
    if (at < 0 && to < 0) return true;
    ++made_;
    lastMove_ = {made_, at, to};
    // A held order is left alone and the new one made in one pass, each chat copied once. One
    // held by nobody else takes the chat out and puts it in again: the chats between move as
    // bytes, their shared handles untouched.
    if (!order_.isDetached()) {
        QList<Conversation> made;
        made.reserve(at < 0 ? n + 1 : to < 0 ? n - 1 : n);
        for (qsizetype i = 0; i <= n; ++i) {
            if (i == to && (at < 0 || to <= at)) made.append(now);
            if (i == n) break;
            if (i != at) made.append(order_.at(i));
            if (i == to && at >= 0 && to > at) made.append(now);
        }
        order_ = std::move(made);
    } else {
        moveIn(order_, at, to, now);
    }
    if (at < 0) {
        places_.insert(places_.begin() + to, place);
    } else if (to < 0) {
        places_.erase(old);
    } else {
        if (to < at) std::move_backward(places_.begin() + to, old, old + 1);
        else std::move(old + 1, places_.begin() + to + 1, old);
        places_[size_t(to)] = place;
    }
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
    ++made_;
    return order_;
}

}  // namespace velto
