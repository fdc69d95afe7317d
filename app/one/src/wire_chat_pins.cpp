// The conversation page's own line cards: the selfie, view-once and reaction requests a friend's
// lines carry.
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "one/src/service_wiring.h"

namespace velto {

SubsystemWiring chatPinsWiring() {
    return {QStringLiteral("conversation page (request cards)"),
            {
                wiring::addTo(VELTO_SLOT(VeltoChatExtensions::hooks.lineCards),
                              [] {
                                  VeltoChatExtensions::hooks.lineCards.push_back(
                                      [](QWidget* parent, const ChatHandle& handle, const ChatLine& line) {
                                          return requestCardWidget(parent, handle, line);
                                      });
                              }),
            }};
}

}  // namespace velto
