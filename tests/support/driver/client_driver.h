#pragma once
// The headless client driver: runs the library's services without screens for end-to-end
// tests of several devices, one driver process per device. It reads one command per line on
// standard input ("name rest-of-line") and prints events as JSON lines on standard output.
// Each feature adds its commands in commands/<feature>_commands.cpp.
#include "platform/src/json.h"
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ClientDriver;

// Gets the rest of the line after the command's name, trimmed (often JSON; see jsonArguments).
// A handler that works asynchronously prints its events when it is done.
using DriverCommand = std::function<void(ClientDriver& driver, const QString& arguments)>;

class ClientDriver : public QObject {
    Q_OBJECT
public:
    ClientDriver();

    void addCommand(const QString& name, DriverCommand command);
    // Reads standard input until "quit" or its end.
    void listen();
    // Runs one command line, as if it came on standard input.
    void run(const QString& line);

    // Prints {"event": name, ...fields} as one line.
    void emitEvent(const QString& name, const Json& fields = Json::object());
    void emitError(const QString& message);
    // Runs `work` and prints its fields as the event `name`, or an error event "<name>: <the
    // failure>" (a service refusal as its status and sentence).
    void runTask(const QString& name, QCoro::Task<Json> work);

    // The service's base address (VELTO_SERVICE_URL) and this driver's home (VELTO_HOME).
    QString serviceUrl() const;
    QString home() const;

    // The arguments read as a JSON object; none (after an error event) when they are not one.
    std::optional<Json> jsonArguments(const QString& arguments);

private:
    void readInput();

    QMap<QString, DriverCommand> commands_;
    QSocketNotifier* input_ = nullptr;
    QByteArray pending_;
};

}  // namespace velto
