// Measures the media side of drafts kept in the account: hashing a 60 MiB draft file (read
// from disk through streaming SHA-256 on a worker thread) as a ratio to bare SHA-256 of the
// same bytes in memory, and the bytes read when the ten files of an unchanged draft are hashed
// a second time (the size cache should read none).
// Run by hand: `build/bench/create_cloud_bench`.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "create/src/create_cloud_media.h"
#include "ratio_reporter.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace velto;
using namespace std::chrono_literals;

namespace {

constexpr qint64 bigFile = 62'914'560;
constexpr int draftFiles = 10;

struct Scene {
    QTemporaryDir folder;
    QByteArray bytes = QByteArray(bigFile, 'x');
    ApiClient api{SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), 30s};
    CreateCloudMedia media{api, [] { return QString(); }};

    Scene() {
        for (qsizetype i = 0; i < bytes.size(); i += 4096) bytes[i] = char(i / 4096);
        write(QStringLiteral("big.mp4"), bytes);
        for (int n = 0; n < draftFiles; ++n) write(QStringLiteral("m%1.jpg").arg(n), QByteArray(200'000 + n, char('a' + n)));
    }
    void write(const QString& name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }
};

Scene& scene() {
    static Scene made;
    return made;
}

// Bytes this process has read through read calls so far ("rchar" of /proc/self/io).
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

void sha256InMemory(benchmark::State& state) {
    const QByteArray& bytes = scene().bytes;
    for (auto _ : state) benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

void hashDraftFile(benchmark::State& state) {
    Scene& on = scene();
    for (auto _ : state) {
        auto link = std::make_shared<CreateCloudLink>();  // no cache: the file is read each time
        benchmark::DoNotOptimize(waitForTask(on.media.hashOf(on.folder.path(), QStringLiteral("big.mp4"), link)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("sha256InMemory", sha256InMemory)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("hashDraftFile", hashDraftFile)->UseRealTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    if (t.count("sha256InMemory/real_time") && t.count("hashDraftFile/real_time") && t["sha256InMemory/real_time"] > 0)
        std::printf("\nhashing a 60 MiB draft file against SHA-256 in memory: %.2f (%.1f ms against %.1f ms; goal at most 1.3)\n",
                    t["hashDraftFile/real_time"] / t["sha256InMemory/real_time"], t["hashDraftFile/real_time"] / 1e6,
                    t["sha256InMemory/real_time"] / 1e6);

    Scene& on = scene();
    auto link = std::make_shared<CreateCloudLink>();
    for (int n = 0; n < draftFiles; ++n) {
        const QString name = QStringLiteral("m%1.jpg").arg(n);
        if (const std::optional<QString> hash = waitForTask(on.media.hashOf(on.folder.path(), name, link)))
            link->hashes.insert(name, *hash);
    }
    // Reading /proc/self/io counts itself: what one read of it costs is taken off.
    const qint64 idle = bytesRead();
    const qint64 before = bytesRead();
    const qint64 ownRead = before - idle;
    for (int n = 0; n < draftFiles; ++n)
        waitForTask(on.media.hashOf(on.folder.path(), QStringLiteral("m%1.jpg").arg(n), link));
    std::printf("bytes of media read when an unchanged %d-file draft is hashed again: %lld (goal 0)\n", draftFiles,
                static_cast<long long>(bytesRead() - before - ownRead));
    return 0;
}
