/*
 * Builds the conversation page and ties its line list, composer, drafts and chat engine together.
 * The parts change a shared ChatPageState, whose redraw() bumps a counter; that signal leads to
 * ChatPageView::redraw, which refreshes list, frame and composer. The constructor makes the
 * widgets and the sender before open() makes the conversation, connects the signals and starts the
 * slow work; the destructor begins with close(), which undoes it. Menus, the tray and extensions
 * reach the page through one cached ChatHandle. The page's own waits go through guarded(this,
 * ...), so they end with the page.
 */
#include "chat_ui/src/page/chat_page_view.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_menu/line_actions.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/composer/composer_sender.h"
#include "chat_ui/src/page/editor/reply_editor_page.h"
#include "chat_ui/src/page/sending/chat_sending_bubble.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "platform/src/preferences.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/text/velto_text_history.h"
#include "zavevid/src/velto_zavevid.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// How near the oldest shown line the list must come before earlier lines load.
constexpr double loadEarlierWithin = 300;

// The handle's openMenu comes here with quick true, the list's menuRequested with quick false. The
// task is owned by the same LineActions object it captures, not by the page.
void openLineMenu(ChatPageView* page, const QString& lineId, bool quick) {
    LineActions* actions = &page->lineActions();
    startOwnedTask(actions, QStringLiteral("line menu"), [actions, lineId, quick] { return actions->openMenu(lineId, quick); });
}

// Takes the page as a QPointer because the task may start after the page has gone. A line in
// answering makes the note a reply to it; nullopt makes a note of its own.
QCoro::Task<> recordVideoNote(QPointer<ChatPageView> page, std::optional<ChatLine> answering, bool confirm) {
    if (!page) co_return;
    LineActions* actions = &page->lineActions();
    QPointer<LineActions> watched(actions);
    VideoNoteSteps steps;
    steps.handle = page->handle();
    steps.mayShowOnline = [watched](QString doing) { return watched->mayShowOnline(std::move(doing)); };
    steps.confirmRecording = [page]() { return confirmRecording(page, page->title(), true); };
    steps.toBottom = [page] {
        // There is no ChatLineList when a circle supplies its own history widget, so finding none
        // simply means no scrolling.
        if (auto* list = page ? page->findChild<ChatLineList*>() : nullptr) list->view().scrollToBottom();
    };
    auto sending = sendVideoNote(page, std::move(steps), std::move(answering), confirm);
    co_await sending;
}

}  // namespace

// The engine, drafts and preferences are looked up once, here. A test's Scope must therefore be in
// place before the page is made; changing the scope later does not move an existing page to other
// services.
ChatPageView::ChatPageView(VeltoChatPage page, QWidget* parent)
    : PageFrame({}, parent),
      state_(new ChatPageState(std::move(page), ChatPageServices::current().engine(), this)),
      drafts_(ChatPageServices::current().draftStore()),
      prefs_(ChatPageServices::current().preferences()) {
    setFillsHeight(true);
    QVBoxLayout* column = bodyLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildFrame();
    // An empty slot holds the list's place in the column, since open() can make the list only
    // after the conversation is there. Stretch 1 gives it the height the other rows leave over.
    lineSlot_ = new QWidget(body());
    lineSlot_->setObjectName(QStringLiteral("lineSlot"));
    lineSlotLayout_ = new QVBoxLayout(lineSlot_);
    lineSlotLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lineSlot_, 1);
    if (state_->page.circle && !state_->page.circle->hint.isEmpty()) {
        auto* hint = new QLabel(state_->page.circle->hint, body());
        hint->setWordWrap(true);
        const Theme& theme = Theme::of(parent);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(hint);
        hint->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.xs, theme.metrics.spacing.l, 0);
        column->addWidget(hint);
    }
    // The first call to handle() happens here and builds the cached handle, so state_ must be
    // complete by now.
    composer_ = new ChatComposerArea(*state_, handle(), body());
    connect(composer_, &ChatComposerArea::sendRequested, this, [this] {
        if (state_->sender) startOwnedTask(this, QStringLiteral("chat send"), [this] { return state_->send(); });
    });
    connect(composer_, &ChatComposerArea::trayRequested, this,
            [this] { startOwnedTask(this, QStringLiteral("chat tray"), [this] { return openTray(); }); });
    connect(composer_, &ChatComposerArea::stopEditRequested, this, [this] { stopEdit(); });
    connect(composer_, &ChatComposerArea::fullScreenRequested, this,
            [this] { startOwnedTask(this, QStringLiteral("chat full screen"), [this] { return openFullScreen(); }); });
    // Inserted by position because a circle's hint may already stand below the slot. From top to
    // bottom the column reads: lines, sending bubbles, hint if there is one, composer.
    column->insertWidget(column->indexOf(lineSlot_) + 1, new ChatSendingColumn(state_->key, body()));
    column->addWidget(composer_);
    // Needs the finished composer box. Until a sender is installed, sendRequested does nothing and
    // the tray gets no ways to send.
    installComposerSender(*state_, handle(), composer_->boxRow()->box());
    // Connected only once composer_ exists, because redraw() rebuilds it without a null test.
    connect(&state_->changes, &Listenable::changed, this, &ChatPageView::redraw);
    registerPageMediaViews(this, handle(), guardedCallback(this, [this](const ChatLine& line) {
        startOwnedTask(this, QStringLiteral("answer video note"), [this, line] { return recordVideoNote(this, line, false); });
    }));
    // Comes last: it uses the composer box, the line slot and the handle made above.
    open();
}

// close() has to run while the members are still alive. The child widgets are deleted later, by
// the base class, when steps_ is already gone; that is why the list's pointer to it is cleared
// here.
ChatPageView::~ChatPageView() {
    close();
    // The list outlives this part of the page while the page's widgets go.
    if (ChatLineList* list = lineList()) list->state().holds = nullptr;
}

// Makes the actions on first use and afterwards finds them among the page's direct children, so
// menus, reactions and deletions share one object. The search does not go deeper, so a nested
// widget's own LineActions is never picked up.
LineActions& ChatPageView::lineActions() {
    if (auto* actions = findChild<LineActions*>(QString(), Qt::FindDirectChildrenOnly)) return *actions;
    return *new LineActions(this, steps_, handle());
}

// Without a conversation nothing is withheld. The velto:: prefix is needed, as the method's own
// name hides the free function of that name.
bool ChatPageView::Steps::withholdsMedia(const ChatLine& line) const {
    const Conversation* conversation = page_.state_->chat.conversation(page_.state_->key);
    return conversation && velto::withholdsMedia(*conversation, line, RequestHooks::now());
}

// An album part that went stays in its send's bubble until the send ends, then takes its row.
QSet<QString> ChatPageView::Steps::sentLines() const { return ChatSending::instance().sentLines(page_.state_->key); }

// Built once and then returned by reference, so each part of the page gets the same callbacks. The
// optional is filled only at the end, so nothing in the building may call handle() directly; the
// callbacks that do so run later.
const ChatHandle& ChatPageView::handle() {
    if (handle_) return *handle_;
    ChatPageState* state = state_;
    ChatHandle handle{
        state->key,
        state->composerText,
        guardedCallback(this, [this](const ChatLine& line, const QString& audience) { startReply(line, audience); }),
        guardedCallback(this, [this](const ChatLine& line) { jumpTo(line); }),
        guardedCallback(this, [this](const QString& text) { say(text); }),
    };
    handle.replyingTo = [state] { return state->replyTo; };
    handle.clearReply = [state] {
        state->replyTo.reset();
        state->redraw();
    };
    // No thread is given for the main chat, nor while the engine lacks the conversation the thread
    // id belongs to.
    handle.thread = [state]() -> std::optional<ChatThread> {
        const Conversation* conversation = state->chat.conversation(state->key);
        if (!state->threadId || !conversation) return std::nullopt;
        return conversation->threadById(*state->threadId);
    };
    // The count goes up even when the new bar looks like the old one, which tells the composer to
    // make it anew; an ordinary redraw leaves the count alone and keeps the bar.
    handle.setComposerBar = [state](ChatComposerBar bar) {
        state->composerBar = std::move(bar);
        ++state->composerBarSet;
        state->redraw();
    };
    handle.composer = state->composer;
    handle.openMenu = guardedCallback(this, [this](const ChatLine& line) { openLineMenu(this, line.id, true); });
    handle.deleteLine = guardedCallback(this, [this](const ChatLine& line) {
        LineActions* actions = &lineActions();
        startOwnedTask(actions, QStringLiteral("delete line"), [actions, line] { return actions->deleteLine(line); });
    });
    // Decided once, when the handle is first built: the hook must be set before the page is made
    // for these two entries to exist. Callers test startVideoMessage before offering it.
    if (VeltoChatHooks::hooks.recordVideoMessage) {
        handle.startVideoMessage = guardedWork(this, [this](bool confirm) { return recordVideoNote(this, std::nullopt, confirm); });
        handle.answerVideoNote = guardedWork(this, [this](ChatLine line) { return recordVideoNote(this, std::move(line), false); });
    }
    // The page while it lasts, for what is handed the handle and may outlive it.
    handle.page = [page = QPointer<ChatPageView>(this)]() -> QWidget* { return page.data(); };
    handle.chat = &state->chat;
    handle_ = std::move(handle);
    return *handle_;
}

QWidget* ChatPageView::makeLineList() {
    // A circle's own history widget replaces the list completely, so none of the connections below
    // apply to it and code elsewhere must cope with having no ChatLineList.
    if (state_->page.circle && state_->page.circle->history) return state_->page.circle->history(lineSlot_);
    auto* list = new ChatLineList(state_->chat, state_->key, lineSlot_);
    // A touch on a row may change the picks; the picking bar's count follows once the list has.
    connect(
        &list->view(), &ChatLineView::touched, this,
        [this] {
            if (state_->picked) state_->redraw();
        },
        Qt::QueuedConnection);
    // A chat gone from this device (a declined invitation, a deleted chat) takes its page along.
    connect(list, &ChatLineList::closeRequested, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    });
    connect(list, &ChatLineList::menuRequested, this, [this](const QString& lineId) { openLineMenu(this, lineId, false); });
    connect(list, &ChatLineList::reactRequested, this, [this](const QString& lineId) {
        LineActions* actions = &lineActions();
        startOwnedTask(actions, QStringLiteral("react"), [actions, lineId] { return actions->pickReactions(lineId); });
    });
    // Makes a slot for one action on a delayed line, so the three signals below differ only in the
    // action they carry.
    const auto delayNote = [this](ChatLineAction action) {
        return [this, action](const QString& lineId) {
            LineActions* actions = &lineActions();
            startOwnedTask(actions, QStringLiteral("delayed line"),
                           [actions, lineId, action] { return actions->runOnLine(lineId, action); });
        };
    };
    connect(list, &ChatLineList::editDelayedRequested, this, delayNote(ChatLineAction::editDelayed));
    connect(list, &ChatLineList::sendDelayedNowRequested, this, delayNote(ChatLineAction::sendDelayedNow));
    connect(list, &ChatLineList::cancelDelayedRequested, this, delayNote(ChatLineAction::cancelDelayed));
    list->useHandle(handle());
    // A friend's pictures sent for a reaction, and their selfie videos and video notes, stay
    // hidden in the bubble until the member answers; the line's card says how.
    list->state().holds = &steps_;
    // Lines shown in a send's bubble are left out of the list through Steps::sentLines, so the
    // list has to refresh whenever the sendings change.
    bindTo(list, &ChatSending::instance(), &Listenable::changed, [list] { list->lines().refresh(); });
    return list;
}

// The order matters. The conversation is made before the list that shows it, and the list stands
// in its slot before syncListState() and the first frame are drawn.
void ChatPageView::open() {
    VeltoChat& chat = state_->chat;
    const VeltoChatPage& page = state_->page;
    connect(composer_->boxRow()->box(), &ComposerTextBox::focusChanged, this, &ChatPageView::boxFocusChanged);
    // A stranger's chat learns their public nickname, which the title then shows.
    if (page.isFriend() && page.userId > 0) startTask(QStringLiteral("learn stranger"), VeltoZavevid::instance().learn(page.userId));
    // Records which chat is open. Circles are not recorded, and close() makes the same exception
    // when it removes the value.
    if (!page.isCircle()) prefs_.setText(VeltoChatPage::openKey, page.openValue());

    ensureConversation();
    // This first take sets the starting point for chatChanged(), so its result is not needed. It
    // follows ensureConversation() so that a conversation just made does not count as news.
    seen_.take(chat, state_->key);
    connect(&chat, &VeltoChat::changed, this, &ChatPageView::chatChanged);
    lineSlotLayout_->addWidget(makeLineList());
    syncListState();
    redrawFrame();

    // These three are started without the page as owner, unlike the work in startOpeningWork(),
    // and the page does not wait for them.
    startTask(QStringLiteral("open chat"), chat.seenMarks().openChat(state_->key));
    startTask(QStringLiteral("chat pins"), chat.edits().refreshPins(state_->key));
    startTask(QStringLiteral("chat style"), ChatStyle::instance().load());

    startOpeningWork();

    connect(state_->composerText.get(), &TextController::changed, this, &ChatPageView::keepDraft);
    connect(state_->composer, &Listenable::changed, this, &ChatPageView::keepDraft);
    // The text history follows the box from here on; restoreDraft() resets it once the draft is
    // in.
    state_->composer->history().attach(state_->composerText.get());
    // keepDraft() and draftArrived() are joined in a circle: a typed letter is stored, and the
    // store's signal may come back here. It stops there, because draftArrived() leaves a box with
    // text alone and ignores an empty draft.
    connect(&drafts_, &ChatDrafts::changed, this, &ChatPageView::draftArrived);
    connect(state_->composer, &Listenable::changed, this, &ChatPageView::redraw);
    connect(state_->composer, &Listenable::changed, this, &ChatPageView::followSelfie);
}

// Picks one kind of chat, testing the special kinds first; the friend's conversation is the last
// case because it relies on userId. A page with a groupId of 1 or more falls through and makes
// nothing.
void ChatPageView::ensureConversation() {
    VeltoChat& chat = state_->chat;
    const VeltoChatPage& page = state_->page;
    // A group's chat is not made here: the page shows what the engine has.
    if (page.isCircle())
        chat.circleBox(page.circle->circleId);
    else if (page.here)
        chat.here();
    else if (page.yourself)
        chat.yourself();
    else if (page.groupId < 1)
        chat.conversationWith(page.userId);
}

// The work the opening starts without waiting: a recording asked for, the friend's settings and
// the draft.
void ChatPageView::startOpeningWork() {
    const VeltoChatPage& page = state_->page;
    if (page.recordVideoOnOpen || page.recordVoiceOnOpen) {
        startOwnedTask(this, QStringLiteral("record on open"), [this]() -> QCoro::Task<> {
            // A zero delay lets the event loop come round once, so the constructor and open() are
            // finished before a recorder appears over the page.
            auto waiting = guarded(this, delay(std::chrono::milliseconds(0)));
            co_await waiting;
            ChatPageState* state = state_;
            // Video goes first: when both flags are set, only the video note is recorded.
            if (state->page.recordVideoOnOpen) {
                auto recording = guarded(this, recordVideoNote(this, std::nullopt, false));
                co_await recording;
            } else if (state->page.recordVoiceOnOpen && VeltoChatHooks::hooks.recordVoiceNote) {
                // A copy kept in the coroutine, so the handle passed to the hook lasts for the
                // whole recording.
                const ChatHandle handle = this->handle();
                auto recording = guarded(this, VeltoChatHooks::hooks.recordVoiceNote(this, handle));
                co_await recording;
            }
        });
    }
    // Only a friend's chat has settings to read: groups have a groupId of at least 1, and the
    // other kinds no positive userId. The result is not used here; the call is made for what the
    // engine learns from it.
    if (page.groupId < 1 && page.userId > 0) {
        const qint64 userId = page.userId;
        startOwnedTask(this, QStringLiteral("chat settings"), [this, userId]() -> QCoro::Task<> {
            // The page works without the friend's settings when they cannot be had.
            try {
                auto reading = guarded(this, state_->chat.chatSettings().settings(userId));
                co_await reading;
            } catch (...) {
            }
        });
    }
    startOwnedTask(this, QStringLiteral("chat draft"), [this]() -> QCoro::Task<> {
        auto restoring = guarded(this, restoreDraft());
        co_await restoring;
    });
}

// Undoes open() in a fixed order. The signals are cut first, so what the later steps set off, such
// as closing the composer, can no longer reach keepDraft() or redraw() on a page being taken down.
void ChatPageView::close() {
    VeltoChat& chat = state_->chat;
    releasePageMediaViews(this);
    disconnect(&chat, nullptr, this, nullptr);
    disconnect(&drafts_, nullptr, this, nullptr);
    disconnect(state_->composer, nullptr, this, nullptr);
    disconnect(state_->composerText.get(), nullptr, this, nullptr);
    // Tests handle_ rather than calling handle(), which would build a new one during the teardown.
    if (VeltoChatHooks::hooks.chatShown && handle_) VeltoChatHooks::hooks.chatShown(*handle_, false);
    // A newer page has written its own value: keep it.
    if (!state_->page.isCircle() && prefs_.getText(VeltoChatPage::openKey) == state_->page.openValue())
        prefs_.remove(VeltoChatPage::openKey);
    chat.seenMarks().closeChat(state_->key);
    chat.selfieChats.remove(state_->key);
    state_->selfieCamera.reset();
    state_->selfieVideoCamera.reset();
    state_->composer->close();
    // The focus flag is shared by all pages, so it is lowered only when this page's box had raised
    // it.
    if (state_->boxFocused) VeltoChatPage::composerFocused().setValue(false);
}

// The engine's signal may concern any chat. The answer check runs each time, while the redraw
// happens only when take() reports something new for this key.
void ChatPageView::chatChanged() {
    VeltoChat& chat = state_->chat;
    followAnswers(chat.conversation(state_->key));
    if (seen_.take(chat, state_->key)) state_->redraw();
}

// A file of mine that replies to a line may answer its request card, which then reads
// differently and gives its pictures back; the answer comes in as the newest line.
void ChatPageView::followAnswers(const Conversation* conversation) {
    if (!conversation || conversation->lines().empty()) return;
    const ChatLine& newest = conversation->lines().back();
    // All three must hold: a line of mine, with a file, in reply to another. A plain text reply
    // answers no card and causes no rebuild.
    const bool answer = newest.fromMe && newest.attachment && newest.replyTo;
    // The engine may signal many times while the same answer stays newest. Remembering its id
    // makes the costly rebuild happen once per answer.
    if (!answer || newest.id == lastAnswer_) return;
    lastAnswer_ = newest.id;
    if (ChatLineList* list = lineList()) list->rebuildLineViews();
}

// Reached through the state's counter, so parts call state_->redraw() instead of this. It takes no
// account of what changed: list, frame and composer are all brought up to date.
void ChatPageView::redraw() {
    syncListState();
    redrawFrame();
    composer_->rebuild();
}

// The steps build on one another: the draft goes into the box, the text history starts afresh from
// it, extensions hear that the chat is shown, and only then is shared text added to what is there.
QCoro::Task<> ChatPageView::restoreDraft() {
    auto loading = guarded(this, drafts_.load());
    co_await loading;
    draftArrived();
    state_->composer->history().reset();
    if (VeltoChatHooks::hooks.chatShown) VeltoChatHooks::hooks.chatShown(handle(), true);
    takeShared();
}

void ChatPageView::draftArrived() {
    // Text already in the box wins, so a draft that arrives while someone types never overwrites
    // it.
    if (!state_->composerText->text().isEmpty()) return;
    // Held by value on purpose: setText() below can run keepDraft(), which stores the text with
    // the composer's present secure flag. For a secure draft that flag is still false at that
    // moment, but this copy keeps true, and setSecure() then puts it right.
    const std::optional<ChatDraft> draft = drafts_.current(state_->key);
    if (!draft || draft->text.isEmpty()) return;
    state_->composerText->setText(draft->text);
    if (draft->secure && !state_->composer->secure()) state_->composer->setSecure(true);
}

void ChatPageView::keepDraft() {
    // An edited line's text never becomes a draft.
    if (state_->editing) return;
    drafts_.setCurrent(state_->key, state_->composerText->text(), state_->composer->secure());
}

void ChatPageView::takeShared() {
    // Content waiting for another chat is left in place for that chat's page.
    if (!VeltoChatHooks::hooks.sharedWaiting || VeltoChatHooks::hooks.sharedWaiting->key != state_->key) return;
    // Copied before the reset, which destroys the waiting content.
    const ChatShared shared = *VeltoChatHooks::hooks.sharedWaiting;
    VeltoChatHooks::hooks.sharedWaiting.reset();
    // What was shared joins a draft that waits rather than replacing it.
    if (!shared.text.isEmpty()) {
        const QString draft = state_->composerText->text();
        // With the draft "Lunch?" and the shared text "Menu" the box holds "Lunch?" and "Menu" on
        // two lines; with an empty box it holds just "Menu".
        state_->composerText->setText(draft.isEmpty() ? shared.text : draft + QLatin1Char('\n') + shared.text);
    }
    if (!shared.files.isEmpty() && VeltoChatHooks::hooks.sendShared) {
        // The files go out at once, while any shared text stays in the box for the member to send.
        // The box is not focused in this case.
        startTask(QStringLiteral("send shared"), VeltoChatHooks::hooks.sendShared(this, handle(), shared.files));
        return;
    }
    if (!shared.text.isEmpty()) composer_->boxRow()->box()->setFocus();
}

void ChatPageView::listScrolled(double offset, double maxExtent) {
    state_->lastScrollAt = Clock::nowUtc();
    // The offset grows towards older lines. With an extent of 2000, loading starts from offset
    // 1700; with an extent under 300 any scroll starts it, as the limit is then negative.
    if (offset >= maxExtent - loadEarlierWithin) loadEarlier();
}

void ChatPageView::loadEarlier() {
    const Conversation* conversation = state_->chat.conversation(state_->key);
    // Scrolling calls this again and again, so a load under way or a history already at its end
    // must stop it here.
    if (state_->loadingEarlier || !conversation || conversation->fields().historyDone) return;
    // Set before the task starts, so that further scrolling during the wait cannot begin a second
    // load.
    state_->loadingEarlier = true;
    state_->redraw();
    startOwnedTask(this, QStringLiteral("load earlier"), [this]() -> QCoro::Task<> {
        // A failed load only ends the spinner; a page gone meanwhile ends here.
        auto loading = attempt([&] { return guarded(this, state_->chat.history().loadEarlier(state_->key)); });
        co_await loading;
        state_->loadingEarlier = false;
        state_->redraw();
    });
}

// Keeps the page's own focus beside the shared flag. Repeated signals with the same value end at
// the first test, and close() relies on boxFocused to know whether the flag is this page's to
// lower.
void ChatPageView::boxFocusChanged(bool focused) {
    if (focused == state_->boxFocused) return;
    state_->boxFocused = focused;
    VeltoChatPage::composerFocused().setValue(focused);
}

void ChatPageView::startReply(const ChatLine& line, const QString& audience) {
    const VeltoChatPage& page = state_->page;
    state_->replyTo = line;
    // The audience matters only in a group; elsewhere it is emptied, so a value from an earlier
    // reply cannot linger.
    state_->replyAudience = page.isGroup() ? audience : QString();
    // A reply takes over self-destruction from a line that has an expiry time, but only in a chat
    // with one other person.
    state_->replySelfDestructs = line.extras().expiresAt.has_value() && !page.isGroup() && !page.isSelf();
    state_->redraw();
    const bool selfieSend = line.attachment && line.attachment->name.startsWith(QLatin1String("selfie-send-"));
    // Answering someone else's file named, say, "selfie-send-1.jpg" turns on the composer's selfie
    // mode, provided a camera hook is there to serve it.
    if (!line.fromMe && !page.isSelf() && selfieSend && VeltoChatHooks::hooks.selfieCamera)
        state_->composer->setSelfie(true);
    composer_->boxRow()->box()->setFocus();
}

QCoro::Task<> ChatPageView::startEdit(ChatLine line) {
    const QString typed = state_->composerText->text();
    // Asks only when something would be lost: blank text, or text equal to the line's own, is
    // replaced without a question.
    if (!typed.trimmed().isEmpty() && typed != line.text) {
        VeltoDialogParts parts;
        parts.icon = DialogIcon{QStringLiteral("edit_note")};
        parts.title = QStringLiteral("You are writing a message");
        parts.content = [](QWidget* parent) -> QWidget* {
            return VeltoDialogFrame::words(QStringLiteral("You cannot edit a message while writing another. Save what "
                                                          "you are writing as a draft first, then edit."),
                                           parent);
        };
        parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                         DialogAction::closing(QStringLiteral("Save as draft and edit"), DialogButtonKind::filled, true)};
        auto asking = guarded(this, veltoDialog<bool>(Navigator::root(), std::move(parts)));
        const std::optional<bool> answer = co_await asking;
        // A dialog closed without a choice gives no value and counts as Cancel, so the typed text
        // and the state stay untouched.
        if (!answer.value_or(false)) co_return;
        saveAsDraft(handle(), state_->composer, this);
    }
    // Must be set before setText() below, whose change signal runs keepDraft(); with editing set,
    // the line's text is not stored as the chat's draft.
    state_->editing = line;
    state_->replyTo.reset();
    state_->redraw();
    state_->composerText->setText(line.text);
    composer_->boxRow()->box()->setFocus();
}

void ChatPageView::stopEdit() {
    // Cleared before the box is emptied, so keepDraft() takes part again and the stored draft
    // matches the empty box.
    state_->editing.reset();
    state_->redraw();
    state_->composerText->clear();
}

QCoro::Task<> ChatPageView::openFullScreen() {
    const Conversation* conversation = state_->chat.conversation(state_->key);
    const QString name = conversation ? state_->chat.nameOf(*conversation) : title();
    ReplyEditorPage::Parts parts;
    parts.title = (state_->replyTo ? QStringLiteral("Reply to ") : QStringLiteral("To ")) + name;
    if (state_->replyTo) {
        parts.quotedAuthor = conversation ? state_->chat.authorOf(*conversation, *state_->replyTo) : QString();
        parts.quoted = VeltoChat::wordsFor(*state_->replyTo);
    }
    parts.handle = handle();
    parts.composer = state_->composer;
    auto editing = guarded(this, ReplyEditorPage::open(this, std::move(parts)));
    const std::optional<QString> text = co_await editing;
    // The returned text only decides whether to send: none or blank means no. send() takes no text
    // and goes through the same sender as the composer's send button.
    if (!text || text->trimmed().isEmpty() || !state_->sender) co_return;
    auto sending = guarded(this, state_->send());
    co_await sending;
}

QString ChatPageView::chatName() const { return state_->chatName(); }

void ChatPageView::say(const QString& text) {
    NotificationBar::show(this, text);
}

// Marks the chat in the engine while the composer is in a media mode, groups excepted, and lets go
// of cameras no longer needed. The video camera is also kept while filming goes on, even if its
// mode has been switched off.
void ChatPageView::followSelfie() {
    ChatComposerState& composer = *state_->composer;
    if (composer.media() && !state_->page.isGroup())
        state_->chat.selfieChats.insert(state_->key);
    else
        state_->chat.selfieChats.remove(state_->key);
    if (!composer.selfie()) state_->selfieCamera.reset();
    if (!composer.selfieVideo() && !composer.filming()) state_->selfieVideoCamera.reset();
}

std::vector<ChatTrayItem> ChatPageView::trayItems() {
    const ChatHandle trayHandle = handle();
    ChatTrayInputs inputs;
    if (VeltoChatHooks::hooks.recordVideoMessage && trayHandle.startVideoMessage) {
        ChatSendOption videoNote;
        videoNote.icon = QStringLiteral("videocam");
        videoNote.label = QStringLiteral("Video note");
        // Passes true for confirm, whereas recording on open and answering a video note pass
        // false.
        videoNote.run = [](QWidget*, const ChatHandle& handle) { return handle.startVideoMessage(true); };
        inputs.leadingOptions.push_back(videoNote);
    }
    inputs.handle = trayHandle;
    inputs.fullScreen = guardedWork(this, [this] { return openFullScreen(); });
    inputs.sendOnce = state_->sendSecureOnce();
    inputs.moreOptions = state_->waysToSend();
    // Extensions' options go after the page's own, so the page's keep the first places in the
    // tray.
    for (const ChatSendOption& option : VeltoChatExtensions::activeSendOptions()) inputs.moreOptions.push_back(option);
    inputs.composer = state_->composer;
    return composerTrayItems(this, std::move(inputs));
}

// The items are built after the wait, so they reflect the style once loaded and the composer as it
// is then, not as it was when the tray was asked for.
QCoro::Task<> ChatPageView::openTray() {
    // The tray's gated entries follow the chat interface, which may still be loading.
    auto loading = guarded(this, ChatStyle::instance().load());
    co_await loading;
    const ChatHandle trayHandle = handle();
    std::vector<ChatTrayItem> items = trayItems();
    auto showing = guarded(this, showChatTray(this, trayHandle, std::move(items)));
    co_await showing;
}

}  // namespace velto
