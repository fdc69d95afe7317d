// An end-to-end run through real speech with a stand-in engine. It is not Whisper: it is
// pocketsphinx behind FFmpeg's asr filter, playing the Whisper runner, on a sentence spoken by
// FFmpeg's flite voice. It shows the whole road (length, cut, 16 kHz copy, plain-text fallback,
// journal) with sound in and words out.
#include "app/transcriber/test/transcriber_test_support.h"

#include "chunked_transcriber/src/chunked_transcriber.h"
#include "device_transcriber/src/device_transcriber.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "toolkit_core/src/platform_channels.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::seconds;

namespace {

const QString sphinxModels = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

// Plain text only: the asr filter gives no word times, so the transcriber falls back from
// timed words to one cue over the piece.
class PocketsphinxRunner : public WhisperRunner {
public:
    QCoro::Task<std::optional<WhisperResult>> run(WhisperRequest request) override {
        if (request.timed) co_return std::nullopt;
        // Padding lets the recogniser finish the last word before the stream ends.
        const QString filter = QStringLiteral("apad=pad_dur=2,asr=hmm=%1/en-us:dict=%1/cmudict-en-us.dict:lm=%1/en-us.lm.bin,"
                                              "ametadata=mode=print:key=lavfi.asr.text")
                                   .arg(sphinxModels);
        const QStringList arguments{"-i", request.wavPath, "-af", filter, "-f", "null", "-"};
        auto running = FFmpegRunner::instance().run(arguments);
        const FFmpegSession run = co_await running;
        static const QRegularExpression said(QStringLiteral("lavfi\\.asr\\.text=([^\\r\\n]*)"));
        QString text;
        auto matches = said.globalMatch(run.log);
        while (matches.hasNext()) text = matches.next().captured(1).trimmed();
        if (!run.succeeded() || text.isEmpty()) co_return std::nullopt;
        co_return WhisperResult{text, {}};
    }
    void releaseModel() override {}
};

}  // namespace

TEST(StandInSpeech, SpokenSentenceIsWrittenDownThroughTheChunkedTranscriber) {
    ASSERT_TRUE(QFileInfo(sphinxModels + QStringLiteral("/en-us.lm.bin")).isFile()) << "scripts/setup installs pocketsphinx-en-us";
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("preferences.json")));
    TranscriptionSettings settings(prefs);
    const QString models = dir.filePath(QStringLiteral("models"));
    WhisperTranscriber whisper(
        settings, models, [] { return std::make_unique<PocketsphinxRunner>(); },
        [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArrayLiteral("stand-in model"); });
    waitForTask(whisper.installModel(TranscriptionModel::base));
    MinuteTranscriber minute(whisper);
    PlatformChannels channels;
    DeviceTranscriber device(channels, false);
    ChunkedTranscriber chunked(seconds(30), settings, whisper, minute, device);
    FirstTranscriberReset resetSlot;

    const QString recording = dir.filePath(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "flite=text='the quick brown fox jumps over the lazy dog':voice=slt",
                           recording}));

    const std::vector<TimedWords> cues = waitForTask(chunked.transcribeTimed(recording));

    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].text(), QStringLiteral("the quick brown fox jumped over the lazy dog"));
    EXPECT_EQ(cues[0].start(), seconds(0));
    EXPECT_GT(cues[0].end(), seconds(2));
    EXPECT_EQ(QDir(AppFolders::temporary()).entryList({QStringLiteral("*.wav")}, QDir::Files), QStringList());
}
