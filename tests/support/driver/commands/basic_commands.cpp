/*
 * Registers the commands that begin and end a driver's run: one reports readiness, the other stops
 * the event loop with status 0.
 */
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include <QCoreApplication>

namespace velto {

void addBasicCommands(ClientDriver& driver) {
    driver.addCommand("start", [](ClientDriver& self, const QString&) {
        self.emitEvent("ready");
    });
    driver.addCommand("quit", [](ClientDriver&, const QString&) { QCoreApplication::exit(0); });
}

}  // namespace velto
