// Measures how long a chat line takes from one member to the other over the message socket:
// the test service program and two client drivers, each its own process, signed up with their
// chat engines started and their sockets open. Target: under 1 s from the send until the line
// is in the friend's chat. The floor is a bare GET round trip to the same service program in the
// same run: the least any line through the service costs.
#include "bench_support.h"
#include "device_driver.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

IterationTimes delivery, bareGet;

// One GET of the service's plain answer with a bare QNetworkAccessManager; its seconds.
double bareGetSeconds(QNetworkAccessManager& manager, const QString& baseUrl) {
    QElapsedTimer took;
    took.start();
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(baseUrl + QStringLiteral("/api/test/ok"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = took.nsecsElapsed() / 1e9;
    reply->deleteLater();
    return seconds;
}

bool joined(DeviceDriver& device, const QString& handle) {
    return device.signUp(handle).userId > 0 && device.keys().hasAccountKeys && device.chatStart() && device.chatSocketOpens();
}

void lineOverTheSocket(benchmark::State& state) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    if (!service.start()) return state.SkipWithError("the test service program did not start");
    DeviceDriver a(service.baseUrl());
    DeviceDriver b(service.baseUrl());
    if (!joined(a, "ana") || !joined(b, "ben")) return state.SkipWithError("a member did not join");
    int sent = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("line %1").arg(++sent);
        QElapsedTimer took;
        took.start();
        a.chatSend(b.userId(), text);
        const Json arrived = b.chatWait(chatWith(a.userId()), text);
        state.SetIterationTime(delivery.add(double(took.nsecsElapsed()) / 1e9));
        if (json::integerOr(arrived, "serverId") <= 0) return state.SkipWithError("the line did not arrive");
    }
    QNetworkAccessManager manager;
    for (int i = 0; i < 5; ++i) bareGetSeconds(manager, service.baseUrl());
    for (int i = 0; i < 20; ++i) bareGet.add(bareGetSeconds(manager, service.baseUrl()));
    a.quit();
    b.quit();
}
BENCHMARK(lineOverTheSocket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\na line from one member to the other (target: under 1 s)\n");
    printRatio("a line over the socket", delivery.mean(), "a bare GET round trip to the service", bareGet.mean());
    return delivery.count() > 0 && delivery.mean() < 1 ? 0 : 1;
}
