// Measures how long a chat line takes from one member to the other over the message socket:
// the test service program and two client drivers, each its own process, signed up with their
// chat engines started and their sockets open. Target: under 1 s from the send until the line
// is in the friend's chat.
#include "device_driver.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace velto;

namespace {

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
        state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
        if (json::integerOr(arrived, "serverId") <= 0) return state.SkipWithError("the line did not arrive");
    }
    a.quit();
    b.quit();
}
BENCHMARK(lineOverTheSocket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
