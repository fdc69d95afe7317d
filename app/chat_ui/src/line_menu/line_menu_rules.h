#pragma once
// What the conversation page decides about one line before it opens the message menu, and the
// words of deleting it: who wrote it, whether the member may write here, which entries apply,
// the private-reply words, and which way a delete goes with which explanation. Plain rules over
// a conversation and a line, so they are read without the page.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/line_menu/message_menu.h"

#include <QString>
#include <functional>
#include <optional>

namespace velto {

class VeltoChat;

// Yourself, On This Device and a circle's box: the member's own places.
bool isOwnPlace(const Conversation& conversation);
bool isFriendChat(const Conversation& conversation);

// Always in a friend chat; in a group only as a member of a group that is not read-only.
bool canWrite(const Conversation& conversation);
// "You", the other device, the friend's or the group member's name.
QString lineAuthor(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line);
// The subtitle of "Reply privately", or none when a private reply is not offered.
std::optional<QString> privateReplyWords(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line);

// The page's answers for the menu about the line, worked out once per opening; the caller adds
// who the member is, the quick form and the extensions' actions. `canReport` is off while
// nothing can take a report.
MessageMenuInputs lineMenuInputs(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line,
                                 bool canReport);

// How a confirmed delete goes and what the question explains.
struct DeletePlan {
    enum class Way {
        dropUnsent,   // not on the service: only this device had it
        forBoth,      // deleted on the service too; a late answer still removes it here
        hereOnly,     // removed from this device; it stays removed when the service sends it again
    };
    Way way = Way::hereOnly;
    QString words;
};
DeletePlan deletePlanFor(const Conversation& conversation, const ChatLine& line);

// The private reply's audience: "private" in a moderated group, else "pair".
QString privateAudience(const Conversation& conversation);

}  // namespace velto
