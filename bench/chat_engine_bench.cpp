// Measures the chat engine's store with 100,000 lines in 200 conversations: a full save (every
// conversation encoded again), a save after one changed conversation, the load of the first
// start, and the longest stall of the UI loop while a full save runs. Targets: load and save
// under 1 s, no stall above 16 ms.
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit/src/tasks.h"
#include "toolkit/src/timers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int chats = 200;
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

double longestStallMs = 0;

// Saves while a 1 ms timer ticks on the UI loop; the longest gap between ticks is the stall.
double timedSave(VeltoChat& chat) {
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longest = 0;
    Timer ticks = Timer::periodic(std::chrono::milliseconds(1), [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer took;
    took.start();
    waitForTask(chat.keepNow());
    const double seconds = took.nsecsElapsed() / 1e9;
    longestStallMs = std::max(longestStallMs, longest);
    return seconds;
}

void saveAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = filledEngine();  // nothing encoded yet
        state.ResumeTiming();
        state.SetIterationTime(timedSave(*chat));
    }
}
BENCHMARK(saveAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void saveOneChanged(benchmark::State& state) {
    auto chat = filledEngine();
    waitForTask(chat->keepNow());
    int round = 0;
    for (auto _ : state) {
        chat->addLine(Conversation::keyFor(1000), lineOf(0, linesPerChat + round++));
        state.SetIterationTime(timedSave(*chat));
    }
}
BENCHMARK(saveOneChanged)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void load(benchmark::State& state) {
    {
        auto chat = filledEngine();
        waitForTask(chat->keepNow());
    }
    for (auto _ : state) {
        auto chat = engine();
        QElapsedTimer took;
        took.start();
        waitForTask(chat->start());  // the first start reads the store; no token, so no sync
        state.SetIterationTime(took.nsecsElapsed() / 1e9);
        if (chat->conversations().size() != chats) state.SkipWithError("the store did not read back");
    }
}
BENCHMARK(load)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nlongest UI loop stall during a save: %.1f ms (target <= 16 ms)\n", longestStallMs);
    return 0;
}
