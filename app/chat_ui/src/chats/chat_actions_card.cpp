#include "chat_ui/src/chats/chat_actions_card.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

ChatActionsCard::ChatActionsCard(qint64 userId, bool fromChat, QWidget* parent)
    : QWidget(parent), userId_(userId), fromChat_(fromChat), rows_(new KeyedRowList(this)), note_(new QLabel(this)) {
    setObjectName("chatActionsCard");
    const Theme& theme = Theme::of(this);
    QVBoxLayout* column = flushColumn(this);
    // Each row has the same gap above and below it, as in a menu.
    const int gap = theme.metrics.spacing.xs;
    rows_->setContentsMargins(0, gap, 0, gap);
    rows_->setSpacing(2 * gap);
    column->addWidget(rows_);
    note_->setObjectName("chatActionsNote");
    note_->setWordWrap(true);
    note_->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m, 0);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note_);
    column->addWidget(note_);
    connect(&VeltoChat::instance(), &VeltoChat::changed, this, &ChatActionsCard::redrawSoon);
    connect(&ChatPins::instance(), &ChatPins::changed, this, &ChatActionsCard::redrawSoon);
    connect(&AppearOffline::instance(), &AppearOffline::changed, this, &ChatActionsCard::redrawSoon);
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, this, &ChatActionsCard::redrawSoon);
    for (const ChatPersonSwitch& each : VeltoChatHooks::hooks.personSwitches)
        if (each.listenable) connect(each.listenable, &Listenable::changed, this, &ChatActionsCard::redrawSoon);
    startTask(QStringLiteral("chat actions card"), ChatPins::instance().load());
    // Their settings are what teach the device whether the member appears offline to them; the
    // answer itself is not needed here, and a failure or a slow answer only ends the checking.
    startOwnedTask(this, QStringLiteral("chat actions card"), [this]() -> QCoro::Task<> {
        try {
            auto asking = guarded(this, withTimeLimit(VeltoChat::instance().chatSettings().settings(userId_), kCheckLimit));
            co_await asking;
        } catch (const std::exception&) {
        }
        checking_ = false;
        redrawSoon();
    });
    redraw();
}

Conversation ChatActionsCard::chat(bool& exists) const {
    const QString key = Conversation::keyFor(userId_);
    if (const Conversation* held = VeltoChat::instance().conversation(key)) {
        exists = true;
        return *held;
    }
    exists = false;
    return Conversation(ConversationFields{.key = key, .userId = userId_});
}

// The rows are kept by what they do, so a change to one leaves the others, and the focus, as
// they were.
void ChatActionsCard::redraw() {
    bool exists = false;
    const Conversation shown = chat(exists);
    const bool chatOnes = fromChat_ && exists;
    const std::optional<bool> offline = AppearOffline::instance().toPeer(userId_);
    const std::vector<VeltoMenuItem> rows = ChatActions::items(shown, checking_ && !offline, offline, chatOnes);
    rows_->setItems(
        rows, [](const VeltoMenuItem& item) { return item.value.toString(); },
        [this](const VeltoMenuItem& item) {
            return new VeltoMenuTile(item, [this](const QVariant& value) { pick(value.toString()); }, rows_);
        },
        // A row's switch is only shown while it is on, so whether it has one is its state.
        [](QWidget* row, const VeltoMenuItem& item) { static_cast<VeltoMenuTile*>(row)->setItem(item, bool(item.trailing)); });
    note_->setText(exists ? kNotFromChat : kNoChat);
    note_->setVisible(!chatOnes);
}

// Later, on the event loop: a change can come while a row of this card is handling its own tap.
void ChatActionsCard::redrawSoon() {
    if (redrawPending_) return;
    redrawPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        redrawPending_ = false;
        redraw();
    }, Qt::QueuedConnection);
}

void ChatActionsCard::pick(const QString& value) {
    bool exists = false;
    Conversation picked = chat(exists);
    const std::optional<bool> offline = AppearOffline::instance().toPeer(userId_);
    startOwnedTask(this, QStringLiteral("chat actions card"), [this, picked, value, offline]() -> QCoro::Task<> {
        auto running = guarded(this, ChatActions::run(this, picked, value, offline));
        co_await running;
        redrawSoon();
    });
}

}  // namespace velto
