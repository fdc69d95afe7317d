// Driver commands of finding one's own devices: "find_start" makes the driver answer as one of
// the member's devices does once its home has started, with the chat engine's takers of the
// member's own silent pings and find-device control lines, as the app's start-up adds them.
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "find_device/src/velto_find_device.h"
#include "silent_ping/src/velto_secret_pings.h"

namespace velto {

void addFindCommands(ClientDriver& driver) {
    driver.addCommand("find_start", [](ClientDriver& self, const QString&) {
        static const bool takersAdded = [] {
            VeltoChat& chat = VeltoChat::instance();
            chat.ownTakers.push_back([](const ServerMessage& message) { return VeltoSecretPings::instance().takeOwn(message); });
            chat.ownTakers.push_back([](const ServerMessage& message) { return VeltoFindDevice::signal(message.body); });
            return true;
        }();
        (void)takersAdded;
        VeltoFindDevice::instance().start();
        self.emitEvent(QStringLiteral("find_started"));
    });
}

}  // namespace velto
