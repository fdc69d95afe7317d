#include "driver/commands/driver_commands.h"

namespace velto {

void addDriverCommands(ClientDriver& driver) {
    addBasicCommands(driver);
    addAccountCommands(driver);
    addMessageCommands(driver);
    addKeyCommands(driver);
    addMemberCommands(driver);
    addChatCommands(driver);
    addChatMediaCommands(driver);
}

}  // namespace velto
