#include "chat_ui/src/chats/chats_names.h"

#include "chat_simple/src/engine/velto_chat.h"

#include <algorithm>

namespace velto {

namespace {

// How far past the expected place a chat is looked for: a chat gone or moved away leaves a gap
// of one, and a few at once stay cheap.
constexpr size_t kLookAhead = 4;

}  // namespace

QString ChatsNames::of(const Conversation& chat) {
    for (size_t look = at_; look < std::min(at_ + kLookAhead, last_.size()); ++look)
        if (chat.isObject(last_[look].chat)) {
            at_ = look + 1;
            // Moved, not copied: the last names are dropped at the end, and moving touches
            // neither the chat's count of holders nor the name's.
            next_.push_back(std::move(last_[look]));
            return next_.back().name;
        }
    next_.push_back({chat.identity(), VeltoChat::instance().nameOf(chat)});
    return next_.back().name;
}

void ChatsNames::end() {
    if (next_.empty()) return;
    last_.swap(next_);
    next_.clear();
}

void ChatsNames::forget() {
    last_.clear();
    next_.clear();
    at_ = 0;
}

}  // namespace velto
