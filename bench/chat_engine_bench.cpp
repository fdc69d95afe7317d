// Measures the chat engine's store with 1,000,000 lines in 2,000 conversations: a full save
// (every conversation encoded again), a save after one changed conversation, the load of the
// first start, and the longest stall of the UI loop while a save or the load runs, against the
// conversations' texts parsed side by side by the plain JSON parser (the whole file parsed on one
// thread beside it, as a control), a bare write of the same file's bytes, and the stalls of an
// idle loop (what the machine's other work costs the loop), in the same run. Targets: load and
// save within 2 s, no stall above 16 ms, and the save after one new line costing in proportion
// to that one conversation, not to the store: encoding it alone, and writing the file's bytes,
// which one file always needs (the bare write). Then a backlog of 1,000 sealed messages in one
// poll answer, from the answer until every line is applied, against the pure cost of opening
// them in the same run; target: under 2.5 times that cost.
#include "loop_stall.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "e2e/src/velto_e2e.h"
#include "api_client/src/shared_http.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace velto;

namespace {

constexpr int chats = 2000;
constexpr int linesPerChat = 500;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString storePath() { return QDir(folder().path()).filePath(QStringLiteral("velto_chat.json")); }

std::unique_ptr<VeltoChat> engine() {
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
    setup.storePath = storePath();
    return std::make_unique<VeltoChat>(std::move(setup));
}

ChatLine lineOf(int chat, int index) {
    ChatLine line;
    const qint64 serverId = qint64(chat) * linesPerChat + index + 1;
    line.fromMe = index % 3 == 0;
    line.id = (line.fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(serverId);
    line.text = QStringLiteral("A chat line of an ordinary length, number %1 of this chat").arg(index);
    line.at = Timestamp::fromMillis(1704067200000 + serverId * 1000);
    line.serverId = serverId;
    line.readAt = line.at.plusSeconds(30);
    if (line.fromMe) line.deliveredAt = line.at.plusSeconds(2);
    return line;
}

// The engine with every conversation filled, through its public operations.
std::unique_ptr<VeltoChat> filledEngine() {
    auto chat = engine();
    for (int c = 0; c < chats; ++c) {
        const qint64 friendId = 1000 + c;
        chat->conversationWith(friendId);
        std::vector<ChatLine> lines;
        lines.reserve(linesPerChat);
        for (int i = 0; i < linesPerChat; ++i) lines.push_back(lineOf(c, i));
        chat->updateConversation(Conversation::keyFor(friendId), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
    }
    return chat;
}

// An engine going frees its million lines partly elsewhere: finished store tasks on the thread
// pool and their deferred deletes hold the last shares of what they read and wrote. Both end here,
// before the next timed work, so that its loop stalls are its own.
void drop(std::unique_ptr<VeltoChat>& chat) {
    chat.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double longestStallMs = 0;
double longestLoadStallMs = 0;
// Each subject's runs in milliseconds, by benchmark, for the figures printed at the end.
std::map<std::string, std::vector<double>> runsMs;

double medianMs(const std::string& name) {
    std::vector<double> runs = runsMs[name];
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

void keepRun(benchmark::State& state, const char* name, double seconds) {
    runsMs[name].push_back(seconds * 1000);
    state.SetIterationTime(seconds);
}
double backlogSeconds = 0;
double openingSeconds = 0;

// Saves on the UI loop and keeps the loop's longest stall.
double timedSave(VeltoChat& chat) {
    const LoopTiming timing = timedOnTheLoop([&] { waitForTask(chat.store().keepNow()); });
    longestStallMs = std::max(longestStallMs, timing.longestStallMs);
    return timing.seconds;
}

void saveAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = filledEngine();  // nothing encoded yet
        state.ResumeTiming();
        keepRun(state, "saveAll", timedSave(*chat));
        state.PauseTiming();
        drop(chat);
        state.ResumeTiming();
    }
}
BENCHMARK(saveAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void saveOneChanged(benchmark::State& state) {
    auto chat = filledEngine();
    waitForTask(chat->store().keepNow());
    int round = 0;
    for (auto _ : state) {
        chat->addLine(Conversation::keyFor(1000), lineOf(0, linesPerChat + round++));
        keepRun(state, "saveOneChanged", timedSave(*chat));
        // What the save had to encode: the changed conversation alone.
        QElapsedTimer took;
        took.start();
        benchmark::DoNotOptimize(ChatStore::encode(*chat->conversation(Conversation::keyFor(1000))));
        runsMs["encodeOne"].push_back(took.nsecsElapsed() / 1e6);
    }
    drop(chat);
}
BENCHMARK(saveOneChanged)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void load(benchmark::State& state) {
    {
        auto chat = filledEngine();
        waitForTask(chat->store().keepNow());
        drop(chat);
    }
    for (auto _ : state) {
        auto chat = engine();
        // The first start reads the store; no token, so no sync.
        const LoopTiming timing = timedOnTheLoop([&] { waitForTask(chat->start()); });
        longestLoadStallMs = std::max(longestLoadStallMs, timing.longestStallMs);
        keepRun(state, "load", timing.seconds);
        if (chat->conversations().size() != chats) state.SkipWithError("the store did not read back");
        state.PauseTiming();
        drop(chat);
        state.ResumeTiming();
    }
}
BENCHMARK(load)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor of the stalls: the UI loop with nothing to do for about as long as a save or the load
// takes, in the same run, stalled only by what the rest of the machine does.
double idleStallMs = 0;

void idleLoop(benchmark::State& state) {
    for (auto _ : state) {
        const LoopTiming timing = timedOnTheLoop([] {
            QEventLoop loop;
            const Timer end = Timer::singleShot(std::chrono::milliseconds(1000), [&] { loop.quit(); });
            loop.exec();
        });
        idleStallMs = std::max(idleStallMs, timing.longestStallMs);
        keepRun(state, "idleLoop", timing.seconds);
    }
}
BENCHMARK(idleLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The floors: the stored file's bytes parsed as one JSON value, and written to a file of their own.
QByteArray storedBytes() {
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void bareParse(benchmark::State& state) {
    const QByteArray bytes = storedBytes();
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        std::optional<Json> parsed = json::parse(bytes);
        keepRun(state, "bareParse", took.nsecsElapsed() / 1e9);
        if (!parsed) state.SkipWithError("the store is not JSON");
    }
}
BENCHMARK(bareParse)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The load's plainest floor: the conversations' texts, cut apart before the timing, parsed side
// by side by the plain parser on as many threads as the store reads with (one fewer than the
// machine's cores).
void bareParseSideBySide(benchmark::State& state) {
    std::vector<QByteArray> texts;
    {
        const std::optional<Json> whole = json::parse(storedBytes());
        if (!whole || !whole->contains("conversations")) return state.SkipWithError("the store has no conversations");
        for (const Json& conversation : (*whole)["conversations"]) texts.push_back(QByteArray::fromStdString(conversation.dump()));
    }
    const int threads = std::max(1, QThread::idealThreadCount() - 1);
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::atomic<bool> broken{false};
        QElapsedTimer took;
        took.start();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (size_t i = next++; i < texts.size(); i = next++)
                    if (!json::parse(texts[i])) broken = true;
            });
        for (std::thread& thread : pool) thread.join();
        keepRun(state, "bareParseSideBySide", took.nsecsElapsed() / 1e9);
        if (broken) state.SkipWithError("a conversation is not JSON");
    }
}
BENCHMARK(bareParseSideBySide)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void bareWrite(benchmark::State& state) {
    const QByteArray bytes = storedBytes();
    const QString path = QDir(folder().path()).filePath(QStringLiteral("bare.json"));
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        const bool written = json::writeFileAtomically(path, bytes);
        keepRun(state, "bareWrite", took.nsecsElapsed() / 1e9);
        if (!written) state.SkipWithError("the bytes were not written");
    }
}
BENCHMARK(bareWrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// This device's keys: every body is opened as the device keys open a sealed text.
class OpeningKeys final : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override {
        return VeltoE2e::unlockText(text, deviceId, pair).value_or(text);
    }
    QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const override { return open(line, from); }
    bool isUnreadable(const QString&) const override { return false; }

    QString deviceId = QStringLiteral("70");
    DeviceKeyPair pair = DeviceKeyPair::generate();
};

// A service that turns the message socket away and answers the first poll with the backlog.
class BacklogService : public QObject {
public:
    explicit BacklogService(QByteArray page) : page_(std::move(page)) {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    const QByteArray path = head.split(' ').value(1).split('?').value(0);
                    if (path == "/ws/background") return socket->abort();
                    const bool poll = path == "/api/messages" && head.startsWith("GET") && !answered_;
                    const QByteArray body = poll ? page_ : QByteArray("{}");
                    if (poll) {
                        answered_ = true;
                        sinceAnswer.start();
                    }
                    socket->write("HTTP/1.1 " + QByteArray(poll ? "200 OK" : "503 Service Unavailable") +
                                  "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    QElapsedTimer sinceAnswer;

private:
    QByteArray page_;
    bool answered_ = false;
};

void backlog(benchmark::State& state) {
    constexpr int count = 1000;
    OpeningKeys keys;
    const LockSender sender{5, QStringLiteral("50"), DeviceKeyPair::generate()};
    const PublicKeyMap devices{{keys.deviceId, keys.pair.publicKey()}};
    QStringList sealed;
    Json messages = Json::array();
    for (int i = 1; i <= count; ++i) {
        sealed.append(VeltoE2e::lockText(QStringLiteral("backlog line %1 of an ordinary length").arg(i), devices, sender));
        messages.push_back(Json{{"id", i}, {"fromUserId", 5}, {"toUserId", 7}, {"body", sealed.last().toStdString()},
                                {"sentAt", "2024-01-01T00:00:00Z"}});
    }
    const QByteArray page = json::dump(Json{{"messages", messages}, {"cursor", count}, {"pollAfterSeconds", 5}});
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        for (const QString& text : sealed) benchmark::DoNotOptimize(keys.open(text));
        openingSeconds = opening.nsecsElapsed() / 1e9;

        BacklogService service(page);
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QStringLiteral("token"), QString()}); };
        setup.storePath = QDir(folder().path()).filePath(QStringLiteral("backlog.json"));
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        setup.keys = &keys;
        VeltoChat chat(std::move(setup));
        waitForTask(chat.start());
        QEventLoop loop;
        const auto applied = [&] {
            const Conversation* conversation = chat.conversation(QStringLiteral("u5"));
            return conversation && conversation->lines().size() == count;
        };
        // A backlog holds change notices, so the lines are looked at every millisecond instead.
        Timer watch = Timer::periodic(std::chrono::milliseconds(1), [&] {
            if (applied()) loop.quit();
        });
        if (!applied()) loop.exec();
        watch.cancel();
        backlogSeconds = service.sinceAnswer.nsecsElapsed() / 1e9;
        state.SetIterationTime(backlogSeconds);
        waitForTask(chat.stop());
    }
}
BENCHMARK(backlog)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto ms = [](const char* name) { return medianMs(name); };
    const auto ratio = [](double value, double floor) { return floor > 0 ? value / floor : 0.0; };
    std::printf("\n%d lines in %d conversations, %.1f MB stored\n", chats * linesPerChat, chats, storedBytes().size() / 1e6);
    std::printf("goals: load and save within 2000 ms: save / goal = %.2f, load / goal = %.2f\n", ms("saveAll") / 2000,
                ms("load") / 2000);
    velto::printRatio("a full save", ms("saveAll") / 1000, "a bare write of the file's bytes", ms("bareWrite") / 1000);
    velto::printRatio("the load", ms("load") / 1000, "the conversations' texts parsed side by side", ms("bareParseSideBySide") / 1000);
    velto::printRatio("the load", ms("load") / 1000, "a bare parse of the file's bytes on one thread (a control)", ms("bareParse") / 1000);
    std::printf("save after one new line: %.1f ms; / full save = %.3f (one conversation of %d = %.4f)\n", ms("saveOneChanged"),
                ratio(ms("saveOneChanged"), ms("saveAll")), chats, 1.0 / chats);
    velto::printRatio("the save after one new line", ms("saveOneChanged") / 1000,
                      "encoding the changed conversation and a bare write of the file's bytes",
                      (ms("encodeOne") + ms("bareWrite")) / 1000);
    std::printf("longest UI loop stall during a save: %.1f ms, during the load: %.1f ms (target <= 16 ms)\n", longestStallMs,
                longestLoadStallMs);
    std::printf("  the idle loop's longest stall over 3 s: %.1f ms; longest stall during a save or the load / idle = %.2f\n",
                idleStallMs, ratio(std::max(longestStallMs, longestLoadStallMs), idleStallMs));
    if (openingSeconds > 0) {
        std::printf("backlog of 1,000 sealed messages (target: under 2.5 times opening them alone)\n");
        velto::printRatio("the backlog applied", backlogSeconds, "opening the messages alone", openingSeconds);
    }
    return 0;
}
