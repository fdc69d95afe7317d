// Measures what a session link adds to moving one large frame (300 KB of text): sealed through
// the secure link over an in-memory pair, against the cipher sealing and opening the same text
// directly; and sent host to guest over a loopback WebSocket link, against a plain QWebSocket
// carrying the same bytes. Prints both ratios; the chains and the link layer should add little.
#include "bench_support.h"
#include "session_share/src/services/transport/guest_session.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/secure_peer_link.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QWebSocket>
#include <QWebSocketServer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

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
    const QString text = largeFrame().encode();
    for (auto _ : state) benchmark::DoNotOptimize(receiving.unlock(sending.lock(text)));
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

void webSocketLink(benchmark::State& state) {
    std::unique_ptr<HostSession> host =
        waitForTask(HostSession::start(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("127.0.0.1")));
    std::unique_ptr<WebSocketPeerLink> guest = waitForTask(GuestSession::connect(host->payload()));
    runUntil([&] { return host->hasGuest(); });
    std::unique_ptr<PeerLink> atHost = host->takeGuest();
    Counter received(*guest);
    for (auto _ : state) {
        const int before = received.frames;
        atHost->send(largeFrame());
        runUntil([&] { return received.frames > before; });
    }
}
BENCHMARK(webSocketLink)->Unit(benchmark::kMillisecond)->UseRealTime();

void plainWebSocket(benchmark::State& state) {
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost);
    QWebSocket client;
    int received = 0;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString&) { ++received; });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())));
    runUntil([&] { return server.hasPendingConnections() && client.state() == QAbstractSocket::ConnectedState; });
    std::unique_ptr<QWebSocket> atServer(server.nextPendingConnection());
    const QString text = largeFrame().encode();
    for (auto _ : state) {
        const int before = received;
        atServer->sendTextMessage(text);
        runUntil([&] { return received > before; });
    }
}
BENCHMARK(plainWebSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's mean time per iteration: processor time for the in-memory runs, wall
// time for the sockets (the kernel's share of the copy counts there).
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
    if (t.count("webSocketLink/real_time") && t.count("plainWebSocket/real_time"))
        printRatio("the WebSocket link", t["webSocketLink/real_time"] / 1e9, "a plain QWebSocket",
                   t["plainWebSocket/real_time"] / 1e9);
    return 0;
}
