// Measures what the session controller adds on top of its links: the time from joinSession to
// "exchanging" for 3 and for 12 controllers (one host and its guests) on loopback WebSockets,
// against as many bare sealed links doing their handshake; and one ping tick of a host with 11
// guests on in-memory links, against sending 11 frames on sealed links. Prints both ratios.
#include "bench_support.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/services/transport/guest_session.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/secure_peer_link.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velto;
using namespace std::chrono_literals;

namespace {

void runUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

QCoro::Task<std::optional<QString>> loopbackAddress() { co_return QStringLiteral("127.0.0.1"); }

QCoro::Task<bool> oneContact(VCardContactsRepository& source) {
    source.usePickedText(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Zed\nTEL:+15550000000\nEND:VCARD\n"));
    co_return true;
}

SessionControllerSetup controllerSetup(const QString& name, const QString& device) {
    SessionControllerSetup setup;
    setup.name = name;
    setup.deviceId = device;
    setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
    setup.lanAddress = [] { return loopbackAddress(); };
    setup.contactsFile = oneContact;
    return setup;
}

std::unique_ptr<SessionController> controller(const QString& name, const QString& device) {
    return std::make_unique<SessionController>(controllerSetup(name, device));
}

// A relay registration that waits until `answer` goes, and then fails.
QCoro::Task<std::unique_ptr<RelayHostSession>> waitingRegistration(std::shared_ptr<Completion<>> answer) {
    auto waiting = answer->wait();
    co_await waiting;
    throw std::runtime_error("the bench's relay never answers");
}

void joinToExchanging(benchmark::State& state) {
    const int guests = int(state.range(0)) - 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = controller(QStringLiteral("Host"), QStringLiteral("dev-host"));
        startTask(QStringLiteral("bench"), host->startHosting());
        runUntil([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); });
        std::vector<std::unique_ptr<SessionController>> joined;
        for (int n = 0; n < guests; ++n)
            joined.push_back(controller(QStringLiteral("Guest"), QStringLiteral("dev-%1").arg(n)));
        state.ResumeTiming();
        for (auto& guest : joined) startTask(QStringLiteral("bench"), guest->joinSession(*host->code()));
        runUntil([&] {
            for (auto& guest : joined)
                if (guest->mySeat() == 0) return false;
            return true;
        });
        state.PauseTiming();
        for (auto& guest : joined) guest->dispose();
        host->dispose();
        joined.clear();
        host.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(joinToExchanging)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

QCoro::Task<> sealBoth(std::unique_ptr<PeerLink> hubEnd, std::unique_ptr<PeerLink> guestEnd, QString key,
                       std::shared_ptr<int> done) {
    auto hubTask = SecurePeerLink::asHub(std::move(hubEnd), key);
    auto guestTask = SecurePeerLink::asMember(std::move(guestEnd), key);
    std::unique_ptr<SecurePeerLink> guest = co_await guestTask;
    std::unique_ptr<SecurePeerLink> hub = co_await hubTask;
    ++*done;
    auto closingGuest = guest->close();
    co_await closingGuest;
    auto closingHub = hub->close();
    co_await closingHub;
}

void bareSealedLinks(benchmark::State& state) {
    const int links = int(state.range(0)) - 1;
    std::unique_ptr<HostSession> host =
        waitForTask(HostSession::start(QStringLiteral("1"), QStringLiteral("Host"), QStringLiteral("127.0.0.1")));
    const QString key = host->payload().sessionKey;
    for (auto _ : state) {
        auto done = std::make_shared<int>(0);
        std::vector<QCoro::Task<std::unique_ptr<WebSocketPeerLink>>> dials;
        for (int n = 0; n < links; ++n) dials.push_back(GuestSession::connect(host->payload()));
        for (auto& dial : dials) {
            std::unique_ptr<PeerLink> guestEnd = waitForTask(std::move(dial));
            runUntil([&] { return host->hasGuest(); });
            startTask(QStringLiteral("bench"), sealBoth(host->takeGuest(), std::move(guestEnd), key, done));
        }
        runUntil([&] { return *done == links; });
    }
}
BENCHMARK(bareSealedLinks)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int pingedGuests = 11;

void pingTick(benchmark::State& state) {
    // The guests come over in-memory links, so the host's relay registration is left waiting:
    // its calls to the service ran on the virtual clock the ticks move, and a tick's jump timed
    // every poll out before the service could answer, so the host registered again and again
    // ("Could not reach 127.0.0.1") and the ticks timed its retries.
    auto neverRegistered = std::make_shared<Completion<>>();
    VirtualTime time;
    SessionControllerSetup hostSetup = controllerSetup(QStringLiteral("Host"), QStringLiteral("dev-host"));
    hostSetup.relayHost = [neverRegistered](QString) { return waitingRegistration(neverRegistered); };
    auto host = std::make_unique<SessionController>(std::move(hostSetup));
    startTask(QStringLiteral("bench"), host->startHosting());
    runUntil([&] { return host->code().has_value(); });
    std::vector<std::unique_ptr<SessionController>> guests;
    for (int n = 0; n < pingedGuests; ++n) {
        SessionControllerSetup setup;
        setup.name = QStringLiteral("Guest");
        setup.deviceId = QStringLiteral("dev-%1").arg(n);
        setup.lanAddress = [] { return loopbackAddress(); };
        setup.contactsFile = oneContact;
        setup.lanConnect = [&host](SessionPayload, std::chrono::milliseconds) -> QCoro::Task<std::unique_ptr<PeerLink>> {
            auto [guestEnd, hubEnd] = test::MemoryPeerLink::pair();
            host->acceptGuest(std::move(hubEnd));
            co_return std::unique_ptr<PeerLink>(std::move(guestEnd));
        };
        guests.push_back(std::make_unique<SessionController>(std::move(setup)));
        startTask(QStringLiteral("bench"), guests.back()->joinSession(*host->code()));
        for (int pass = 0; pass < 4; ++pass) {
            time.advance(0ms);
            settleEventLoop();
        }
    }
    for (auto _ : state) {
        time.advance(Pinger::interval);  // one tick: every link pinged and answered
        settleEventLoop();
    }
    for (auto& guest : guests) guest->dispose();
    host->dispose();
    settleEventLoop();
}
BENCHMARK(pingTick)->Unit(benchmark::kMicrosecond);

void plainFrames(benchmark::State& state) {
    std::vector<std::unique_ptr<SecurePeerLink>> hubs, members;
    const QString key = SessionHandshake::newSessionKey();
    for (int n = 0; n < pingedGuests; ++n) {
        auto [hubEnd, memberEnd] = test::MemoryPeerLink::pair();
        auto hubTask = SecurePeerLink::asHub(std::move(hubEnd), key);
        auto memberTask = SecurePeerLink::asMember(std::move(memberEnd), key);
        hubs.push_back(waitForTask(std::move(hubTask)));
        members.push_back(waitForTask(std::move(memberTask)));
        members.back()->startReading();
    }
    for (auto _ : state) {
        for (auto& hub : hubs) hub->send(WireMessage::ping());
        settleEventLoop();
    }
}
BENCHMARK(plainFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    HostSession::bindAddress = QHostAddress(QHostAddress::LocalHost);
    QCoreApplication app(argc, argv);
    LocalService service;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    std::printf("\n");
    for (const char* count : {"3", "12"}) {
        const std::string join = std::string("joinToExchanging/") + count + "/real_time";
        const std::string bare = std::string("bareSealedLinks/") + count + "/real_time";
        if (t.count(join) && t.count(bare))
            printRatio(std::string(count) + " controllers joining", t[join] / 1e9, "as many bare sealed handshakes", t[bare] / 1e9);
    }
    if (t.count("pingTick") && t.count("plainFrames"))
        printRatio("a ping tick of 11 guests", t["pingTick"] / 1e9, "11 plain frames on sealed links", t["plainFrames"] / 1e9);
    return 0;
}
