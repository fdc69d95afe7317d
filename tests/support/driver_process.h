#pragma once
// Test helper that runs one client driver as a separate process, sends it command lines and
// waits for its events (see process_wait.h for how waits end). Tests speak to it through the
// typed commands of device_driver.h.
#include "platform/src/json.h"
#include "process_wait.h"
#include <QProcess>
#include <functional>
#include <memory>
#include <optional>

namespace velto {

// One velto_client_driver process and the JSON events it printed.
class DriverProcess {
public:
    explicit DriverProcess(QString program);
    ~DriverProcess();  // kills a driver that is still running

    // Starts it against that service with its own home folder; false when it did not start.
    bool start(const QString& serviceUrl, const QString& home);
    void send(const QString& commandLine);
    // The first event of that name that no wait has taken yet, in the order they were printed;
    // none at the time limit. Each event is taken once, so events that come out of order
    // (an error before a change, say) can be waited for in either order.
    std::optional<Json> waitForEvent(const QString& name,
                                     std::chrono::milliseconds limit = kProcessWait);
    // How a command that answers with the event `name` ended: that event, or the error event
    // "<name>: <failure>" it printed instead; none at the time limit.
    std::optional<Json> waitForAnswer(const QString& name,
                                      std::chrono::milliseconds limit = kProcessWait);
    // Runs the event loop until the driver prints something new or `limit` passes.
    void waitForOutput(std::chrono::milliseconds limit);
    // The exit code once the driver has ended; none at the time limit or after a crash.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = kProcessWait);

    const QList<Json>& events() const { return events_; }
    // Every event printed so far, one per line, for failure messages.
    std::string eventLog() const;
    QByteArray standardError() const { return errors_; }

private:
    void readEvents();
    std::optional<Json> take(const std::function<bool(const Json&)>& wanted,
                             std::chrono::milliseconds limit);

    QString program_;
    std::unique_ptr<QProcess> process_;
    QByteArray pending_;
    QByteArray errors_;
    QList<Json> events_;
    QList<bool> taken_;  // one per event
};

}  // namespace velto
