#pragma once
// Test helper that runs one client driver as a separate process, sends it commands and waits
// for its events (see process_wait.h for how waits end).
#include "platform/src/json.h"
#include "process_wait.h"
#include <QProcess>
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
    // The first event of that name not yet taken by an earlier wait; none at the time limit.
    std::optional<Json> waitForEvent(const QString& name,
                                     std::chrono::milliseconds limit = kProcessWait);
    // The exit code once the driver has ended; none at the time limit or after a crash.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = kProcessWait);

    // Signs up the member `handle` ("<handle>@example.com", password "pw of <handle>"); their
    // user id, or 0 when no sign-in came.
    qint64 signUp(const QString& handle);

    const QList<Json>& events() const { return events_; }
    // Every event printed so far, one per line, for failure messages.
    std::string eventLog() const;
    QByteArray standardError() const { return errors_; }

private:
    void readEvents();

    QString program_;
    std::unique_ptr<QProcess> process_;
    QByteArray pending_;
    QByteArray errors_;
    QList<Json> events_;
    qsizetype taken_ = 0;
};

}  // namespace velto
