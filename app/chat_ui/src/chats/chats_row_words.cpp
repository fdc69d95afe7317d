/*
 * Turns a row of the list model into the title, subtitle, time, counts, colours and marks to be
 * painted. chatsRowWords picks a filler by the row's kind, and the filler writes into a fresh
 * ChatsRowWords, leaving at their defaults the fields its kind does not use. Names, drafts, pins
 * and blocks are read anew from their shared instances at every call, so nothing here needs
 * refreshing. Draft text travels as runs, so that labels and typed words can be coloured apart,
 * and is joined where plain text is wanted.
 */
#include "chat_ui/src/chats/chats_row_words.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/received_bounds.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chats_list_model.h"
#include "chat_ui/src/chats/yourself_words.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/friend_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/clock.h"
#include "words/src/velto_when.h"
#include "zavevid/src/ui/listed_pictures.h"

namespace velto {

using namespace velto_when;

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;

// Combines the text being typed with the number of drafts put aside for the same chat key; an
// empty result means there is neither.
std::vector<ChatsRowRun> draftOf(const QString& key) {
    const ChatDrafts& drafts = ChatDrafts::instance();
    return chatsDraftRuns(drafts.currentText(key), int(drafts.saved(key).size()));
}

// Adds no separators, so the runs must carry their own spaces.
QString joined(const std::vector<ChatsRowRun>& runs) {
    QString text;
    for (const ChatsRowRun& run : runs) text += run.text;
    return text;
}

QString blockedOf(qint64 userId) { return ListedPictures::blockedWords(BlockedMembers::instance(), userId); }

// The subtitle is settled by precedence: a draft first, then an unanswered invitation, then the
// latest message, with a fixed phrase when there is none. Title, marks, time and unseen count are
// filled before that, so the early returns do not lose them.
void fillChat(ChatsRowWords& words, const Conversation& chat, const QWidget* context) {
    VeltoChat& engine = VeltoChat::instance();
    words.title = engine.nameOf(chat);
    words.marks = chatsRowMarks(chat);
    words.initialsOf = words.title;
    const bool group = chat.groupId() >= 1;
    words.group = group;
    // A group leaves the user id, colour and blocked words unset, as they describe a single
    // person.
    if (!group) {
        words.userId = chat.userId();
        words.colour = FriendColours::of(context, chat.userId());
        words.blocked = blockedOf(chat.userId());
    }
    const ChatLine* latest = chat.latestOf(std::nullopt);
    words.unseen = chat.unseenOf(std::nullopt);
    words.bold = words.unseen > 0;
    if (latest) words.when = chatsWhen(latest->at, Clock::nowUtc());
    std::vector<ChatsRowRun> draft = draftOf(chat.key());
    if (!draft.empty()) {
        // The plain text has to be taken before the runs are moved away on the next line.
        words.subtitle = joined(draft);
        words.draftRuns = std::move(draft);
        words.draft = true;
        // A draft takes the bold off but not the count: with 3 unseen messages the row still
        // reports 3, in normal weight.
        words.bold = false;
        return;
    }
    const bool invited = chat.fields().groupStatus == QLatin1String("invited");
    if (!latest) {
        words.subtitle = invited ? QStringLiteral("Invitation to the group") : QStringLiteral("No messages yet");
        return;
    }
    if (invited) {
        words.subtitle = QStringLiteral("Invitation to the group · tap to answer");
        return;
    }
    words.subtitle = (latest->fromMe ? QStringLiteral("You: ") : QString()) + received_bounds::previewOf(VeltoChat::wordsFor(*latest));
}

// The subtitle and time come from the newest line whose id does not start with "sys", while the
// unseen count is the whole conversation's. A chat holding nothing but such lines therefore gets
// the fixed phrase and no time, yet may still show a count.
void fillYourself(ChatsRowWords& words, const Conversation& chat, const QWidget* context) {
    words.title = QStringLiteral("Yourself");
    words.initialsOf = words.title;
    words.userId = VeltoChat::instance().me();
    words.colour = FriendColours::mine(context);
    words.titleNote = VeltoChatHooks::hooks.yourselfSubtitle;
    const ChatLine* latest = nullptr;
    const ChatLines& lines = chat.lines();
    // Walks back from the newest line with a signed index; an empty list starts at -1 and skips
    // the loop.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (!lines[i].id.startsWith(QLatin1String("sys"))) {
            latest = &lines[i];
            break;
        }
    words.unseen = chat.unseen();
    words.bold = words.unseen > 0;
    if (!latest) {
        words.subtitle = QStringLiteral("To your other devices, and your System Messages");
        return;
    }
    words.when = chatsWhen(latest->at, Clock::nowUtc());
    words.subtitle = yourselfWords(*latest);
}

// The title is the thread's name, so the subtitle opens with the chat's name to tell whose thread
// it is. Drafts are not looked up for threads.
void fillThread(ChatsRowWords& words, const Conversation& chat, const QString& threadId) {
    const QString chatName = VeltoChat::instance().nameOf(chat);
    const std::optional<ChatThread> thread = chat.threadById(threadId);
    // A thread the chat does not know is titled by its raw id rather than left blank.
    words.title = thread ? thread->name : threadId;
    const ChatLine* latest = chat.latestOf(threadId);
    words.unseen = chat.unseenOf(threadId);
    words.bold = words.unseen > 0;
    if (!latest) {
        words.subtitle = QStringLiteral("Thread with ") + chatName + QStringLiteral(" · no messages yet");
        return;
    }
    words.when = chatsWhen(latest->at, Clock::nowUtc());
    words.subtitle = chatName + QStringLiteral(" · ") + (latest->fromMe ? QStringLiteral("You: ") : QString()) +
                     received_bounds::previewOf(VeltoChat::wordsFor(*latest));
}

void fillThreadsLink(ChatsRowWords& words, const Conversation& chat, bool open) {
    const QList<ChatThread> threads = chat.madeThreads();
    words.title = threads.size() == 1 ? QStringLiteral("1 thread") : QString::number(threads.size()) + QStringLiteral(" threads");
    words.open = open;
    // The unseen count shows only while the threads are folded away.
    if (open) return;
    // Folded threads with 2, 0 and 5 unseen messages give 7 here; once open, the sum is left out
    // because each thread row fills in its own count.
    for (const ChatThread& thread : threads) words.unseen += chat.unseenOf(thread.id);
}

}  // namespace

// Marks are appended in a fixed order: voicemail, muted, pinned, appearing offline, then the
// switches added through the hooks in their own order. The last two kinds apply only to chats with
// one person.
std::vector<ChatsRowMark> chatsRowMarks(const Conversation& chat) {
    std::vector<ChatsRowMark> marks;
    const bool friendChat = chat.groupId() < 1;
    if (VeltoChat::instance().chatSettings().callsToVoicemail(chat.key()))
        marks.push_back({QStringLiteral("phone_disabled"), FixedRoles::actions.remove, QStringLiteral("Calls go to voicemail")});
    if (chat.fields().muted) marks.push_back({QStringLiteral("notifications_off"), FixedRoles::actions.mute, QStringLiteral("Muted")});
    if (ChatPins::instance().contains(chat.key()))
        marks.push_back({QStringLiteral("push_pin"), FixedRoles::actions.pin, QStringLiteral("Pinned to top")});
    // No stored choice for this person counts as not appearing offline.
    if (friendChat && AppearOffline::instance().toPeer(chat.userId()).value_or(false))
        marks.push_back({QStringLiteral("visibility_off"), FixedRoles::actions.appearOffline, QStringLiteral("You appear offline to them")});
    if (friendChat && chat.userId() > 0)
        for (const ChatPersonSwitch& personSwitch : VeltoChatHooks::hooks.personSwitches)
            if (personSwitch.isOn && personSwitch.isOn(chat.userId()))
                marks.push_back({personSwitch.icon, personSwitch.colour, personSwitch.name});
    return marks;
}

// Gives a clock time for a line from today and a date otherwise. At 10:00 on the 5th, a line from
// 08:00 that day shows its time, but one from 23:00 on the 4th, though only 11 hours old, shows
// its date. Comparing the day of the month alone is enough, because two moments less than 24 hours
// apart cannot share it across months.
QString chatsWhen(Timestamp at, Timestamp now) {
    const qint64 hours = (now.millis() - at.millis()) / (3600 * 1000);
    const bool within = now.millis() - at.millis() < kDayMs && hours < 24;
    // Local times are slow to work out: a line older than a day needs none for the test.
    if (within && at.toLocal().date().day() == now.toLocal().date().day()) return chatClock(at);
    return chatDate(at, now);
}

// The flag in each run is true for labels and false for typed text. With 2 saved drafts, "
// hi\nthere " becomes the label "Draft: ", the text "hi there" and the label "  ·  2 saved". Text
// of nothing but white space counts as none: then 1 saved draft gives "1 draft saved", 3 give "3
// drafts saved", and 0 gives an empty list, which fillChat reads as no draft.
std::vector<ChatsRowRun> chatsDraftRuns(const QString& currentText, int savedCount) {
    QString text = currentText.trimmed();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.isEmpty()) {
        if (savedCount <= 0) return {};
        return {{savedCount == 1 ? QStringLiteral("1 draft saved") : QString::number(savedCount) + QStringLiteral(" drafts saved"), true}};
    }
    std::vector<ChatsRowRun> runs{{QStringLiteral("Draft: "), true}, {text, false}};
    if (savedCount > 0) runs.push_back({QStringLiteral("  ·  ") + QString::number(savedCount) + QStringLiteral(" saved"), true});
    return runs;
}

QString chatsDraftLine(const QString& currentText, int savedCount) { return joined(chatsDraftRuns(currentText, savedCount)); }

// When the model finds no conversation, circle or friend behind the row, the words come back as
// constructed, so callers need no separate failure case.
ChatsRowWords chatsRowWords(const ChatsListModel& model, const ChatsRow& row, const QWidget* context) {
    ChatsRowWords words;
    const Conversation* chat = model.conversationOf(row);
    switch (row.kind) {
    case ChatsRowKind::yourself:
        if (chat) fillYourself(words, *chat, context);
        break;
    case ChatsRowKind::chat:
        if (chat) fillChat(words, *chat, context);
        break;
    case ChatsRowKind::thread:
        if (chat) fillThread(words, *chat, row.threadId);
        break;
    case ChatsRowKind::threadsLink:
        if (chat) fillThreadsLink(words, *chat, row.open);
        break;
    case ChatsRowKind::circle:
        if (const ListedCircle* circle = model.circleOf(row)) {
            words.title = circle->name;
            words.initialsOf = circle->name;
            words.circleId = circle->id;
            // A circle without last words is described by its size instead, as in "Circle · 1
            // person" or "Circle · 5 people".
            words.subtitle = !circle->lastWords.isEmpty()
                                 ? circle->lastWords
                                 : QStringLiteral("Circle · ") + QString::number(circle->memberCount) +
                                       (circle->memberCount == 1 ? QStringLiteral(" person") : QStringLiteral(" people"));
            words.when = chatsWhen(circle->lastAt, Clock::nowUtc());
        }
        break;
    case ChatsRowKind::startHeading:
        words.title = QStringLiteral("Start a chat");
        break;
    case ChatsRowKind::friendRow:
        if (const ListedFriend* friendRow = model.friendOf(row)) {
            words.title = friendRow->label;
            words.initialsOf = friendRow->label;
            words.userId = friendRow->userId;
            words.colour = FriendColours::of(context, friendRow->userId);
            words.blocked = blockedOf(friendRow->userId);
            words.chatIcon = true;
            // Joining a list puts the dot between the parts only when the friend has a subtitle;
            // otherwise the friendship state stands alone.
            QStringList parts;
            if (friendRow->subtitle) parts << *friendRow->subtitle;
            parts << (friendRow->mutual ? QStringLiteral("Velto One friend") : QStringLiteral("Waiting for their yes"));
            words.subtitle = parts.join(QStringLiteral(" · "));
        }
        break;
    }
    return words;
}

}  // namespace velto
