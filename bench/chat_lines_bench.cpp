// Measures the line list of one chat of 500,000 lines (texts with replies and reactions,
// pictures, albums and request lines) against the floor of a plain Qt list of as many one-line
// text rows, built and driven the same way in the same run: opening it to its first painted
// frame (goal: under 150 ms), the longest frame while scrolling through it (goal: under 16 ms),
// appending a received line while it shows the newest one (against the plainest view of rows of
// one height instead, as Qt's list lays out every row on an insert; goal: under 2 ms; then again with
// the live links following the chat, which shows its live locations: within 10 % of it), the memory the
// open list adds (goal: under 100 MB, a search through every line included) and a jump to its
// first line, then from there to its middle line (goal: under 150 ms each). Each figure is
// printed beside the floor and as ratios.
// Typing into its search is measured at 10,000, 50,000 and 500,000 lines against a bare
// arrangement of the visible rows in the same run: the slowest key, from the key to the rows
// drawn, within one frame (16 ms) of it. The same search is typed in the 500,000 lines while
// the list shows the first line after the jump to it: the slowest key over a bare redraw, and
// the memory it adds on top of the open list. After the last key the loop runs until the
// search has read every line and its rows have come in: how long that takes, and the longest
// turn of the loop meanwhile (goal: under 16 ms).
// While that search typed at the newest rows is still reading, a jump to a far match, then one
// to a match between it and the newest rows, and then showing each match's context: each over a
// bare redraw (goal: within 16 ms of it), and the longest turn of the loop until the rest came in;
// beside them, the same far jump with no search.
// Lines at the 4,000-code-point bound and one far past it, as a friend's device that skips its
// own cut sends them: a chat of 1,000 lines at the bound opened and scrolled a page at a time (the
// longest step, goal: under 16 ms); a received line of 10 MB against one at the bound, from the
// message to its line in the chat (goal: within 2 times); and a first start that reads a store
// which already holds a 10 MB line, to the chat's first frame, against the same store without
// it (goal: within 1.3 times).
// Fifty reaction counts of a 10,000-line chat growing at once, each rising over its chip for
// 700 ms: the longest frame while they rise (goal: under 16 ms).
// Fifty texts of a 10,000-line chat edited at once into longer ones, each bubble easing into its
// new height over 250 ms: the longest frame while they ease (goal: under 16 ms).
// Run by hand: `build/bench/chat_lines_bench` (offscreen unless a display is named).
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "loop_stall.h"
#include "tests/support/fake_peer_connection.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit_core/src/tasks.h"
#include "widget_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>

using namespace velto;

namespace {

// The lines' pictures are never had: the rows draw their placeholders.
struct NoPictures final : LinePictureSource {
    QCoro::Task<QString> file(ChatLine) override { co_return QString(); }
    QCoro::Task<QByteArray> bytes(ChatLine) override { co_return QByteArray(); }
};

constexpr int lineCount = 500'000;
constexpr int scrollFrames = 300;
constexpr int appends = 50;
constexpr QSize window(1000, 720);

struct Figures {
    double openMs = 0;
    double longestFrameMs = 0;
    double appendMs = 0;
    double appendLinkedMs = 0;  // with the live links installed
    double memoryMb = 0;
    double jumpMs = 0;
    // Whether the first line's row was on screen after the jump.
    bool jumpShowsLine = false;
    // A second jump, into the middle of the chat, and whether its line was on screen after it.
    double secondJumpMs = 0;
    bool secondJumpShowsLine = false;
    // What a search over every line keeps, on top of the open list.
    double searchMemoryMb = 0;
};
Figures lines;
Figures floorRows;

// Typing into the search of a chat of that many lines: the slowest key, and the slowest bare
// arrangement of the visible rows in the same list.
struct SearchFigures {
    int count = 0;
    double slowestKeyMs = 0;
    double bareRowsMs = 0;
    // From the last key until every match is in, and the longest turn of the loop in between.
    double restMs = 0;
    double longestTurnMs = 0;
};
std::vector<SearchFigures> searches;
// The search typed far up, after the jump to the first line; and whether the first line's row
// of the line after it stayed on screen while its words matched.
SearchFigures farSearch;
double farSearchMemoryMb = 0;
bool farSearchKeepsLine = false;
const QString typed = QStringLiteral("number 4217");

// What one step taken during an unfinished search costs: the step to its drawn rows, a bare
// redraw after it, and until the search went through, the longest turn of the loop.
struct StepFigures {
    const char* what = "";
    double stepMs = 0;
    double bareRowsMs = 0;
    double longestTurnMs = 0;
    // Whether the line it went to was on screen after it.
    bool showsLine = true;
    bool searching = true;
};
std::vector<StepFigures> unfinishedSteps;

// Counts rising at once: the longest frame and the frames drawn while they rose.
struct RisingFigures {
    int rising = 0;
    double longestFrameMs = 0;
    int frames = 0;
    int rowsOnScreen = 0;
    // Of the grown rows, those showing their rising count 200 ms in.
    int seenRising = -1;
};
RisingFigures risingCounts;

// Bubbles easing into new heights at once: the longest frame and the frames drawn meanwhile.
struct GrowingFigures {
    int growing = 0;
    double longestFrameMs = 0;
    int frames = 0;
    // The grown rows on screen at the end, and those of them half way between their heights
    // 125 ms in.
    int grown = 0;
    int seenEasing = 0;
};
GrowingFigures growingBubbles;

double residentMb() { return processStatusKilobytes("VmRSS") / 1024.0; }

double msSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// Runs the loop until the list's search has read every line and every row is arranged, timing
// the whole and the longest stretch the loop went without a turn (a timer of no interval
// fires on every turn).
void letTheRestComeIn(ChatLineList& list, SearchFigures& figures) {
    ChatLineModel& model = list.lines();
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        figures.longestTurnMs = std::max(figures.longestTurnMs, msSince(sinceTurn));
        sinceTurn.restart();
    });
    turns.start();
    while (model.looking() || model.hasOlder() || model.gapRow() >= 0) QCoreApplication::processEvents();
    figures.longestTurnMs = std::max(figures.longestTurnMs, msSince(sinceTurn));
    figures.restMs = msSince(total);
}

ChatAttachment fileNamed(const QString& name, const QString& kind = QStringLiteral("image")) {
    ChatAttachment file;
    file.kind = kind;
    file.name = name;
    return file;
}

// A mix of what chats hold: mostly texts, some with replies and reactions, pictures, albums of
// three, and selfie and reaction requests.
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
    if (index % 5 == 0) line.reactions = {{5, QStringLiteral("👍"), 1}, {7, QStringLiteral("❤️"), 1}};
    const int inFifty = index % 50;
    if (inFifty == 13) {
        line.text.clear();
        line.attachment = fileNamed(QStringLiteral("photo-%1.jpg").arg(index));
    } else if (inFifty >= 30 && inFifty <= 32) {
        // An album of three pictures from one sender, seconds apart.
        line.fromMe = false;
        line.id = QStringLiteral("a") + QString::number(index + 1);
        line.text = inFifty == 32 ? QStringLiteral("From the trip, number %1").arg(index) : QString();
        line.at = Timestamp::fromMillis(1704067200000 + qint64(index - inFifty + 30) * 40'000 + (inFifty - 30) * 1000);
        line.attachment = fileNamed(QStringLiteral("trip-%1.jpg").arg(index));
    } else if (index % 97 == 0) {
        line.fromMe = false;
        line.id = QStringLiteral("q") + QString::number(index + 1);
        line.ping = true;
        line.text = QStringLiteral("Selfie request");
    } else if (index % 101 == 0) {
        line.fromMe = false;
        line.id = QStringLiteral("p") + QString::number(index + 1);
        line.text.clear();
        line.attachment = fileNamed(QStringLiteral("reaction-picture-%1.jpg").arg(index));
    }
    return line;
}

QString plainText(int index) { return lineOf(index).text; }

// Live links with connections on the fake network and nothing else: no signals go out, no proof
// is sealed and the member shares nothing.
struct OnlyConnections final : LiveLinkHost, LiveLinkShares {
    std::shared_ptr<RtcPeerConnection> connection() override { return rtc.createPeerConnection({}); }
    QCoro::Task<> send(qint64, QString, QString, QString, QStringList) override { co_return; }
    QCoro::Task<std::pair<QString, QStringList>> gather(std::shared_ptr<RtcPeerConnection>, RtcSessionDescription description) override {
        co_return std::pair{description.sdp, QStringList()};
    }
    QCoro::Task<> addLan(std::shared_ptr<RtcPeerConnection>, Json) override { co_return; }
    QCoro::Task<> fetch() override { co_return; }
    QCoro::Task<QString> seal(qint64, QString) override { co_return QString(); }
    QCoro::Task<std::optional<QString>> unseal(qint64, QString) override { co_return std::nullopt; }
    bool hidesFrom(qint64) const override { return false; }
    bool inFront() const override { return true; }
    bool signedIn() const override { return true; }
    bool isSharing(qint64) const override { return false; }
    std::optional<QString> keyOf(qint64) const override { return std::nullopt; }
    std::optional<LiveLocationSharer::Now> nowOf(qint64) const override { return std::nullopt; }
    void linked(qint64, bool) override {}
    bool anyWatched() const override { return false; }

    test::FakeRtcNetwork rtc;
};

struct Subject {
    QTemporaryDir folder;
    std::unique_ptr<VeltoChat> chat;
    NoPictures noPictures;
    PictureLoader pictures{noPictures};

    explicit Subject(int count = lineCount) {
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
        setup.storePath = QDir(folder.path()).filePath(QStringLiteral("velto_chat.json"));
        chat = std::make_unique<VeltoChat>(std::move(setup));
        chat->conversationWith(5);
        std::vector<ChatLine> all;
        all.reserve(count);
        for (int i = 0; i < count; ++i) all.push_back(lineOf(i));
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
        {
            // The same arrivals with the live links following this chat, shown as the open one.
            OnlyConnections host;
            ChatLiveLinkChats chats(*subject.chat);
            LiveLinks links(host, chats, host);
            followShown(links, *subject.chat);
            const int openChat = 0;
            subject.chat->liveLocations().showing(&openChat, {QStringLiteral("u5")});
            std::vector<double> linked;
            for (int i = 0; i < appends; ++i) {
                ChatLine arriving = lineOf(lineCount + appends + i);
                QElapsedTimer took;
                took.start();
                subject.chat->addLine(QStringLiteral("u5"), arriving);
                view.viewport()->grab();
                linked.push_back(msSince(took));
            }
            lines.appendLinkedMs = medianOf(linked);
            subject.chat->liveLocations().showing(&openChat, {});
        }

        QElapsedTimer jump;
        jump.start();
        list.highlight(lineOf(0).id);
        view.viewport()->grab();
        lines.jumpMs = msSince(jump);
        const std::vector<int> onScreen = view.rowsOnScreen();
        lines.jumpShowsLine = std::find(onScreen.begin(), onScreen.end(), list.lines().rowOfLine(lineOf(0).id)) != onScreen.end();

        // A second jump, into the middle of the rows the first left out.
        const QString middle = lineOf(lineCount / 2 + 1).id;
        QElapsedTimer second;
        second.start();
        list.highlight(middle);
        view.viewport()->grab();
        lines.secondJumpMs = msSince(second);
        const std::vector<int> onScreenNow = view.rowsOnScreen();
        lines.secondJumpShowsLine = std::find(onScreenNow.begin(), onScreenNow.end(), list.lines().rowOfLine(middle)) != onScreenNow.end();

        // The search is typed from the newest rows, as a search usually starts.
        view.scrollToBottom();
        view.viewport()->grab();
        const double unsearched = residentMb();
        list.openSearch();
        list.findChild<QLineEdit*>()->setText(typed.left(1));
        view.viewport()->grab();
        SearchFigures through;
        letTheRestComeIn(list, through);
        lines.searchMemoryMb = residentMb() - unsearched;
        state.SetIterationTime(lines.openMs / 1000);
    }
}
BENCHMARK(lineList)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Types the search a key at a time into an open list, each key timed to its drawn rows, and
// times bare arrangements of the visible rows in between.
void searchTyping(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        Subject subject(count);
        ChatLineList list(*subject.chat, QStringLiteral("u5"));
        list.usePictures(subject.pictures);
        list.resize(window);
        list.show();
        list.grab();
        list.openSearch();
        auto* field = list.findChild<QLineEdit*>();
        SearchFigures figures{count, 0, 0};
        for (int key = 1; key <= typed.size(); ++key) {
            QElapsedTimer took;
            took.start();
            field->setText(typed.left(key));
            list.view().viewport()->grab();
            figures.slowestKeyMs = std::max(figures.slowestKeyMs, msSince(took));

            QElapsedTimer bare;
            bare.start();
            list.view().relayout();
            list.view().viewport()->grab();
            figures.bareRowsMs = std::max(figures.bareRowsMs, msSince(bare));
        }
        letTheRestComeIn(list, figures);
        searches.push_back(figures);
        state.SetIterationTime(figures.slowestKeyMs / 1000);
    }
}
BENCHMARK(searchTyping)->Arg(10'000)->Arg(50'000)->Arg(lineCount)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Types the search a key at a time while the list shows its first line, after the jump there.
void searchFarUp(benchmark::State& state) {
    for (auto _ : state) {
        Subject subject;
        ChatLineList list(*subject.chat, QStringLiteral("u5"));
        list.usePictures(subject.pictures);
        list.resize(window);
        list.show();
        list.grab();
        list.highlight(lineOf(0).id);
        // The first line is a request, which the search hides; the next is words it finds.
        const QString first = lineOf(1).id;
        list.view().viewport()->grab();
        list.openSearch();
        list.view().viewport()->grab();
        // What earlier benchmarks freed goes back first, so it is not counted as room saved.
        malloc_trim(0);
        const double before = residentMb();
        auto* field = list.findChild<QLineEdit*>();
        SearchFigures figures{lineCount, 0, 0};
        farSearchKeepsLine = true;
        for (int key = 1; key <= typed.size(); ++key) {
            QElapsedTimer took;
            took.start();
            field->setText(typed.left(key));
            list.view().viewport()->grab();
            figures.slowestKeyMs = std::max(figures.slowestKeyMs, msSince(took));
            farSearchMemoryMb = std::max(farSearchMemoryMb, residentMb() - before);
            // The line stays while the search is one word, which its words hold.
            if (!typed.left(key).contains(QLatin1Char(' '))) {
                const std::vector<int> onScreen = list.view().rowsOnScreen();
                        farSearchKeepsLine = farSearchKeepsLine &&
                                     std::find(onScreen.begin(), onScreen.end(), list.lines().rowOfLine(first)) != onScreen.end();
            }

            QElapsedTimer bare;
            bare.start();
            list.view().relayout();
            list.view().viewport()->grab();
            figures.bareRowsMs = std::max(figures.bareRowsMs, msSince(bare));
        }
        letTheRestComeIn(list, figures);
        farSearch = figures;
        state.SetIterationTime(figures.slowestKeyMs / 1000);
    }
}
BENCHMARK(searchFarUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The search typed at the newest rows, and before it read every line, a jump far up to a match,
// a second into the rows it left out, and the view switched to each match with its context.
void stepsWhileSearching(benchmark::State& state) {
    for (auto _ : state) {
        Subject subject;
        // A chat stays open a moment before a member searches it or taps a quote: the loop idles
        // until every line's place is known.
        const auto idleUntilPlaced = [](ChatLineList& list) {
            while (!list.lines().placesKnown()) QCoreApplication::processEvents();
        };
        // A list of its own for each part, so no search is found from what another read.
        const auto openWithSearch = [&] {
            auto list = std::make_unique<ChatLineList>(*subject.chat, QStringLiteral("u5"));
            list->usePictures(subject.pictures);
            list->resize(window);
            list->show();
            list->grab();
            idleUntilPlaced(*list);
            list->openSearch();
            auto* field = list->findChild<QLineEdit*>();
            for (int key = 1; key <= typed.size(); ++key) {
                field->setText(typed.left(key));
                list->view().viewport()->grab();
            }
            return list;
        };
        const auto timed = [](ChatLineList& list, const char* what, const std::function<void()>& step, const QString& lineId) {
            StepFigures figures;
            figures.what = what;
            QElapsedTimer took;
            took.start();
            step();
            list.view().viewport()->grab();
            figures.stepMs = msSince(took);
            if (!lineId.isEmpty()) {
                const std::vector<int> onScreen = list.view().rowsOnScreen();
                figures.showsLine = std::find(onScreen.begin(), onScreen.end(), list.lines().rowOfLine(lineId)) != onScreen.end();
            }
            QElapsedTimer bare;
            bare.start();
            list.view().relayout();
            list.view().viewport()->grab();
            figures.bareRowsMs = msSince(bare);
            return figures;
        };
        std::unique_ptr<ChatLineList> jumping = openWithSearch();
        // Lines whose numbers hold 4217: far up, then between those rows and the newest ones.
        const QString farMatch = lineOf(142'170).id;
        const QString betweenMatch = lineOf(342'170).id;
        StepFigures farJump = timed(*jumping, "a jump to a far match while the search reads", [&] { jumping->highlight(farMatch); }, farMatch);
        StepFigures secondJump =
            timed(*jumping, "then a jump to a match between while it reads", [&] { jumping->highlight(betweenMatch); }, betweenMatch);
        SearchFigures rest;
        letTheRestComeIn(*jumping, rest);
        farJump.longestTurnMs = secondJump.longestTurnMs = rest.longestTurnMs;
        jumping.reset();

        std::unique_ptr<ChatLineList> widening = openWithSearch();
        Chip* showContext = nullptr;
        for (Chip* chip : widening->findChildren<Chip*>()) {
            if (chip->accessibleName() == searchViewLabel(SearchView::context)) showContext = chip;
        }
        StepFigures context = timed(*widening, "showing each match's context while the search reads", [&] { emit showContext->tapped(); }, {});
        SearchFigures contextRest;
        letTheRestComeIn(*widening, contextRest);
        context.longestTurnMs = contextRest.longestTurnMs;
        // The same far jump with no search, which reads no words: what any jump there costs.
        auto plain = std::make_unique<ChatLineList>(*subject.chat, QStringLiteral("u5"));
        plain->usePictures(subject.pictures);
        plain->resize(window);
        plain->show();
        plain->grab();
        idleUntilPlaced(*plain);
        StepFigures unsearched = timed(*plain, "the far jump with no search", [&] { plain->highlight(farMatch); }, farMatch);
        unsearched.searching = false;
        plain.reset();
        unfinishedSteps = {farJump, secondJump, context, unsearched};
        state.SetIterationTime(std::max({farJump.stepMs, secondJump.stepMs, context.stepMs}) / 1000);
    }
}
BENCHMARK(stepsWhileSearching)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Fifty of the newest lines with reactions get one more thumb at once; the loop then runs, a
// frame drawn each turn, until every count rose.
void countsRising(benchmark::State& state) {
    constexpr int chatLines = 10'000;
    constexpr int growing = 50;
    for (auto _ : state) {
        Subject subject(chatLines);
        ChatLineList list(*subject.chat, QStringLiteral("u5"));
        list.usePictures(subject.pictures);
        list.resize(window);
        list.show();
        ChatLineView& view = list.view();
        view.viewport()->grab();
        // The newest lines with reactions, their rows laid out once, so that their chips are
        // known with their counts.
        QStringList grown;
        const Conversation& before = *subject.chat->conversation(QStringLiteral("u5"));
        for (qsizetype i = before.lines().size() - 1; i >= 0 && grown.size() < growing; --i) {
            const ChatLine& line = before.lines()[i];
            // Album members show their reactions as a badge on their cell, not as chips.
            if (line.reactions.isEmpty() || list.lines().rowOfLine(line.id) < 0 || line.attachment) continue;
            (void)view.layoutOf(list.lines().rowOfLine(line.id));
            grown << line.id;
        }
        subject.chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            std::vector<ChatLine> all(conversation.lines().begin(), conversation.lines().end());
            for (ChatLine& line : all)
                if (grown.contains(line.id)) line.reactions.append(ChatReaction{9, QStringLiteral("👍"), 1});
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(all));
            return conversation.copyWith(changes);
        });
        // Each grown line's row is laid out with its new count, as scrolling over them would.
        for (const QString& id : grown) (void)view.layoutOf(list.lines().rowOfLine(id));
        risingCounts.rising = int(grown.size());
        risingCounts.rowsOnScreen = int(view.rowsOnScreen().size());
        QElapsedTimer rising;
        rising.start();
        while (rising.elapsed() < 800) {
            QElapsedTimer frame;
            frame.start();
            QCoreApplication::processEvents();
            view.viewport()->repaint();
            risingCounts.longestFrameMs = std::max(risingCounts.longestFrameMs, msSince(frame));
            ++risingCounts.frames;
            if (risingCounts.seenRising < 0 && rising.elapsed() >= 200) {
                // Outside the frame's time: how many of the grown rows show a rising count.
                risingCounts.seenRising = 0;
                for (const QString& id : grown) {
                    const RowLayout& layout = view.layoutOf(list.lines().rowOfLine(id));
                    risingCounts.seenRising += std::any_of(layout.pieces.begin(), layout.pieces.end(), [](const RowPiece& piece) {
                        return piece.kind == RowPiece::Kind::words && piece.opacity > 0 && piece.opacity < 1;
                    });
                }
            }
        }
        state.SetIterationTime(risingCounts.longestFrameMs / 1000);
    }
}
BENCHMARK(countsRising)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Fifty of the newest texts are edited into longer ones at once; the loop then runs, a frame
// drawn each turn, until every bubble has its new height.
void bubblesGrowing(benchmark::State& state) {
    constexpr int chatLines = 10'000;
    constexpr int growing = 50;
    for (auto _ : state) {
        Subject subject(chatLines);
        ChatLineList list(*subject.chat, QStringLiteral("u5"));
        list.usePictures(subject.pictures);
        list.resize(window);
        list.show();
        ChatLineView& view = list.view();
        view.viewport()->grab();
        // The newest texts, their rows laid out once at their old heights, as scrolling over
        // them would.
        QHash<QString, int> before;
        const Conversation& chat = *subject.chat->conversation(QStringLiteral("u5"));
        for (qsizetype i = chat.lines().size() - 1; i >= 0 && before.size() < growing; --i) {
            const ChatLine& line = chat.lines()[i];
            const int row = list.lines().rowOfLine(line.id);
            if (row < 0 || line.attachment || line.ping) continue;
            before.insert(line.id, view.layoutOf(row).height);
        }
        subject.chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            std::vector<ChatLine> all(conversation.lines().begin(), conversation.lines().end());
            const QString more = QStringLiteral(", edited to say a good deal more than it did before it was sent, and then some").repeated(4);
            for (ChatLine& line : all)
                if (before.contains(line.id)) line.text += more;
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(all));
            return conversation.copyWith(changes);
        });
        for (auto line = before.cbegin(); line != before.cend(); ++line) (void)view.layoutOf(list.lines().rowOfLine(line.key()));
        growingBubbles.growing = int(before.size());
        QHash<QString, int> halfWay;
        QElapsedTimer easing;
        easing.start();
        while (easing.elapsed() < 350) {
            QElapsedTimer frame;
            frame.start();
            QCoreApplication::processEvents();
            view.viewport()->repaint();
            growingBubbles.longestFrameMs = std::max(growingBubbles.longestFrameMs, msSince(frame));
            ++growingBubbles.frames;
            if (halfWay.isEmpty() && easing.elapsed() >= 125) {
                // Outside the frame's time: the heights the rows on screen show now.
                for (int row : view.rowsOnScreen()) {
                    const QString id = view.keyOfRow(row);
                    if (before.contains(id)) halfWay.insert(id, view.layoutOf(row).height);
                }
            }
        }
        for (int row : view.rowsOnScreen()) {
            const QString id = view.keyOfRow(row);
            if (!before.contains(id)) continue;
            const int after = view.layoutOf(row).height;
            growingBubbles.grown += after > before.value(id);
            growingBubbles.seenEasing += halfWay.contains(id) && halfWay.value(id) > before.value(id) && halfWay.value(id) < after;
        }
        state.SetIterationTime(growingBubbles.longestFrameMs / 1000);
    }
}
BENCHMARK(bubblesGrowing)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
            const QString arriving = plainText(lineCount + i);
            QElapsedTimer took;
            took.start();
            const int row = model.rowCount();
            model.insertRows(row, 1);
            model.setData(model.index(row), arriving);
            view.scrollToBottom();
            view.viewport()->grab();
            times.push_back(msSince(took));
        }
        floorRows.appendMs = medianOf(times);
        state.SetIterationTime(floorRows.openMs / 1000);
    }
}
BENCHMARK(plainRows)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The append's floor: the same one-line rows in a plain list and the plainest view of rows of
// one height (Qt's list view lays out every row again on an insert, and its table view
// recalculates every row's place: both are slower than the line list).
double plainAppendMs = 0;

void plainUniformAppend(benchmark::State& state) {
    for (auto _ : state) {
        QStringList texts;
        for (int i = 0; i < lineCount; ++i) texts << plainText(i);
        UniformRows view(texts);
        view.resize(window);
        view.show();
        view.scrollToBottom();
        view.grab();
        std::vector<double> times;
        for (int i = 0; i < appends; ++i) {
            const QString arriving = plainText(lineCount + i);
            QElapsedTimer took;
            took.start();
            view.append(arriving);
            view.scrollToBottom();
            view.viewport()->grab();
            times.push_back(msSince(took));
        }
        plainAppendMs = medianOf(times);
        state.SetIterationTime(plainAppendMs / 1000);
    }
}
BENCHMARK(plainUniformAppend)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A text of exactly the bound, in words, as a long message is.
QString boundText(int index) {
    QString text = QStringLiteral("Line %1 at the bound:").arg(index);
    while (text.size() < 4000) text += QStringLiteral(" word");
    return text.left(4000);
}

// A 10 MB text, as a device that skips its own cut could send.
QString hugeText() {
    QString text;
    text.reserve(10'000'000);
    while (text.size() < 10'000'000) text += QStringLiteral("words of a hostile line ");
    return text;
}

struct BoundFigures {
    double openMs = 0;
    double longestStepMs = 0;
    double openPlainMs = 0;
    double longestPlainStepMs = 0;
    double arrivingBoundMs = 0;
    double arrivingHugeMs = 0;
    double startMs = 0;
    double startHugeMs = 0;
    double startHugeStallMs = 0;
};
BoundFigures bound;

// An engine signed in on a store of its own whose calls go nowhere (a closed port), so that the
// lines pushed to it are applied as a push brings them.
std::unique_ptr<VeltoChat> signedInEngine(const QString& storePath) {
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QStringLiteral("token"), QString()}); };
    setup.storePath = storePath;
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), QStringLiteral("http://127.0.0.1:9"), std::chrono::seconds(1));
    return std::make_unique<VeltoChat>(std::move(setup));
}

// From a pushed message to its line in the chat, the median over a few.
double arriving(VeltoChat& chat, const QString& text, qint64 firstId, int count) {
    std::vector<double> times;
    const std::string body = text.toStdString();
    // Every push is made before the first is timed: making one writes its whole text.
    std::vector<Json> pushes;
    for (qint64 id = firstId; id < firstId + count; ++id) {
        Json message{{"id", id}, {"fromUserId", 5}, {"toUserId", 7}, {"body", body}, {"sentAt", "2024-01-01T00:00:00Z"}};
        pushes.push_back(Json{{"message", std::move(message)}});
    }
    for (qint64 id = firstId; id < firstId + count; ++id) {
        Json& data = pushes[size_t(id - firstId)];
        const QString lineId = QStringLiteral("r") + QString::number(id);
        const auto arrived = [&] {
            const Conversation* chatOf = chat.conversation(QStringLiteral("u5"));
            if (!chatOf) return false;
            const ChatLines& lines = chatOf->lines();
            return !lines.empty() && lines.back().id == lineId;
        };
        QElapsedTimer took;
        took.start();
        chat.sync().pushed(std::move(data));
        while (!arrived()) QCoreApplication::processEvents();
        times.push_back(msSince(took));
    }
    return medianOf(times);
}

// The first start on a store of 1,000 ordinary lines (and the huge line when asked), from the
// engine made to the chat's first frame.
double startOn(const QString& storePath) {
    NoPictures noPictures;
    PictureLoader pictures{noPictures};
    QElapsedTimer took;
    took.start();
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
    setup.storePath = storePath;
    VeltoChat chat(std::move(setup));
    waitForTask(chat.start());
    ChatLineList list(chat, QStringLiteral("u5"));
    list.usePictures(pictures);
    list.resize(window);
    list.show();
    list.grab();
    const double ms = msSince(took);
    waitForTask(chat.stop());
    return ms;
}

void linesAtTheBound(benchmark::State& state) {
    for (auto _ : state) {
        // 1,000 lines at the bound, opened and scrolled a page at a time from the newest, after
        // 1,000 ordinary lines opened the same way as the floor.
        for (const bool atTheBound : {false, true}) {
            QTemporaryDir folder;
            VeltoChat::Setup setup;
            setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
            setup.storePath = QDir(folder.path()).filePath(QStringLiteral("velto_chat.json"));
            VeltoChat chat(std::move(setup));
            chat.conversationWith(5);
            std::vector<ChatLine> all;
            for (int i = 0; i < 1000; ++i) {
                ChatLine line = lineOf(i * 3 + 1);
                if (atTheBound) line.text = boundText(i);
                all.push_back(line);
            }
            chat.updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
                ConversationChanges changes;
                changes.lines = ChatLines(std::move(all));
                changes.historyDone = true;
                return conversation.copyWith(changes);
            });
            NoPictures noPictures;
            PictureLoader pictures{noPictures};
            QElapsedTimer open;
            open.start();
            ChatLineList list(chat, QStringLiteral("u5"));
            list.usePictures(pictures);
            list.resize(window);
            list.show();
            list.grab();
            (atTheBound ? bound.openMs : bound.openPlainMs) = msSince(open);
            double& longest = atTheBound ? bound.longestStepMs : bound.longestPlainStepMs;
            for (int frame = 0; frame < scrollFrames; ++frame) {
                QElapsedTimer took;
                took.start();
                list.view().scrollBy(-window.height());
                list.view().viewport()->grab();
                longest = std::max(longest, msSince(took));
            }
        }
        // A line at the bound and one of 10 MB arriving, each from its message to its line. The
        // line at the bound is the 10 MB line's own beginning, so that only their sizes differ.
        {
            QTemporaryDir folder;
            auto chat = signedInEngine(QDir(folder.path()).filePath(QStringLiteral("velto_chat.json")));
            chat->conversationWith(5);
            const QString huge = hugeText();
            bound.arrivingBoundMs = arriving(*chat, huge.left(4000), 1, 9);
            bound.arrivingHugeMs = arriving(*chat, huge, 100, 3);
        }
        // A first start on a store with and without a 10 MB line kept by an older build.
        {
            QTemporaryDir folder;
            const QString plainStore = QDir(folder.path()).filePath(QStringLiteral("plain.json"));
            const QString hugeStore = QDir(folder.path()).filePath(QStringLiteral("huge.json"));
            for (const QString& path : {plainStore, hugeStore}) {
                VeltoChat::Setup setup;
                setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
                setup.storePath = path;
                VeltoChat chat(std::move(setup));
                waitForTask(chat.start());
                chat.conversationWith(5);
                std::vector<ChatLine> all;
                for (int i = 0; i < 1000; ++i) all.push_back(lineOf(i));
                if (path == hugeStore) {
                    ChatLine huge = lineOf(1000);
                    huge.text = hugeText();
                    all.push_back(huge);
                } else {
                    all.push_back(lineOf(1000));
                }
                chat.updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
                    ConversationChanges changes;
                    changes.lines = ChatLines(std::move(all));
                    changes.historyDone = true;
                    return conversation.copyWith(changes);
                });
                waitForTask(chat.store().keepNow());
                waitForTask(chat.stop());
            }
            std::vector<double> plain;
            std::vector<double> huge;
            for (int i = 0; i < 3; ++i) {
                plain.push_back(startOn(plainStore));
                const LoopTiming timing = timedOnTheLoop([&] { huge.push_back(startOn(hugeStore)); });
                bound.startHugeStallMs = std::max(bound.startHugeStallMs, timing.longestStallMs);
            }
            bound.startMs = medianOf(plain);
            bound.startHugeMs = medianOf(huge);
        }
        state.SetIterationTime(bound.longestStepMs / 1000);
    }
}
BENCHMARK(linesAtTheBound)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void report(const char* what, double subject, double floor, double goal, const char* unit) {
    printAgainstFloor(what, "line list", subject, "plain rows", floor, goal, unit);
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\n1,000 lines at the 4,000-code-point bound: first frame %.2f ms / goal 16 ms = %.2f (1,000 ordinary lines, "
                    "opened first in the run, %.2f ms)\n",
                    bound.openMs, bound.openMs / 16, bound.openPlainMs);
        std::printf("  longest step of a page's scroll %.2f ms (ordinary lines %.2f ms) / goal 16 ms = %.2f\n", bound.longestStepMs,
                    bound.longestPlainStepMs, bound.longestStepMs / 16);
        std::printf("a 10 MB line arriving: %.2f ms, a line at the bound %.2f ms; 10 MB / bound = %.2f (goal < 2)\n",
                    bound.arrivingHugeMs, bound.arrivingBoundMs, bound.arrivingHugeMs / bound.arrivingBoundMs);
        std::printf("first start to the first frame with a 10 MB line kept: %.2f ms, without it %.2f ms; with / without = %.2f "
                    "(goal < 1.3)\n",
                    bound.startHugeMs, bound.startMs, bound.startHugeMs / bound.startMs);
        std::printf("  longest stall of the loop during that start %.2f ms / goal 16 ms = %.2f\n", bound.startHugeStallMs,
                    bound.startHugeStallMs / 16);
        std::printf("\n%d lines, %d px wide\n", lineCount, window.width());
        report("first frame", lines.openMs, floorRows.openMs, 150, "ms");
        report("longest scroll frame", lines.longestFrameMs, floorRows.longestFrameMs, 16, "ms");
        printAgainstFloor("append at the bottom", "line list", lines.appendMs, "plain rows of one height drawn on screen",
                          plainAppendMs, 2, "ms");
        std::printf("  the plain list view of the same rows (a control; it lays out every row on an insert): %.2f ms\n",
                    floorRows.appendMs);
        std::printf("  with the live links installed: %.2f ms; with / without = %.2f (goal < 1.1)\n", lines.appendLinkedMs,
                    lines.appendLinkedMs / lines.appendMs);
        report("memory added", lines.memoryMb, floorRows.memoryMb, 100, "MB");
        std::printf("jump to the first line: %.2f ms; / goal 150 ms = %.2f%s\n", lines.jumpMs, lines.jumpMs / 150,
                    lines.jumpShowsLine ? "" : " (the first line is not on screen)");
        std::printf("then a jump to the middle line: %.2f ms; / goal 150 ms = %.2f%s\n", lines.secondJumpMs, lines.secondJumpMs / 150,
                    lines.secondJumpShowsLine ? "" : " (the middle line is not on screen)");
        std::printf("memory added by a search through every line: %.2f MB; with the open list %.2f MB / goal 100 MB = %.2f\n",
                    lines.searchMemoryMb, lines.memoryMb + lines.searchMemoryMb, (lines.memoryMb + lines.searchMemoryMb) / 100);
        for (const SearchFigures& search : searches) {
            const double over = search.slowestKeyMs - search.bareRowsMs;
            std::printf("search typed in %d lines: slowest key %.2f ms, bare rows %.2f ms; key - bare = %.2f ms; / goal 16 ms = %.2f\n",
                        search.count, search.slowestKeyMs, search.bareRowsMs, over, over / 16);
            std::printf("  then every match in after %.2f ms; longest turn of the loop %.2f ms / goal 16 ms = %.2f\n", search.restMs,
                        search.longestTurnMs, search.longestTurnMs / 16);
        }
        const double farOver = farSearch.slowestKeyMs - farSearch.bareRowsMs;
        std::printf("search typed at the first line of %d lines: slowest key %.2f ms, bare rows %.2f ms; key - bare = %.2f ms; "
                    "/ goal 16 ms = %.2f%s\n",
                    farSearch.count, farSearch.slowestKeyMs, farSearch.bareRowsMs, farOver, farOver / 16,
                    farSearchKeepsLine ? "" : " (the second line left the screen)");
        std::printf("  then every match in after %.2f ms; longest turn of the loop %.2f ms / goal 16 ms = %.2f\n", farSearch.restMs,
                    farSearch.longestTurnMs, farSearch.longestTurnMs / 16);
        std::printf("memory added by that search: %.2f MB; with the open list %.2f MB / goal 100 MB = %.2f\n", farSearchMemoryMb,
                    lines.memoryMb + farSearchMemoryMb, (lines.memoryMb + farSearchMemoryMb) / 100);
        std::printf("%d reaction counts rising at once in 10,000 lines (%d seen rising, %d rows on screen): longest frame "
                    "%.2f ms over %d frames / goal 16 ms = %.2f\n",
                    risingCounts.rising, risingCounts.seenRising, risingCounts.rowsOnScreen, risingCounts.longestFrameMs,
                    risingCounts.frames, risingCounts.longestFrameMs / 16);
        std::printf("%d bubbles easing into new heights at once in 10,000 lines (%d grown on screen at the end, %d of them half way "
                    "at 125 ms): longest frame %.2f ms over %d frames / goal 16 ms = %.2f\n",
                    growingBubbles.growing, growingBubbles.grown, growingBubbles.seenEasing, growingBubbles.longestFrameMs,
                    growingBubbles.frames, growingBubbles.longestFrameMs / 16);
        for (const StepFigures& step : unfinishedSteps) {
            const double over = step.stepMs - step.bareRowsMs;
            std::printf("%s, %d lines: %.2f ms, bare rows %.2f ms; step - bare = %.2f ms; / goal 16 ms = %.2f%s\n", step.what,
                        lineCount, step.stepMs, step.bareRowsMs, over, over / 16, step.showsLine ? "" : " (its line is not on screen)");
            if (step.searching) {
                std::printf("  then longest turn of the loop until every match is in %.2f ms / goal 16 ms = %.2f\n", step.longestTurnMs,
                            step.longestTurnMs / 16);
            }
        }
    });
}
