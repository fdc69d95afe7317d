// Measures the UI loop's share of the camera page's live picture: the test camera at 1280×720 and
// 30 pictures a second shown for three seconds in the page's preview (420×760, offscreen), with
// the CPU time the UI thread spends per picture shown. Its floor is the least a picture costs the
// loop: a bare widget painting pictures already of its size, each posted to it from another
// thread at the same rate. Target: within 2 times the floor. It fails (exit code 1) when the
// target is missed or no pictures came.
#include "bench_support.h"

#include "camera/src/camera_port.h"
#include "camera/src/ui/camera_preview.h"
#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace velto;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr QSize viewSize(420, 760);
constexpr int shownSeconds = 3;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the preview's paints.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

struct Shown {
    int pictures = 0;
    int paints = 0;
    double loopSeconds = 0;
    double wallSeconds = 0;
};

// The UI loop as the program runs it, for `ms`.
void runTheLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Shown showTheCamera() {
    const auto cameras = makePipelineCameras(
        QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=%1,height=%2,framerate=30/1").arg(width).arg(height),
        QString());
    CameraPort::setBackend(cameras.get());
    CameraPort& port = CameraPort::instance();
    const int id = port.createCamera(cameras->list()[0], {});
    waitForTask(port.initialize(id));
    Shown shown;
    {
        CameraPreview preview(id, QSize(width, height));
        preview.resize(viewSize);
        Paints paints;
        preview.installEventFilter(&paints);
        preview.show();
        QObject::connect(port.unit(id), &CameraUnit::frame, &preview, [&shown] { ++shown.pictures; });
        runTheLoop(500);  // the first pictures and paints, untimed
        shown.pictures = 0;
        paints.count = 0;
        QElapsedTimer wall;
        wall.start();
        const double loopBefore = threadCpuSeconds();
        runTheLoop(shownSeconds * 1000);
        shown.loopSeconds = threadCpuSeconds() - loopBefore;
        shown.wallSeconds = wall.nsecsElapsed() / 1e9;
        shown.paints = paints.count;
    }
    waitForTask(port.dispose(id));
    CameraPort::setBackend(nullptr);
    return shown;
}

// The floor: a bare widget that paints the picture it is handed, each one already of its place's
// size, posted to the UI loop from another thread at the camera's rate, one call a picture.
class BarePicture : public QWidget {
public:
    void take(QImage picture) {
        picture_ = std::move(picture);
        ++pictures;
        update();
    }
    int pictures = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(QPoint(0, (height() - picture_.height()) / 2), picture_);
    }

private:
    QImage picture_;
};

Shown showBarePictures() {
    BarePicture view;
    view.resize(viewSize);
    view.show();
    std::atomic<bool> running{true};
    std::thread camera([&] {
        for (int step = 0; running; ++step) {
            QImage picture(QSize(viewSize.width(), viewSize.width() * height / width), QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(step % 360, 200, 200));
            QMetaObject::invokeMethod(&view, [&view, picture] { view.take(picture); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    });
    runTheLoop(500);
    view.pictures = 0;
    Shown shown;
    QElapsedTimer wall;
    wall.start();
    const double loopBefore = threadCpuSeconds();
    runTheLoop(shownSeconds * 1000);
    shown.loopSeconds = threadCpuSeconds() - loopBefore;
    shown.wallSeconds = wall.nsecsElapsed() / 1e9;
    shown.pictures = view.pictures;
    running = false;
    camera.join();
    QCoreApplication::removePostedEvents(&view);
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    const Shown shown = showTheCamera();
    const Shown bare = showBarePictures();
    if (shown.pictures == 0 || bare.pictures == 0) {
        std::printf("FAILED: no pictures came\n");
        return 1;
    }
    const double perPicture = shown.loopSeconds / shown.pictures;
    const double floor = bare.loopSeconds / bare.pictures;
    std::printf("\n%dx%d camera in a %dx%d preview for %.1f s: %d pictures, %d paints\n", width, height,
                viewSize.width(), viewSize.height(), shown.wallSeconds, shown.pictures, shown.paints);
    std::printf("UI loop: %.1f %% of the time, %.3f ms a picture; the bare widget: %.1f %%, %.3f ms a picture\n",
                100 * shown.loopSeconds / shown.wallSeconds, perPicture * 1e3, 100 * bare.loopSeconds / bare.wallSeconds,
                floor * 1e3);
    printRatio("the UI loop's time a picture", perPicture, "a bare widget handed view-sized pictures", floor);
    if (ratio(perPicture, floor) > 2) {
        std::printf("FAILED: a camera picture costs the UI loop more than 2 times a bare widget's\n");
        return 1;
    }
    return 0;
}
