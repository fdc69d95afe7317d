// Sends one call through the shared client to a local test service, lets the application object
// go, and exits with 3 when a network manager's thread still runs after it: left running into the
// process's exit, such a thread can crash it there, after all its work went well.
#include "api_client/src/shared_http.h"
#include "test_service.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

bool networkThreadRuns() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccessM")) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    {
        QCoreApplication application(argc, argv);
        velto::TestService service;
        if (!service.start()) return 2;
        auto stream = velto::waitForTask(velto::SharedHttp::client().get(QUrl(service.baseUrl() + "/api/test/ok")));
        velto::waitForTask(stream->readAll());
        if (!networkThreadRuns()) {
            std::fputs("lane_exit_probe: the call ran on no network thread\n", stderr);
            return 2;
        }
    }
    // A thread that has ended its work can take a moment more to leave the process.
    for (int waited = 0; waited < 2000 && networkThreadRuns(); waited += 10) QThread::msleep(10);
    return networkThreadRuns() ? 3 : 0;
}
