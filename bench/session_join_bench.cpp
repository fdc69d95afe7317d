// Measures how long session_join takes to reach "live" for client driver processes: a host and
// two guests, each its own process against the test service program, once through the relay
// (the guests' own addresses put the host on another network) and once over the local
// network. Prints the relay's time against the LAN's.
#include "device_driver.h"
#include "service_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

using namespace velto;

namespace {

QString cards(const char* name) { return QStringLiteral(VELTO_SOURCE_DIR "/tests/e2e/") + QString::fromUtf8(name); }

// The mean milliseconds from a guest's session_join until it is live, or a negative number when
// a guest did not get there.
double joinMillis(const QString& guestAddress, int rounds) {
    ServiceProcess service(VELTO_TEST_SERVICE);
    if (!service.start()) return -1;
    service.control(QStringLiteral("/test/relay/pace"), Json{{"pollAfterMs", 20}, {"idleTimeoutSeconds", 30}});
    qint64 total = 0;
    int joins = 0;
    // Fresh drivers each round: a driver's events of an earlier session would answer the waits.
    for (int round = 0; round < rounds; ++round) {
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
            total += took.nsecsElapsed();
            ++joins;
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
    QCoreApplication app(argc, argv);
    const double lan = joinMillis(QStringLiteral("127.0.0.1"), 3);
    const double relay = joinMillis(QStringLiteral("127.0.1.5"), 3);
    std::printf("session_join to live: over the LAN %.1f ms, through the relay %.1f ms\n", lan, relay);
    std::printf("\nratio:\n  relay / LAN: %.2f\n", relay / std::max(lan, 1e-9));
    return lan < 0 || relay < 0 ? 1 : 0;
}
