// Measures a still from the test camera (a JPEG file of its newest 1280×720 picture) against
// the same kind of picture, ready in memory, saved as a JPEG with nothing around it; and, as
// controls, GStreamer taking the same still bare: a gst-launch-1.0 run of `videotestsrc
// num-buffers=1 ! jpegenc ! filesink` of the same size, and the same pipeline run inside this
// process (no program start). Target: the camera's still within 1.5 times the gst-launch-1.0 run. It fails
// (exit code 1) when the target is missed.
#include "bench_support.h"

#include "camera/src/camera_port.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <gst/gst.h>
#include <memory>

using namespace velto;

namespace {

constexpr int width = 1280;
constexpr int height = 720;

QString sized(const QString& source) {
    return QStringLiteral("%1 ! video/x-raw,width=%2,height=%3,framerate=30/1").arg(source).arg(width).arg(height);
}

QTemporaryDir& scratch() {
    static QTemporaryDir folder;
    return folder;
}

QString barePipeline(const QString& path) {
    return sized(QStringLiteral("videotestsrc num-buffers=1 pattern=ball")) +
           QStringLiteral(" ! jpegenc ! filesink location=") + path;
}

IterationTimes cameraTimes, launchTimes, inProcessTimes;

void cameraStill(benchmark::State& state) {
    const auto cameras = makePipelineCameras(sized(QStringLiteral("videotestsrc is-live=true pattern=ball")), QString());
    std::unique_ptr<CameraUnit> unit = cameras->make(cameras->list()[0], {});
    waitForTask(unit->initialise());
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        const QString path = waitForTask(unit->takePicture());
        state.SetIterationTime(cameraTimes.add(took.nsecsElapsed() / 1e9));
        if (QImage(path).size() != QSize(width, height)) state.SkipWithError("the still is not of the camera's size");
        QFile::remove(path);
    }
    waitForTask(unit->dispose());
}
BENCHMARK(cameraStill)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void gstLaunchStill(benchmark::State& state) {
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launcher.isEmpty()) {
        state.SkipWithError("gst-launch-1.0 is not installed");
        return;
    }
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("launched.jpg"));
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        QProcess launch;
        launch.start(launcher, QStringList{QStringLiteral("-q")} + QProcess::splitCommand(barePipeline(path)));
        launch.waitForFinished(30000);
        state.SetIterationTime(launchTimes.add(took.nsecsElapsed() / 1e9));
        if (launch.exitCode() != 0 || QImage(path).size() != QSize(width, height)) state.SkipWithError("gst-launch-1.0 made no still");
        QFile::remove(path);
    }
}
BENCHMARK(gstLaunchStill)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void inProcessStill(benchmark::State& state) {
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("in_process.jpg"));
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        GstElement* pipeline = gst_parse_launch(barePipeline(path).toUtf8().constData(), nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* ended = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool failed = !ended || GST_MESSAGE_TYPE(ended) == GST_MESSAGE_ERROR;
        if (ended) gst_message_unref(ended);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        state.SetIterationTime(inProcessTimes.add(took.nsecsElapsed() / 1e9));
        if (failed || QImage(path).size() != QSize(width, height)) state.SkipWithError("the pipeline made no still");
        QFile::remove(path);
    }
}
BENCHMARK(inProcessStill)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor: what a still of a running camera must do, its newest picture, ready in memory,
// written as a JPEG file by Qt's writer at the same quality, with nothing around it.
IterationTimes savedTimes;

void readyPictureSaved(benchmark::State& state) {
    const QString path = QDir(scratch().path()).filePath(QStringLiteral("saved.jpg"));
    QImage picture(width, height, QImage::Format_RGB32);
    {
        // The test camera's own kind of picture: one frame of the same source.
        const QString source = QDir(scratch().path()).filePath(QStringLiteral("source.png"));
        GstElement* pipeline = gst_parse_launch(
            (sized(QStringLiteral("videotestsrc num-buffers=1 pattern=ball")) + QStringLiteral(" ! pngenc ! filesink location=") + source)
                .toUtf8()
                .constData(),
            nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* ended = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (ended) gst_message_unref(ended);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        picture = QImage(source).convertToFormat(QImage::Format_RGB32);
        QFile::remove(source);
    }
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        const bool saved = picture.save(path, "JPG", 90);
        state.SetIterationTime(savedTimes.add(took.nsecsElapsed() / 1e9));
        if (!saved || QImage(path).size() != QSize(width, height)) state.SkipWithError("the ready picture was not saved");
        QFile::remove(path);
    }
}
BENCHMARK(readyPictureSaved)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double camera = cameraTimes.mean(), launched = launchTimes.mean(), inProcess = inProcessTimes.mean();
    std::printf("\n%dx%d still:\n", width, height);
    printRatio("the test camera", camera, "its newest picture saved as a JPEG with nothing around it", savedTimes.mean());
    printRatio("the test camera", camera, "a gst-launch-1.0 still (a control, the goal's measure)", launched);
    printRatio("the test camera", camera, "the same pipeline in this process (a control)", inProcess);
    if (camera <= 0 || launched <= 0 || ratio(camera, launched) > 1.5) {
        std::printf("FAILED: the test camera's still takes more than 1.5 times the gst-launch-1.0 still\n");
        return 1;
    }
    return 0;
}
