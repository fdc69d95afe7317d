#include "chat_ui/src/chats/chat_actions_card.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_menu_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

ChatActionsCard::ChatActionsCard(qint64 userId, bool fromChat, QWidget* parent)
    : QWidget(parent), userId_(userId), fromChat_(fromChat), column_(new QVBoxLayout(this)) {
    setObjectName("chatActionsCard");
    column_->setContentsMargins({});
    column_->setSpacing(0);
    connect(&VeltoChat::instance(), &VeltoChat::changed, this, &ChatActionsCard::redrawSoon);
    connect(&ChatPins::instance(), &ChatPins::changed, this, &ChatActionsCard::redrawSoon);
    connect(&AppearOffline::instance(), &AppearOffline::changed, this, &ChatActionsCard::redrawSoon);
    connect(&BlockedMembers::instance(), &BlockedMembers::changed, this, &ChatActionsCard::redrawSoon);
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

void ChatActionsCard::redraw() {
    while (QLayoutItem* old = column_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    bool exists = false;
    const Conversation shown = chat(exists);
    const bool chatOnes = fromChat_ && exists;
    const std::optional<bool> offline = AppearOffline::instance().toPeer(userId_);
    std::vector<VeltoMenuItem> rows = ChatActions::items(shown, checking_ && !offline, offline, chatOnes);
    column_->addWidget(new VeltoMenuItems(std::move(rows), [this](const QVariant& value) { pick(value.toString()); }, this));
    if (chatOnes) return;
    const Theme& theme = Theme::of(this);
    auto* note = new QLabel(exists ? kNotFromChat : kNoChat, this);
    note->setObjectName("chatActionsNote");
    note->setWordWrap(true);
    note->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m, 0);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    column_->addWidget(note);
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
