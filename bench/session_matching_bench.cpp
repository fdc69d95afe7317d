// Measures the contact comparison of a session, each against a floor measured in the same run:
// the digests of 10,000 numbers against bare SHA-256 of the same bytes; a comparison from
// nothing of 10,000 own digests with 11 peers of 10,000 each against building the 11 hash sets;
// the handling of one digest frame by a host with 11 such guests against that comparison alone;
// and 12 controllers with 10,000 contacts each going from joinSession to live on loopback
// WebSockets against the same session with one contact each, without and with everyone sharing
// their contacts' names. Prints the five ratios, and the time to live for 3, 6 and 12 devices.
#include "local_service.h"
#include "ratio_reporter.h"
#include "session_share/src/services/contact_hasher.h"
#include "session_share/src/services/contact_matcher.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/services/transport/host_session.h"
#include "session_share/src/services/transport/secure_peer_link.h"
#include "tests/support/first_comparison.h"
#include "tests/support/memory_peer_link.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace velto;

namespace {

constexpr int contactCount = 10000;
constexpr int peerCount = 11;

void runUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Person k holds the numbers from k * 1000 on, so neighbours share most of theirs.
QStringList numbersOf(int person, int count = contactCount) {
    QStringList numbers;
    numbers.reserve(count);
    for (int n = 0; n < count; ++n) numbers.append(QStringLiteral("+1555%1").arg(person * 1000 + n, 7, 10, QChar(u'0')));
    return numbers;
}

QString vcardOf(int person, int count) {
    QString text;
    int n = 0;
    for (const QString& number : numbersOf(person, count))
        text += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Person %1\nTEL:%2\nEND:VCARD\n").arg(n++).arg(number);
    return text;
}

QList<ContactEntry> entriesOf(const QStringList& numbers) {
    QList<ContactEntry> entries;
    int n = 0;
    for (const QString& number : numbers)
        entries.append(ContactEntry{.id = QString::number(n), .name = QStringLiteral("Person %1").arg(n++),
                                    .numbers = {number}, .photo = {}, .info = {}});
    return entries;
}

const QByteArray& salt() {
    static const QByteArray bytes = ContactHasher::newSalt();
    return bytes;
}

void sha256Floor(benchmark::State& state) {
    const QStringList numbers = numbersOf(0);
    for (auto _ : state)
        for (const QString& number : numbers) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(salt());
            hash.addData(number.toUtf8());
            benchmark::DoNotOptimize(hash.result());
        }
}
BENCHMARK(sha256Floor)->Unit(benchmark::kMillisecond);

void digestAll(benchmark::State& state) {
    const QStringList numbers = numbersOf(0);
    const ContactHasher hasher(salt());
    for (auto _ : state) benchmark::DoNotOptimize(hasher.digestAll(numbers));
}
BENCHMARK(digestAll)->Unit(benchmark::kMillisecond);

// The own side and the peers' digest lists of one comparison.
struct Comparison {
    ContactHasher hasher{salt()};
    ContactOwners owners;
    OwnDigests own;
    std::vector<QStringList> peerLists;

    Comparison() {
        // In display order, as the contact list keeps them.
        QList<ContactEntry> entries = entriesOf(numbersOf(0));
        ContactEntry::sortForDisplay(entries);
        QStringList numbers;
        for (const ContactEntry& entry : entries) {
            owners.insert(entry.numbers[0], entry);
            numbers.append(entry.numbers[0]);
        }
        own = hasher.digestAll(numbers);
        for (int p = 1; p <= peerCount; ++p) {
            QStringList digests;
            for (const auto& [digest, number] : hasher.digestAll(numbersOf(p))) digests.append(digest);
            peerLists.push_back(digests);
        }
    }

    QList<QSet<QString>> sets() const {
        QList<QSet<QString>> sets;
        for (const QStringList& list : peerLists) sets.append(QSet<QString>(list.begin(), list.end()));
        return sets;
    }
};

const Comparison& comparison() {
    static const Comparison shared;
    return shared;
}

void buildPeerSets(benchmark::State& state) {
    const Comparison& c = comparison();
    for (auto _ : state) benchmark::DoNotOptimize(c.sets());
}
BENCHMARK(buildPeerSets)->Unit(benchmark::kMillisecond);

// As a session's first comparison: the own index, each peer's digests and (no) labels looked up
// by own digest, and the rows.
void compareFromNothing(benchmark::State& state) {
    const Comparison& c = comparison();
    const QList<QSet<QString>> sets = c.sets();
    for (auto _ : state) benchmark::DoNotOptimize(test::compareFromNothing(c.own, c.owners, sets).mutual);
}
BENCHMARK(compareFromNothing)->Unit(benchmark::kMillisecond);

QCoro::Task<bool> fillWith(VCardContactsRepository& source, QString text) {
    source.usePickedText(std::move(text));
    co_return true;
}

QCoro::Task<std::optional<QString>> loopbackAddress() { co_return QStringLiteral("127.0.0.1"); }

std::unique_ptr<SessionController> controller(const QString& name, const QString& device, QString card,
                                              bool shareNames = false) {
    SessionControllerSetup setup;
    setup.name = name;
    setup.deviceId = device;
    setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
    setup.lanAddress = [] { return loopbackAddress(); };
    setup.contactsFile = [card](VCardContactsRepository& source) { return fillWith(source, card); };
    auto made = std::make_unique<SessionController>(std::move(setup));
    made->setShareNames(shareNames);
    return made;
}

// A host with 10,000 contacts and 11 guests of 10,000 digests each on in-memory links; each
// round one guest sends a small digest frame and the host compares everything again.
void digestFrame(benchmark::State& state) {
    auto host = controller(QStringLiteral("Host"), QStringLiteral("dev-host"), vcardOf(0, contactCount));
    startTask(QStringLiteral("bench"), host->startHosting());
    runUntil([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); });
    const ContactHasher hasher(ContactHasher::decodeSalt(host->code()->salt));
    std::vector<std::unique_ptr<SecurePeerLink>> guests;
    for (int p = 1; p <= peerCount; ++p) {
        auto [guestEnd, hubEnd] = test::MemoryPeerLink::pair();
        host->acceptGuest(std::move(hubEnd));
        guests.push_back(waitForTask(SecurePeerLink::asMember(std::move(guestEnd), host->code()->sessionKey)));
        guests.back()->startReading();
        guests.back()->send(WireMessage::hello(host->code()->token, QStringLiteral("Guest"), false, false,
                                               QStringLiteral("dev-%1").arg(p)));
        QStringList digests;
        for (const auto& [digest, number] : hasher.digestAll(numbersOf(p))) digests.append(digest);
        guests.back()->send(WireMessage::digest(digests, QString()));
    }
    runUntil([&] { return host->contacts().result() && host->contacts().result()->peers.size() == peerCount; });
    settleEventLoop();  // the digests the host passed between the guests
    int changes = 0;
    QObject::connect(host.get(), &SessionController::changed, [&] { ++changes; });
    const WireMessage small = WireMessage::digest({hasher.digest(numbersOf(0, 1)[0])}, QString());
    for (auto _ : state) {
        const int before = changes;
        guests.back()->send(small);
        runUntil([&] { return changes > before; });
    }
    for (auto& guest : guests) waitForTask(guest->close());
    host->dispose();
    settleEventLoop();
}
BENCHMARK(digestFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0) contacts each; range(1) 1: everyone shares their contacts' names, so each join also
// brings labels frames of as many names; range(2) devices, the host among them.
void toLive(benchmark::State& state) {
    const int contacts = int(state.range(0));
    const bool shareNames = state.range(1) != 0;
    const int guests = int(state.range(2)) - 1;
    std::vector<QString> cards;
    for (int p = 0; p <= guests; ++p) cards.push_back(vcardOf(p, contacts));
    for (auto _ : state) {
        state.PauseTiming();
        auto host = controller(QStringLiteral("Host"), QStringLiteral("dev-host"), cards[0], shareNames);
        startTask(QStringLiteral("bench"), host->startHosting());
        runUntil([&] { return host->detailText() == QStringLiteral("Waiting for someone to scan"); });
        std::vector<std::unique_ptr<SessionController>> joined;
        for (int p = 1; p <= guests; ++p)
            joined.push_back(controller(QStringLiteral("Guest"), QStringLiteral("dev-%1").arg(p), cards[p], shareNames));
        state.ResumeTiming();
        for (auto& guest : joined) startTask(QStringLiteral("bench"), guest->joinSession(*host->code()));
        runUntil([&] {
            if (!host->contacts().result() || host->contacts().result()->peers.size() != guests) return false;
            for (auto& guest : joined)
                if (!guest->contacts().result() || guest->contacts().result()->peers.size() != guests) return false;
            return true;
        });
        state.PauseTiming();
        for (auto& guest : joined) guest->dispose();
        host->dispose();
        joined.clear();
        host.reset();
        settleEventLoop();
        state.ResumeTiming();
    }
}
BENCHMARK(toLive)
    ->Args({1, 0, 12})
    ->Args({1, 1, 12})
    ->ArgsProduct({{contactCount}, {0, 1}, {3, 6, 12}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

std::string toLiveKey(int contacts, bool names, int devices) {
    return "toLive/" + std::to_string(contacts) + (names ? "/1/" : "/0/") + std::to_string(devices) +
           "/iterations:3/real_time";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LocalService service;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    std::printf("\nratios:\n");
    auto print = [&](const char* label, const std::string& value, const std::string& floor) {
        if (t.count(value) && t.count(floor)) std::printf("  %s: %.2f\n", label, ratio(t[value], t[floor]));
    };
    print("digests of 10,000 numbers / bare SHA-256", "digestAll", "sha256Floor");
    print("a comparison from nothing with 11 peers / building their sets", "compareFromNothing", "buildPeerSets");
    print("one digest frame handled / a comparison from nothing", "digestFrame/real_time", "compareFromNothing");
    print("12 devices to live, 10,000 contacts / one contact", toLiveKey(contactCount, false, 12), toLiveKey(1, false, 12));
    print("12 devices to live sharing names, 10,000 contacts / one contact", toLiveKey(contactCount, true, 12),
          toLiveKey(1, true, 12));
    // How the time grows with the devices in the session.
    for (const bool names : {false, true})
        for (const int devices : {3, 6, 12})
            if (const std::string key = toLiveKey(contactCount, names, devices); t.count(key))
                std::printf("  %d devices to live%s: %.0f ms%s\n", devices, names ? " sharing names" : "", t[key] / 1e6,
                            devices == 12 ? " (goal: 3,000 ms)" : "");
    if (t.count("digestFrame/real_time"))
        std::printf("  one digest frame handled: %.2f ms (goal: one frame, 16 ms)\n", t["digestFrame/real_time"] / 1e6);
    return 0;
}
