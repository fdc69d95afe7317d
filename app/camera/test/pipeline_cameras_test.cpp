// The test camera on real GStreamer pipelines: its list, a still as a JPEG of the pipeline's
// picture, a recording as an MP4 with an H.264 stream (and AAC sound from the microphone), and a pipeline that does not parse or
// does not start answering the camera's failure sentence.
#include "camera/src/camera_port.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace velto {
namespace {

const QString white = QStringLiteral("videotestsrc is-live=true pattern=white ! video/x-raw,width=320,height=240,framerate=30/1");
const QString black = QStringLiteral("videotestsrc is-live=true pattern=black ! video/x-raw,width=320,height=240,framerate=30/1");

TEST(PipelineCameras, ListsTheTestCamerasAndTakesAStillOfThePicture) {
    const auto one = makePipelineCameras(white, QString());
    ASSERT_EQ(one->list().size(), 1);
    EXPECT_EQ(one->list()[0].name, "Test camera");
    EXPECT_EQ(one->list()[0].lens, CameraLens::front);

    const auto two = makePipelineCameras(white, black);
    const QList<CameraDevice> devices = two->list();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[1].lens, CameraLens::back);
    for (const auto& [device, light] : std::vector<std::pair<CameraDevice, bool>>{{devices[0], true}, {devices[1], false}}) {
        std::unique_ptr<CameraUnit> unit = two->make(device, {});
        EXPECT_EQ(waitForTask(unit->initialise()), QSize(320, 240));
        const QString path = waitForTask(unit->takePicture());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF")) << "a JPEG file";
        const QImage still(path);
        ASSERT_EQ(still.size(), QSize(320, 240));
        EXPECT_EQ(qGray(still.pixel(160, 120)) > 128, light) << device.name.toStdString();
        waitForTask(unit->dispose());
        QFile::remove(path);
    }
}

// The codecs of the file's streams, one a line, as ffprobe reads them.
QString codecsOf(const QString& path) {
    const QString probe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (probe.isEmpty()) return QStringLiteral("no ffprobe");
    QProcess ffprobe;
    ffprobe.start(probe, {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path});
    if (!ffprobe.waitForFinished(10000)) return QStringLiteral("ffprobe did not finish");
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// A one-second recording of the ball, with the microphone's sound when asked; its path.
QString recordASecond(bool sound) {
    const auto cameras = makePipelineCameras(QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=30/1"),
                                             QString());
    MediaSettings settings;
    settings.audio = sound;
    std::unique_ptr<CameraUnit> unit = cameras->make(cameras->list()[0], settings);
    waitForTask(unit->initialise());
    waitForTask(unit->startRecording());
    // Each picture the camera shows goes into the recording: a second of them at 30 a second.
    int shown = 0;
    QObject::connect(unit.get(), &CameraUnit::frame, [&shown] { ++shown; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown >= 30; }, 30000)) << shown << " pictures";
    const QString path = waitForTask(unit->stopRecording());
    waitForTask(unit->dispose());
    return path;
}

TEST(PipelineCameras, RecordsAnMp4WithItsPictures) {
    const QString path = recordASecond(false);
    EXPECT_EQ(codecsOf(path), "h264");
    QFile::remove(path);
}

TEST(PipelineCameras, RecordsTheMicrophoneBesideThePictures) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    const QString path = recordASecond(true);
    EXPECT_EQ(codecsOf(path), "h264\naac");
    QFile::remove(path);
}

// The disk fills while this lives: no file of the process grows past `bytes` (writes beyond fail
// as they do on a full disk, and the kernel's signal for it is ignored).
class FullDiskAt {
public:
    explicit FullDiskAt(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDiskAt() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit before_{};
    void (*previousSignal_)(int) = nullptr;
};

// The stream entries and the container's duration as ffprobe reads them.
QString probed(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                  {"-v", "error", "-show_entries", "stream=codec_type:format=duration", "-of", "default=nw=1", path});
    if (!ffprobe.waitForFinished(10000)) return QStringLiteral("ffprobe did not finish");
    return QString::fromUtf8(ffprobe.readAllStandardOutput() + ffprobe.readAllStandardError());
}

// A recording cut off by a full disk, with the microphone's sound beside the pictures when asked.
void cutOffByAFullDisk(bool sound) {
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()) GTEST_SKIP() << "needs ffprobe";
    const auto cameras = makePipelineCameras(
        QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=30/1"), QString());
    MediaSettings settings;
    settings.audio = sound;
    std::unique_ptr<CameraUnit> unit = cameras->make(cameras->list()[0], settings);
    waitForTask(unit->initialise());
    const QDir scratch(AppFolders::temporary());
    const QStringList before = scratch.entryList({QStringLiteral("*.mp4")}, QDir::Files);
    waitForTask(unit->startRecording());
    QStringList written = scratch.entryList({QStringLiteral("*.mp4")}, QDir::Files);
    for (const QString& old : before) written.removeAll(old);
    ASSERT_EQ(written.size(), 1) << "the recording's file";
    const QString file = scratch.filePath(written[0]);

    int shown = 0;
    QObject::connect(unit.get(), &CameraUnit::frame, [&shown] { ++shown; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown >= 60; }, 30000)) << shown << " pictures";
    QString said;
    QString kept;
    {
        // Two seconds in, the disk is full: the next second of pictures finds no room.
        const FullDiskAt full(QFileInfo(file).size());
        shown = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown >= 30; }, 30000)) << shown << " pictures";
        try {
            kept = waitForTask(unit->stopRecording());
        } catch (const RecordingCutShort& cut) {
            said = QString::fromUtf8(cut.what());
            kept = cut.path();
        }
    }
    waitForTask(unit->dispose());
    EXPECT_TRUE(said.startsWith("The recording stopped early and kept what was written: ")) << said.toStdString();
    EXPECT_EQ(kept, file);
    const QString probe = probed(kept);
    EXPECT_TRUE(probe.contains("codec_type=video")) << probe.toStdString();
    const QRegularExpressionMatch duration = QRegularExpression(QStringLiteral("duration=([0-9.]+)")).match(probe);
    EXPECT_TRUE(duration.hasMatch() && duration.captured(1).toDouble() > 0.5) << probe.toStdString();
    QFile::remove(kept);
}

TEST(PipelineCameras, ARecordingCutOffByAFullDiskKeepsAPlayableFileAndSaysSo) { cutOffByAFullDisk(false); }

TEST(PipelineCameras, RecordsTheMicrophoneTillAFullDiskCutsItOff) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    cutOffByAFullDisk(true);
}

TEST(PipelineCameras, APipelineThatDoesNotParseOrStartSaysWhy) {
    for (const QString& description : {QStringLiteral("no_such_element_anywhere"), QStringLiteral("filesrc location=/nonexistent/camera ! pngdec ! imagefreeze")}) {
        const auto cameras = makePipelineCameras(description, QString());
        std::unique_ptr<CameraUnit> unit = cameras->make(cameras->list()[0], {});
        try {
            waitForTask(unit->initialise());
            ADD_FAILURE() << "opened " << description.toStdString();
        } catch (const std::exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("The camera did not open: ")) << error.what();
        }
        waitForTask(unit->dispose());
    }
}

}  // namespace
}  // namespace velto
