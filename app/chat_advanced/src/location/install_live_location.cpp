/*
 * Wires the sharer to the chat engine's signal and listener lists, then handles live lines as they
 * arrive. The takers and the listener keep references to the two singletons, and `liveLineArrived`
 * gets its reload as a function, so it does not depend on the mutual agreements itself.
 */
#include "chat_advanced/src/location/install_live_location.h"

#include "account/src/services/mutual_locations.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

// To be called once: a second call would connect and insert everything again.
void installLiveLocation() {
    VeltoChat& chat = VeltoChat::instance();
    LiveLocationSharer& sharer = LiveLocationSharer::instance();
    QObject::connect(&chat, &VeltoChat::changed, &sharer, [&sharer] { sharer.resume(); });
    chat.otherTakers.insert(chat.otherTakers.begin(),
                            [&sharer](const ServerMessage& message) { return sharer.takeEnded(message, false); });
    chat.ownTakers.insert(chat.ownTakers.begin(),
                          [&sharer](const ServerMessage& message) { return sharer.takeEnded(message, true); });
    chat.lineListeners.push_back([&chat](const QString& key, const ServerMessage& message) {
        liveLineArrived(chat, key, message, [] {
            startTask(QStringLiteral("mutual locations"), []() -> QCoro::Task<> { co_await MutualLocations::instance().load(); }());
        });
    });
}

void liveLineArrived(VeltoChat& chat, const QString& key, const ServerMessage& message, const std::function<void()>& reloadAgreements) {
    if (!message.location || !message.location->live) return;
    // Runs before the line is looked up, so the agreements reload even when the conversation or
    // the line is not found.
    if (reloadAgreements) reloadAgreements();
    const Conversation* conversation = chat.conversation(key);
    if (!conversation || message.id <= 0) return;
    for (const ChatLine& line : conversation->lines()) {
        if (line.serverId != message.id) continue;
        if (LiveLineArrival::answered) LiveLineArrival::answered(key, line);
        return;
    }
}

}  // namespace velto
