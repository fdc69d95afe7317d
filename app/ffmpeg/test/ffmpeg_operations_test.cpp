/*
 * Checks the shared helpers, the probes and the runner. Log lines, fingerprints and rotations are
 * compared as plain values; result names are tested across two real processes and with a home
 * where no folder can be made; probes read generated media. The runner tests start endless FFmpeg
 * runs and stop them from an event loop, then check that the awaiting coroutines get their answer.
 * Several tests change the process's environment or use the shared runner, so each must leave both
 * as it found them.
 */
#include "ffmpeg/src/ffmpeg_operations.h"
#include "generated_media.h"

#include "ffmpeg/src/audio_operations.h"
#include "ffmpeg/src/media_probes.h"
#include "platform/test/private_temporary.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;
using velto::testing_support::PrivateTemporary;
using std::chrono::milliseconds;

TEST(LastError, PicksTheLastLineThatSpeaksOfAFault) {
    // Lengths on both sides of the limit: 6 + 244 = 250 characters are cut to 200 and an ellipsis,
    // while 7 + 193 = 200 stay whole.
    const QString long250 = "error " + QString(244, 'x');
    const QString exactly200 = "failed " + QString(193, 'y');
    struct Case {
        QString log, line;
    };
    // The last line that names a fault wins even when other lines follow, in capitals or not. With
    // no such line the last one that is not blank is taken, trimmed.
    const Case cases[] = {
        {"frame=1\n  " + long250 + "  \nsize=1kB", long250.left(200) + "…"},
        {"x\n" + exactly200 + "\n", exactly200},
        {"Input #0\n  Stream #0:0 video\n\n  last words  \n\n", "last words"},
        {"", ""},
        {"\n  \n", ""},
        {"some error early\nconversion failed!\nsize=2kB", "conversion failed!"},
        {"Option not found\nok", "Option not found"},
        {"INVALID argument\nend", "INVALID argument"},
    };
    for (const auto& c : cases) EXPECT_EQ(lastError(c.log), c.line) << c.log.toStdString();
}

TEST(Fingerprint, IsSignedHexOfFnv1a) {
    // With no bytes to hash, the result is FNV-1a's 64-bit starting value, cbf29ce484222325. Its
    // top bit is set, so as a signed number it is negative and prints as a minus and the distance
    // to 2^64.
    EXPECT_EQ(fingerprint(""), "-340d631b7bdddcdb");
    EXPECT_EQ(fingerprint("abc"), "-18e05de6fabea8b5");
    EXPECT_EQ(fingerprint("ab"), "89c4407b545986a");  // positive: no sign, no leading zeros
    EXPECT_EQ(fingerprint("é"), "ac21707b7181e01");   // hashed as UTF-8
}

TEST(Fresh, GivesDistinctNamesInTheCameraFolder) {
    const QString first = fresh("mp4");
    const QString second = fresh("mp4");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(".mp4"));
    EXPECT_TRUE(QDir(QFileInfo(first).path()).exists());
    EXPECT_EQ(QFileInfo(first).dir().dirName(), "camera");
    // The process id keeps two instances apart; the name is taken at once, as an empty file.
    EXPECT_TRUE(QFileInfo(first).fileName().contains(QStringLiteral("-%1-").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(QFileInfo(first).size(), 0);
    EXPECT_EQ(secondsText(milliseconds(61500)), "61.500");
    EXPECT_EQ(secondsText(milliseconds(0)), "0.000");
}

// Run only by the next test, as one of its children: makes result names and prints them.
TEST(Fresh, NamesForAnotherProcess) {
    // An unset variable reads as 0, so an ordinary run of all tests skips this one.
    const int count = qEnvironmentVariableIntValue("VELTO_FRESH_NAMES");
    if (count < 1) GTEST_SKIP() << "a child of TwoProcessesStartedTogetherShareNoName";
    // The test main gives each process a home of its own; the children share their parent's.
    testing_support::EnvOverride home("VELTO_HOME", qEnvironmentVariable("VELTO_FRESH_HOME"));
    for (int i = 0; i < count; ++i) std::printf("fresh: %s\n", qPrintable(fresh("mp4")));
}

TEST(Fresh, TwoProcessesStartedTogetherShareNoName) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    constexpr int kNamesEach = 200;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTO_FRESH_HOME"), home.path());
    environment.insert(QStringLiteral("VELTO_FRESH_NAMES"), QString::number(kNamesEach));
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto& child = children.emplace_back(std::make_unique<QProcess>());
        child->setProcessEnvironment(environment);
        child->setProgram(QCoreApplication::applicationFilePath());
        // The child is this same test program, limited to the one test that prints names.
        child->setArguments({QStringLiteral("--gtest_filter=Fresh.NamesForAnotherProcess")});
    }
    // Started in a loop of their own, before any waiting, so that the two processes overlap.
    for (auto& child : children) child->start();

    QStringList names;
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0);
        // The test framework prints to the same output, so only marked lines count; the mark
        // "fresh: " is 7 characters long.
        for (const QByteArray& line : child->readAllStandardOutput().split('\n'))
            if (line.startsWith("fresh: ")) names << QString::fromUtf8(line.mid(7));
    }
    ASSERT_EQ(names.size(), 2 * kNamesEach);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // Each name is its own file in the private folder of that home, made by its process.
    for (const QString& name : names) {
        EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
        EXPECT_TRUE(name.startsWith(QDir(home.path()).path() + "/")) << name.toStdString();
        EXPECT_EQ(QFileInfo(name).dir().dirName(), "camera") << name.toStdString();
    }
    // Both children's files lie in one folder, and nothing else does: 2 x 200 = 400.
    EXPECT_EQ(QDir(QFileInfo(names.first()).path()).entryList(QDir::Files).size(), names.size());
}

TEST(Fresh, NoFolderToMakeItInFailsTheOperation) {
    GeneratedMedia media;
    // Made while the home still works, so that the preview below can fail only for want of a
    // folder.
    const QString sound = media.tone("tone.m4a", 1.0);
    // The app's home lies under a plain file: no temporary folder can be made there.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray home = qgetenv("VELTO_HOME");
    qputenv("VELTO_HOME", QDir(blocker.fileName()).filePath(QStringLiteral("home")).toUtf8());
    const QStringList before = QDir::current().entryList(QDir::Files);
    EXPECT_THROW(fresh("wav"), CameraMediaException);
    EXPECT_THROW(waitForTask(audioPreviewWav(sound)), CameraMediaException);
    // Put back before the last check, because the tests that follow in this process need a working
    // home.
    qputenv("VELTO_HOME", home);
    EXPECT_EQ(QDir::current().entryList(QDir::Files), before);  // nothing written where the program runs
}

TEST(Fresh, ResultsAndFramesGoToThePrivateFolderOnly) {
    GeneratedMedia media;  // made first: its own folder is in the system temporary folder
    const QString video = media.video("clip.mp4", 1.0);
    PrivateTemporary places;
    ASSERT_TRUE(places.valid());

    const QString result = fresh("mp4");
    EXPECT_TRUE(result.startsWith(AppFolders::temporary() + "/camera/"));
    EXPECT_EQ(waitForTask(videoFrames(video, 2, 80)).size(), 2);
    EXPECT_EQ(places.systemEntries(), QStringList());
    EXPECT_EQ(places.privateFiles(), QStringList({"camera/" + QFileInfo(result).fileName()}));  // frames went with their use
    // The frames are gone but their folder stays, open to its owner alone.
    EXPECT_EQ(testing_support::modeOf(AppFolders::temporary() + "/check_frames"), testing_support::ownerOnlyMode);
}

TEST(RotationOf, ReadsTheTagThenTheDisplayMatrix) {
    struct Case {
        const char* properties;
        int rotation;
    };
    // The sign is dropped, not wrapped round: -90 gives 90 and not 270. A tag that is no number
    // falls through to the side data, where entries without a rotation are passed over, and with
    // neither the answer is 0.
    const Case cases[] = {
        {R"({"tags":{"rotate":"90"}})", 90},
        {R"({"tags":{"rotate":"-90"}})", 90},
        {R"({"tags":{"rotate":"180"}})", 180},
        {R"({"side_data_list":[{"side_data_type":"x"},{"rotation":-90.0}]})", 90},
        {R"({"tags":{"rotate":"turned"},"side_data_list":[{"rotation":270}]})", 270},
        {R"({"tags":{}})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rotationOf(Json::parse(c.properties)), c.rotation) << c.properties;
}

TEST(Probes, MeasureGeneratedMedia) {
    GeneratedMedia media;
    const QString video = media.video("clip one's.mp4", 1.0);
    // The streams are copied and only the tag is added, so the stored frame is still 160x120 and
    // the swap to 120x160 comes from the rotation alone.
    const QString turned = media.make("turned.mp4", {"-i", video, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    const QString tone = media.tone("tone.wav", 0.5, 440, 22050);

    auto length = waitForTask(videoLength(video));
    ASSERT_TRUE(length);
    EXPECT_NEAR(double(length->count()), 1000, 60);
    EXPECT_EQ(waitForTask(videoDisplaySize(video)), QSize(160, 120));
    EXPECT_EQ(waitForTask(videoDisplaySize(turned)), QSize(120, 160));
    EXPECT_EQ(waitForTask(videoDisplaySize(tone)), std::nullopt);
    EXPECT_EQ(waitForTask(sampleRate(tone)), 22050);

    DebugLineCapture lines;
    // A file that is not there gives none and a debug line, not an exception.
    EXPECT_EQ(waitForTask(videoLength(media.path("missing.mp4"))), std::nullopt);
    EXPECT_TRUE(lines.contains("video length: "));
}

TEST(Probes, VideoFramesAreJpegPostersAndZeroAsksNothing) {
    GeneratedMedia media;
    const QString video = media.video("clip.mp4", 1.0, "320x240", false);
    EXPECT_TRUE(waitForTask(videoFrames(video, 0)).isEmpty());
    const QList<QByteArray> frames = waitForTask(videoFrames(video, 2, 64));
    ASSERT_EQ(frames.size(), 2);
    for (const QByteArray& frame : frames) {
        EXPECT_TRUE(frame.startsWith("\xff\xd8"));
        // Only the width is asked for and the height follows the source: 320x240 at width 64 gives
        // 48.
        EXPECT_EQ(QImage::fromData(frame).size(), QSize(64, 48));
    }
}

namespace {
// The ffmpeg children of this test process, from /proc.
int ffmpegChildren() {
    int count = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        // A process may end between the listing and this open, and is then passed over.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        // Split at spaces, the second field is the program's name in brackets and the fourth its
        // parent's id, so an FFmpeg started by another program is not counted.
        if (fields.size() > 3 && fields[1] == "(ffmpeg)" && fields[3] == self.toUtf8()) ++count;
    }
    return count;
}
}  // namespace

TEST(FFmpegRunner, CancelAllStopsEndlessRunsAndLeavesNoChild) {
    // The tone has no duration and -re reads it at playing speed, so the run goes on until it is
    // stopped without using much of the processor.
    const QStringList endless{"-f", "lavfi", "-re", "-i", "sine=frequency=300", "-f", "null", "-"};
    std::optional<bool> first, second;
    qint64 lastProgress = -1;
    // The result stays empty while the run lasts, which tells a run still going from one that
    // answered false.
    auto watch = [&](std::optional<bool>& into, bool withProgress) -> QCoro::Task<> {
        std::function<void(qint64)> onTime;
        if (withProgress) onTime = [&](qint64 ms) { lastProgress = ms; };
        into = co_await runFFmpeg(endless, nullptr, onTime);
    };
    auto a = watch(first, true);
    auto b = watch(second, false);

    // Stop once FFmpeg has reported some progress, so both runs are surely under way.
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    auto started = QObject::connect(&poll, &QTimer::timeout, [&] {
        if (lastProgress > 0 || clock.elapsed() > 20'000) loop.quit();
    });
    poll.start(10);
    loop.exec();
    // Progress stays above zero from here on, so this handler, if left connected, would quit the
    // second loop at once.
    QObject::disconnect(started);
    ASSERT_GT(lastProgress, 0);
    EXPECT_EQ(FFmpegRunner::instance().runningCount(), 2);
    EXPECT_EQ(ffmpegChildren(), 2);

    // How fast they stop is measured by bench/media_bench; here only that they do.
    clock.restart();
    FFmpegRunner::instance().cancelAll();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The time limit turns a run that does not stop into a failed check instead of a test that
        // hangs.
        if ((first && second) || clock.elapsed() > 30'000) loop.quit();
    });
    loop.exec();
    // A cancelled run answers false; it does not throw and it does not leave its coroutine
    // waiting.
    EXPECT_EQ(first, false);
    EXPECT_EQ(second, false);
    EXPECT_EQ(FFmpegRunner::instance().runningCount(), 0);
    EXPECT_EQ(ffmpegChildren(), 0);
}

TEST(FFmpegRunner, OneRunStopsAloneAndAMissingProgramIsAClearFailure) {
    // The run is given a pointer to this, so it has to live until the loop below has seen the run
    // end.
    FFmpegCancel cancel;
    std::optional<bool> stopped;
    auto watch = [&]() -> QCoro::Task<> {
        const QStringList endless{"-f", "lavfi", "-re", "-i", "sine", "-f", "null", "-"};
        stopped = co_await runFFmpeg(endless, nullptr, {}, &cancel);
    };
    auto running = watch();
    // Cancelled once it runs; then it ends.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waiting for a counted run makes the cancel hit a live process, and the flag check keeps
        // later ticks from cancelling again.
        if (!cancel.isCancelled() && FFmpegRunner::instance().runningCount() > 0) cancel.cancel();
        if (stopped) loop.quit();
    });
    poll.start(10);
    loop.exec();
    EXPECT_EQ(stopped, false);

    // A runner of its own with paths that lead nowhere, so the shared one keeps its programs.
    FFmpegRunner missing("/nowhere/ffmpeg", "/nowhere/ffprobe");
    try {
        waitForTask(missing.run({"-version"}));
        ADD_FAILURE() << "a missing program ran";
    } catch (const FFmpegMissingException& error) {
        EXPECT_TRUE(error.message().startsWith("ffmpeg was not found on PATH."));
    }
}
