// Measures the media side of drafts kept in the account: hashing a 60 MiB draft file (read
// from disk through streaming SHA-256 on a worker thread) as a ratio to bare SHA-256 of the
// same bytes in memory, and the bytes read when the ten files of an unchanged draft are hashed
// a second time (the size cache should read none); a sync cycle over 500 local drafts, all or five
// of which the account already holds, against the local test service, as a ratio to loading the
// drafts' index, with the pushes it sent (goal: none); and a chat call during a 60 MiB media upload, as a
// ratio to the same call with no upload.
// Run by hand: `build/bench/create_cloud_bench`.
#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "create/src/create_cloud.h"
#include "create/src/create_cloud_media.h"
#include "create/src/create_cloud_wire.h"
#include "create/src/create_drafts.h"
#include "media/src/media_drafts.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <openssl/sha.h>
#include <vector>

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

// The floor: OpenSSL's SHA-256 of the bytes in memory, the fastest hash of them the machine has.
void sha256InMemory(benchmark::State& state) {
    const QByteArray& bytes = scene().bytes;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), digest);
        benchmark::DoNotOptimize(digest);
    }
}

// Qt's SHA-256 of the same bytes, the hash the draft file goes through: how much of the ratio
// is the hash's own.
void qtSha256InMemory(benchmark::State& state) {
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

constexpr int savedDrafts = 500;

// Runs the loop until `done` holds.
void spinUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    while (!done()) loop.processEvents(QEventLoop::WaitForMoreEvents, 5);
}

double fastest(std::vector<double> times) { return *std::min_element(times.begin(), times.end()); }

// One sync cycle over 500 local drafts, `inAccount` of which the account holds (saved, so none
// is pushed; the rest are empty and never sent), against loading the drafts' index. The cycle's
// list refresh reconciles the account's list with every link.
void syncCycle(int inAccount) {
    TestService service;
    if (!service.start()) return;
    QTemporaryDir home;
    Preferences prefs(home.filePath(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    VeltoAccount account(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    waitForTask(account.load());
    const DeviceAccount member = waitForTask(account.signUp(QStringLiteral("bench@example.com"), QStringLiteral("Bench"),
                                                            QStringLiteral("pw-bench"), QString(), QStringLiteral("bench")));
    ApiClient api(SharedHttp::client(), service.baseUrl(), 30s);
    waitForTask(api.post(QStringLiteral("/test/post-drafts/limits"), Json{{"userId", member.userId}, {"limit", savedDrafts + 10}}));
    MediaDrafts store(home.path());
    CreateDrafts drafts(store, home.path());
    waitForTask(drafts.load());
    for (int n = 0; n < savedDrafts; ++n) {
        CreateProject project(QStringLiteral("d%1").arg(n), QStringLiteral("Draft %1").arg(n));
        waitForTask(drafts.save(project));
    }
    spinUntil([&] {
        if (store.isWriting(CreateDrafts::indexKind, QStringLiteral("all"))) return false;
        for (const CreateDraftInfo& info : drafts.drafts())
            if (store.isWriting(CreateDrafts::projectKind, info.id)) return false;
        return true;
    });
    Json links = Json::object();
    ApiClient::PostOptions options;
    options.token = member.deviceToken;
    int held = 0;
    for (const CreateDraftInfo& info : drafts.drafts()) {
        if (held++ >= inAccount) break;
        const std::optional<CreateProject> project = waitForTask(drafts.open(info.id));
        if (!project) return;
        const auto stored = createWire::DraftStored::fromJson(waitForTask(api.post(createWire::draftsPath, createWire::draftBody(*project, {}), options)));
        if (!stored.id) return;
        links[info.id.toStdString()] =
            Json{{"server", *stored.id}, {"version", stored.version.value_or(1)}, {"synced", info.changed.toMSecsSinceEpoch()}};
    }
    KeptJson::write(prefs, KeptJson::accountKey(member.userId, CreateCloud::kKept), Json{{"links", links}});

    std::vector<double> loads, syncs;
    AppLifecycle lifecycle;
    service.clearRequests();
    for (int round = 0; round < 5; ++round) {
        MediaDrafts again(home.path());
        CreateDrafts fresh(again, home.path());
        QElapsedTimer clock;
        clock.start();
        waitForTask(fresh.load());
        loads.push_back(double(clock.nsecsElapsed()));

        CreateCloud cloud(drafts, account, prefs, lifecycle, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 30s));
        clock.restart();
        waitForTask(cloud.syncAll());
        spinUntil([&] { return cloud.idle(); });
        syncs.push_back(double(clock.nsecsElapsed()));
    }
    const auto pushes = std::count_if(service.requests().begin(), service.requests().end(), [](const LoggedRequest& request) {
        return request.path.startsWith(createWire::draftsPath) && (request.method == "POST" || request.method == "PUT");
    });
    std::printf("a sync cycle over %d local drafts, %d of them in the account, against loading their index: %.2f "
                "(%.2f ms against %.2f ms; goal at most 2), drafts left: %zu of %d, pushes sent: %lld (goal 0)\n",
                savedDrafts, inAccount, ratio(fastest(syncs), fastest(loads)), fastest(syncs) / 1e6, fastest(loads) / 1e6,
                drafts.drafts().size(), savedDrafts, static_cast<long long>(pushes));
}

QCoro::Task<> upload(CreateCloudMedia& media, QString folder, QString hash, CreateSent* outcome, bool* sent) {
    const CreateSendResult result = co_await media.sendFile(folder, QStringLiteral("big.mp4"), hash);
    *outcome = result.outcome;
    *sent = true;
}

// A chat call (the pins of a chat) timed alone, then while the 60 MiB draft file goes up to the
// local test service through the engine's own client.
void chatCallDuringUpload() {
    TestService service;
    if (!service.start()) return;
    QTemporaryDir home;
    Preferences prefs(home.filePath(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    VeltoAccount account(prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s));
    waitForTask(account.load());
    const DeviceAccount member = waitForTask(account.signUp(QStringLiteral("upload@example.com"), QStringLiteral("Upload"),
                                                            QStringLiteral("pw-upload"), QString(), QStringLiteral("upload")));
    ApiClient engine(SharedHttp::client(), service.baseUrl(), 30s);
    ApiClient chat(SharedHttp::client(), service.baseUrl(), 30s);
    CreateCloudMedia media(engine, [&] { return member.deviceToken; });
    Scene& on = scene();
    const std::optional<QString> hash =
        waitForTask(on.media.hashOf(on.folder.path(), QStringLiteral("big.mp4"), std::make_shared<CreateCloudLink>()));
    if (!hash) return;

    ApiClient::GetOptions options;
    options.token = member.deviceToken;
    options.query = {{QStringLiteral("with"), QStringLiteral("1")}};
    const auto timedCall = [&] {
        QElapsedTimer clock;
        clock.start();
        waitForTask(chat.get(QStringLiteral("/api/messages/pins"), options));
        return double(clock.nsecsElapsed());
    };
    std::vector<double> alone, during;
    for (int i = 0; i < 30; ++i) alone.push_back(timedCall());
    bool sent = false;
    CreateSent outcome = CreateSent::offline;
    startTask(QStringLiteral("bench upload"), upload(media, on.folder.path(), *hash, &outcome, &sent));
    while (!sent) during.push_back(timedCall());
    std::printf("a chat call during a 60 MiB media upload against the same call alone: %.2f (%.2f ms against %.2f ms, "
                "%zu calls during the upload; goal at most 1.5)%s\n",
                ratio(medianOf(during), medianOf(alone)), medianOf(during) / 1e6, medianOf(alone) / 1e6, during.size(),
                outcome == CreateSent::ok ? "" : " (the upload failed)");
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("sha256InMemory", sha256InMemory)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("qtSha256InMemory", qtSha256InMemory)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("hashDraftFile", hashDraftFile)->UseRealTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    std::printf("\nhashing a 60 MiB draft file (goal at most 1.3):\n");
    printRatio("the draft file hashed", t["hashDraftFile/real_time"] / 1e9, "OpenSSL SHA-256 in memory",
               t["sha256InMemory/real_time"] / 1e9);
    printRatio("the draft file hashed", t["hashDraftFile/real_time"] / 1e9, "Qt SHA-256 in memory",
               t["qtSha256InMemory/real_time"] / 1e9);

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
    syncCycle(savedDrafts);
    syncCycle(5);
    chatCallDuringUpload();
    return 0;
}
