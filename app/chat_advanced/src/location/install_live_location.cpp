#include "chat_advanced/src/location/install_live_location.h"

#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_simple/src/engine/velto_chat.h"

namespace velto {

void installLiveLocation() {
    VeltoChat& chat = VeltoChat::instance();
    LiveLocationSharer& sharer = LiveLocationSharer::instance();
    QObject::connect(&chat, &VeltoChat::changed, &sharer, [&sharer] { sharer.resume(); });
    chat.otherTakers.insert(chat.otherTakers.begin(),
                            [&sharer](const ServerMessage& message) { return sharer.takeEnded(message, false); });
    chat.ownTakers.insert(chat.ownTakers.begin(),
                          [&sharer](const ServerMessage& message) { return sharer.takeEnded(message, true); });
}

}  // namespace velto
