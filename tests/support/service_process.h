#pragma once
// Test helper that runs the test service program and reads the address it listens on.
#include "platform/src/json.h"
#include "process_wait.h"
#include <QProcess>
#include <memory>

namespace velto {

// One velto_test_service process on a free port of 127.0.0.1.
class ServiceProcess {
public:
    explicit ServiceProcess(QString program);
    ~ServiceProcess();  // stops it

    // Starts it and reads the address it prints first; false when none came in time.
    bool start(std::chrono::milliseconds limit = kProcessWait);
    QString baseUrl() const { return baseUrl_; }
    // Posts `body` to one of its test controls (paths under "/test/", no token); true on 200.
    bool control(const QString& path, const Json& body) const;

private:
    QString program_;
    std::unique_ptr<QProcess> process_;
    QString baseUrl_;
};

}  // namespace velto
