// velto_client_driver: the headless client driver program (see client_driver.h).
//   VELTO_SERVICE_URL=http://127.0.0.1:N VELTO_HOME=/tmp/x velto_client_driver
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "one/src/service_wiring.h"
#include <QApplication>

int main(int argc, char** argv) {
    // Services may touch the GUI layer (images, fonts), but nothing is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same service wiring as the app's start-up.
    velto::wireServices();
    velto::ClientDriver driver;
    velto::addDriverCommands(driver);
    // The chat engine's takers as the app's sign-in adds them; after the commands, which put the
    // driver's own secret store in place before anything reads it.
    velto::addChatTakers();
    driver.listen();
    return app.exec();
}
