// The chat add-ons' heavier steps, each against a floor measured in the same run: taking a
// conversation snapshot of 2,000 and of 50,000 lines and decoding one at the entry limit, against
// plain JSON coding of the same lines; finding the links of a 4 KB text, against one plain
// regular expression for addresses over it; reading a page at the size cap with 2,000 meta tags,
// against plain regular expressions for its head's tags and title; and a
// frame of the voice-note bar while it records with live words (the tap's PCM into the WAV and
// the live decoder, which runs on its own thread, and the words redrawn), against a frame of the
// same bar recording without them. Goal: within one frame, 16 ms.
#include "bench_support.h"
#include "chat_advanced/src/addons/conversation_snapshot.h"
#include "chat_advanced/src/addons/ui/link_previews.h"
#include "chat_advanced/src/voice_notes/ui/voice_note_bar.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "device_transcriber/src/device_transcriber.h"
#include "live_transcriber/src/device_speech_engine.h"
#include "live_transcriber/src/live_recording_transcript.h"
#include "live_transcriber/src/live_transcriber.h"
#include "platform/src/preferences.h"
#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/mic_recording.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/minute_transcriber.h"
#include "transcriber/src/transcription_settings.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace velto;

namespace {

constexpr qint64 me = 7;

// Made on the first call and deleted with its contents when the process ends. The chat stores, the
// recordings and the preferences all go here, so each needs a file name of its own.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

std::vector<ChatLine> linesOf(int count) {
    std::vector<ChatLine> lines;
    lines.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ChatLine line;
        line.id = QStringLiteral("l%1").arg(i);
        line.serverId = i + 1;
        line.fromMe = i % 3 == 0;
        line.at = Timestamp::fromMillis(1704067200000 + qint64(i) * 90'000);
        if (i % 7 == 0) {
            ChatAttachment photo;
            photo.kind = QStringLiteral("image");
            photo.name = QStringLiteral("IMG.jpg");
            line.attachment = photo;
        } else {
            line.text = QStringLiteral("Line %1 about the trip on Saturday and the photos").arg(i);
        }
        lines.push_back(line);
    }
    return lines;
}

// Keeps one filled engine for each line count. The library may call a benchmark function several
// times while it settles the number of iterations, and both line benchmarks ask for the same
// counts, so the filling is done once for each count.
VeltoChat& engineWith(int count) {
    static std::map<int, std::unique_ptr<VeltoChat>> engines;
    // A count not seen before gets an empty slot here. As this is a reference into the map, the
    // assignment below fills the cache itself.
    std::unique_ptr<VeltoChat>& engine = engines[count];
    if (engine) return *engine;
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{me, 70, QString(), QString()}); };
    setup.storePath = QDir(folder().path()).filePath(QStringLiteral("chat-%1.json").arg(count));
    engine = std::make_unique<VeltoChat>(std::move(setup));
    engine->conversationWith(5);
    std::vector<ChatLine> lines = linesOf(count);
    // The callback moves the lines out, so it is good for one call; `lines` must not be read
    // afterwards.
    engine->updateConversation(QStringLiteral("u5"), [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(std::move(lines));
        return conversation.copyWith(changes);
    });
    return *engine;
}

// The engine is fetched before the loop, so filling it is not timed. Each iteration covers both
// taking the snapshot from the conversation and encoding it.
void snapshotLines(benchmark::State& state) {
    VeltoChat& chat = engineWith(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(snapshotOf(chat, *chat.conversation("u5"), std::nullopt).encode());
}
BENCHMARK(snapshotLines)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Reads the same cached conversation as snapshotLines, but writes just three fields a line and
// leaves photos out; a photo's line goes in with an empty text.
void plainJsonLines(benchmark::State& state) {
    VeltoChat& chat = engineWith(int(state.range(0)));
    for (auto _ : state) {
        Json list = Json::array();
        for (const ChatLine& line : chat.conversation("u5")->lines())
            list.push_back(Json{{"mine", line.fromMe}, {"text", line.text.toStdString()}, {"at", line.at.millis()}});
        benchmark::DoNotOptimize(json::dump(list));
    }
}
BENCHMARK(plainJsonLines)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Encoded once and kept, so that decodeAtLimit and plainJsonDecode read the very same bytes. The
// line count comes from the snapshot's own limit and follows it if that changes.
QByteArray atLimit() {
    static const QByteArray bytes = [] {
        ConversationSnapshot snapshot;
        snapshot.title = QStringLiteral("Anna");
        for (int i = 0; i < ConversationSnapshot::maxLines; ++i) {
            SnapshotLine line;
            line.text = QStringLiteral("Line %1 about the trip on Saturday").arg(i);
            line.at = QDateTime::fromMSecsSinceEpoch(1704067200000 + qint64(i) * 90'000);
            line.mine = i % 2 == 0;
            if (line.mine) line.status = QStringLiteral("Seen");
            snapshot.lines.push_back(line);
        }
        return snapshot.encode();
    }();
    return bytes;
}

void decodeAtLimit(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ConversationSnapshot::decode(atLimit()));
}
BENCHMARK(decodeAtLimit)->Unit(benchmark::kMillisecond);

void plainJsonDecode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(atLimit()));
}
BENCHMARK(plainJsonDecode)->Unit(benchmark::kMillisecond);

// Both %1 marks take the same number, and each address is followed by punctuation that is not part
// of it. Whole pieces are added until 4,096 characters are reached: ten of 51 and 68 of 53 make
// 4,114 characters with 156 addresses.
QString linkText() {
    static const QString text = [] {
        QString made;
        int i = 0;
        while (made.size() < 4096) made += QStringLiteral("see https://example.com/page/%1, or www.site%1.org). ").arg(i++);
        return made;
    }();
    return text;
}

void findLinks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(linksIn(linkText()));
}
BENCHMARK(findLinks)->Unit(benchmark::kMicrosecond);

// The floor: one plain regular expression for web addresses, every match kept.
void plainScanText(benchmark::State& state) {
    static const QRegularExpression address(QStringLiteral(R"re((?:https?://|www\.)[^\s,)]+)re"));
    for (auto _ : state) {
        QStringList found;
        for (const QRegularExpressionMatch& match : address.globalMatch(linkText())) found.append(match.captured());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(plainScanText)->Unit(benchmark::kMicrosecond);

// The description tag stands behind the 2,000 others, so a reader going from the front passes them
// all before it. Paragraphs of 36 characters then fill the body up to the cap, overshooting it by
// 35 at most.
QString bigPage() {
    static const QString page = [] {
        QString html = QStringLiteral("<html><head><title>Big</title>");
        for (int i = 0; i < 2000; ++i) html += QStringLiteral("<meta name=\"tag%1\" content=\"value %1\">").arg(i);
        html += QStringLiteral("<meta property=\"og:description\" content=\"Last\"></head><body>");
        while (html.size() < 524288) html += QStringLiteral("<p>words words words words words</p>");
        return html;
    }();
    return page;
}

void parsePage(benchmark::State& state) {
    const QUrl url(QStringLiteral("https://example.com/"));
    for (auto _ : state) benchmark::DoNotOptimize(LinkInfo::parse(url, bigPage()));
}
BENCHMARK(parsePage)->Unit(benchmark::kMillisecond);

// The floor: the head's meta tags and title read by plain regular expressions, each tag's name
// and content kept.
void plainScanPage(benchmark::State& state) {
    // The "re" delimiter is needed because the pattern itself contains a bracket followed by a
    // quote, which would end a plain raw string. It expects the name or property before the
    // content, the order bigPage writes.
    static const QRegularExpression meta(
        QStringLiteral(R"re(<meta\s+(?:name|property)="([^"]*)"\s+content="([^"]*)")re"));
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    for (auto _ : state) {
        const QString& page = bigPage();
        const qsizetype headEnd = page.indexOf(QStringLiteral("</head>"));
        // Leaves the half-megabyte body out of the scan; a page without a closing head tag would
        // be scanned whole.
        const QString head = page.left(headEnd < 0 ? page.size() : headEnd);
        QHash<QString, QString> tags;
        // A repeated name would keep its last content; the names in bigPage all differ, so 2,001
        // entries remain.
        for (const QRegularExpressionMatch& match : meta.globalMatch(head)) tags.insert(match.captured(1), match.captured(2));
        benchmark::DoNotOptimize(tags);
        benchmark::DoNotOptimize(title.match(head).captured(1));
    }
}
BENCHMARK(plainScanPage)->Unit(benchmark::kMillisecond);

// A bar recording on the fake recorder, with live words from the app's own engine or without
// them. Each frame: 100 ms of the microphone's PCM (a tone with a spoken level), then the bar drawn.
class RecordingBar {
public:
    explicit RecordingBar(bool live) : live_(live) {
        if (live) {
            transcript_ = std::make_unique<LiveRecordingTranscript>([](const TranscriptionSettings&) { return true; }, 64000,
                                                                    settings_, device_, MinuteTranscriber::instance());
        }
        // Without live words the pointer is null, and the recording is made with no transcript.
        mic_ = MicRecording::make(transcript_.get());
        waitForTask(mic_->start(QDir(folder().path()).filePath(live ? "live.m4a" : "plain.m4a"), RecorderConfig{}));
        bar_ = std::make_unique<VoiceNoteBar>(mic_, Clock::nowUtc(), [](VoiceNoteFinish) {}, nullptr,
                                              transcript_ ? &transcript_->liveWords() : nullptr);
        bar_->resize(420, 200);
        bar_->show();
        // 9,600 bytes are 4,800 samples of 16 bits, 100 ms at 48,000 a second. The 220 Hz tone
        // completes exactly 22 cycles in that time, so the same chunk delivered again and again
        // joins up without a jump.
        chunk_.resize(9600);
        auto* samples = reinterpret_cast<qint16*>(chunk_.data());
        for (int i = 0; i < 4800; ++i) samples[i] = qint16(6000 * std::sin(i * 2 * M_PI * 220 / 48000));
    }
    // Waits for the cancel while every member still exists; only then are they destroyed.
    ~RecordingBar() { waitForTask(mic_->cancel()); }

    // Asks the recording whether live words are really running, where live_ only says that they
    // were wanted.
    bool live() const { return mic_->live(); }

    // Sound is delivered for the live bar alone. Events are handled before the drawing, so that
    // updates already queued can show in it, and grab() renders the widget whether or not a
    // repaint is due.
    void frame() {
        if (live_) recorders_.last()->deliver(chunk_);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(bar_->grab());
    }

private:
    bool live_;
    // The order of the members matters: each is built from those above it, and destruction runs
    // backwards, so the bar goes before the recording, and the recording before the transcript
    // whose raw pointer it was given.
    FakeAudioRecorders recorders_;
    Preferences prefs_{QDir(folder().path()).filePath("bench-preferences.json")};
    TranscriptionSettings settings_{prefs_};
    PlatformChannels channels_;
    DeviceTranscriber device_{channels_, true};
    LiveTranscriber decoder_{&EnglishModel::folder};
    // Not named again, yet needed: the channels it shares with device_ are all that ties the
    // decoder to the transcript here.
    DeviceSpeechEngine engine_{channels_, decoder_};
    std::unique_ptr<LiveRecordingTranscript> transcript_;
    std::shared_ptr<MicRecording> mic_;
    std::unique_ptr<VoiceNoteBar> bar_;
    QByteArray chunk_;
};

void recordingBarFrame(benchmark::State& state) {
    RecordingBar bar(state.range(0) == 1);
    // Without this check a bar whose live words failed to start would be timed under the live
    // name. The error also keeps the loop below from running.
    if (state.range(0) == 1 && !bar.live()) state.SkipWithError("live words did not start");
    for (auto _ : state) bar.frame();
}
// Wall-clock time is what a frame's limit is about. UseRealTime also adds "/real_time" to the
// benchmark's name, which main has to include when it looks up the result.
BENCHMARK(recordingBarFrame)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Must come before the QApplication, which picks its platform plugin as it is constructed;
    // with this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ns = reporter.nanoseconds;
    // These must match the Arg values of snapshotLines and plainJsonLines, as results are found by
    // name, such as "snapshotLines/2000".
    for (const char* lines : {"2000", "50000"}) {
        const std::string suffix = std::string("/") + lines;
        printRatio(std::string("a snapshot of ") + lines + " lines", ns["snapshotLines" + suffix] / 1e9, "plain JSON coding",
                   ns["plainJsonLines" + suffix] / 1e9);
    }
    printRatio("decoding a snapshot at the entry limit", ns["decodeAtLimit"] / 1e9, "plain JSON parsing", ns["plainJsonDecode"] / 1e9);
    printRatio("the links of a 4 KB text", ns["findLinks"] / 1e9, "one plain regular expression", ns["plainScanText"] / 1e9);
    printRatio("a page at the size cap with 2,000 meta tags", ns["parsePage"] / 1e9, "plain regular expressions for its head",
               ns["plainScanPage"] / 1e9);
    const double liveFrame = ns["recordingBarFrame/1/real_time"];
    std::printf("a frame of the voice-note bar with live words (goal within 16 ms):\n");
    printRatio("with live words", liveFrame / 1e9, "the same bar without them (a control)", ns["recordingBarFrame/0/real_time"] / 1e9);
    // The times are in nanoseconds, so 16e6 is 16 ms: a live frame of 12.5 ms (12,500,000) gives
    // exit code 0, one of 16.1 ms gives 1. The ratios are printed but do not affect the exit code.
    return liveFrame <= 16e6 ? 0 : 1;
}
