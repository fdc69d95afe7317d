// Measures how long session_join takes to reach "live" for client driver processes: a host and
// two guests, each its own process against the test service program, once through the relay
// (the guests' own addresses put the host on another network) and once over the local
// network. Each road has one untimed round first (the drivers' and the service's first
// connections). Prints the relay's time against the LAN's.
#include "bench_support.h"
#include "device_driver.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

using namespace velto;

namespace {

QString cards(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

// The mean milliseconds from a guest's session_join until it is live over the timed rounds, or a
// negative number when a guest did not get there.
double joinMillis(const QString& guestAddress, int warmUps, int rounds) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    if (!service.start()) return -1;
    service.control(QStringLiteral("/test/relay/pace"), Json{{"pollAfterMs", 20}, {"idleTimeoutSeconds", 30}});
    qint64 total = 0;
    int joins = 0;
    // Fresh drivers each round: a driver's events of an earlier session would answer the waits.
    for (int round = 0; round < warmUps + rounds; ++round) {
        DeviceDriver host(service.baseUrl());
        DeviceDriver first(service.baseUrl());
        DeviceDriver second(service.baseUrl());
        host.sessionContacts(cards("session_host.vcf"));
        first.sessionContacts(cards("session_guest1.vcf"));
        second.sessionContacts(cards("session_guest2.vcf"));
        SessionOptions hosting;
        hosting.name = QStringLiteral("Hosty");
        const SessionState hosted = host.sessionHost(hosting);
        if (hosted.phase != QLatin1String("waitingForPeer")) {
            std::fprintf(stderr, "hosting: %s\n", qPrintable(hosted.error));
            return -1;
        }
        for (DeviceDriver* guest : {&first, &second}) {
            SessionOptions joining;
            joining.name = QStringLiteral("Guest");
            joining.lanAddress = guestAddress;
            QElapsedTimer took;
            took.start();
            const SessionState joined = guest->sessionJoin(hosted.code, joining);
            if (round >= warmUps) {
                total += took.nsecsElapsed();
                ++joins;
            }
            if (joined.phase != QLatin1String("live")) {
                std::fprintf(stderr, "joining: %s\n", qPrintable(joined.error));
                return -1;
            }
        }
    }
    return double(total) / joins / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    QCoreApplication app(argc, argv);
    const double lan = joinMillis(QStringLiteral("127.0.0.1"), 1, 3);
    const double relay = joinMillis(QStringLiteral("127.0.1.5"), 1, 3);
    if (lan < 0 || relay < 0) return 1;
    printRatio("session_join to live through the relay (mean of 6)", relay / 1e3,
               "the same over the local network (a control)", lan / 1e3);
    return 0;
}
