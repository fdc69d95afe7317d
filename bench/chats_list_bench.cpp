// The Chat place with 10,000 chats of one line each, 50 of them pinned, 200 circles and 1,000
// friends without a chat, everyone's presence known (rings on every picture, a battery badge on
// every tenth): building the page to its first painted frame, one typed search
// filtering the list, and the shown window's redraw after one arriving line, against painting
// 10,000 plain rows of a list view in the same run (goals: the first frame within 100 ms, the
// search within 16 ms, the arriving line within 2 ms); and the New chat sheet of 2,000 friends
// against a bare list of them. The engine is the app's, signed out, filled in
// memory. Run by hand: `build/bench/chats_list_bench`.
#include "account/src/services/member_presences.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_ui/src/chats/chats_page.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/new_chat_sheet.h"
#include "members/src/member_batteries.h"
#include "platform/src/preferences.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int kChats = 10000;
constexpr int kPins = 50;
constexpr int kCircles = 200;
constexpr int kFriends = 1000;
constexpr int kSheetFriends = 2000;

QList<ListedFriend> friendsFrom(int first, int count) {
    QList<ListedFriend> friends;
    for (int i = first; i < first + count; ++i)
        friends.append(ListedFriend{i, QStringLiteral("Friend number %1").arg(i), QStringLiteral("T%1").arg(i), true});
    return friends;
}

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
    for (int i = 1; i <= kPins; ++i)
        if (!ChatPins::instance().contains(Conversation::keyFor(i))) ChatPins::instance().toggle(Conversation::keyFor(i));
    ChatsListSources::hooks.circles = [] {
        QList<ListedCircle> circles;
        for (int i = 1; i <= kCircles; ++i)
            circles.append(ListedCircle{i, QStringLiteral("Circle %1").arg(i), Timestamp::fromMillis(1704067200000 + qint64(i) * 90000), 4});
        return circles;
    };
    // Everyone's presence is known, so every picture in sight carries its rings; a battery badge on
    // every tenth.
    MemberPresences::Changes online, reached;
    MemberBatteries::Changes batteries;
    for (int i = 1; i <= kChats + kFriends; ++i) {
        online.insert(i, i % 3 == 0 ? QStringLiteral("2024-01-01T10:00:00Z") : QStringLiteral("now"));
        reached.insert(i, QStringLiteral("now"));
        if (i % 10 == 0) batteries.insert(i, MemberBattery{i % 100, i % 20 == 0, std::nullopt});
    }
    MemberPresences::instance().update(online, reached);
    MemberBatteries::instance().update(batteries);
    // Friends with whom no chat exists yet.
    ChatsListSources::hooks.friends = [] { return friendsFrom(kChats + 1, kFriends); };
    // The circles and friends stay as they are for the run; the app tells the list of their changes.
    ChatsListSources::hooks.watchCircles = [](QObject*, std::function<void()>) {};
    ChatsListSources::hooks.watchFriends = [](QObject*, std::function<void()>) {};
}

QTemporaryDir& dir() {
    static QTemporaryDir made;
    return made;
}

IterationTimes firstFrameSeconds;
IterationTimes searchSeconds;
IterationTimes plainRowsSeconds;
double arrivingLineSeconds = 0;
double arrivingChangeSeconds = 0;  // of it, until the list's repaint
int arrivingLinePaints = 0;
double wholePageSeconds = 0;
IterationTimes sheetSeconds;
IterationTimes bareSheetSeconds;

void chatsToFirstFrame(benchmark::State& state) {
    Preferences prefs(dir().filePath("preferences.json"));
    {
        // One untimed first frame: the first page of a run also pays for its styles and fonts.
        ChatsPage warm(nullptr, {}, prefs);
        warm.resize(420, 900);
        QElapsedTimer started;
        started.start();
        paintedAfter(warm, started);
    }
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        ChatsPage page(nullptr, {}, prefs);
        page.resize(420, 900);
        state.SetIterationTime(firstFrameSeconds.add(paintedAfter(page, started)));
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
        state.SetIterationTime(searchSeconds.add(paintedAfter(page, started)));
    }
}
BENCHMARK(typedSearch)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Counts the paints of a widget.
class Paints : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A line arriving in one chat, to the shown window's redraw: from adding the line until the
// event loop has handled what it set going and the list has painted its rows in sight again.
// The whole page painted again after them is printed beside it.
void arrivingLine(benchmark::State& state) {
    Preferences prefs(dir().filePath("preferences.json"));
    ChatsPage page(nullptr, {}, prefs);
    page.resize(420, 900);
    page.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    Paints paints;
    page.list()->viewport()->installEventFilter(&paints);
    qint64 minute = 100000;
    int chat = kPins + 1;
    double arrivingSum = 0;
    double arrivingChangeSum = 0;
    int arrivingLines = 0;
    for (auto _ : state) {
        ChatLine line;
        line.id = QStringLiteral("new%1").arg(minute);
        line.text = QStringLiteral("Just now");
        line.serverId = minute;
        line.at = Timestamp::fromMillis(1704067200000 + ++minute * 60000);
        const int paintsBefore = paints.count;
        QElapsedTimer started;
        started.start();
        VeltoChat::instance().addLine(Conversation::keyFor(chat++), line);
        // What the line set going (the list's layout, the button's count), then the list painted.
        QCoreApplication::processEvents();
        arrivingChangeSeconds = started.nsecsElapsed() / 1e9;
        page.list()->viewport()->repaint();
        const double seconds = started.nsecsElapsed() / 1e9;
        arrivingLinePaints = paints.count - paintsBefore;
        state.SetIterationTime(seconds);
        // The means over the lines: one line on a busy machine says little.
        arrivingSum += seconds;
        arrivingChangeSum += arrivingChangeSeconds;
        ++arrivingLines;
    }
    arrivingLineSeconds = arrivingSum / std::max(1, arrivingLines);
    arrivingChangeSeconds = arrivingChangeSum / std::max(1, arrivingLines);
    QElapsedTimer whole;
    whole.start();
    wholePageSeconds = paintedAfter(page, whole);
}
BENCHMARK(arrivingLine)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void newChatSheet(benchmark::State& state) {
    const QList<ListedFriend> friends = friendsFrom(1, kSheetFriends);
    {
        NewChatSheet warm(friends);
        warm.resize(420, 900);
        QElapsedTimer started;
        started.start();
        paintedAfter(warm, started);
    }
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        NewChatSheet sheet(friends);
        sheet.resize(420, 900);
        state.SetIterationTime(sheetSeconds.add(paintedAfter(sheet, started)));
    }
}
BENCHMARK(newChatSheet)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void bareFriendsList(benchmark::State& state) {
    QStringList rows;
    for (const ListedFriend& person : friendsFrom(1, kSheetFriends)) rows << person.label;
    plainListToFirstFrame(rows);
    for (auto _ : state) {
        state.SetIterationTime(bareSheetSeconds.add(plainListToFirstFrame(rows)));
    }
}
BENCHMARK(bareFriendsList)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The sheet's floor: the same names in the plainest view of rows of one height, which lays out
// and draws only the rows on screen (Qt's list view, above, is kept as a control).
IterationTimes uniformSheetSeconds;

void uniformFriendsRows(benchmark::State& state) {
    QStringList rows;
    for (const ListedFriend& person : friendsFrom(1, kSheetFriends)) rows << person.label;
    uniformRowsToFirstFrame(rows);
    for (auto _ : state) {
        state.SetIterationTime(uniformSheetSeconds.add(uniformRowsToFirstFrame(rows)));
    }
}
BENCHMARK(uniformFriendsRows)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void plainRowsToFirstFrame(benchmark::State& state) {
    QStringList rows;
    for (int i = 1; i <= kChats; ++i) rows << QStringLiteral("Friend number %1").arg(i);
    plainListToFirstFrame(rows);
    for (auto _ : state) {
        state.SetIterationTime(plainRowsSeconds.add(plainListToFirstFrame(rows)));
    }
}
BENCHMARK(plainRowsToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The engine's store lives in a folder of the run's own, and its reading back (of nothing)
    // ends before the chats are filled in, so it replaces none of them.
    qputenv("VELTO_HOME", dir().path().toLocal8Bit());
    waitForTask(VeltoChat::instance().start());
    fillEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d chats, %d pinned, %d circles and %d friends to the first frame: %.1f ms; a typed search to its frame: "
                "%.1f ms; one arriving line to the window's redraw (mean of 50): %.1f ms; %d plain rows: %.1f ms\n",
                kChats, kPins, kCircles, kFriends, firstFrameSeconds.mean() * 1000, searchSeconds.mean() * 1000, arrivingLineSeconds * 1000, kChats,
                plainRowsSeconds.mean() * 1000);
    std::printf("after the arriving line the list was painted %d time(s), its repaint %.1f ms of the whole; the whole page "
                "painted again: %.1f ms\n",
                arrivingLinePaints, (arrivingLineSeconds - arrivingChangeSeconds) * 1000, wholePageSeconds * 1000);
    std::printf("first frame / goal 100 ms = %.2f, typed search / goal 16 ms = %.2f, arriving line / goal 2 ms = %.2f\n",
                firstFrameSeconds.mean() * 10, searchSeconds.mean() * 1000 / 16, arrivingLineSeconds * 500);
    printRatio("the Chat place's first frame", firstFrameSeconds.mean(), "a list view of as many uniform plain rows", plainRowsSeconds.mean());
    printRatio(QStringLiteral("the New chat sheet of %1 friends").arg(kSheetFriends).toStdString(), sheetSeconds.mean(),
               "the plainest view of them in rows of one height", uniformSheetSeconds.mean());
    printRatio(QStringLiteral("the New chat sheet of %1 friends").arg(kSheetFriends).toStdString(), sheetSeconds.mean(),
               "a list view of them in uniform plain rows (a control)", bareSheetSeconds.mean());
    return 0;
}
