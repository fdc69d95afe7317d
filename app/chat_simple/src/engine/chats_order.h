#pragma once
// The chats list's order of the conversations: those with lines and the groups, newest line
// first, without the self and here chats. The chat engine asks for it on every redraw, so the
// order is kept until a conversation of the book changes.
#include "chat_simple/src/models/conversation.h"

#include <QList>
#include <memory>
#include <vector>

namespace velto {

class ChatsOrder {
public:
    // The order of `all`, made again only when one of its conversations changed since the last call.
    const QList<Conversation>& of(const std::vector<Conversation>& all);

    // The last order from `of` with the self chat put in: at the top, or by its newest line.
    // Kept until the order or the self chat changes; one move of the order, or a new self chat,
    // is made in the kept list while nobody else holds it.
    const QList<Conversation>& withYourself(const Conversation& self, bool atTop);

    // When the newest line of the conversation came; the epoch for one without lines.
    static Timestamp latestAt(const Conversation& conversation);

    // Makes one move in `chats`, a list held by nobody else: the chat at `from` (-1: none) goes,
    // and `now` stands at `to` (-1: nowhere) once it has gone. The chats it passes move as
    // bytes, and the list keeps its storage.
    static void moveIn(QList<Conversation>& chats, qsizetype from, qsizetype to, const Conversation& now);

private:
    // Puts the one changed conversation of `all` in its new place; false when it cannot.
    bool moved(const std::vector<Conversation>& all, size_t changed);
    static bool listable(const Conversation& conversation);

    std::vector<std::weak_ptr<const void>> seen_;
    QList<Conversation> order_;
    // Beside each of order_: its newest line's time and its place in `all`, the order's sort key.
    std::vector<std::pair<Timestamp, size_t>> places_;
    // Counts the orders made; the listed one tells which it was made from, and the self chat it
    // holds is never mistaken for a later one at the same address.
    quint64 made_ = 0;
    // The order's last move: the order it made, and the chat's place before and after (-1: none).
    struct Move {
        quint64 made = 0;
        qsizetype from = -1;
        qsizetype to = -1;
    };
    Move lastMove_;
    quint64 listedFrom_ = 0;
    std::weak_ptr<const void> listedSelf_;
    bool listedAtTop_ = false;
    bool listedMade_ = false;
    qsizetype listedSelfAt_ = 0;
    QList<Conversation> listed_;
};

}  // namespace velto
