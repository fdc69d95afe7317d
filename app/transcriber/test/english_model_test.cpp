// The on-device English model behind the Whisper road: real speech from espeak-ng in, words out.
#include "transcriber_test_support.h"

#include "tests/support/spoken_sound.h"
#include "transcriber/src/english_model.h"
#include "transcriber/src/pocketsphinx_runner.h"
#include "transcriber/src/transcription_error.h"

#include <QFileInfo>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;
using std::chrono::microseconds;
using std::chrono::seconds;

namespace {

const QString sentence = QStringLiteral("the weather today is cold and windy with rain in the morning");
// The words the model gets right from espeak-ng's voice; it mishears some of the others.
const QStringList keyWords{QStringLiteral("weather"), QStringLiteral("today"), QStringLiteral("morning")};

// The English model's road on a folder that may be moved away in a test.
struct EnglishSetup {
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TranscriptionSettings settings{prefs};
    QString folder = EnglishModel::folder();
    WhisperTranscriber english{settings, WhisperTranscriber::OnEnglishModel{[this] { return folder; }}};
    QString path(const QString& name) const { return dir.filePath(name); }
};

QCoro::Task<> keepText(QCoro::Task<QString> running, std::optional<QString>* text) { *text = co_await running; }

}  // namespace

// Runs asked for together wait their turn without holding a thread of the shared pool, so other
// work there goes on; each caller gets the words of its own recording.
TEST(EnglishModel, RunsAtOnceDecodeOneByOneOffTheSharedPoolAndEachAnswersItsCaller) {
    EnglishSetup setup;
    const std::vector<std::pair<QString, QStringList>> spoken{
        {sentence, keyWords},
        {QStringLiteral("one two three four five six seven"), {QStringLiteral("three"), QStringLiteral("five")}},
        {QString(), {}},  // a tone: no words of the others
    };
    std::vector<QString> recordings;
    for (size_t i = 0; i < spoken.size(); ++i) {
        recordings.push_back(setup.path(QStringLiteral("spoken%1.wav").arg(i)));
        ASSERT_TRUE(spoken[i].first.isEmpty() ? makeTone(recordings.back(), 2) : speak(spoken[i].first, recordings.back()));
    }
    std::vector<std::optional<QString>> texts(spoken.size());
    std::vector<std::pair<size_t, int>> progress;
    int busyPoolThreads = 0;
    std::atomic<bool> poolTaskDone = false;
    std::optional<size_t> doneWhenPoolTaskEnded;
    std::vector<QCoro::Task<>> runs;
    for (size_t i = 0; i < spoken.size(); ++i) {
        runs.push_back(keepText(setup.english.transcribe(recordings[i], [&, i](int percent) {
            progress.emplace_back(i, percent);
            // The test's own task below, while it runs, is the one busy thread the pool may have.
            const int ownTask = progress.size() > 1 && !poolTaskDone ? 1 : 0;
            busyPoolThreads = qMax(busyPoolThreads, QThreadPool::globalInstance()->activeThreadCount() - ownTask);
            if (progress.size() == 1) {
                // Other work on the shared pool, a picture shrink say, while the runs go on.
                (void)QtConcurrent::run([&poolTaskDone] { poolTaskDone = true; });
            }
        }), &texts[i]));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (poolTaskDone && !doneWhenPoolTaskEnded)
            doneWhenPoolTaskEnded = size_t(std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.has_value(); }));
        return std::all_of(texts.begin(), texts.end(), [](const auto& t) { return t.has_value(); });
    }, 120000));
    EXPECT_EQ(busyPoolThreads, 0);
    ASSERT_TRUE(doneWhenPoolTaskEnded);
    EXPECT_LT(*doneWhenPoolTaskEnded, spoken.size());
    // One at a time: each run's progress ends before the next one's begins.
    std::vector<size_t> order;
    for (const auto& [run, percent] : progress)
        if (order.empty() || order.back() != run) order.push_back(run);
    EXPECT_EQ(order.size(), spoken.size());
    for (size_t i = 0; i < spoken.size(); ++i) {
        EXPECT_EQ(missingWords(*texts[i], spoken[i].second), QStringList()) << texts[i]->toStdString();
        for (size_t other = 0; other < spoken.size(); ++other) {
            if (other == i) continue;
            const QStringList theirs = spoken[other].second;
            EXPECT_EQ(missingWords(*texts[i], theirs), theirs) << texts[i]->toStdString();
        }
    }
}

// The runs' order is the order their copies are made in, which a loaded machine changes: a
// recording's words and their times do not depend on what the decoder heard before it. A tone
// read first used to leave the sentence after it without "weather" and "today", and silence
// read first put its words seconds late.
TEST(EnglishModel, WhatWasDecodedBeforeLeavesTheNextRunsWordsAlone) {
    EnglishSetup setup;
    const QString tone = setup.path(QStringLiteral("tone.wav"));
    const QString spoken = setup.path(QStringLiteral("spoken.wav"));
    const QString counting = setup.path(QStringLiteral("counting.wav"));
    const QString quiet = setup.path(QStringLiteral("quiet.wav"));
    ASSERT_TRUE(makeTone(tone, 2));
    ASSERT_TRUE(speak(sentence, spoken));
    ASSERT_TRUE(speak(QStringLiteral("one two three four five six seven"), counting));
    ASSERT_TRUE(runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("anullsrc=sample_rate=16000:channel_layout=mono:duration=3"), quiet}));
    const std::vector<TimedWords> firstCues = waitForTask(setup.english.transcribeTimed(spoken));
    const QString first = waitForTask(setup.english.transcribe(spoken));
    for (const QString& before : {tone, counting, quiet}) {
        SCOPED_TRACE("after " + QFileInfo(before).fileName().toStdString());
        waitForTask(setup.english.transcribe(before));
        const QString text = waitForTask(setup.english.transcribe(spoken));
        EXPECT_EQ(missingWords(text, keyWords), QStringList()) << text.toStdString();
        EXPECT_EQ(text.toStdString(), first.toStdString());
        waitForTask(setup.english.transcribe(before));
        const std::vector<TimedWords> cues = waitForTask(setup.english.transcribeTimed(spoken));
        ASSERT_EQ(cues.size(), firstCues.size());
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].start(), firstCues[i].start()) << cues[i].text().toStdString();
            EXPECT_EQ(cues[i].end(), firstCues[i].end()) << cues[i].text().toStdString();
        }
    }
}

// Setting the normalisation from the start of a recording costs little beside reading it: a
// 30 s piece and the card's 5 s test each decode their own frames once, and keep their words.
TEST(EnglishModel, ARunDecodesTheRecordingOnce) {
    EnglishSetup setup;
    const std::vector<std::pair<const char*, int>> cases{{"a piece of half a minute", 8}, {"the card's test", 1}};
    for (const auto& [name, times] : cases) {
        SCOPED_TRACE(name);
        const QString spoken = setup.path(QStringLiteral("spoken.wav"));
        const QString copy = setup.path(QStringLiteral("spoken16k.wav"));
        ASSERT_TRUE(speak((sentence + QStringLiteral(". ")).repeated(times), spoken));
        ASSERT_TRUE(runFfmpeg({QStringLiteral("-y"), QStringLiteral("-i"), spoken, QStringLiteral("-ar"),
                               QStringLiteral("16000"), QStringLiteral("-ac"), QStringLiteral("1"), copy}));
        const std::optional<WavFacts> facts = readWavFacts(copy);
        ASSERT_TRUE(facts);
        PocketsphinxRunner runner;
        const std::optional<WhisperResult> result =
            waitForTask(runner.run({setup.folder, copy, QStringLiteral("en"), false, {}}));
        ASSERT_TRUE(result);
        EXPECT_EQ(missingWords(result->text, keyWords), QStringList()) << result->text.toStdString();
        const double frames = facts->seconds() * SphinxDecoder::framesPerSecond;
        EXPECT_LE(double(runner.framesDecoded()), 1.15 * frames) << "of " << frames << " frames";
    }
}

TEST(EnglishModel, SpokenSentenceIsWrittenDownWithTimedWordsInOrder) {
    EnglishSetup setup;
    ASSERT_TRUE(EnglishModel::isPresent(setup.folder)) << "scripts/setup installs pocketsphinx-en-us";
    const QString recording = setup.path(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(speak(sentence, recording));
    const std::optional<WavFacts> spoken = readWavFacts(recording);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(waitForTask(setup.english.problem()), std::nullopt);

    std::vector<int> progress;
    const QString text = waitForTask(setup.english.transcribe(recording, [&](int percent) { progress.push_back(percent); }));
    EXPECT_EQ(missingWords(text, keyWords), QStringList()) << text.toStdString();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const std::vector<TimedWords> cues = waitForTask(setup.english.transcribeTimed(recording));
    ASSERT_FALSE(cues.empty());
    QStringList heard;
    microseconds previousEnd{0};
    for (const TimedWords& cue : cues) {
        heard.append(cue.text());
        EXPECT_GE(cue.start(), previousEnd);
        EXPECT_GT(cue.end(), cue.start());
        previousEnd = cue.end();
    }
    EXPECT_LE(previousEnd, microseconds(qint64(spoken->seconds() * 1e6)));
    EXPECT_EQ(missingWords(heard.join(u' '), keyWords), QStringList()) << heard.join(u' ').toStdString();
    // The runner's 16 kHz copy lives in the private folder and goes when the run ends.
    EXPECT_EQ(QDir(AppFolders::temporary()).entryList({QStringLiteral("*.wav")}, QDir::Files), QStringList());
}

TEST(EnglishModel, MissingModelFolderIsTheProblemAndNothingRuns) {
    EnglishSetup setup;
    setup.folder = setup.path(QStringLiteral("no-model-here"));
    const QString noModel = QStringLiteral(
        "The on-device English model is missing. Install the pocketsphinx-en-us package and start the app again.");
    EXPECT_FALSE(setup.english.isInstalled(TranscriptionModel::base));
    EXPECT_EQ(waitForTask(setup.english.problem()), noModel);
    const QString recording = setup.path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeTone(recording, 1));
    EXPECT_EQ(stateErrorOf(setup.english.transcribe(recording)), noModel);
    // Nothing to install: asking for the model fails with the same sentence and copies nothing.
    EXPECT_EQ(stateErrorOf(setup.english.installModel(TranscriptionModel::base)), noModel);

    // The folder is looked up on every check, so the package arriving is seen at once.
    setup.folder = EnglishModel::folder();
    EXPECT_EQ(waitForTask(setup.english.problem()), std::nullopt);
}

// The English model reads English only: another language chosen is the problem, and nothing
// is written down (so nothing can be shared as the recording's words). A Whisper model reads
// whatever is chosen.
TEST(EnglishModel, ALanguageOtherThanEnglishOrAutoIsTheProblemAndNothingIsWrittenDown) {
    EnglishSetup setup;
    auto script = std::make_shared<ScriptedWhisperRunner::Script>();
    WhisperTranscriber english{setup.settings, WhisperTranscriber::OnEnglishModel{[&setup] { return setup.folder; }},
                               [script] { return std::make_unique<ScriptedWhisperRunner>(script); }};
    const QString recording = setup.path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(makeTone(recording, 1));
    const QString englishOnly = QStringLiteral(
        "The on-device English model writes down English only. Choose English, or let the transcriber tell.");
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("en"), std::nullopt},
        {QStringLiteral("auto"), std::nullopt},
        {QStringLiteral("es"), englishOnly},
        {QStringLiteral("de"), englishOnly},
    };
    for (const auto& [language, problem] : cases) {
        SCOPED_TRACE(language.toStdString());
        setup.settings.setLanguage(language);
        script->requests.clear();
        EXPECT_EQ(waitForTask(english.problem()), problem);
        if (problem) {
            EXPECT_EQ(stateErrorOf(english.transcribe(recording)), problem);
            EXPECT_EQ(stateErrorOf(english.transcribeTimed(recording)), problem);
            EXPECT_TRUE(script->requests.empty());
        } else {
            EXPECT_EQ(waitForTask(english.transcribe(recording)), QStringLiteral("hello"));
            EXPECT_EQ(script->requests.size(), 1u);
        }
    }
    WhisperSetup whisper;
    whisper.settings.setLanguage(QStringLiteral("es"));
    EXPECT_EQ(waitForTask(whisper.whisper.problem()), std::nullopt);
}

TEST(EnglishModel, ProblemChecksFfmpegAfterTheModel) {
    EnglishSetup setup;
    setup.english.ffmpegLookup = [] { return false; };
    EXPECT_TRUE(waitForTask(setup.english.problem()).value_or(QString()).startsWith(QStringLiteral("ffmpeg was not found")));
}

TEST(EnglishModel, InstanceTakesWhisperOnlyWithItsRuntimeAndModelFile) {
    QTemporaryDir support;
    EXPECT_FALSE(WhisperTranscriber::choosesWhisper(true, support.path()));
    writeFile(QDir(support.path()).filePath(QStringLiteral("ggml-base.bin")), QByteArrayLiteral("model"));
    EXPECT_TRUE(WhisperTranscriber::choosesWhisper(true, support.path()));
    EXPECT_FALSE(WhisperTranscriber::choosesWhisper(false, support.path()));
}

TEST(EnglishModel, WordsGroupIntoSegmentsAtPausesAndEveryEighthWord) {
    std::vector<SphinxWordTimes> words;
    for (int i = 0; i < 10; ++i) words.push_back({i * 20, i * 20 + 15, QStringLiteral("w%1").arg(i)});
    words.push_back({500, 540, QStringLiteral("after")});  // 305 ms after the last word ended

    const std::vector<WhisperSegment> segments = segmentsOf(words);

    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].text, QStringLiteral("w0 w1 w2 w3 w4 w5 w6 w7"));
    EXPECT_EQ(segments[0].start, microseconds(0));
    EXPECT_EQ(segments[0].end, microseconds(1550000));
    EXPECT_EQ(segments[1].text, QStringLiteral("w8 w9"));
    EXPECT_EQ(segments[2].text, QStringLiteral("after"));
    EXPECT_EQ(segments[2].start, seconds(5));
}
