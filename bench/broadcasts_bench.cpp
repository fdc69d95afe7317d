// Measures the posts service against floors measured in the same run, and prints each as a
// ratio: a refresh with 8, 40 and 200 mutual friends while every call is held 20 ms, against
// one friend's list fetched ceil(F/4) times in a row under the same delay, with the largest
// number of friend calls in flight at once; keeping and restoring 100, 1,000 and 5,000 posts of three items each against writing and
// reading the same JSON through the preferences store, 200 view reports on a 2,000-post feed (the
// UI loop's longest stall, against the same loop without reports, and the writes of the kept document), and the ring and badge tests of 300 member
// pictures against a 2,000-post feed against 300 hash look-ups; against the test service program,
// sending a post of nine 5 MB pictures and a 50 MB video against reading the same files and against one bare POST of their bytes (with
// the UI loop's longest stall), and fetching the 50 MB video through videoFile against a bare
// GET of it (with the peak memory each adds), and sending a post of ten 5 MB files to three
// people as chat messages, with the peak memory it adds against the files' total.
// Run by hand: `build/bench/broadcasts_bench`.
#include "bench_home.h"
#include "loop_stall.h"
#include "ratio_reporter.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/post_messages.h"

#include "account/src/services/friend_requests.h"
#include "account/src/services/kept_json.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/lane_client.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/account_book.h"
#include "routes/broadcast_book.h"
#include "service_process.h"
#include "test_service.h"
#include "wait_on_events.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "zavevid/src/velto_zavevid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QSet>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace velto;

namespace {

constexpr int kPictures = 300;
constexpr int kFeedPosts = 2000;

// Robin signed in against the in-process test service (or the test service program, which
// keeps its work on large uploads off this loop), with the services the posts stand on.
struct SignedIn {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<ServiceProcess> program;
    QString baseUrl;
    std::unique_ptr<VeltoAccount> account;
    AppLifecycle lifecycle;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<PhoneWaker> waker;
    std::unique_ptr<VeltoZavevid> friends;
    qint64 userId = 0;

    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), baseUrl, std::chrono::seconds(10));
    }
    template <typename T>
    static void finish(QCoro::Task<T> task, int limitMs = 30000) {
        bool done = false;
        auto run = [](QCoro::Task<T> work, bool& flag) -> QCoro::Task<> {
            try {
                co_await work;
            } catch (...) {
            }
            flag = true;
        };
        auto watching = run(std::move(task), done);
        // Woken by each event: QTest::qWaitFor sleeps 10 ms between its passes, and Qt's HTTP
        // thread takes an upload's body from this loop 16 KB at a time, so an upload waited out
        // one sleep for every 16 KB.
        if (!testing_support::waitOnEvents([&] { return done; }, std::chrono::milliseconds(limitMs)))
            std::fprintf(stderr, "a set-up call did not end\n");
    }
    explicit SignedIn(bool ownProcess = false) {
        if (ownProcess) {
            program = std::make_unique<ServiceProcess>(VELTO_TEST_SERVICE);
            if (!program->start()) std::fprintf(stderr, "the test service program did not start\n");
            baseUrl = program->baseUrl();
        } else {
            service.start();
            baseUrl = service.baseUrl();
        }
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        finish(account->load());
        finish(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
        userId = account->account() ? account->account()->userId : 0;
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        waker = std::make_unique<PhoneWaker>(*account, client());
        friends = std::make_unique<VeltoZavevid>(VeltoZavevid::Services{*account, *requests, *pins, *waker, lifecycle},
                                                 client(), dir.filePath("velto_zavevid.json"));
    }
    std::unique_ptr<Broadcasts> posts() {
        return std::make_unique<Broadcasts>(Broadcasts::Services{*account, *friends, prefs}, client());
    }
    QString keptKey() const { return KeptJson::accountKey(userId, Broadcasts::kKept); }
};

SignedIn& robin() {
    static SignedIn* shared = new SignedIn;
    return *shared;
}

Json postJson(int i, int authors) {
    Json items = Json::array();
    for (int item = 0; item < 3; ++item)
        items.push_back({{"type", item == 2 ? "video" : "image"},
                         {"mime", item == 2 ? "video/mp4" : "image/jpeg"},
                         {"bytes", 100000 + i * 7 + item},
                         {"url", "/api/statuses/" + std::to_string(i) + "/items/" + std::to_string(item)}});
    return {{"id", 1000000 + i},
            {"userId", 40 + i % authors},
            {"title", "Day " + std::to_string(i) + " at the lake"},
            {"text", "We swam out to the island and back, then sat in the sun until it was gone."},
            {"expiresAt", "2030-05-01T10:00:00.000Z"},
            {"createdAt", "2026-04-30T10:00:00.000Z"},
            {"items", items},
            {"audience", "zavevid"},
            {"viewed", i % 3 == 0}};
}

// The kept document with `count` posts in each of its four lists.
Json keptDocument(int count, int authors = kPictures) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(postJson(i, authors));
    return Json{{"mine", list}, {"feed", list}, {"saved", list}, {"passedOn", list}};
}

void floorReadWrite(benchmark::State& state) {
    SignedIn& at = robin();
    const Json document = keptDocument(int(state.range(0)));
    for (auto _ : state) {
        KeptJson::write(at.prefs, at.keptKey(), document);
        benchmark::DoNotOptimize(KeptJson::read(at.prefs, at.keptKey()));
        at.prefs.flush();  // the file written, as the keep's is
    }
}

void keepAndRestore(benchmark::State& state) {
    SignedIn& at = robin();
    KeptJson::write(at.prefs, at.keptKey(), keptDocument(int(state.range(0))));
    for (auto _ : state) {
        auto posts = at.posts();
        auto restoring = posts->restore();  // the preferences are synchronous: done at once
        posts->kept().keepNow();
        // The document is made on Qt's pool and the file written by the preferences' writer:
        // both are waited for.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        at.prefs.flush();
        benchmark::DoNotOptimize(posts->feed().size());
    }
}

// 200 view reports on a 2,000-post feed, one every 10 ms as a member flicks through it, until
// the last write of the kept document is made: the UI loop's longest stall and how many times
// the document was written. With the argument 0 the same loop runs without reports: the floor,
// what this machine's load alone holds the loop.
int viewWrites = -1;
double viewSeconds = 0;
double viewStall = 0;
double idleStall = -1;
void viewReports(benchmark::State& state) {
    const bool reporting = state.range(0) != 0;
    SignedIn& at = robin();
    Json feed = Json::array();
    for (int i = 0; i < kFeedPosts; ++i) feed.push_back(postJson(i, kPictures));
    KeptJson::write(at.prefs, at.keptKey(), Json{{"feed", feed}});
    double stall = 0;
    for (auto _ : state) {
        auto posts = at.posts();
        auto restoring = posts->restore();
        const QList<Broadcast> shown = posts->feed();
        int writes = 0;
        const QString key = at.keptKey();
        QObject::connect(&at.prefs, &Preferences::changed, posts.get(), [&](const QString& changed) { writes += changed == key; });
        std::vector<QCoro::Task<>> reports;
        const LoopTiming timing = timedOnTheLoop([&] {
            for (int i = 0; i < 200; ++i) {
                if (reporting) reports.push_back(posts->markViewed(shown[(i * 3 + 1) % shown.size()]));
                QTest::qWait(10);
            }
            QTest::qWait(int(std::chrono::milliseconds(Broadcasts::kKeepEvery).count()) + 100);
        });
        stall = std::max(stall, timing.longestStallMs);
        if (!reporting) continue;
        viewWrites = writes;
        viewSeconds = timing.seconds;
        // Every background write has landed before the next run or the figures.
        at.prefs.flush();
    }
    (reporting ? viewStall : idleStall) = stall;
    state.counters["stall_ms"] = stall;
    state.counters["writes"] = viewWrites;
}

void floorLookups(benchmark::State& state) {
    QHash<qint64, int> byAuthor;
    for (int i = 0; i < kFeedPosts; ++i) ++byAuthor[40 + i % kPictures];
    for (auto _ : state) {
        int marked = 0;
        for (qint64 id = 40; id < 40 + kPictures; ++id) marked += byAuthor.value(id) > 0;
        benchmark::DoNotOptimize(marked);
    }
}

void ringAndBadge(benchmark::State& state) {
    SignedIn& at = robin();
    KeptJson::write(at.prefs, at.keptKey(), keptDocument(kFeedPosts));
    auto posts = at.posts();
    auto restoring = posts->restore();
    for (auto _ : state) {
        int marked = 0;
        for (qint64 id = 40; id < 40 + kPictures; ++id) marked += posts->ringFor(id) + posts->badgeFor(id);
        benchmark::DoNotOptimize(marked);
    }
}

constexpr auto kCallDelay = std::chrono::milliseconds(20);

// Robin with `count` mutual friends, each with one post, on an in-process test service of its
// own, the friends list read. Counts the friend calls in flight while the service holds them.
struct WithFriends {
    SignedIn at;
    std::unique_ptr<Broadcasts> posts;
    qint64 oneFriend = 0;
    QSet<int> friendCallsOpen;
    int mostFriendCallsAtOnce = 0;

    explicit WithFriends(int count) {
        AccountBook& book = *AccountBook::of(at.service);
        for (int i = 0; i < count; ++i) {
            BookAccount& made = book.create();
            made.handle = QStringLiteral("friend%1").arg(i);
            const QString token = book.signInDevice(made, QStringLiteral("bench-device-%1").arg(i)).token;
            ask(token, at.userId);
            ask(at.account->account()->deviceToken, made.userId);
            broadcast_book::add(at.service, made.userId, Json{{"title", "post " + std::to_string(i)}, {"audience", "zavevid"}});
            if (!oneFriend) oneFriend = made.userId;
        }
        SignedIn::finish(at.friends->refresh(true));
        posts = at.posts();
        QObject::connect(&at.service, &TestService::requestLogged, [this](int index) {
            if (!isFriendCall(index)) return;
            friendCallsOpen.insert(index);
            mostFriendCallsAtOnce = std::max(mostFriendCallsAtOnce, int(friendCallsOpen.size()));
        });
        QObject::connect(&at.service, &TestService::requestAnswered, [this](int index) { friendCallsOpen.remove(index); });
        for (const char* path : {"/api/statuses/:list", "/api/users/:id/statuses"})
            at.service.injectFault("GET", path, ServiceFault::delayed(kCallDelay));
    }
    bool isFriendCall(int index) const {
        const QString path = at.service.requests().value(index).path;
        return path.startsWith("/api/users/") && path.endsWith("/statuses");
    }
    void ask(const QString& token, qint64 to) {
        ApiClient::PostOptions options;
        options.token = token;
        auto api = at.client();
        SignedIn::finish(api->post("/api/friendrequests", Json{{"userId", to}}, options));
    }
};

std::map<int, WithFriends*> withFriends;
WithFriends& friendsOfRobin(int count) {
    if (!withFriends.count(count)) withFriends[count] = new WithFriends(count);
    return *withFriends[count];
}

void floorDelayedCalls(benchmark::State& state) {
    WithFriends& at = friendsOfRobin(int(state.range(0)));
    const int calls = (int(state.range(0)) + 3) / 4;
    auto api = at.at.client();
    ApiClient::GetOptions options;
    options.token = at.at.account->account()->deviceToken;
    const QString path = QStringLiteral("/api/users/%1/statuses").arg(at.oneFriend);
    for (auto _ : state)
        for (int i = 0; i < calls; ++i) SignedIn::finish(api->get(path, options));
}

void refreshWithFriends(benchmark::State& state) {
    WithFriends& at = friendsOfRobin(int(state.range(0)));
    for (auto _ : state) SignedIn::finish(at.posts->refresh());
    if (at.posts->feed().size() != state.range(0)) state.SkipWithError("the feed does not hold every friend's post");
}

// The peak resident memory since the last reset, in MB; the reset starts a new peak.
double peakMegabytes() { return processStatusKilobytes("VmHWM") / 1024.0; }
void resetPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Robin with a post of nine 5 MB pictures and a 50 MB video on the test service program.
struct Uploads {
    SignedIn at{true};
    std::unique_ptr<Broadcasts> posts = at.posts();
    NewBroadcast draft;
    std::map<std::string, double> peaks;

    Uploads() {
        QImage noise(1400, 1000, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, QRandomGenerator::global()->generate());
        for (int i = 0; i < 9; ++i) {
            const QString path = at.dir.filePath(QStringLiteral("picture%1.jpg").arg(i));
            noise.save(path, "JPEG", 100);
            draft.files.append(path);
        }
        const QString video = at.dir.filePath("video.mp4");
        QFile file(video);
        file.open(QIODevice::WriteOnly);
        QByteArray piece(1 << 20, 'v');
        for (int mb = 0; mb < 50; ++mb) file.write(piece);
        file.close();
        draft.files.append(video);
    }
    // The post as the service lists it, once posted; none when posting failed.
    std::optional<Broadcast> posted() {
        if (posts->mine().isEmpty()) SignedIn::finish(posts->post(draft), kUploadWaitMs);
        if (posts->mine().isEmpty()) return std::nullopt;
        return posts->mine().first();
    }
    static constexpr int kUploadWaitMs = 300000;
};

// Made by the first upload benchmark that runs.
Uploads* madeUploads = nullptr;
Uploads& uploads() {
    if (!madeUploads) madeUploads = new Uploads;
    return *madeUploads;
}

void floorReadFiles(benchmark::State& state) {
    Uploads& at = uploads();
    for (auto _ : state)
        for (const QString& path : at.draft.files) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        }
}

// The same bytes as the post's files in one bare POST to the same service program, written at
// once by a client that sets no delay on its socket, as curl does.
void floorBarePost(benchmark::State& state) {
    Uploads& at = uploads();
    QByteArray body;
    for (const QString& path : at.draft.files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        body += file.readAll();
    }
    const QUrl address(at.at.baseUrl);
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(address.port()));
        if (!socket.waitForConnected(10000)) {
            state.SkipWithError("no connection to the service");
            return;
        }
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.write("POST /bench/bare HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                     "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        socket.write(body);
        QByteArray answer;
        testing_support::waitOnEvents([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        }, std::chrono::milliseconds(Uploads::kUploadWaitMs));
        if (!answer.startsWith("HTTP/1.1 ")) state.SkipWithError("the service did not answer the bare POST");
    }
}

void postLargeFiles(benchmark::State& state) {
    Uploads& at = uploads();
    double stall = 0;
    for (auto _ : state)
        stall = std::max(stall, timedOnTheLoop([&] { SignedIn::finish(at.posts->post(at.draft), Uploads::kUploadWaitMs); })
                                    .longestStallMs);
    state.counters["stall_ms"] = stall;
}

void floorBareGet(benchmark::State& state) {
    Uploads& at = uploads();
    const std::optional<Broadcast> post = at.posted();
    if (!post || post->items.isEmpty()) {
        state.SkipWithError("the post was not made");
        return;
    }
    const BroadcastMedia video = post->items.last();
    HttpHeaders headers{{"Authorization", "Bearer " + at.at.account->account()->deviceToken}};
    resetPeak();
    const double before = peakMegabytes();
    for (auto _ : state) {
        auto get = [](QUrl url, HttpHeaders headers) -> QCoro::Task<> {
            auto sending = SharedHttp::client().get(url, headers);
            std::unique_ptr<LaneStream> stream = co_await sending;
            benchmark::DoNotOptimize(co_await stream->readAll());
        };
        SignedIn::finish(get(QUrl(video.url), headers), Uploads::kUploadWaitMs);
    }
    at.peaks["floorBareGet"] = peakMegabytes() - before;
}

// The download's floor: the same video through a bare QNetworkAccessManager GET, each chunk
// written to a file as it comes, as a download to a file is done with nothing else around it.
void floorBareGetToFile(benchmark::State& state) {
    Uploads& at = uploads();
    const std::optional<Broadcast> post = at.posted();
    if (!post || post->items.isEmpty()) {
        state.SkipWithError("the post was not made");
        return;
    }
    QNetworkRequest request{QUrl(post->items.last().url)};
    request.setRawHeader("Authorization", ("Bearer " + at.at.account->account()->deviceToken).toUtf8());
    QNetworkAccessManager manager;
    QTemporaryDir folder;
    resetPeak();
    const double before = peakMegabytes();
    for (auto _ : state) {
        QFile file(folder.filePath(QStringLiteral("video")));
        file.open(QIODevice::WriteOnly);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { file.write(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        file.write(reply->readAll());
        if (reply->error() != QNetworkReply::NoError) state.SkipWithError("the bare GET failed");
        reply->deleteLater();
        file.close();
        file.remove();
    }
    at.peaks["floorBareGetToFile"] = peakMegabytes() - before;
}

void videoFileDownload(benchmark::State& state) {
    Uploads& at = uploads();
    const std::optional<Broadcast> made = at.posted();
    if (!made || made->items.isEmpty()) {
        state.SkipWithError("the post was not made");
        return;
    }
    const Broadcast post = *made;
    const int index = int(post.items.size()) - 1;
    resetPeak();
    const double before = peakMegabytes();
    for (auto _ : state) {
        QDir(BroadcastMediaFiles::folder()).removeRecursively();
        SignedIn::finish(at.posts->media().videoFile(post, index), Uploads::kUploadWaitMs);
    }
    at.peaks["videoFileDownload"] = peakMegabytes() - before;
}

// Bodies go as they are: the service here stands for the far side and opens nothing.
class PlainKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64> = std::nullopt) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

constexpr int kMessageFiles = 10;
constexpr qint64 kMessageFileBytes = 5 << 20;
double messagesPeak = -1;

// Ten 5 MB files sent to three people through the chat engine, on the test service program so
// that what the service keeps is not counted here; each call may take as long as an upload.
void postAsMessages(benchmark::State& state) {
    SignedIn at(true);
    PlainKeys keys;
    VeltoChat::Setup setup;
    setup.account = [&at] { return at.account->account(); };
    setup.storePath = at.dir.filePath("velto_chat.json");
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), at.baseUrl, std::chrono::milliseconds(Uploads::kUploadWaitMs));
    setup.keys = &keys;
    VeltoChat chat(std::move(setup));
    chat.fileLocks = [](QString, qint64) -> QCoro::Task<bool> { co_return false; };
    QStringList files;
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i) block[i] = char(i * 31 % 251);
    for (int i = 0; i < kMessageFiles; ++i) {
        files.append(at.dir.filePath(QStringLiteral("clip%1.mp4").arg(i)));
        QFile file(files.last());
        file.open(QIODevice::WriteOnly);
        for (qint64 written = 0; written < kMessageFileBytes; written += block.size()) file.write(block);
    }
    const QList<qint64> people{at.userId + 101, at.userId + 102, at.userId + 103};
    PostMessageServices services{chat};
    resetPeak();
    const double before = peakMegabytes();
    for (auto _ : state) {
        PostMessagesResult result;
        auto send = [](PostMessageServices with, QStringList paths, QList<qint64> to, PostMessagesResult& into) -> QCoro::Task<> {
            auto sending = sendPostAsMessages(std::move(with), std::move(paths), std::move(to), "at the lake", "Day one");
            into = co_await sending;
        };
        SignedIn::finish(send(services, files, people, result), Uploads::kUploadWaitMs);
        if (result.sent.size() != people.size()) {
            std::fprintf(stderr, "%s\n", qPrintable(result.words()));
            state.SkipWithError("not every person got the post");
        }
    }
    messagesPeak = peakMegabytes() - before;
}

// Keeps each benchmark's mean processor time per iteration (ns) for the ratios.
}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const int count : {100, 1000, 5000}) {
        // Wall time: the keep's document is made on Qt's pool and written by the preferences'
        // writer, which the main thread's processor time leaves out.
        benchmark::RegisterBenchmark("floorReadWrite", floorReadWrite)->Arg(count)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("keepAndRestore", keepAndRestore)->Arg(count)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    for (const int count : {8, 40, 200}) {
        benchmark::RegisterBenchmark("floorDelayedCalls", floorDelayedCalls)->Arg(count)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("refreshWithFriends", refreshWithFriends)->Arg(count)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("viewReports", viewReports)->Arg(0)->Arg(1)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorLookups", floorLookups)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ringAndBadge", ringAndBadge)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floorReadFiles", floorReadFiles)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorBarePost", floorBarePost)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("postLargeFiles", postLargeFiles)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorBareGet", floorBareGet)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floorBareGetToFile", floorBareGetToFile)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("videoFileDownload", videoFileDownload)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("postAsMessages", postAsMessages)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    auto ratio = [&](const std::string& name, const std::string& floor) {
        if (t.count(name) && t.count(floor) && t[floor] > 0) printRatio(name, t[name] / 1e9, floor, t[floor] / 1e9);
    };
    std::printf("\nratio to the floor measured in this run:\n");
    for (const char* count : {"8", "40", "200"})
        ratio(std::string("refreshWithFriends/") + count + "/real_time", std::string("floorDelayedCalls/") + count + "/real_time");
    for (const auto& [count, at] : withFriends)
        std::printf("  friend calls in flight at once with %d friends: at most %d\n", count, at->mostFriendCallsAtOnce);
    for (const char* count : {"100", "1000", "5000"})
        ratio(std::string("keepAndRestore/") + count + "/real_time", std::string("floorReadWrite/") + count + "/real_time");
    if (viewWrites >= 0)
        std::printf("  200 view reports on a 2,000-post feed: %d writes of the kept document in %.1f s (goal: at most "
                    "one per 2 s), the UI loop held at most %.1f ms (goal: one frame, 16.7 ms; the same loop without "
                    "reports: %.1f ms)\n",
                    viewWrites, viewSeconds, viewStall, idleStall);
    ratio("ringAndBadge", "floorLookups");
    ratio("postLargeFiles/iterations:1/real_time", "floorReadFiles/iterations:1/real_time");
    ratio("postLargeFiles/iterations:1/real_time", "floorBarePost/iterations:3/real_time");
    ratio("videoFileDownload/iterations:3/real_time", "floorBareGetToFile/iterations:3/real_time");
    // A control: the same GET through the program's own client into memory.
    ratio("videoFileDownload/iterations:3/real_time", "floorBareGet/iterations:3/real_time");
    if (madeUploads)
        for (const auto& [name, megabytes] : madeUploads->peaks) std::printf("  peak memory added by %-18s %6.1f MB\n", name.c_str(), megabytes);
    // Its test service program stops with it.
    delete madeUploads;
    if (messagesPeak >= 0) {
        const double total = double(kMessageFiles * kMessageFileBytes) / (1 << 20);
        std::printf("  peak memory added by postAsMessages     %6.1f MB against the files' %.0f MB: %.2f\n", messagesPeak,
                    total, messagesPeak / total);
    }
    return 0;
}
