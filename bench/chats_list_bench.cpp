// The Chat place with 1,000 chats of one line each: building the page to its first painted
// frame, and one typed search filtering the list, against painting 1,000 plain rows of a list
// view in the same run. The engine is the app's, signed out, filled in memory. Run by hand:
// `build/bench/chats_list_bench`.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chats_page.h"
#include "platform/src/preferences.h"
#include "toolkit/src/text_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kChats = 1000;

void fillEngine() {
    VeltoChat::hooks.labelOf = [](qint64 userId) { return QStringLiteral("Friend number %1").arg(userId); };
    VeltoChat& engine = VeltoChat::instance();
    for (int i = 1; i <= kChats; ++i) {
        engine.conversationWith(i);
        ChatLine line;
        line.id = QStringLiteral("m%1").arg(i);
        line.text = QStringLiteral("A line of chat number %1").arg(i);
        line.serverId = i;
        line.at = Timestamp::fromMillis(1704067200000 + qint64(i) * 60000);
        engine.addLine(Conversation::keyFor(i), line);
    }
}

// Paints the widget once, as the first frame does; the seconds from `started`.
double paintedAfter(QWidget& widget, const QElapsedTimer& started) {
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&frame);
    return started.nsecsElapsed() / 1e9;
}

QTemporaryDir& dir() {
    static QTemporaryDir made;
    return made;
}

double firstFrameSeconds = 0;
double searchSeconds = 0;
double plainRowsSeconds = 0;

void chatsToFirstFrame(benchmark::State& state) {
    Preferences prefs(dir().filePath("preferences.json"));
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        ChatsPage page(nullptr, {}, prefs);
        page.resize(420, 900);
        firstFrameSeconds = paintedAfter(page, started);
        state.SetIterationTime(firstFrameSeconds);
    }
}
BENCHMARK(chatsToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void typedSearch(benchmark::State& state) {
    Preferences prefs(dir().filePath("preferences.json"));
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 900);
    int letter = 0;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        page.search().setText(QStringLiteral("number 7") + QString::number(letter++ % 10));
        searchSeconds = paintedAfter(page, started);
        state.SetIterationTime(searchSeconds);
    }
}
BENCHMARK(typedSearch)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void plainRowsToFirstFrame(benchmark::State& state) {
    QStringList rows;
    for (int i = 1; i <= kChats; ++i) rows << QStringLiteral("Friend number %1").arg(i);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        QStringListModel model(rows);
        QListView view;
        view.setModel(&model);
        view.resize(420, 900);
        plainRowsSeconds = paintedAfter(view, started);
        state.SetIterationTime(plainRowsSeconds);
    }
}
BENCHMARK(plainRowsToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fillEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d chats to the first frame: %.1f ms; a typed search to its frame: %.1f ms; %d plain rows: %.1f ms\n",
                kChats, firstFrameSeconds * 1000, searchSeconds * 1000, kChats, plainRowsSeconds * 1000);
    return 0;
}
