#pragma once
// The names the chats list searches, kept from one rebuild to the next: asking the engine for
// 10,000 names on every typed letter is most of a search. Each name is kept with the very chat
// object it was worked out for, so a chat changed (a group renamed) is named again; the
// members' labels and the circles' names are dropped whole on their change notices (the page's).
//
// A rebuild asks for the names in the engine's order, which one change leaves mostly as it
// was: each name is looked for at the place the last rebuild had reached, not in a table.
#include <QString>
#include <memory>
#include <vector>

namespace velto {

class Conversation;

class ChatsNames {
public:
    // The engine's name of the chat; best asked in the engine's order between start() and end().
    QString of(const Conversation& chat);
    void start() {
        at_ = 0;
        next_.reserve(last_.size());
    }
    // Keeps the names asked for since start(), in that order, when any were.
    void end();
    void forget();

private:
    struct Kept {
        std::weak_ptr<const void> chat;
        QString name;
    };
    std::vector<Kept> last_;
    std::vector<Kept> next_;
    size_t at_ = 0;
};

}  // namespace velto
