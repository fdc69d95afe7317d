/*
 * Builds the rows a chat picker offers, and reports picks back for circles. pickableChats lists
 * the Yourself chats, then conversations with their threads, then friends without a conversation,
 * and last the circles, which are worked out from the people already listed. That order matters,
 * because each later step reads what the earlier ones collected. logForCircles takes the picks
 * afterwards and passes on the people among them.
 */
#include "chat_ui/src/chat_picker/pickable_chat.h"

#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

// Chat "k" gives "k" and its thread "t1" gives "k#t1", so a chat and its threads can be ticked or
// left out separately.
QString PickableChat::id() const { return thread ? key + QStringLiteral("#") + thread->id : key; }

std::vector<PickableChat> pickableChats(VeltoChat& chat, const PickableChatsOptions& options) {
    std::vector<PickableChat> list;
    auto offer = [&](PickableChat entry) {
        if (!options.leaveOut.contains(entry.id())) list.push_back(std::move(entry));
    };
    if (options.yourself && chat.me() > 0) {
        // Called before conversations() is read, since they may add the Yourself chats to the
        // engine.
        chat.yourself();
        chat.here();
        offer({QStringLiteral("self"), QStringLiteral("Yourself (To Your Other Devices)")});
        offer({QStringLiteral("here"), QStringLiteral("Yourself (On This Device)")});
    }
    QSet<qint64> withChat;
    const QList<Conversation> conversations = chat.conversations();
    for (const Conversation& conversation : conversations) {
        if (conversation.groupId() < 1) {
            const qint64 userId = conversation.userId();
            if (userId <= 0 || options.leave.contains(userId)) continue;
            // Remembered so that the friends loop below does not offer the same person twice.
            withChat.insert(userId);
            const QString name = chat.nameOf(conversation);
            offer({conversation.key(), name, userId});
            if (!options.threads) continue;
            for (const ChatThread& thread : conversation.madeThreads())
                offer({conversation.key(), name + QStringLiteral(" \u203A ") + thread.name, userId, {}, thread});
        } else if (options.groups && conversation.fields().groupStatus == QLatin1String("member")) {
            offer({conversation.key(), chat.nameOf(conversation), 0});
        }
    }
    if (ChatPicker::hooks.friends) {
        const QList<VeltoFriend> friends = ChatPicker::hooks.friends();
        for (const VeltoFriend& friendOf : friends) {
            if (friendOf.userId < 1 || withChat.contains(friendOf.userId) || options.leave.contains(friendOf.userId)) continue;
            offer({Conversation::keyFor(friendOf.userId), friendOf.label(), friendOf.userId});
        }
    }
    // Circles are offered only when threads are not.
    if (options.threads || !ChatPicker::hooks.circlesOf) return list;
    QSet<qint64> people;
    for (const PickableChat& entry : list)
        if (!entry.thread && entry.userId > 0) people.insert(entry.userId);
    if (people.isEmpty()) return list;
    for (const PickableCircle& circle : ChatPicker::hooks.circlesOf(people)) {
        PickableChat entry{QStringLiteral("circle:") + QString::number(circle.circleId), circle.name, 0};
        // Only people with a row of their own count. Circle 5 with members 1, 2, 3 and rows for 1
        // and 3 becomes "circle:5" with members 1 and 3; with none of them listed it is skipped.
        for (const qint64 member : circle.members)
            if (people.contains(member)) entry.members << member;
        // Circles are never left out: they stand for the people in them.
        if (!entry.members.isEmpty()) list.push_back(entry);
    }
    return list;
}

void logForCircles(const std::vector<PickableChat>& picked, const QString& kind, const QString& text) {
    if (!ChatPicker::hooks.logFor) return;
    // Keeps the order of the picks and names each person once. Threads and groups add nobody, so
    // picking only those logs nothing.
    QList<qint64> people;
    for (const PickableChat& entry : picked)
        if (!entry.thread && entry.userId > 0 && !people.contains(entry.userId)) people << entry.userId;
    if (!people.isEmpty()) ChatPicker::hooks.logFor(people, kind, text);
}

}  // namespace velto
