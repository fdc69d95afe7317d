/*
 * Turns what a member chooses for a line into the work itself. openMenu, pickReactions and
 * runOnLine look the line up by id and all end in run(), which carries out an extension, a quick
 * reaction or a built-in action and reports whatever they throw. Lines are passed on as copies,
 * and the conversation is asked for by key when needed, since either may change while a dialog is
 * open. Steps that wait are mostly wrapped in guarded() on this object or the page.
 */
#include "chat_ui/src/line_menu/line_actions.h"

#include "api_client/src/api_exception.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_albums.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/line_menu/delayed_lines.h"
#include "chat_ui/src/line_menu/info_sheet.h"
#include "chat_ui/src/line_menu/line_menu_rules.h"
#include "chat_ui/src/lines/show_online_gate.h"
#include "toolkit_core/src/guarded_work.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/overlays/reaction_picker.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/text/text_selector_dialog.h"

namespace velto {

// The service's own words are preferred. An ApiException with an empty message falls through, as
// does every other error, to the general friendly text.
QString lineProblem(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        if (!failure.message.isEmpty()) return failure.message;
    } catch (...) {
    }
    return friendlyError(error);
}

// The page is the QObject parent, so it deletes this object along with itself.
LineActions::LineActions(QWidget* page, LineActionsPage& steps, ChatHandle handle)
    : QObject(page), page_(page), steps_(steps), handle_(std::move(handle)) {}

// A handle that carries its own engine is served by that one, and the shared instance is used only
// when it has none.
VeltoChat& LineActions::chat() const { return handle_.chat ? *handle_.chat : VeltoChat::instance(); }

// Null when the engine has no such conversation, which callers test. The pointer is asked for anew
// instead of being kept across waits.
const Conversation* LineActions::conversation() const { return chat().conversation(handle_.key); }

void LineActions::say(const QString& text) const {
    if (handle_.say)
        handle_.say(text);
    else if (page_)
        NotificationBar::show(page_, text);
}

void LineActions::sayProblem(std::exception_ptr error) const { say(lineProblem(error)); }

// Gives the entries in menu order: selecting, then the extensions that offer themselves for this
// line, then copy and move.
std::vector<ChatMessageAction> LineActions::pageActions(const ChatLine& line) const {
    std::vector<ChatMessageAction> actions;
    ChatMessageAction select;
    select.icon = QStringLiteral("checklist");
    select.label = QStringLiteral("Select messages");
    select.run = guardedWork(this, [this](QWidget*, const ChatHandle&, const ChatLine& picked) -> QCoro::Task<> {
        QSet<QString> ids{picked.id};
        if (const Conversation* conversation = this->conversation()) {
            // A line inside an album picks the whole album.
            const ChatAlbums albums = chatAlbums(conversation->lines());
            const QString head = albums.shownIn(picked.id);
            // The set drops repeats, so it does not matter that the picked line may also be the
            // head or one of the members.
            ids.insert(head);
            for (const ChatLine& member : albums.albums.value(head)) ids.insert(member.id);
        }
        steps_.startPicking(ids);
        // Nothing is awaited here; this statement is what makes the lambda a coroutine, as its
        // return type requires.
        co_return;
    });
    actions.push_back(select);
    for (const ChatMessageAction& action : VeltoChatExtensions::activeMessageActions())
        if (action.offered(handle_, line)) actions.push_back(action);
    // Media counts only once the line has a server id. A line with text is offered for copying
    // even without one, while an unsent picture with no words is not.
    const bool hasMedia = line.serverId != 0 && (line.attachment || line.audio || line.location);
    if (line.extras().groupInvite == 0 && line.extras().deleteRequestId == 0 && (!line.text.trimmed().isEmpty() || hasMedia)) {
        // Copy comes first, then move.
        for (const bool move : {false, true}) {
            ChatMessageAction copy;
            copy.icon = move ? QStringLiteral("drive_file_move") : QStringLiteral("copy_all");
            copy.label = move ? QStringLiteral("Move to\u2026") : QStringLiteral("Copy to\u2026");
            copy.subtitle = QStringLiteral("Another chat, group or thread");
            copy.group = QStringLiteral("Threads");
            // Captures only `move`, so the entry depends on the handle and line it is given when
            // run, not on this object.
            copy.run = [move](QWidget* context, const ChatHandle& handle, const ChatLine& chosen) {
                return copyOrMoveLine(context, handle, chosen, move);
            };
            actions.push_back(copy);
        }
    }
    return actions;
}

// None for a notice or a missing conversation, and openMenu then shows no menu. Reporting is
// offered only when a hook can take the report.
std::optional<MessageMenuInputs> LineActions::menuInputs(const ChatLine& line, bool quick) const {
    const Conversation* shown = conversation();
    if (!shown || line.notice) return std::nullopt;
    MessageMenuInputs inputs = lineMenuInputs(chat(), *shown, line, bool(hooks.reportMember));
    inputs.me = chat().me();
    inputs.quick = quick;
    inputs.extensionActions = pageActions(line);
    return inputs;
}

// Gives a copy, so the caller's line stays valid when the conversation's list changes during a
// wait.
std::optional<ChatLine> LineActions::lineOf(const QString& lineId) const {
    if (const Conversation* shown = conversation())
        for (const ChatLine& held : shown->lines())
            if (held.id == lineId) return held;
    return std::nullopt;
}

QCoro::Task<> LineActions::pickReactions(QString lineId) {
    const std::optional<ChatLine> line = lineOf(lineId);
    if (!line || line->serverId == 0) co_return;
    MessageMenuAnswer picker;
    // The action is set but no emoji, which leads through run() and runAction to react() without a
    // quick reaction, and so to the picker.
    picker.action = ChatLineAction::react;
    co_await run(*line, picker);
}

QCoro::Task<> LineActions::openMenu(QString lineId, bool quick) {
    const std::optional<ChatLine> found = lineOf(lineId);
    if (!found) co_return;
    const ChatLine line = *found;
    std::optional<MessageMenuInputs> inputs = menuInputs(line, quick);
    if (!inputs) co_return;
    auto asking = guarded(this, showMessageMenu(page_, line, std::move(*inputs)));
    const std::optional<MessageMenuAnswer> answer = co_await asking;
    // The page may have been closed or hidden while the menu was up; the answer is then dropped,
    // not carried out behind another screen.
    if (!page_ || !page_->isVisible() || !answer) co_return;
    co_await run(line, *answer);
}

// Goes past the menu and its rules, so the caller has to name an action that fits the line.
QCoro::Task<> LineActions::runOnLine(QString lineId, ChatLineAction action) {
    const std::optional<ChatLine> line = lineOf(lineId);
    if (!line) co_return;
    MessageMenuAnswer answer;
    answer.action = action;
    co_await run(*line, answer);
}

// Carries out only the first part of the answer that is set: extension, then emoji, then action.
// Each failure thrown inside is said here once, so the steps below can simply throw.
QCoro::Task<> LineActions::run(ChatLine line, MessageMenuAnswer answer) {
    // The lambda captures by reference, which holds because the attempt is awaited in this same
    // frame, where `line` and `answer` live.
    auto running = attempt([&]() -> QCoro::Task<> {
        if (answer.extension) {
            if (!answer.extension->run) co_return;
            auto running = guarded(this, answer.extension->run(page_, handle_, line));
            co_await running;
        } else if (answer.emoji) {
            auto reacting = guarded(this, react(line, answer.emoji));
            co_await reacting;
        } else if (answer.action) {
            auto running = guarded(this, runAction(line, *answer.action));
            co_await running;
        }
    });
    if (const Attempt<> ran = co_await running; !ran) sayProblem(ran.failure());
}

QCoro::Task<> LineActions::runAction(ChatLine line, ChatLineAction action) {
    // A copy, so the calls that follow a wait do not reach back into the handle.
    const QString key = handle_.key;
    switch (action) {
    case ChatLineAction::reply:
        if (handle_.startReply) handle_.startReply(line, QString());
        break;
    case ChatLineAction::replyPrivately:
        // A private reply differs from a plain one only in its audience, which comes from the
        // conversation; without a conversation nothing is started.
        if (const Conversation* shown = conversation(); shown && handle_.startReply)
            handle_.startReply(line, privateAudience(*shown));
        break;
    case ChatLineAction::react: co_await react(line); break;
    case ChatLineAction::copy:
        TextClipboard::put(lineWords(line));
        say(QStringLiteral("Copied."));
        break;
    case ChatLineAction::selectText: co_await showTextSelector(page_, lineWords(line)); break;
    case ChatLineAction::pin: case ChatLineAction::unpin: {
        // One call serves both cases: the flag is true for pin and false for unpin.
        auto pinning = guarded(this, chat().edits().pin(key, line.id, action == ChatLineAction::pin));
        const std::optional<QString> said = co_await pinning;
        // The engine answers with words only when there is something to tell the member.
        if (said) say(*said);
        break;
    }
    case ChatLineAction::info:
        if (const Conversation* shown = conversation()) {
            std::function<void(std::exception_ptr)> sayProblem =
                guardedCallback(this, [this](std::exception_ptr error) { this->sayProblem(error); });
            auto showing = guarded(this, showLineInfo(page_, chat(), *shown, line, std::move(sayProblem)));
            co_await showing;
        }
        break;
    case ChatLineAction::report: co_await report(line); break;
    case ChatLineAction::edit: case ChatLineAction::editDelayed: {
        auto editing = guarded(page_.data(), steps_.startEdit(line));
        co_await editing;
        break;
    }
    case ChatLineAction::delete_: co_await deleteLine(line); break;
    case ChatLineAction::retry: co_await chat().retry(key, line.id); break;
    case ChatLineAction::sendDelayedNow: co_await sendDelayedNow(line); break;
    case ChatLineAction::cancelDelayed: co_await cancelDelayed(line); break;
    case ChatLineAction::mergeDelayed: co_await mergeDelayed(line); break;
    }
}

QCoro::Task<> LineActions::report(ChatLine line) {
    const Conversation* shown = conversation();
    if (!shown || !hooks.reportMember) co_return;
    // In a group the report is about the line's author; in a chat of two it is about the other
    // member, whoever wrote the line.
    const bool group = shown->groupId() >= 1;
    const QString name = group ? lineAuthor(chat(), *shown, line) : chat().nameOf(*shown);
    const qint64 userId = group ? line.fromUserId : shown->userId();
    co_await hooks.reportMember(page_, name, userId, line.serverId, lineWords(line));
}

QCoro::Task<> LineActions::deleteLine(ChatLine line) {
    const Conversation* shown = conversation();
    if (!shown) co_return;
    // Decided before the question, as its words depend on the plan. The same plan is then carried
    // out, so the member gets the way of deleting that was asked about.
    const DeletePlan plan = deletePlanFor(*shown, line);
    const QString key = handle_.key;
    VeltoConfirmParts question;
    question.words = plan.words;
    question.confirmLabel = QStringLiteral("Delete");
    question.destructive = true;
    auto asking = guarded(this, veltoConfirm(page_, QStringLiteral("Delete it?"), question));
    const bool sure = co_await asking;
    if (!sure) co_return;
    VeltoChat& engine = chat();
    switch (plan.way) {
    case DeletePlan::Way::dropUnsent: co_await engine.edits().deleteLine(key, line.id); break;
    case DeletePlan::Way::forBoth: {
        auto deleting = guarded(this, engine.edits().deleteLine(key, line.id));
        // False means the service could no longer take it back, and the line is then removed on
        // this device only. A request that throws is different: it leaves for run(), which reports
        // it, and the line stays.
        const bool gone = co_await deleting;
        if (gone) break;
        // Too late on the service: it goes from this device all the same.
        engine.removeHere(key, {line.id});
        say(QStringLiteral("Deleted here. It had already reached them."));
        break;
    }
    case DeletePlan::Way::hereOnly: engine.removeHere(key, {line.id}); break;
    }
}

QCoro::Task<bool> LineActions::mayShowOnline(QString doing) {
    return mayShowOnlineIn(page_, conversation(), chat(), std::move(doing));
}

// Works out the member's full set of reactions to the line and sends that, not just the change.
// `own` holds how many times each emoji is given, and `order` keeps the sequence, which the map
// would lose by sorting its keys.
QCoro::Task<> LineActions::react(ChatLine line, std::optional<QString> quick) {
    const qint64 me = chat().me();
    QMap<QString, qint64> own;
    QStringList order;
    for (const ChatReaction& reaction : line.reactions) {
        if (reaction.userId != me) continue;
        // Each emoji enters `order` once, even if the line lists it twice for this member; the
        // last count is then the one that holds.
        if (!own.contains(reaction.emoji)) order << reaction.emoji;
        own[reaction.emoji] = reaction.times;
    }
    if (quick) {
        // A quick reaction toggles. With a heart given 3 times, choosing the heart removes all 3;
        // choosing a star instead leaves the heart at 3 and adds a star at 1.
        if (own.remove(*quick) > 0)
            order.removeAll(*quick);
        else {
            own[*quick] = 1;
            order << *quick;
        }
    } else {
        ReactionCounts counts;
        for (const QString& emoji : order) counts.entries.emplace_back(emoji, int(own.value(emoji)));
        auto picking = guarded(this, pickVeltoReactions(page_, counts));
        const std::optional<ReactionCounts> picked = co_await picking;
        // No answer means the picker was closed and nothing changes. An answer with no entries
        // goes on, and takes away all of the member's reactions.
        if (!picked) co_return;
        own.clear();
        order.clear();
        for (const auto& [emoji, times] : picked->entries) {
            own[emoji] = times;
            order << emoji;
        }
    }
    // Asked only once there is a choice to send; a refusal ends here, before anything has reached
    // the engine.
    auto asking = guarded(this, mayShowOnline(QStringLiteral("react")));
    const bool may = co_await asking;
    if (!may) co_return;
    const QString key = handle_.key;
    // Looked up after the waits. A conversation that has gone gives user id 0.
    const Conversation* shown = conversation();
    const qint64 userId = shown ? shown->userId() : 0;
    // The failure is caught as a value, because a refusal has to be noted below before it is said.
    auto reacting = attempt([&] { return guarded(this, chat().reactions().react(key, line.id, order, own)); });
    const std::exception_ptr failure = (co_await reacting).failure();
    if (!failure) co_return;
    // Thrown again only to find out its type. Both handlers end here, so every failure goes on to
    // sayProblem, and run() does not see it and say it twice.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        // Remembered, so that the appear-online question is asked next time.
        if (VeltoChat::hooks.isAppearOfflineRefusal && VeltoChat::hooks.isAppearOfflineRefusal(error) &&
            VeltoChat::hooks.appearOfflineRefusedBy)
            startTask(QStringLiteral("appear offline refusal"), VeltoChat::hooks.appearOfflineRefusedBy(userId));
    } catch (...) {
    }
    sayProblem(failure);
}

QCoro::Task<> LineActions::cancelDelayed(ChatLine line) {
    auto cancelling = guarded(this, chat().scheduled().cancel(handle_.key, line.id));
    const bool cancelled = co_await cancelling;
    // Only the failure is put into words; a successful cancel says nothing.
    if (!cancelled) say(QStringLiteral("Too late: it has gone."));
}

QCoro::Task<> LineActions::sendDelayedNow(ChatLine line) {
    VeltoConfirmParts question;
    question.words = QStringLiteral("It goes at once instead of at its time.");
    question.confirmLabel = QStringLiteral("Send now");
    auto asking = guarded(this, veltoConfirm(page_, QStringLiteral("Send it now?"), question));
    const bool sure = co_await asking;
    if (!sure) co_return;
    co_await chat().scheduled().sendNow(handle_.key, line.id);
}

// Offers the lines that can go together with this one and starts with this one ticked. A single
// mergeable line, or none, ends it without a sheet.
QCoro::Task<> LineActions::mergeDelayed(ChatLine line) {
    std::vector<ChatLine> set = mergeableSet(conversation(), line);
    if (set.size() < 2) co_return;
    auto asking = guarded(this, askMerge(page_, set, line.id));
    const std::optional<MergeChoice> choice = co_await asking;
    if (!choice || !page_ || !page_->isVisible()) co_return;
    // Finds the line the others were merged into. It is a copy from before the merge, and it is
    // needed only for the send time that mergedWords gives.
    ChatLine kept = line;
    for (const ChatLine& member : set)
        if (member.id == choice->keepId) kept = member;
    auto merging = guarded(this, chat().scheduled().mergeLines(handle_.key, choice->lineIds, choice->keepId));
    const int merged = co_await merging;
    if (!page_) co_return;
    say(mergedWords(merged, int(choice->lineIds.size()), kept));
}

}  // namespace velto
