/*
 * Registers the commands of each feature on the one ClientDriver it is given, calling the feature
 * functions one after another; a feature whose function is not called here adds no commands to the
 * driver.
 */
#include "driver/commands/driver_commands.h"

namespace velto {

void addDriverCommands(ClientDriver& driver) {
    addBasicCommands(driver);
    addAccountCommands(driver);
    addKeyCommands(driver);
    addMemberCommands(driver);
    addMessageCommands(driver);
    addChatMarksCommands(driver);
    addChatCommands(driver);
    addChatMediaCommands(driver);
    addCallCommands(driver);
    addNotesCommands(driver);
    addReportCommands(driver);
    addPostCommands(driver);
    addSessionCommands(driver);
    addVoiceCommands(driver);
    addCreateCommands(driver);
    addTranscriptCommands(driver);
    addLocateCommands(driver);
    addFindCommands(driver);
}

}  // namespace velto
