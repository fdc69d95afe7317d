/*
 * Checks the Whisper transcriber from installing its model to tidying its text, with a scripted
 * runner in place of the real one. WhisperSetup supplies a fake model asset, temporary paths and a
 * script that records each request and gives the answer a test sets. Recordings are made as tones
 * or plain bytes, passed to transcribe() or transcribeTimed(), and the tests then look at the
 * result, the recorded requests and the files left behind. One test uses the shared production
 * instance instead, which reads with the English model.
 */
#include "transcriber_test_support.h"

#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/transcription_error.h"
#include "transcriber/src/velto_transcriber.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;

namespace {

constexpr TranscriptionModel base = TranscriptionModel::base;
const QString noModel = QStringLiteral("Download the base model first.");
const QString unreadable = QStringLiteral("The transcriber could not read the recording.");

// PATH holds only an empty folder while it lives, so no `ffmpeg` is found.
class NoFfmpegOnPath {
public:
    // PATH belongs to the whole process, so the old value is saved before it is replaced and put
    // back by the destructor, which runs before the empty folder is removed.
    NoFfmpegOnPath() : saved_(qgetenv("PATH")) { qputenv("PATH", empty_.path().toUtf8()); }
    ~NoFfmpegOnPath() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
    QTemporaryDir empty_;
};

}  // namespace

TEST(WhisperInstall, ConcurrentInstallsShareOneCopyThroughPart) {
    WhisperSetup setup(false);
    // Left open, this gate holds the asset read, so both installs are under way together and the
    // state in between can be checked before complete() lets them finish.
    setup.assetGate = std::make_shared<Completion<>>();
    auto first = setup.whisper.installModel(base);
    auto second = setup.whisper.installModel(base, [](int) {});
    EXPECT_TRUE(setup.whisper.isInstalling(base));
    EXPECT_FALSE(setup.whisper.isInstalled(base));

    setup.assetGate->complete();
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    // One entry for two calls: the second install joined the first and did not read the asset
    // again, although it brought its own progress callback.
    EXPECT_EQ(setup.assetReads, QStringList{QStringLiteral("packages/velto_transcriber/assets/whisper/ggml-base-q5_1.bin")});
    EXPECT_TRUE(setup.whisper.isInstalled(base));
    EXPECT_FALSE(setup.whisper.isInstalling(base));
    QFile model(setup.modelPath());
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    EXPECT_EQ(model.readAll(), WhisperSetup::fakeModel);
    EXPECT_FALSE(QFileInfo::exists(setup.modelPath() + QStringLiteral(".part")));

    // Installed: a later install is done at once without reading the asset again.
    waitForTask(setup.whisper.installModel(base));
    EXPECT_EQ(setup.assetReads.size(), 1);
}

TEST(WhisperInstall, FailedWriteLeavesNoPartAndNothingInstalled) {
    struct Case {
        const char* name;
        std::function<void(const QString& modelPath)> obstruct;
    };
    // Writes to /dev/full fail for lack of space, so the first case breaks while the .part file is
    // written. The second lets the writing succeed but puts a folder with something in it where
    // the finished model has to go.
    const std::vector<Case> cases = {
        {"the disk is full", [](const QString& model) { QFile::link(QStringLiteral("/dev/full"), model + ".part"); }},
        {"a folder stands at the model's name",
         [](const QString& model) { QDir().mkpath(model + QStringLiteral("/inside")); }},
    };
    for (const Case& c : cases) {
        WhisperSetup setup(false);
        // The model's folder must exist before the obstacle can be placed in it, as no install has
        // run yet to create it.
        QDir().mkpath(QFileInfo(setup.modelPath()).absolutePath());
        c.obstruct(setup.modelPath());
        EXPECT_THROW(waitForTask(setup.whisper.installModel(base)), std::runtime_error) << c.name;
        EXPECT_FALSE(QFileInfo::exists(setup.modelPath() + QStringLiteral(".part"))) << c.name;
        // exists() follows a link to its target, so a leftover link is also looked for as a link.
        EXPECT_FALSE(QFileInfo(setup.modelPath() + QStringLiteral(".part")).isSymLink()) << c.name;
        // In the second case something does stand at the model's path, so a bare check that the
        // path exists would wrongly answer true.
        EXPECT_FALSE(setup.whisper.isInstalled(base)) << c.name;
        EXPECT_FALSE(setup.whisper.isInstalling(base)) << c.name;
    }
}

TEST(WhisperInstall, MissingAssetFailsWithTheAppsWords) {
    WhisperSetup setup(false);
    // An empty asset stands for an app that carries no model file.
    setup.asset.reset();
    EXPECT_EQ(stateErrorOf(setup.whisper.installModel(base)), QStringLiteral("The base model is not in this app."));
    EXPECT_FALSE(setup.whisper.isInstalled(base));
}

// This build ships no model and no Whisper runtime: transcription is off, cleanly.
TEST(WhisperInstall, ProductionBuildReadsWithTheEnglishModelAndInstallsNothing) {
    WhisperTranscriber& transcriber = WhisperTranscriber::instance();
    ASSERT_TRUE(transcriber.usesEnglishModel());
    DebugLineCapture lines;
    waitForTask(transcriber.installModel(base));
    waitForTask(VeltoTranscriber::ensureModel());
    EXPECT_FALSE(lines.contains(QStringLiteral("whisper: downloading the base model")));
    // True although nothing was copied: with the English model in use, the answer does not depend
    // on a downloaded base model.
    EXPECT_TRUE(transcriber.isInstalled(base));
    EXPECT_EQ(waitForTask(transcriber.problem()), std::nullopt);
    VeltoTranscriber::releaseModel();
}

TEST(WhisperInstall, EnsureDefaultModelInstallsOnlyWhenMissing) {
    WhisperSetup setup(false);
    DebugLineCapture lines;
    waitForTask(setup.whisper.ensureDefaultModel());
    EXPECT_TRUE(lines.contains(QStringLiteral("whisper: downloading the base model")));
    EXPECT_TRUE(setup.whisper.isInstalled(base));
    lines.clear();
    waitForTask(setup.whisper.ensureDefaultModel());
    // The second call logs nothing at all and, as the next line shows, leaves the number of asset
    // reads at 1.
    EXPECT_TRUE(lines.lines().isEmpty());
    EXPECT_EQ(setup.assetReads.size(), 1);
}

TEST(WhisperProblem, ModelComesBeforeFfmpegAndTranscribingFailsWithTheSameWords) {
    const QString noFfmpeg = QStringLiteral(
        "ffmpeg was not found on PATH. Install FFmpeg (https://ffmpeg.org), put its bin folder on PATH and start "
        "the app again: it turns the recordings into the WAV the transcriber reads.");
    struct Case {
        bool model;
        bool ffmpeg;
        std::optional<QString> problem;
    };
    // The row with both missing fixes the order: the member is told about the model first and
    // about ffmpeg only once the model is there.
    for (const Case& c : {Case{false, true, noModel}, Case{true, false, noFfmpeg}, Case{false, false, noModel},
                          Case{true, true, std::nullopt}}) {
        WhisperSetup setup(c.model);
        // Created inside the loop, so PATH is restored at the end of each row and the next one
        // starts with ffmpeg available again.
        std::optional<NoFfmpegOnPath> noFfmpegOnPath;
        if (!c.ffmpeg) noFfmpegOnPath.emplace();
        const QString recording = setup.path(QStringLiteral("talk.wav"));
        // No tone is made in the rows without ffmpeg, so the recording does not exist there. The
        // calls below must still fail with the setup problem and not with the unreadable recording
        // sentence, which shows that the problem is looked for first.
        ASSERT_TRUE(!c.ffmpeg || makeTone(recording, 1));
        EXPECT_EQ(waitForTask(setup.whisper.problem()), c.problem) << c.model << c.ffmpeg;
        if (!c.problem) continue;
        EXPECT_EQ(stateErrorOf(setup.whisper.transcribe(recording)), c.problem);
        EXPECT_EQ(stateErrorOf(setup.whisper.transcribeTimed(recording)), c.problem);
        // Neither call got as far as the runner.
        EXPECT_TRUE(setup.script->requests.empty());
    }
}

TEST(WhisperReading, RunnerGetsA16kMonoCopyThatIsRemovedAfterwards) {
    WhisperSetup setup;
    setup.settings.setLanguage(QStringLiteral("de"));
    const QString recording = setup.path(QStringLiteral("talk.wav"));
    ASSERT_TRUE(makeTone(recording, 2.0, 44100, 2));
    // One script serves both calls: the text is for the plain one, and segments are filled in only
    // when the request is timed.
    setup.script->answer = [](const WhisperRequest& request, const WavFacts&) {
        WhisperResult result{QStringLiteral(" [MUSIC]  hello   world [x] "), {}};
        if (request.timed)
            result.segments = {{milliseconds(0), milliseconds(900), QStringLiteral(" hi ")},
                               {milliseconds(900), milliseconds(1000), QStringLiteral("   ")},
                               {milliseconds(1000), milliseconds(1800), QStringLiteral("there")}};
        return std::optional(result);
    };

    // Both bracketed marks go and each run of blanks becomes one space, so " [MUSIC]  hello
    // world [x] " ends as "hello world".
    EXPECT_EQ(waitForTask(setup.whisper.transcribe(recording)), QStringLiteral("hello world"));
    const std::vector<TimedWords> cues = waitForTask(setup.whisper.transcribeTimed(recording));
    // Three segments give two cues because the one from 900 to 1000 ms is blank. The cue after it
    // keeps its own start of 1000 ms; the gap is not closed.
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text(), QStringLiteral("hi"));
    EXPECT_EQ(cues[1].start(), milliseconds(1000));
    EXPECT_EQ(cues[1].text(), QStringLiteral("there"));

    ASSERT_EQ(setup.script->requests.size(), 2u);
    const WhisperRequest& request = setup.script->requests[0];
    EXPECT_TRUE(request.wavPath.startsWith(AppFolders::temporary() + QStringLiteral("/"))) << request.wavPath.toStdString();
    EXPECT_EQ(request.modelPath, setup.modelPath());
    EXPECT_EQ(request.language, QStringLiteral("de"));
    EXPECT_FALSE(request.timed);
    EXPECT_TRUE(setup.script->requests[1].timed);
    // The source is 44.1 kHz stereo, so a length still near 2 seconds shows that making the copy
    // neither cut nor stretched the sound.
    EXPECT_NEAR(setup.script->wavs[0].seconds(), 2.0, 0.01);
    EXPECT_FALSE(QFileInfo::exists(request.wavPath));
    EXPECT_FALSE(QFileInfo::exists(setup.script->requests[1].wavPath));
}

TEST(WhisperReading, AFileOfTheMembersBesideTheRecordingIsLeftAlone) {
    WhisperSetup setup;
    const QString recording = setup.path(QStringLiteral("Talk.m4a"));
    ASSERT_TRUE(makeTone(recording, 1.0));
    // Talk.m4a.wav is a name a converted copy could easily be given. The file must keep its bytes
    // through both calls, and the runner must be handed some other path.
    const QString beside = recording + QStringLiteral(".wav");
    writeFile(beside, "the member's own file");
    setup.script->answer = [](const WhisperRequest&, const WavFacts&) {
        return std::optional(WhisperResult{QStringLiteral("hello"), {{milliseconds(0), milliseconds(500), QStringLiteral("hello")}}});
    };
    EXPECT_EQ(waitForTask(setup.whisper.transcribeTimed(recording)).size(), 1u);
    EXPECT_EQ(waitForTask(setup.whisper.transcribe(recording)), QStringLiteral("hello"));
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the member's own file");
    EXPECT_NE(setup.script->requests.at(0).wavPath, beside);
}

TEST(WhisperReading, UnreadableRecordingsFailAndLeaveNoCopy) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Bytes that are no sound and a file of zero length end in the same sentence, for plain and
    // timed reading alike.
    for (const Case& c : {Case{"not audio", QByteArrayLiteral("just some words, no sound")}, Case{"empty", {}}}) {
        WhisperSetup setup;
        const QString recording = setup.path(QStringLiteral("talk.m4a"));
        writeFile(recording, c.bytes);
        EXPECT_EQ(stateErrorOf(setup.whisper.transcribe(recording)), std::optional(unreadable)) << c.name;
        EXPECT_EQ(stateErrorOf(setup.whisper.transcribeTimed(recording)), std::optional(unreadable)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(recording + QStringLiteral(".wav"))) << c.name;
    }
}

TEST(WhisperReading, RunnerThatAnswersNothingFailsAndLeavesNoCopy) {
    WhisperSetup setup;
    const QString recording = setup.path(QStringLiteral("talk.wav"));
    ASSERT_TRUE(makeTone(recording, 1.0));
    // An empty optional is how the runner says it has no result. The single recorded request below
    // shows that the conversion worked and the failure came from the runner.
    setup.script->answer = [](const WhisperRequest&, const WavFacts&) { return std::optional<WhisperResult>(); };
    EXPECT_EQ(stateErrorOf(setup.whisper.transcribe(recording)), std::optional(unreadable));
    EXPECT_EQ(setup.script->requests.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(recording + QStringLiteral(".wav")));
}

TEST(WhisperReading, ReleaseFreesTheModelOnlyOnceItWasLoaded) {
    WhisperSetup setup;
    setup.whisper.releaseModel();
    const QString recording = setup.path(QStringLiteral("talk.wav"));
    ASSERT_TRUE(makeTone(recording, 1.0));
    waitForTask(setup.whisper.transcribe(recording));
    // Covers two things at once: the release before any load did nothing, and transcribing does
    // not release the model by itself.
    EXPECT_EQ(setup.script->releases, 0);
    setup.whisper.releaseModel();
    EXPECT_EQ(setup.script->releases, 1);
}

TEST(WhisperTidy, DropsMarksAndBlanksAndTextWithoutLetters) {
    // In the second case removing the mark leaves "... 1, 2.", which has no letter, so nothing
    // remains. A bracket that never closes is kept as text, and Japanese characters count as
    // letters.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("[BLANK_AUDIO] hello    world [MUSIC]"), QStringLiteral("hello world")},
        {QStringLiteral("[Music] ... 1, 2."), QString()},
        {QStringLiteral("\tGrüße,\n Jürgen "), QStringLiteral("Grüße, Jürgen")},
        {QStringLiteral("[unclosed hello"), QStringLiteral("[unclosed hello")},
        {QStringLiteral("日本語 [笑]"), QStringLiteral("日本語")},
    };
    for (const auto& [text, tidy] : cases) EXPECT_EQ(WhisperTranscriber::tidy(text), tidy) << text.toStdString();
}
