/*
 * Turns one group message into changes of the conversation: a new line, a changed earlier line, a
 * new status, name, kind or role, or nothing. The entry point stores the sender's name first, then
 * picks a branch by the kind of signal, and the branches build on the conversation that step
 * returned. A line's id is a letter plus the message id, and finding that id in the chat is how a
 * message delivered twice is recognised. The returned flag says whether there is something to
 * tell, so false also covers messages that were taken in quietly.
 */
#include "chat_simple/src/engine/group_lines.h"

#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/models/group_notice.h"
#include "chat_simple/src/models/received_bounds.h"

namespace velto {

namespace {

// The test for a repeated message: it walks the held lines, so it sees only what is in the
// conversation passed in, not what was added to the book since that copy was taken.
bool holds(const Conversation& conversation, const QString& lineId) {
    for (const ChatLine& line : conversation.lines()) {
        if (line.id == lineId) return true;
    }
    return false;
}

// The time read is set to the time sent, so a notice counts as read from the start and adds
// nothing unread. The text may contain names that came from outside, hence the bound.
ChatLine noticeLine(const QString& lineId, const QString& text, const ServerMessage& message, qint64 fromUserId) {
    ChatLine line;
    line.id = lineId;
    line.text = received_bounds::bounded(text, received_bounds::textLimit);
    line.at = message.sentAt;
    line.readAt = message.sentAt;
    line.serverId = message.id;
    line.fromUserId = fromUserId;
    line.notice = true;
    return line;
}

}  // namespace

bool GroupLines::receive(const ServerMessage& message, const ChatSignal& signal, qint64 groupId,
                                StaleReactions& staleReactions) {
    if (signal.as<ChatSignal::GroupKey>()) return false;
    // Done before the signal is looked at, so a new sender name is kept even if the message then
    // adds no line. The branches below must use this returned conversation, since a copy made from
    // an older one would put the old names back.
    const Conversation conversation = withSenderName(book_.group(groupId), message);
    const bool control = signal.isControl();
    // Invitations, removals and notices are written by the service; a member's sealed copy is forged.
    if (control && !receiver_.serviceWrote(message) && !signal.as<ChatSignal::Delivered>() && !signal.as<ChatSignal::Read>()) return false;
    if (signal.as<ChatSignal::GroupInvite>()) return receiveInvite(conversation, message, groupId);
    if (signal.as<ChatSignal::GroupRemoved>()) return receiveRemoved(conversation, message);
    if (const auto* event = signal.as<ChatSignal::Notice>()) return receiveNotice(conversation, message, groupId, *event, staleReactions);
    // Delivered and read signals pass the check above but end here, like other control signals
    // without a branch. What goes on is an ordinary line of a member.
    if (control) return false;
    return receiveLine(conversation, message);
}

// Skips the write when the name is empty, the sender id is not positive or the name is the one
// held already, so the usual message costs no update of the book.
Conversation GroupLines::withSenderName(const Conversation& conversation, const ServerMessage& message) {
    const QString senderName = received_bounds::bounded(message.fromName(), received_bounds::nameLimit);
    if (senderName.isEmpty() || message.fromUserId <= 0 || conversation.fields().memberNames.value(message.fromUserId) == senderName) {
        return conversation;
    }
    QMap<qint64, QString> names = conversation.fields().memberNames;
    names.insert(message.fromUserId, senderName);
    ConversationChanges changes;
    changes.memberNames = names;
    return book_.put(conversation.copyWith(changes));
}

bool GroupLines::receiveInvite(const Conversation& conversation, const ServerMessage& message, qint64 groupId) {
    const QString lineId = QStringLiteral("r") + QString::number(message.id);
    if (holds(conversation, lineId)) return false;
    ConversationChanges changes;
    // A member who gets another invitation stays a member; any other status, such as left or
    // removed, becomes invited again.
    if (conversation.fields().groupStatus != QLatin1String("member")) changes.groupStatus = QStringLiteral("invited");
    ChatLine line;
    line.id = lineId;
    line.at = message.sentAt;
    line.serverId = message.id;
    // The service's read time wins. Without one, a backlog invitation counts as read when it was
    // sent, and a live one stays unread.
    line.readAt = message.readAt ? message.readAt : (message.backlog ? std::optional(message.sentAt) : std::nullopt);
    line.fromUserId = message.fromUserId;
    line.fromName = conversation.fields().memberNames.value(message.fromUserId);
    line.editExtras().groupInvite = groupId;
    book_.add(book_.put(conversation.copyWith(changes)), line);
    return !message.backlog;
}

bool GroupLines::receiveRemoved(const Conversation& conversation, const ServerMessage& message) {
    const QString lineId = QStringLiteral("r") + QString::number(message.id);
    if (holds(conversation, lineId)) return false;
    // Read before the status is overwritten, because it decides the wording: a member was removed,
    // anyone else only had an invitation withdrawn.
    const bool wasMember = conversation.fields().groupStatus == QLatin1String("member");
    ConversationChanges changes;
    changes.groupStatus = QStringLiteral("removed");
    const QString said = wasMember ? QStringLiteral("You were removed from this group") : QStringLiteral("This invitation was withdrawn");
    book_.add(book_.put(conversation.copyWith(changes)), noticeLine(lineId, said, message, 0));
    return true;
}

bool GroupLines::receiveLine(const Conversation& conversation, const ServerMessage& message) {
    const Conversation threaded = receiver_.threadOf(conversation, message);
    // The member's own message can be here already in three ways: under its server id, under its
    // own id (message 812 gives s812), or as a line that awaitingSame matches to it. Any of them
    // drops the message, so a line sent from this device is not doubled. One that matches none is
    // added as the member's own.
    if (message.fromUserId == account_.me()) {
        const QString ownId = QStringLiteral("s") + QString::number(message.id);
        for (const ChatLine& line : threaded.lines()) {
            if (line.serverId == message.id || line.id == ownId || LineReceiver::awaitingSame(line, message)) return false;
        }
        book_.add(threaded, receiver_.lineFrom(threaded, message, true));
        return true;
    }
    if (holds(threaded, QStringLiteral("r") + QString::number(message.id))) return false;
    book_.add(threaded, receiver_.lineFrom(threaded, message, false, message.fromName()));
    // A line from the backlog is added but not reported as news; a live one is.
    return !message.backlog;
}

bool GroupLines::receiveNotice(const Conversation& conversation, const ServerMessage& message, qint64 groupId,
                                      const ChatSignal::Notice& event, StaleReactions& staleReactions) {
    const QString key = conversation.key();
    const QString& payload = event.payload;
    // Pins are read from the raw payload, ahead of the decoded notice. A pin without an integer id
    // falls through to the checks below.
    if (const std::optional<Json> parsed = json::parse(payload.toUtf8()); parsed && parsed->is_object()) {
        if (json::text(*parsed, "e") == QLatin1String("pin")) {
            if (const auto id = json::integer(*parsed, "id")) {
                return receiver_.applyPin(key, *id, json::flag(*parsed, "pinned"), json::integerOr(*parsed, "by", 0));
            }
        }
    }
    if (const auto titled = AudioTitleSignal::decodeNotice(payload)) return receiver_.applyAudioTitle(titled->id, titled->title, key).has_value();
    const std::optional<GroupNotice>& notice = event.notice;
    if (!notice) return false;
    const QString& e = notice->e;
    // Runs before the test for a repeat, so the hook must bear being called again for the same
    // notice.
    if (e == QLatin1String("joined") || e == QLatin1String("left") || e == QLatin1String("removed")) {
        if (hooks_.groupChanged) hooks_.groupChanged(groupId);
    }
    // Must come before the repeat test: these notices change an earlier line and leave none of
    // their own, so there would be no id to find. An empty result means the notice is about the
    // group itself.
    if (const std::optional<bool> changed = applyLineNotice(conversation, *notice, staleReactions)) return *changed;
    // Keeps a repeated notice from being applied again while its line is held, so an old rename
    // cannot undo a newer one.
    if (holds(conversation, QStringLiteral("r") + QString::number(message.id))) return false;
    return addNoticeLine(conversation, message, groupId, *notice);
}

// The result has three states: none lets the caller go on to a notice line, false means handled
// with nothing to tell, and true means a held line changed.
std::optional<bool> GroupLines::applyLineNotice(const Conversation& conversation, const GroupNotice& notice,
                                                  StaleReactions& staleReactions) {
    const QString& e = notice.e;
    // The id must be above zero, since lines not sent yet carry server id 0 and a notice without
    // an id would otherwise match all of them.
    auto linesWith = [](qint64 id) { return [id](const ChatLine& line) { return id > 0 && line.serverId == id; }; };
    if (e == QLatin1String("reaction")) {
        // Only noted here; the reactions are read again after the batch, and so nothing is told
        // yet.
        staleReactions.emplace_back(conversation.key(), notice.id);
        return false;
    }
    if (e == QLatin1String("transcript")) {
        // A body that is present but empty clears the transcript, and the listeners are told even
        // if no held line has that id. A missing body changes nothing.
        if (notice.body && notice.body->isEmpty() && notice.id > 0) events_.transcriptCleared(notice.id);
        if (!notice.body) return false;
        return book_.changeLines(conversation, linesWith(notice.id), [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine changed = line;
            changed.editExtras().transcript = *notice.body;
            return changed;
        });
    }
    if (e == QLatin1String("revealed")) {
        if (notice.id <= 0) return false;
        return book_.changeLines(conversation, linesWith(notice.id), [](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine changed = line;
            changed.editExtras().audience.clear();
            changed.editExtras().audienceWith = 0;
            return changed;
        });
    }
    if (notice.isEdit()) {
        const bool edited = e == QLatin1String("edited");
        // Marked whether or not the line is held here, as the lookup comes afterwards.
        if (edited) marks_.edited(notice.id);
        return book_.changeLines(conversation, linesWith(notice.id), [&](const ChatLine& line) -> std::optional<ChatLine> {
            // Only an edited notice with a body yields a changed line; in the other cases the
            // function hands back no line in place of the held one.
            if (!edited || !notice.body) return std::nullopt;
            ChatLine changed = line;
            changed.text = received_bounds::bounded(*notice.body, received_bounds::textLimit);
            return changed;
        });
    }
    return std::nullopt;
}

bool GroupLines::addNoticeLine(const Conversation& conversation, const ServerMessage& message, qint64 groupId,
                                      const GroupNotice& notice) {
    const qint64 mine = account_.me();
    const QString& e = notice.e;
    const bool aboutMe = notice.user == mine;
    ConversationChanges changes;
    // The name given at creation replaces only the placeholder, for example "Group #12" for group
    // 12, so a name set since then survives. A rename has no such condition.
    if (e == QLatin1String("created") && notice.name && conversation.name() == QStringLiteral("Group #") + QString::number(groupId)) {
        changes.name = received_bounds::bounded(*notice.name, received_bounds::titleLimit);
    } else if (e == QLatin1String("renamed") && notice.name) {
        changes.name = received_bounds::bounded(*notice.name, received_bounds::titleLimit);
    } else if (e == QLatin1String("kind")) {
        const QString kind = notice.kind.value_or(QString());
        // A kind that is missing or unknown is taken as open, so the field holds one of three
        // values.
        changes.groupKind = kind == QLatin1String("moderated") || kind == QLatin1String("announcements") ? kind : QStringLiteral("open");
    } else if (aboutMe && e == QLatin1String("joined")) {
        changes.groupStatus = QStringLiteral("member");
    } else if (aboutMe && e == QLatin1String("left")) {
        changes.groupStatus = QStringLiteral("left");
    } else if (aboutMe && e == QLatin1String("removed")) {
        changes.groupStatus = QStringLiteral("removed");
    } else if (aboutMe && e == QLatin1String("admin")) {
        // The same notice grants and takes the role; its flag tells which.
        changes.groupRole = notice.on ? QStringLiteral("admin") : QStringLiteral("member");
    }
    // Stored before the wording is made, so the changes hold even when the notice has no text to
    // show.
    const Conversation updated = book_.put(conversation.copyWith(changes));
    // Names are tried in order: the member as "You" or "you" depending on the place in the
    // sentence, then the friend's label, then the name known in this group, and last the general
    // label.
    const auto nameOfMember = [&](qint64 userId, bool subject) -> QString {
        if (userId == mine) return subject ? QStringLiteral("You") : QStringLiteral("you");
        if (auto label = names_.friendLabel(userId)) return *label;
        const auto named = updated.fields().memberNames.constFind(userId);
        if (named != updated.fields().memberNames.cend()) return *named;
        return names_.labelOf(userId);
    };
    const std::optional<QString> said = notice.describe(message.fromUserId, nameOfMember);
    // True although no line is added, because the group's fields may have changed above.
    if (!said) return true;
    book_.add(updated, noticeLine(QStringLiteral("r") + QString::number(message.id), *said, message, message.fromUserId));
    return true;
}

}  // namespace velto
