/*
 * Keeps a list of media, newest first, in step with a set of chats without reading each of them
 * again. rebuild() sets up the kept items, one part per chat and the merged list; update() then
 * compares the chats given to it with those parts, gathers the differences, and applies them.
 * parts_ is the memory between calls, while keptKeys_ and listed_ decide which differences reach
 * the list. New kept items come in only through rebuild().
 */
#include "chat_ui/src/chat_media/chat_media_listing.h"

#include "chat_ui/src/chat_media/chat_media_items.h"

#include <QHash>

namespace velto {

namespace {

// What turned `before` into `after`, one chat's items in line order.
void differences(const std::vector<ChatMedia>& before, const std::vector<ChatMedia>& after, ChatMediaListing::Change& change) {
    QHash<QString, const ChatMedia*> old;
    old.reserve(qsizetype(before.size()));
    for (const ChatMedia& item : before) old.insert(item.key(), &item);
    for (const ChatMedia& item : after) {
        const auto found = old.find(item.key());
        if (found == old.end()) {
            change.added.push_back(item);
            continue;
        }
        // Same key but other contents: the item goes out in its old form and comes in in its new
        // one.
        if (!(**found == item)) {
            change.removed.push_back(**found);
            change.added.push_back(item);
        }
        old.erase(found);
    }
    // Matched keys were erased above, so what is left has no counterpart in `after`.
    for (const ChatMedia* gone : std::as_const(old)) change.removed.push_back(*gone);
}

}  // namespace

// No line is compared: two lists are the same when their sizes match and neither owner orders
// before the other, which means shared ownership.
bool ChatMediaListing::sameLines(const ChatLines& a, const ChatLines& b) {
    const auto first = a.identity(), second = b.identity();
    return a.size() == b.size() && !first.owner_before(second) && !second.owner_before(first);
}

ChatMediaListing::ChatPart ChatMediaListing::partOf(const Conversation& chat, const Timestamp& now) {
    ChatPart part{chat.lines(), chat_media_items::lineMedia(chat, now), std::nullopt};
    for (const ChatLine& line : chat.lines()) {
        const auto& expires = line.extras().expiresAt;
        // With expiries at 5 and 9 and now at 7, this gives 9. Were the passed 5 taken, update()
        // would find the chat expired on each call.
        if (expires && !(*expires < now) && (!part.firstExpiry || *expires < *part.firstExpiry)) part.firstExpiry = expires;
    }
    return part;
}

void ChatMediaListing::rebuild(std::vector<ChatMedia> kept, const std::vector<const Conversation*>& chats, const Timestamp& now) {
    kept_ = std::move(kept);
    keptKeys_.clear();
    // A kept item that may not show must not hold back its line's item, so its key is left out.
    for (const ChatMedia& item : kept_)
        if (chat_media_items::shown(item)) keptKeys_.insert(item.key());
    parts_.clear();
    std::vector<const std::vector<ChatMedia>*> lists;
    for (const Conversation* chat : chats) {
        const auto placed = parts_.insert_or_assign(chat->key(), partOf(*chat, now)).first;
        // The pointer stays good while more chats go in, since a std::map does not move its
        // entries.
        lists.push_back(&placed->second.items);
    }
    std::vector<ChatMedia> items = chat_media_items::merged(kept_, lists);
    items_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    listed_.clear();
    listed_.reserve(qsizetype(items_.size()));
    for (const ChatMedia& item : items_) listed_.insert(item.key());
}

ChatMediaListing::Change ChatMediaListing::update(const std::vector<const Conversation*>& chats, const Timestamp& now) {
    Change found;
    std::map<QString, ChatPart> next;
    static const std::vector<ChatMedia> none;
    for (const Conversation* chat : chats) {
        auto old = parts_.find(chat->key());
        const bool expired = old != parts_.end() && old->second.firstExpiry && *old->second.firstExpiry < now;
        if (old != parts_.end() && !expired && sameLines(old->second.lines, chat->lines())) {
            // The part moves over whole, without a copy. After the loop parts_ holds just the
            // chats that were read afresh without being erased or are no longer given, and the
            // former are erased below.
            next.insert(parts_.extract(old));
            continue;
        }
        ChatPart part = partOf(*chat, now);
        differences(old == parts_.end() ? none : old->second.items, part.items, found);
        if (old != parts_.end()) parts_.erase(old);
        next.insert_or_assign(chat->key(), std::move(part));
    }
    for (const auto& [key, gone] : parts_) differences(gone.items, none, found);
    parts_ = std::move(next);

    // Applied to the list: a kept item stands for its line, and a key listed from another
    // chat keeps its first place.
    Change applied;
    // Removals go first: a changed item has the same key in both lists, and while listed_ still
    // held that key its new form would be skipped.
    for (ChatMedia& item : found.removed) {
        const QString key = item.key();
        if (keptKeys_.contains(key)) continue;
        const std::optional<size_t> row = rowOf(items_, key, item.at);
        if (!row || items_[*row].chatKey != item.chatKey) continue;
        items_.erase(items_.begin() + qsizetype(*row));
        listed_.remove(key);
        applied.removed.push_back(std::move(item));
    }
    for (ChatMedia& item : found.added) {
        const QString key = item.key();
        if (keptKeys_.contains(key) || listed_.contains(key)) continue;
        // An equal time goes after those already there: into times 9, 7, 7, 3 a new 7 goes at row
        // 3.
        items_.insert(items_.begin() + qsizetype(placeOf(items_, item.at)), item);
        listed_.insert(key);
        applied.added.push_back(std::move(item));
    }
    return applied;
}

}  // namespace velto
