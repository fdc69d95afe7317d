// Scrolls the line list of a chat of 500 received videos and voice notes of a minute and a half,
// none written down yet, from its first line to its last a step per frame, and then rests six
// seconds at the bottom while the lines there are written down. Fake transcription hooks take
// 100 ms over a piece; the service's side (the transcript so far, claims, uploads) answers at
// once in the process. The floor is the same list in the same run with the hooks unset, so that
// no line is written down and only the progress is watched; the two passes take turns. It
// prints the mean and the longest scroll frame of each and the ratio of our mean frame to the
// floor's (goal: within 10 %), the most receivers that ran at once (never above two), the polls
// of the progress made for rows off screen at the time (none), and how many lines were written
// down at the bottom.
// Run by hand: `build/bench/transcript_bench` (offscreen unless a display is named).
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "platform/src/preferences.h"
#include "ratio_reporter.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"
#include "widget_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// The lines' pictures are never had: the rows draw their placeholders.
struct NoPictures final : LinePictureSource {
    QCoro::Task<QString> file(ChatLine) override { co_return QString(); }
    QCoro::Task<QByteArray> bytes(ChatLine) override { co_return QByteArray(); }
};

constexpr int lineCount = 500;
constexpr int step = 90;  // pixels a frame
constexpr qint64 seconds = 90;
constexpr QSize window(1000, 720);
constexpr auto rest = 6s;  // at the bottom: the settle, and three rounds of two receivers

struct Figures {
    IterationTimes meanFrame;
    double longestFrameMs = 0;
    int frames = 0;
    size_t mostReceivers = 0;
    int polls = 0;
    int pollsOffScreen = 0;
    int written = 0;
};
Figures withHooks;
Figures floorList;

double msSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

QString lineIdOf(qint64 serverId) { return QStringLiteral("r") + QString::number(serverId); }

// Every other line a video, the rest voice notes, a minute apart and all of the last hours.
ChatLine lineOf(int index) {
    ChatLine line;
    line.serverId = index + 1;
    line.id = lineIdOf(line.serverId);
    line.fromUserId = 5;
    line.at = Clock::nowUtc().plusSeconds(-qint64(lineCount - index) * 20);
    if (index % 2 == 0) {
        ChatAttachment video;
        video.kind = QStringLiteral("video");
        video.name = QStringLiteral("clip-%1.mp4").arg(index);
        video.durationMs = seconds * 1000;
        line.attachment = video;
    } else {
        ChatAudio audio;
        audio.mime = QStringLiteral("audio/mp4");
        audio.seconds = seconds;
        line.audio = audio;
    }
    return line;
}

// One list and what it transcribes with, made fresh for each pass.
struct Subject {
    QTemporaryDir folder;
    Preferences prefs{QDir(folder.path()).filePath(QStringLiteral("bench-preferences.json"))};
    std::unique_ptr<VeltoChat> chat;
    NoPictures noPictures;
    PictureLoader pictures{noPictures};
    Figures& figures;
    std::unique_ptr<ChatLineList> list;
    QSet<qint64> receiving;
    QHash<qint64, int> claims;
    std::unique_ptr<VideoCaptions> captions;
    std::unique_ptr<TranscriptProgress> progress;
    // No file for any line, and transcripts that go nowhere.
    struct NoChat final : LocalTranscripts::Chat {
        QCoro::Task<QString> file(ChatLine, bool) override { co_return QString(); }
        QCoro::Task<> setTranscript(QString, qint64, QString) override { co_return; }
        QCoro::Task<> resetTranscript(QString, qint64) override { co_return; }
    } noChat;
    std::unique_ptr<LocalTranscripts> local;
    std::unique_ptr<SplitTranscripts> splits;

    explicit Subject(Figures& into) : figures(into) {
        qputenv("VELTO_HOME", folder.path().toUtf8());
        VeltoChat::Setup setup;
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
        setup.storePath = QDir(folder.path()).filePath(QStringLiteral("velto_chat.json"));
        chat = std::make_unique<VeltoChat>(std::move(setup));
        chat->conversationWith(5);
        std::vector<ChatLine> all;
        for (int i = 0; i < lineCount; ++i) all.push_back(lineOf(i));
        chat->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(all));
            changes.historyDone = true;
            return conversation.copyWith(changes);
        });
        const auto nothingYet = [](qint64) -> QCoro::Task<TranscriptState> { co_return TranscriptState{}; };
        captions = std::make_unique<VideoCaptions>(prefs, nothingYet);
        progress = std::make_unique<TranscriptProgress>(prefs, *captions, [this](qint64 serverId) { return poll(serverId); });
        local = std::make_unique<LocalTranscripts>(*progress, *captions, noChat);
        SplitTranscripts::Chat calls;
        // A receiver asks for the transcript so far first and ends once its piece is uploaded,
        // since the answer says the transcript is complete: it runs between the two.
        calls.soFar = [this](qint64 serverId) -> QCoro::Task<TranscriptState> {
            receiving.insert(serverId);
            figures.mostReceivers = std::max(figures.mostReceivers, size_t(receiving.size()));
            co_return TranscriptState{};
        };
        calls.claim = [this](qint64 serverId, std::optional<qint64>, qint64 units) -> QCoro::Task<TranscriptClaim> {
            TranscriptClaim claim{.units = units, .unit = 5, .of = units, .seconds = seconds};
            if (claims[serverId]++ == 0) claim.start = 1;
            co_return claim;
        };
        calls.upload = [this](QString, qint64 serverId, QList<Json>, qint64 start, QString text, qint64 unit,
                              qint64 units) -> QCoro::Task<TranscriptState> {
            receiving.remove(serverId);
            ++figures.written;
            TranscriptState state{.transcript = text, .unit = unit, .of = units, .seconds = seconds};
            for (qint64 minute = start; minute < start + units; ++minute) state.minutes.append(minute);
            state.complete = true;
            co_return state;
        };
        calls.reset = [](QString, qint64) -> QCoro::Task<> { co_return; };
        calls.bytes = [](ChatLine, bool) -> QCoro::Task<QByteArray> { co_return QByteArray("recorded sound"); };
        calls.readyWords = [](std::shared_ptr<const QByteArray>) -> QCoro::Task<std::optional<QList<TimedWords>>> {
            co_return std::nullopt;
        };
        splits = std::make_unique<SplitTranscripts>(*progress, *captions, std::move(calls));
        list = std::make_unique<ChatLineList>(*chat, QStringLiteral("u5"));
        list->usePictures(pictures);
        list->useTranscripts(*local, *splits);
        list->resize(window);
        list->show();
        // The list opens at the newest line; the pass starts at the oldest.
        list->view().placeAt(list->lines().model()->rowCount() - 1, 0);
        list->grab();
    }
    ~Subject() {
        list.reset();
        waitForTask(chat->stop());
        qunsetenv("VELTO_HOME");
    }

    QCoro::Task<TranscriptState> poll(qint64 serverId) {
        ++figures.polls;
        const std::vector<int> rows = list->view().rowsOnScreen();
        if (std::find(rows.begin(), rows.end(), list->lines().rowOfLine(lineIdOf(serverId))) == rows.end())
            ++figures.pollsOffScreen;
        co_return TranscriptState{};
    }
};

void useHooks(bool on) {
    if (!on) {
        LocalTranscripts::hooks = {};
        return;
    }
    LocalTranscripts::hooks.secondsOf = [](QString) -> QCoro::Task<std::optional<double>> { co_return double(seconds); };
    LocalTranscripts::hooks.transcribeRange = [](QString, double start, double length) -> QCoro::Task<std::optional<LocalTranscripts::Cues>> {
        co_await delay(100ms);
        co_return LocalTranscripts::Cues{TimedWords(std::chrono::microseconds(qint64(start * 1e6)),
                                                    std::chrono::microseconds(qint64((start + length) * 1e6)),
                                                    QStringLiteral("words of the piece"))};
    };
    LocalTranscripts::hooks.chunkedTranscriber = WholeTranscriber{
        [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString, bool, WholeTranscriber::Progress) -> QCoro::Task<WholeTranscriber::Cues> { co_return WholeTranscriber::Cues{}; }};
}

// One pass from the oldest line to the newest; with the hooks, then the rest at the bottom.
void scrollThrough(Figures& figures, bool hooks) {
    useHooks(hooks);
    Subject subject(figures);
    ChatLineView& view = subject.list->view();
    double total = 0;
    int frames = 0;
    while (!view.atBottom()) {
        QElapsedTimer took;
        took.start();
        view.scrollBy(-step);
        QCoreApplication::processEvents();
        view.viewport()->grab();
        const double ms = msSince(took);
        total += ms;
        ++frames;
        figures.longestFrameMs = std::max(figures.longestFrameMs, ms);
    }
    figures.meanFrame.add(total / std::max(frames, 1) / 1000);
    figures.frames = frames;
    if (hooks) {
        QElapsedTimer resting;
        resting.start();
        while (resting.elapsed() < std::chrono::milliseconds(rest).count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            view.viewport()->grab();
        }
    }
    useHooks(false);
}

// The floor's pass and ours by turns, so that a load on the machine weighs on both alike; the
// time of an iteration is our pass's mean frame.
void scroll(benchmark::State& state) {
    for (auto _ : state) {
        scrollThrough(floorList, false);
        scrollThrough(withHooks, true);
        state.SetIterationTime(withHooks.meanFrame.mean());
    }
}

BENCHMARK(scroll)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        const double ours = withHooks.meanFrame.mean() * 1000;
        const double floor = floorList.meanFrame.mean() * 1000;
        std::printf("\n%d received videos and voice notes of %lld s, scrolled %d px a frame over %d frames\n", lineCount,
                    static_cast<long long>(seconds), step, withHooks.frames);
        std::printf("mean scroll frame with the transcription hooks %.3f ms (longest %.2f ms), hooks unset %.3f ms (longest %.2f ms)\n",
                    ours, withHooks.longestFrameMs, floor, floorList.longestFrameMs);
        std::printf("ratio of our time to the list with the hooks unset: %.3f (goal < 1.1)\n", ratio(ours, floor));
        std::printf("most receivers running at once: %zu (goal: at most 2)\n", withHooks.mostReceivers);
        std::printf("polls of the progress: %d, of them for rows off screen: %d (goal: none)\n", withHooks.polls,
                    withHooks.pollsOffScreen);
        std::printf("lines written down at the bottom, over five passes: %d\n", withHooks.written);
        return ratio(ours, floor) < 1.1 && withHooks.mostReceivers <= 2 && withHooks.pollsOffScreen == 0;
    });
}
