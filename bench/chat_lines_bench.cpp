// Measures the line list of one chat of 50,000 lines against the floor of a plain Qt list of
// as many one-line text rows, built and driven the same way in the same run: opening it to its
// first painted frame (goal: under 150 ms), the longest frame while scrolling through it (goal:
// under 16 ms), appending a received line while it shows the newest one (goal: under 2 ms)
// and the memory the open list adds (goal: under 60 MB). Each figure is printed beside the
// floor and as ratios. Run by hand: `build/bench/chat_lines_bench` (offscreen unless a display
// is named).
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "widget_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace velto;

namespace {

constexpr int lineCount = 50'000;
constexpr int scrollFrames = 300;
constexpr int appends = 50;
constexpr QSize window(1000, 720);

struct Figures {
    double openMs = 0;
    double longestFrameMs = 0;
    double appendMs = 0;
    double memoryMb = 0;
};
Figures lines;
Figures floorRows;

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

double msSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

ChatLine lineOf(int index) {
    ChatLine line;
    line.fromMe = index % 3 == 0;
    line.id = (line.fromMe ? QStringLiteral("s") : QStringLiteral("r")) + QString::number(index + 1);
    line.text = index % 7 == 0 ? QStringLiteral("A longer chat line that wraps onto a second line in a window of an ordinary width, "
                                                "as friends write now and then, number %1").arg(index)
                               : QStringLiteral("A chat line, number %1").arg(index);
    line.at = Timestamp::fromMillis(1704067200000 + qint64(index) * 40'000);
    line.serverId = index + 1;
    if (line.fromMe) line.deliveredAt = line.at.plusSeconds(2);
    if (index % 11 == 0 && index > 0) line.replyTo = ChatReply::of(lineOf(index - 1));
    return line;
}

QString plainText(int index) { return lineOf(index).text; }

struct Subject {
    QTemporaryDir folder;
    std::unique_ptr<VeltoChat> chat;
    PictureLoader pictures{{.file = [](ChatLine) -> QCoro::Task<QString> { co_return QString(); },
                            .bytes = [](ChatLine) -> QCoro::Task<QByteArray> { co_return QByteArray(); }}};

    Subject() {
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
        setup.storePath = QDir(folder.path()).filePath(QStringLiteral("velto_chat.json"));
        chat = std::make_unique<VeltoChat>(std::move(setup));
        chat->conversationWith(5);
        std::vector<ChatLine> all;
        all.reserve(lineCount);
        for (int i = 0; i < lineCount; ++i) all.push_back(lineOf(i));
        chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(all));
            changes.historyDone = true;
            return conversation.copyWith(changes);
        });
    }
};

void lineList(benchmark::State& state) {
    for (auto _ : state) {
        Subject subject;
        const double before = residentMb();
        QElapsedTimer open;
        open.start();
        ChatLineList list(*subject.chat, QStringLiteral("u5"));
        list.usePictures(subject.pictures);
        list.resize(window);
        list.show();
        list.grab();
        lines.openMs = msSince(open);
        lines.memoryMb = residentMb() - before;

        ChatLineView& view = list.view();
        for (int frame = 0; frame < scrollFrames; ++frame) {
            QElapsedTimer took;
            took.start();
            view.scrollBy(90);
            view.viewport()->grab();
            lines.longestFrameMs = std::max(lines.longestFrameMs, msSince(took));
        }
        view.scrollToBottom();
        view.viewport()->grab();
        std::vector<double> times;
        for (int i = 0; i < appends; ++i) {
            ChatLine arriving = lineOf(lineCount + i);
            QElapsedTimer took;
            took.start();
            subject.chat->addLine(QStringLiteral("u5"), arriving);
            view.viewport()->grab();
            times.push_back(msSince(took));
        }
        lines.appendMs = medianOf(times);
        state.SetIterationTime(lines.openMs / 1000);
    }
}
BENCHMARK(lineList)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void plainRows(benchmark::State& state) {
    for (auto _ : state) {
        QStringList texts;
        for (int i = 0; i < lineCount; ++i) texts << plainText(i);
        const double before = residentMb();
        QElapsedTimer open;
        open.start();
        QStringListModel model(texts);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(window);
        view.show();
        view.scrollToBottom();
        view.grab();
        floorRows.openMs = msSince(open);
        floorRows.memoryMb = residentMb() - before;

        for (int frame = 0; frame < scrollFrames; ++frame) {
            QElapsedTimer took;
            took.start();
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 90);
            view.viewport()->grab();
            floorRows.longestFrameMs = std::max(floorRows.longestFrameMs, msSince(took));
        }
        view.scrollToBottom();
        std::vector<double> times;
        for (int i = 0; i < appends; ++i) {
            QElapsedTimer took;
            took.start();
            const int row = model.rowCount();
            model.insertRows(row, 1);
            model.setData(model.index(row), plainText(lineCount + i));
            view.scrollToBottom();
            view.viewport()->grab();
            times.push_back(msSince(took));
        }
        floorRows.appendMs = medianOf(times);
        state.SetIterationTime(floorRows.openMs / 1000);
    }
}
BENCHMARK(plainRows)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void report(const char* what, double subject, double floor, double goal, const char* unit) {
    printAgainstFloor(what, "line list", subject, "plain rows", floor, goal, unit);
}

}  // namespace

int main(int argc, char** argv) {
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\n%d lines, %d px wide\n", lineCount, window.width());
        report("first frame", lines.openMs, floorRows.openMs, 150, "ms");
        report("longest scroll frame", lines.longestFrameMs, floorRows.longestFrameMs, 16, "ms");
        report("append at the bottom", lines.appendMs, floorRows.appendMs, 2, "ms");
        report("memory added", lines.memoryMb, floorRows.memoryMb, 60, "MB");
    });
}
