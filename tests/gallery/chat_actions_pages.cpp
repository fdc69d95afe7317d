// The chat actions card as another member's page shows it: opened from the chat, with a muted
// chat, and opened from elsewhere for a member without a chat, greyed with its note. The
// samples are the app's chat engine, signed out, with the appear-offline state already known.
#include "account/src/services/appear_offline.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chat_actions_card.h"
#include "gallery.h"

#include <QVBoxLayout>

using namespace velto;

namespace {

constexpr qint64 withChat = 611;
constexpr qint64 withoutChat = 612;

void fillActionSamples() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    const auto previous = VeltoChat::hooks.labelOf;
    VeltoChat::hooks.labelOf = [previous](qint64 userId) {
        if (userId == withChat) return QStringLiteral("Marta");
        return previous ? previous(userId) : QStringLiteral("Velto member");
    };
    VeltoChat& engine = VeltoChat::instance();
    engine.conversationWith(withChat);
    engine.updateConversation(Conversation::keyFor(withChat), [](const Conversation& chat) {
        ConversationChanges changes;
        changes.muted = true;
        return chat.copyWith(changes);
    });
    AppearOffline::instance().remember(withChat, true);
    AppearOffline::instance().remember(withoutChat, false);
}

QWidget* cardPage(QWidget* host, qint64 userId, bool fromChat) {
    fillActionSamples();
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new ChatActionsCard(userId, fromChat, page));
    column->addStretch();
    return page;
}

}  // namespace

[[maybe_unused]] const bool chatActionsPagesAdded = gallery::addPages("chat_actions", {
    {"chat-actions-card", [](QWidget* host) { return cardPage(host, withChat, true); }, gallery::windowHeight},
    {"chat-actions-card-no-chat", [](QWidget* host) { return cardPage(host, withoutChat, false); }, gallery::windowHeight},
});
