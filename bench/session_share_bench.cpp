// Measures what a session link adds to moving one large frame (300 KB of text): sealed through
// the secure link over an in-memory pair, against the cipher sealing and opening the same frame's
// UTF-8 directly; and sent host to guest over a loopback WebSocket link, against a plain
// QWebSocket carrying the same text from one end to the other. The two socket runs take turns
// frame by frame, so that both meet the same load, and their medians are compared. Prints both
// ratios; the chains and the link layer should add little.
#include "bench_support.h"
#include "session_share/src/services/transport/guest_session.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/secure_peer_link.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace velto;

namespace {

const WireMessage& largeFrame() {
    static const WireMessage frame =
        WireMessage::message(QStringLiteral("hub"), QString(300 * 1000, QLatin1Char('x')), QString());
    return frame;
}

void runUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Counts the frames a link passes on.
struct Counter {
    explicit Counter(PeerLink& link) {
        QObject::connect(&link, &PeerLink::frameArrived, [this](const WireMessage&) { ++frames; });
        link.startReading();
    }
    int frames = 0;
};

void cipherDirect(benchmark::State& state) {
    const SessionHandshake hub = SessionHandshake::start();
    const SessionHandshake member = SessionHandshake::start();
    const QString key = SessionHandshake::newSessionKey();
    SessionCipher sending = hub.finish(true, key, member.publicKey());
    SessionCipher receiving = member.finish(false, key, hub.publicKey());
    // The link seals and opens the frame's UTF-8, so the floor does too.
    const QByteArray text = largeFrame().encodeUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(receiving.unlockUtf8(sending.lockUtf8(text)));
}
BENCHMARK(cipherDirect)->Unit(benchmark::kMillisecond);

void sealedLink(benchmark::State& state) {
    auto [hubEnd, memberEnd] = test::MemoryPeerLink::pair();
    const QString key = SessionHandshake::newSessionKey();
    auto hubTask = SecurePeerLink::asHub(std::move(hubEnd), key);
    auto memberTask = SecurePeerLink::asMember(std::move(memberEnd), key);
    std::unique_ptr<SecurePeerLink> hub = waitForTask(std::move(hubTask));
    std::unique_ptr<SecurePeerLink> member = waitForTask(std::move(memberTask));
    Counter received(*member);
    for (auto _ : state) {
        const int before = received.frames;
        hub->send(largeFrame());
        runUntil([&] { return received.frames > before; });
    }
}
BENCHMARK(sealedLink)->Unit(benchmark::kMillisecond);

// Seconds per frame of each socket run, in the order taken.
std::vector<double>& linkTimes() {
    static std::vector<double> times;
    return times;
}
std::vector<double>& plainTimes() {
    static std::vector<double> times;
    return times;
}

template <typename Send>
double secondsToArrive(const int& arrived, Send send) {
    const int before = arrived;
    QElapsedTimer took;
    took.start();
    send();
    runUntil([&] { return arrived > before; });
    return double(took.nsecsElapsed()) / 1e9;
}

// Each iteration sends the frame once over the link and once, as its text, over the plain
// socket, in turns of which goes first; the time of an iteration is the link's.
void webSocketLink(benchmark::State& state) {
    std::unique_ptr<HostSession> host =
        waitForTask(HostSession::start(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("127.0.0.1")));
    std::unique_ptr<WebSocketPeerLink> guest = waitForTask(GuestSession::connect(host->payload()));
    runUntil([&] { return host->hasGuest(); });
    std::unique_ptr<PeerLink> atHost = host->takeGuest();
    Counter received(*guest);

    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost);
    QWebSocket client;
    int plainReceived = 0;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString&) { ++plainReceived; });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())));
    runUntil([&] { return server.hasPendingConnections() && client.state() == QAbstractSocket::ConnectedState; });
    std::unique_ptr<QWebSocket> atServer(server.nextPendingConnection());
    const QString text = largeFrame().encode();

    linkTimes().clear();
    plainTimes().clear();
    bool linkFirst = true;
    for (auto _ : state) {
        const auto overLink = [&] { linkTimes().push_back(secondsToArrive(received.frames, [&] { atHost->send(largeFrame()); })); };
        const auto overPlain = [&] {
            plainTimes().push_back(secondsToArrive(plainReceived, [&] { atServer->sendTextMessage(text); }));
        };
        if (linkFirst) {
            overLink();
            overPlain();
        } else {
            overPlain();
            overLink();
        }
        linkFirst = !linkFirst;
        state.SetIterationTime(linkTimes().back());
    }
}
BENCHMARK(webSocketLink)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    HostSession::bindAddress = QHostAddress(QHostAddress::LocalHost);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    std::printf("\none 300 KB frame:\n");
    if (t.count("sealedLink") && t.count("cipherDirect"))
        printRatio("the sealed link", t["sealedLink"] / 1e9, "the cipher alone", t["cipherDirect"] / 1e9);
    if (!linkTimes().empty())
        printRatio("the WebSocket link (median)", medianOf(linkTimes()), "a plain QWebSocket (median)",
                   medianOf(plainTimes()));
    return 0;
}
