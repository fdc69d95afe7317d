// Measures the sealed formats and the OpenSSL primitives under them, then prints for lock and
// unlock the ratio of our time to the sum of the primitive times the operation needs (the
// floor); the aim is to stay within 1.3 of it. A recipient's public key needs importing only
// once, so the floor's ECDH runs on an imported key; the import's own cost is printed apart.
// Each time is the least of three repetitions.
#include "bench_support.h"
#include "e2e/src/crypto.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <openssl/evp.h>
#include <string>
#include <vector>

using namespace velto;

namespace {

const LockSender& sender() {
    static const LockSender value{7, QStringLiteral("101"), DeviceKeyPair::generate()};
    return value;
}

PublicKeyMap devicesOf(int count) {
    PublicKeyMap devices;
    for (int i = 0; i < count; ++i) devices[QString::number(200 + i)] = DeviceKeyPair::generate().publicKey();
    return devices;
}

void lock(benchmark::State& state) {
    const PublicKeyMap devices = devicesOf(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(VeltoE2e::lockText(QStringLiteral("a short chat line"), devices, sender()));
}
BENCHMARK(lock)->Arg(1)->Arg(10)->Arg(250)->Unit(benchmark::kMicrosecond);

void unlock(benchmark::State& state) {
    const DeviceKeyPair phone = DeviceKeyPair::generate();
    const QString sealed = VeltoE2e::lockText(QStringLiteral("a short chat line"), {{"201", phone.publicKey()}}, sender());
    for (auto _ : state) benchmark::DoNotOptimize(VeltoE2e::unlock(sealed, QStringLiteral("201"), phone));
}
BENCHMARK(unlock)->Unit(benchmark::kMicrosecond);

void verifySender(benchmark::State& state) {
    const QString sealed = VeltoE2e::lockText(QStringLiteral("a short chat line"), devicesOf(2), sender());
    for (auto _ : state) benchmark::DoNotOptimize(VeltoE2e::verifySender(sealed, sender().pair.publicKey()));
}
BENCHMARK(verifySender)->Unit(benchmark::kMicrosecond);

void lockGroup(benchmark::State& state) {
    const NewGroupKey key = VeltoE2e::newGroupKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(VeltoE2e::lockGroup(QStringLiteral("a short chat line"), 55, key.key, key.keyId, sender()));
}
BENCHMARK(lockGroup)->Unit(benchmark::kMicrosecond);

void unlockGroup(benchmark::State& state) {
    const NewGroupKey key = VeltoE2e::newGroupKey();
    const QString sealed = VeltoE2e::lockGroup(QStringLiteral("a short chat line"), 55, key.key, key.keyId, sender());
    for (auto _ : state) benchmark::DoNotOptimize(VeltoE2e::unlockGroup(sealed, key.key));
}
BENCHMARK(unlockGroup)->Unit(benchmark::kMicrosecond);

void sealFile25MiB(benchmark::State& state) {
    const QByteArray file(25 * 1024 * 1024, 'f');
    for (auto _ : state) benchmark::DoNotOptimize(waitForTask(VeltoE2e::sealFile(file)));
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(sealFile25MiB)->Unit(benchmark::kMillisecond)->UseRealTime();  // the work runs on a worker thread

// The primitives, each alone, on keys already imported.
void primitiveKeygen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(crypto::generate());
}
BENCHMARK(primitiveKeygen)->Unit(benchmark::kMicrosecond);

void primitiveImportPublic(benchmark::State& state) {
    const QByteArray point = DeviceKeyPair::generate().publicKey();
    for (auto _ : state) benchmark::DoNotOptimize(crypto::importPublic(point));
}
BENCHMARK(primitiveImportPublic)->Unit(benchmark::kMicrosecond);

// OpenSSL's own: one derive context with its peer set, derived again and again.
void primitiveEcdh(benchmark::State& state) {
    crypto::Key own = crypto::generate();
    crypto::Key peer = crypto::importPublic(DeviceKeyPair::generate().publicKey());
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr);
    if (!ctx || EVP_PKEY_derive_init(ctx) != 1 || EVP_PKEY_derive_set_peer_ex(ctx, peer.get(), 0) != 1) {
        state.SkipWithError("no derive context");
        EVP_PKEY_CTX_free(ctx);
        return;
    }
    unsigned char secret[32];
    for (auto _ : state) {
        size_t length = sizeof secret;
        benchmark::DoNotOptimize(EVP_PKEY_derive(ctx, secret, &length));
    }
    EVP_PKEY_CTX_free(ctx);
}
BENCHMARK(primitiveEcdh)->Unit(benchmark::kMicrosecond);

// Ours, on keys already imported, for the line printed beside the floor.
void ourEcdh(benchmark::State& state) {
    crypto::Key own = crypto::generate();
    crypto::Key peer = crypto::importPublic(DeviceKeyPair::generate().publicKey());
    for (auto _ : state) benchmark::DoNotOptimize(crypto::ecdh(own.get(), peer.get()));
}
BENCHMARK(ourEcdh)->Unit(benchmark::kMicrosecond);

void primitiveHkdf(benchmark::State& state) {
    const QByteArray secret(32, 's'), salt(65, 'e'), info("velto-e2e wrap 1:201");
    for (auto _ : state) benchmark::DoNotOptimize(crypto::hkdf(secret, salt, info));
}
BENCHMARK(primitiveHkdf)->Unit(benchmark::kMicrosecond);

void primitiveGcmSeal32(benchmark::State& state) {
    const QByteArray key(32, 'k'), nonce(12, 'n'), plain(32, 'p'), aad("velto-e2e wrap 1:201");
    for (auto _ : state) benchmark::DoNotOptimize(crypto::gcmSeal(key, nonce, plain, aad));
}
BENCHMARK(primitiveGcmSeal32)->Unit(benchmark::kMicrosecond);

void primitiveGcmOpen32(benchmark::State& state) {
    const QByteArray key(32, 'k'), nonce(12, 'n'), aad("velto-e2e wrap 1:201");
    const QByteArray sealed = *crypto::gcmSeal(key, nonce, QByteArray(32, 'p'), aad);
    for (auto _ : state) benchmark::DoNotOptimize(crypto::gcmOpen(key, nonce, sealed, aad));
}
BENCHMARK(primitiveGcmOpen32)->Unit(benchmark::kMicrosecond);

void primitiveSign(benchmark::State& state) {
    crypto::Key key = crypto::generate();
    const QByteArray data(300, 'd');
    for (auto _ : state) benchmark::DoNotOptimize(crypto::sign(key.get(), data));
}
BENCHMARK(primitiveSign)->Unit(benchmark::kMicrosecond);

void primitiveVerify(benchmark::State& state) {
    const DeviceKeyPair pair = DeviceKeyPair::generate();
    crypto::Key key = crypto::importPublic(pair.publicKey());
    const QByteArray data(300, 'd');
    const QByteArray signature = VeltoE2e::sign(data, pair);
    for (auto _ : state) benchmark::DoNotOptimize(crypto::verify(key.get(), data, signature));
}
BENCHMARK(primitiveVerify)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's processor time per iteration (ns) for the ratios, the least of its
// repetitions: on a shared machine the wall time also counts the turns other programs take,
// and a repetition that other programs slowed (through the caches and the clock rate) would
// move an operation or a primitive on its own and with it the ratio.
class LeastTimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double each = run.cpu_accumulated_time * 1e9 / double(run.iterations);
            const auto [kept, added] = nanoseconds.emplace(run.benchmark_name(), each);
            if (!added) kept->second = std::min(kept->second, each);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    // Three repetitions of each unless the command line asks otherwise (a later flag wins).
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    arguments.insert(arguments.begin() + 1, repetitions);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    LeastTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    const double perDevice = t["primitiveEcdh"] + t["primitiveHkdf"] + t["primitiveGcmSeal32"];
    std::printf("\nagainst the sum of the OpenSSL primitives each operation needs (target <= 1.3):\n");
    for (int devices : {1, 10, 250}) {
        const std::string name = "lock/" + std::to_string(devices);
        if (!t.count(name)) continue;
        const double floor = t["primitiveKeygen"] + t["primitiveSign"] + t["primitiveGcmSeal32"] + devices * perDevice;
        printRatio(name, t[name] / 1e9, "its primitives", floor / 1e9);
    }
    // The throwaway key comes new with every text: unlocking imports it each time.
    if (t.count("unlock"))
        printRatio("unlock", t["unlock"] / 1e9, "its primitives",
                   (t["primitiveImportPublic"] + t["primitiveEcdh"] + t["primitiveHkdf"] + 2 * t["primitiveGcmOpen32"]) / 1e9);
    if (t.count("ourEcdh") && t["primitiveEcdh"] > 0)
        printRatio("ECDH on a kept key", t["ourEcdh"] / 1e9, "OpenSSL's derive on a kept context", t["primitiveEcdh"] / 1e9);
    std::printf("public key import: %.1f us (%.2f of an ECDH); in no lock floor, once in unlock's\n",
                t["primitiveImportPublic"] / 1000, t["primitiveImportPublic"] / t["primitiveEcdh"]);
    return 0;
}
