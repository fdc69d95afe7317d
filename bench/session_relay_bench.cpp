// Measures the session relay against the local test service in this process: the requests per
// second that a host with 11 relay guests (12 channels) costs at the default pace, against one
// channel; and the time one frame takes from host to guest at a 20 ms pace, against the pace
// itself (the goal is about one pause per hop). Prints both ratios.
#include "bench_support.h"
#include "routes/session_relay.h"
#include "session_share/src/services/transport/relay_guest_session.h"
#include "session_share/src/services/transport/relay_host_session.h"
#include "test_service.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velto;
using namespace std::chrono_literals;

namespace {

const QString token = QStringLiteral("BENCH234");

void runFor(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void runUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Receives per second while `guests` relay guests and their host poll at the relay's pace.
double receivesPerSecond(TestService& service, int guests) {
    std::unique_ptr<RelayHostSession> host = waitForTask(RelayHostSession::start(token));
    std::vector<std::unique_ptr<RelayHostLink>> links;
    for (int n = 0; n < guests; ++n) links.push_back(waitForTask(RelayGuestSession::connect(token, {}, {})));
    runFor(1s);
    const int before = session_relay::calls(service, QStringLiteral("receive"));
    runFor(4s);
    const double rate = (session_relay::calls(service, QStringLiteral("receive")) - before) / 4.0;
    for (auto& link : links) waitForTask(link->close());
    waitForTask(host->dispose());
    return rate;
}

// The mean milliseconds from the host's send of one frame to its arrival at the guest.
double frameMillis(int frames) {
    std::unique_ptr<RelayHostSession> host = waitForTask(RelayHostSession::start(token));
    std::unique_ptr<RelayHostLink> guest = waitForTask(RelayGuestSession::connect(token, {}, {}));
    runUntil([&] { return host->hasGuest(); });
    std::unique_ptr<PeerLink> atHost = host->takeGuest();
    int received = 0;
    QObject::connect(guest.get(), &PeerLink::frameArrived, [&](const WireMessage&) { ++received; });
    guest->startReading();
    QElapsedTimer clock;
    qint64 total = 0;
    for (int n = 0; n < frames; ++n) {
        runFor(7ms * (n % 3));  // sends fall at different points of the guest's pause
        clock.start();
        atHost->send(WireMessage::ping());
        runUntil([&] { return received > n; });
        total += clock.nsecsElapsed();
    }
    waitForTask(guest->close());
    waitForTask(host->dispose());
    return double(total) / frames / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    TestService service;
    if (!service.start()) return 1;
    qputenv("VELTO_SERVICE_URL", service.baseUrl().toUtf8());

    session_relay::setPace(service, 1000ms, 30s);
    const double alone = receivesPerSecond(service, 0);
    const double full = receivesPerSecond(service, 11);
    std::printf("receives per second: one channel %.2f, 12 channels %.2f\n", alone, full);

    session_relay::setPace(service, 20ms, 30s);
    const double latency = frameMillis(60);
    std::printf("one frame host to guest at a 20 ms pace: %.1f ms\n", latency);

    std::printf("\n");
    // Receives per second are a cost rate, so they read as times do.
    printRatio("idle requests of 12 channels", full, "one channel (a control)", alone);
    printRatio("a frame's latency", latency / 1e3, "the pace itself", 0.020);
    return 0;
}
