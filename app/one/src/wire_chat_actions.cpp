// The chat actions and the chat media entry on another member's page: the chat actions card in
// place of the page's own appear-offline and block buttons, and "View media" above "How you see
// them" on every member's page but the member's own.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_button.h"
#include "chat_ui/src/chats/chat_actions_card.h"
#include "one/src/service_wiring.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

QWidget* actionsCard(QWidget* parent, qint64 userId, bool fromChat) { return new ChatActionsCard(userId, fromChat, parent); }

QWidget* mediaCard(QWidget* parent, qint64 userId) {
    if (userId == VeltoChat::instance().me()) return nullptr;
    return new ChatMediaButton(Conversation::keyFor(userId), VeltoZavevid::instance().labelOf(userId), true, parent);
}

}  // namespace

SubsystemWiring chatActionsWiring() {
    using wiring::set;
    return {QStringLiteral("chat actions"),
            {
                set(VELTO_SLOT(MemberPageHooks::hooks.memberControls),
                    actionsCard),
                // Appended: other features put their own top cards on the page too.
                wiring::addTo(VELTO_SLOT(MemberProfilePage::hooks.topCards),
                              [] { MemberProfilePage::hooks.topCards.push_back(mediaCard); }),
            }};
}

}  // namespace velto
