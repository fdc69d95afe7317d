#include "chat_ui/src/page/chat_page_view.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/chat_drafts.h"
#include "chat_simple/src/server/chat_style.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/hooks/velto_chat_hooks.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/editor/reply_editor_page.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "platform/src/preferences.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/velto_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// How near the oldest shown line the list must come before earlier lines load.
constexpr double loadEarlierWithin = 300;

}  // namespace

ChatPageView::ChatPageView(VeltoChatPage page, QWidget* parent)
    : PageFrame({}, parent),
      state_(new ChatPageState(std::move(page), ChatPageServices::current().engine(), this)),
      drafts_(ChatPageServices::current().draftStore()),
      prefs_(ChatPageServices::current().preferences()) {
    setFillsHeight(true);
    QVBoxLayout* column = bodyLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lineSlot_ = new QWidget(body());
    lineSlot_->setObjectName(QStringLiteral("lineSlot"));
    lineSlotLayout_ = new QVBoxLayout(lineSlot_);
    lineSlotLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lineSlot_, 1);
    if (state_->page.circle && !state_->page.circle->hint.isEmpty()) {
        auto* hint = new QLabel(state_->page.circle->hint, body());
        hint->setWordWrap(true);
        const Theme& theme = Theme::of(parent);
        theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(hint);
        hint->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.xs, theme.metrics.spacing.l, 0);
        column->addWidget(hint);
    }
    QPointer<ChatPageView> self(this);
    composer_ = new ChatComposerArea(
        *state_, handle(),
        {[self] {
             if (self && self->state_->send) startOwnedTask(self, QStringLiteral("chat send"), self->state_->send);
         },
         [self] {
             if (self) startOwnedTask(self, QStringLiteral("chat tray"), [self] { return self->openTray(); });
         },
         [self] {
             if (self) self->stopEdit();
         }},
        body());
    column->addWidget(composer_);
    connect(&state_->changes, &Listenable::changed, this, &ChatPageView::redraw);
    open();
}

ChatPageView::~ChatPageView() { close(); }

const ChatHandle& ChatPageView::handle() {
    if (handle_) return *handle_;
    QPointer<ChatPageView> self(this);
    ChatPageState* state = state_;
    ChatHandle handle{
        state->key,
        state->composerText,
        [self](const ChatLine& line, const QString& audience) {
            if (self) self->startReply(line, audience);
        },
        [state](const ChatLine& line) {
            // The line list brings the row into view; until then nothing is shown to jump to.
            if (QWidget* row = state->rows.value(line.id)) row->setFocus();
        },
        [self](const QString& text) {
            if (self) self->say(text);
        },
    };
    handle.replyingTo = [state] { return state->replyTo; };
    handle.clearReply = [state] {
        state->replyTo.reset();
        state->redraw();
    };
    handle.thread = [state]() -> std::optional<ChatThread> {
        const Conversation* conversation = state->chat.conversation(state->key);
        if (!state->threadId || !conversation) return std::nullopt;
        return conversation->threadById(*state->threadId);
    };
    handle.setComposerBar = [state](ChatComposerBar bar) {
        state->composerBar = std::move(bar);
        state->redraw();
    };
    handle.composer = state->composer;
    if (VeltoChatHooks::recordVideoMessage) {
        handle.startVideoMessage = [state](bool confirm) -> QCoro::Task<> {
            if (state->videoMessage) co_await state->videoMessage(std::nullopt, confirm);
        };
    }
    handle.chat = &state->chat;
    handle_ = std::move(handle);
    return *handle_;
}

QWidget* ChatPageView::makeLineList() {
    if (state_->page.circle && state_->page.circle->history) return state_->page.circle->history(lineSlot_);
    auto* list = new ChatLineList(state_->chat, state_->key, lineSlot_);
    // A chat gone from this device (a declined invitation, a deleted chat) takes its page along.
    connect(list, &ChatLineList::closeRequested, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    });
    return list;
}

void ChatPageView::open() {
    VeltoChat& chat = state_->chat;
    const VeltoChatPage& page = state_->page;
    connect(composer_->boxRow()->box(), &ComposerTextBox::focusChanged, this, &ChatPageView::boxFocusChanged);
    if (!page.isCircle()) prefs_.setText(VeltoChatPage::openKey, page.openValue());

    ensureConversation();
    const Conversation* conversation = chat.conversation(state_->key);
    state_->seenConversation = conversation ? conversation->identity() : std::weak_ptr<const void>();
    state_->seenAny = conversation != nullptr;
    state_->seenMe = chat.me();
    state_->seenCatchingUp = chat.holding();
    connect(&chat, &VeltoChat::changed, this, &ChatPageView::chatChanged);
    lineSlotLayout_->addWidget(makeLineList());
    setTitle(conversation ? chat.nameOf(*conversation) : (VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(page.userId) : QString()));

    startTask(QStringLiteral("open chat"), chat.openChat(state_->key));
    startTask(QStringLiteral("chat pins"), chat.refreshPins(state_->key));
    startTask(QStringLiteral("chat style"), ChatStyle::instance().load());

    startOpeningWork();

    connect(state_->composerText.get(), &TextController::changed, this, &ChatPageView::keepDraft);
    connect(state_->composer, &Listenable::changed, this, &ChatPageView::keepDraft);
    state_->composer->history().attach(state_->composerText.get());
    connect(&drafts_, &ChatDrafts::changed, this, &ChatPageView::draftArrived);
    connect(state_->composer, &Listenable::changed, this, &ChatPageView::redraw);
    connect(state_->composer, &Listenable::changed, this, &ChatPageView::followSelfie);
}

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
    QPointer<ChatPageView> self(this);
    if (page.recordVideoOnOpen || page.recordVoiceOnOpen) {
        startOwnedTask(this, QStringLiteral("record on open"), [self]() -> QCoro::Task<> {
            co_await guarded(self, delay(std::chrono::milliseconds(0)));
            if (!self) co_return;
            ChatPageState* state = self->state_;
            if (state->page.recordVideoOnOpen && state->videoMessage) {
                co_await guarded(self, state->videoMessage(std::nullopt, false));
            } else if (state->page.recordVoiceOnOpen && VeltoChatHooks::recordVoiceNote) {
                const ChatHandle handle = self->handle();
                co_await guarded(self, VeltoChatHooks::recordVoiceNote(self, handle));
            }
        });
    }
    if (page.groupId < 1 && page.userId > 0) {
        const qint64 userId = page.userId;
        startOwnedTask(this, QStringLiteral("chat settings"), [self, userId]() -> QCoro::Task<> {
            // The page works without the friend's settings when they cannot be had.
            try {
                co_await guarded(self, self->state_->chat.settings(userId));
            } catch (...) {
            }
        });
    }
    startOwnedTask(this, QStringLiteral("chat draft"), [self]() -> QCoro::Task<> { co_await self->restoreDraft(); });
}

void ChatPageView::close() {
    VeltoChat& chat = state_->chat;
    disconnect(&chat, nullptr, this, nullptr);
    disconnect(&drafts_, nullptr, this, nullptr);
    disconnect(state_->composer, nullptr, this, nullptr);
    disconnect(state_->composerText.get(), nullptr, this, nullptr);
    if (VeltoChatHooks::chatShown && handle_) VeltoChatHooks::chatShown(*handle_, false);
    // A newer page has written its own value: keep it.
    if (!state_->page.isCircle() && prefs_.getText(VeltoChatPage::openKey) == state_->page.openValue())
        prefs_.remove(VeltoChatPage::openKey);
    chat.closeChat(state_->key);
    chat.selfieChats.remove(state_->key);
    state_->selfieCamera.reset();
    state_->selfieVideoCamera.reset();
    state_->composer->close();
    if (state_->boxFocused) VeltoChatPage::composerFocused().setValue(false);
}

void ChatPageView::chatChanged() {
    VeltoChat& chat = state_->chat;
    const Conversation* conversation = chat.conversation(state_->key);
    const bool sameConversation =
        conversation ? (state_->seenAny && !state_->seenConversation.owner_before(conversation->identity()) &&
                        !conversation->identity().owner_before(state_->seenConversation))
                     : !state_->seenAny;
    if (sameConversation && chat.me() == state_->seenMe && chat.holding() == state_->seenCatchingUp) return;
    state_->seenConversation = conversation ? conversation->identity() : std::weak_ptr<const void>();
    state_->seenAny = conversation != nullptr;
    state_->seenMe = chat.me();
    state_->seenCatchingUp = chat.holding();
    state_->redraw();
}

void ChatPageView::redraw() {
    if (const Conversation* conversation = state_->chat.conversation(state_->key))
        setTitle(state_->chat.nameOf(*conversation));
    composer_->rebuild();
}

QCoro::Task<> ChatPageView::restoreDraft() {
    QPointer<ChatPageView> self(this);
    co_await guarded(this, drafts_.load());
    draftArrived();
    state_->composer->history().reset();
    if (VeltoChatHooks::chatShown) VeltoChatHooks::chatShown(handle(), true);
    takeShared();
}

void ChatPageView::draftArrived() {
    if (!state_->composerText->text().isEmpty()) return;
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
    if (!VeltoChatHooks::sharedWaiting || VeltoChatHooks::sharedWaiting->key != state_->key) return;
    const ChatShared shared = *VeltoChatHooks::sharedWaiting;
    VeltoChatHooks::sharedWaiting.reset();
    if (!shared.text.isEmpty()) state_->composerText->setText(shared.text);
    if (!shared.files.isEmpty() && VeltoChatHooks::sendShared) {
        startTask(QStringLiteral("send shared"), VeltoChatHooks::sendShared(this, handle(), shared.files));
        return;
    }
    if (!shared.text.isEmpty()) composer_->boxRow()->box()->setFocus();
}

void ChatPageView::listScrolled(double offset, double maxExtent) {
    state_->lastScrollAt = Clock::nowUtc();
    if (offset >= maxExtent - loadEarlierWithin) loadEarlier();
}

void ChatPageView::loadEarlier() {
    const Conversation* conversation = state_->chat.conversation(state_->key);
    if (state_->loadingEarlier || !conversation || conversation->fields().historyDone) return;
    state_->loadingEarlier = true;
    state_->redraw();
    QPointer<ChatPageView> self(this);
    startOwnedTask(this, QStringLiteral("load earlier"), [self]() -> QCoro::Task<> {
        // A failed load only ends the spinner.
        try {
            co_await guarded(self, self->state_->chat.loadEarlier(self->state_->key));
        } catch (...) {
        }
        if (!self) co_return;
        self->state_->loadingEarlier = false;
        self->state_->redraw();
    });
}

void ChatPageView::boxFocusChanged(bool focused) {
    if (focused == state_->boxFocused) return;
    state_->boxFocused = focused;
    VeltoChatPage::composerFocused().setValue(focused);
}

void ChatPageView::startReply(const ChatLine& line, const QString& audience) {
    const VeltoChatPage& page = state_->page;
    state_->replyTo = line;
    state_->replyAudience = page.isGroup() ? audience : QString();
    state_->replySelfDestructs = line.expiresAt.has_value() && !page.isGroup() && !page.isSelf();
    state_->redraw();
    const bool selfieSend = line.attachment && line.attachment->name.startsWith(QLatin1String("selfie-send-"));
    if (!line.fromMe && !page.isSelf() && selfieSend && VeltoChatHooks::selfieCamera)
        state_->composer->setSelfie(true);
    composer_->boxRow()->box()->setFocus();
}

QCoro::Task<> ChatPageView::startEdit(ChatLine line) {
    QPointer<ChatPageView> self(this);
    const QString typed = state_->composerText->text();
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
        const std::optional<bool> answer = co_await guarded(this, veltoDialog<bool>(Navigator::root(), std::move(parts)));
        if (!self || !answer.value_or(false)) co_return;
        saveAsDraft(handle(), state_->composer, this);
    }
    state_->editing = line;
    state_->replyTo.reset();
    state_->redraw();
    state_->composerText->setText(line.text);
    composer_->boxRow()->box()->setFocus();
}

void ChatPageView::stopEdit() {
    state_->editing.reset();
    state_->redraw();
    state_->composerText->clear();
}

QCoro::Task<> ChatPageView::openFullScreen() {
    QPointer<ChatPageView> self(this);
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
    const std::optional<QString> text = co_await guarded(this, ReplyEditorPage::open(this, std::move(parts)));
    if (!self || !text || text->trimmed().isEmpty() || !state_->send) co_return;
    co_await state_->send();
}

void ChatPageView::say(const QString& text) {
    NotificationBar::show(this, text);
}

void ChatPageView::followSelfie() {
    ChatComposerState& composer = *state_->composer;
    if (composer.media() && !state_->page.isGroup())
        state_->chat.selfieChats.insert(state_->key);
    else
        state_->chat.selfieChats.remove(state_->key);
    if (!composer.selfie()) state_->selfieCamera.reset();
    if (!composer.selfieVideo() && !composer.filming()) state_->selfieVideoCamera.reset();
}

QCoro::Task<> ChatPageView::openTray() {
    const ChatHandle trayHandle = handle();
    QPointer<ChatPageView> self(this);
    ChatTrayInputs inputs;
    if (VeltoChatHooks::recordVideoMessage && trayHandle.startVideoMessage) {
        ChatSendOption videoNote;
        videoNote.icon = QStringLiteral("videocam");
        videoNote.label = QStringLiteral("Video note");
        videoNote.run = [](QWidget*, const ChatHandle& handle) { return handle.startVideoMessage(true); };
        inputs.leadingOptions.push_back(videoNote);
    }
    inputs.handle = trayHandle;
    inputs.fullScreen = [self]() -> QCoro::Task<> {
        if (self) co_await self->openFullScreen();
    };
    if (!state_->page.isHere()) inputs.sendOnce = state_->sendSecureOnce;
    inputs.moreOptions = VeltoChatExtensions::activeSendOptions();
    inputs.composer = state_->composer;
    std::vector<ChatTrayItem> items = composerTrayItems(this, std::move(inputs));
    co_await showChatTray(this, trayHandle, std::move(items));
}

}  // namespace velto
