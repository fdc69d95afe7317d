/*
 * Works out the content of the message menu without drawing it. messageMenuPlan trims the page's
 * inputs for the quick form, lets candidates build one ordered list of built-in entries, then
 * moves the main ones into the tiles and leaves the rest as further actions, with the extensions'
 * actions added to either. The words passed in, normally from lineWords, decide whether Copy and
 * Select text exist. Nothing is carried out here: an entry holds the answer that is handed back
 * when it is picked.
 */
#include "chat_ui/src/line_menu/message_menu.h"

#include "chat_services/src/transcripts/transcript_progress.h"

namespace velto {

namespace {

// The danger mark and the group follow from the action, so a new destructive action has to be
// added to the test here to be drawn as one.
MessageMenuEntry builtIn(ChatLineAction action, QString icon, QString title, std::optional<QString> subtitle = {}) {
    MessageMenuEntry entry;
    entry.icon = std::move(icon);
    entry.title = std::move(title);
    entry.subtitle = std::move(subtitle);
    entry.danger = action == ChatLineAction::delete_ || action == ChatLineAction::cancelDelayed ||
                   action == ChatLineAction::report;
    // The one built-in entry with a group name. It shares a "More" row with contributed actions of
    // that group, and stands as a plain row when it is alone there.
    if (action == ChatLineAction::selectText) {
        entry.selectTextIcon = true;
        entry.group = QStringLiteral("More");
    }
    entry.answer.action = action;
    return entry;
}

MessageMenuEntry contributed(const ChatMessageAction& action) {
    MessageMenuEntry entry;
    entry.icon = action.icon;
    entry.title = action.label;
    entry.subtitle = action.subtitle;
    entry.group = action.group;
    entry.answer.extension = action;
    return entry;
}

bool isAction(const MessageMenuEntry& entry, ChatLineAction action) { return entry.answer.action == action; }

// Held lines are left out, as are lines without a send time or a scheduled id. They may still get
// a cancel entry, whose test in candidates is wider.
bool delayedAndEditable(const ChatLine& line) {
    return line.fromMe && line.status == ChatStatus::scheduled && !line.extras().held && line.extras().sendAt && line.extras().scheduledId >= 1;
}

// The candidates in the order the menu knows them.
std::vector<MessageMenuEntry> candidates(const ChatLine& line, const MessageMenuInputs& in, const QString& words) {
    // True when Copy and Select text would work on a transcript because the line has no text of
    // its own.
    const bool fromTranscript = line.text.trimmed().isEmpty() && !words.isEmpty();
    const bool failed = line.fromMe && line.status == ChatStatus::failed;
    const bool delayed = delayedAndEditable(line);
    using A = ChatLineAction;
    std::vector<MessageMenuEntry> list;
    if (failed) list.push_back(builtIn(A::retry, "refresh", "Try again"));
    if (in.reply) {
        list.push_back(builtIn(A::reply, "reply", in.replyIsPublic ? "Reply publicly" : "Reply"));
        // Sits inside the reply test, so private reply words have no effect while in.reply is off.
        if (in.privateReplyWords) list.push_back(builtIn(A::replyPrivately, "lock_outline", "Reply privately", in.privateReplyWords));
    }
    if (!words.isEmpty()) {
        list.push_back(builtIn(A::copy, "content_copy", "Copy"));
        list.push_back(builtIn(A::selectText, "select_all", fromTranscript ? "Select from transcript" : "Select text"));
    }
    if (in.pin) {
        if (line.pinned)
            list.push_back(builtIn(A::unpin, "push_pin", "Unpin"));
        else
            list.push_back(builtIn(A::pin, "push_pin", "Pin", QStringLiteral("For both of you")));
    }
    if (delayed) {
        list.push_back(builtIn(A::editDelayed, "edit", "Edit delayed message", QStringLiteral("It still goes at the same time")));
        list.push_back(builtIn(A::sendDelayedNow, "send", "Send now"));
        if (in.merge) list.push_back(builtIn(A::mergeDelayed, "call_merge", "Merge delayed messages", QStringLiteral("Pick several to go as one")));
    }
    // Covers held lines too, unlike delayedAndEditable, and words the title by that difference.
    if (line.fromMe && line.status == ChatStatus::scheduled && line.extras().scheduledId >= 1)
        list.push_back(builtIn(A::cancelDelayed, "cancel_schedule_send",
                               line.extras().held ? "Cancel queued message" : "Cancel delayed message"));
    if (in.mayEdit) list.push_back(builtIn(A::edit, "edit", "Edit", QStringLiteral("Until they have seen it")));
    if (in.info) list.push_back(builtIn(A::info, "info_outline", "Info"));
    // The inputs carry no flag for Delete, so the quick form has to be tested here and not just in
    // messageMenuPlan.
    if (!in.quick) list.push_back(builtIn(A::delete_, "delete_outline", "Delete"));
    if (in.report && !in.quick) list.push_back(builtIn(A::report, "outlined_flag", "Report", QStringLiteral("You can also block them")));
    return list;
}

}  // namespace

const QStringList& quickReactions() {
    static const QStringList reactions{QStringLiteral("\u2764\uFE0F"), QStringLiteral("😂"), QStringLiteral("😮"),
                                       QStringLiteral("😢"),           QStringLiteral("👍"), QStringLiteral("🙏"),
                                       QStringLiteral("🔥"),           QStringLiteral("🎉")};
    return reactions;
}

// Text that is not blank is returned untrimmed. Otherwise the longer transcript wins: a stored
// "see you" (7) loses to "see you at" (10) in progress, and equal lengths keep the stored one.
QString lineWords(const ChatLine& line, const std::optional<QString>& transcriptInProgress) {
    if (!line.text.trimmed().isEmpty()) return line.text;
    const QString stored = line.extras().transcript.trimmed();
    const QString going = transcriptInProgress.value_or(QString()).trimmed();
    return going.size() > stored.size() ? going : stored;
}

QString lineWords(const ChatLine& line) {
    std::optional<QString> going;
    if (const std::optional<TranscriptStatus> status = TranscriptProgress::instance().statusOf(line))
        going = status->transcript;
    return lineWords(line, going);
}

MessageMenuPlan messageMenuPlan(const ChatLine& line, const MessageMenuInputs& given, const QString& words) {
    MessageMenuInputs in = given;
    // The quick form keeps the line, the reactions, Copy and Info.
    if (in.quick) {
        in.reply = false;
        in.privateReplyWords.reset();
        in.pin = false;
        in.mayEdit = false;
        in.extensionActions.clear();
    }
    MessageMenuPlan plan;
    const QString text = line.text.trimmed();
    plan.lineText = !text.isEmpty() ? text : line.attachment ? line.attachment->label() : QStringLiteral("Message");
    plan.ownLine = line.fromMe;
    plan.react = in.react;
    // A reaction by the same user with the same emoji is listed once, even if the line holds it
    // twice.
    for (const ChatReaction& reaction : line.reactions)
        if (reaction.userId == in.me && !plan.ownReactions.contains(reaction.emoji)) plan.ownReactions << reaction.emoji;

    std::vector<MessageMenuEntry> all = candidates(line, in, words);
    // Moves the first entry with that action out of `all`, so it cannot show up again among the
    // further actions. Erasing invalidates the iterator, hence the return right after it. An
    // action that was not a candidate changes nothing.
    auto take = [&all](ChatLineAction action, std::vector<MessageMenuEntry>& into) {
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (!isAction(*it, action)) continue;
            into.push_back(*it);
            all.erase(it);
            return;
        }
    };
    // The order of these calls is the order of the tiles: Reply, Copy, the extensions' top
    // actions, Info, Delete.
    take(ChatLineAction::reply, plan.tiles);
    take(ChatLineAction::copy, plan.tiles);
    for (const ChatMessageAction& action : in.extensionActions)
        if (action.top) plan.tiles.push_back(contributed(action));
    take(ChatLineAction::info, plan.tiles);
    take(ChatLineAction::delete_, plan.tiles);
    // What is still in `all`, such as Try again or Select text, is dropped for the quick form and
    // `further` stays empty.
    if (in.quick) return plan;
    plan.further = std::move(all);
    for (const ChatMessageAction& action : in.extensionActions)
        if (!action.top) plan.further.push_back(contributed(action));
    return plan;
}

// With entries grouped "More", "More" and "Threads", "More" gives true and "Threads" false, so the
// lone one is drawn as an ordinary row.
bool groupsTogether(const std::vector<MessageMenuEntry>& further, const QString& group) {
    int count = 0;
    for (const MessageMenuEntry& entry : further)
        if (entry.group == group) ++count;
    return count >= 2;
}

}  // namespace velto
