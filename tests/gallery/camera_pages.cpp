// The camera page on scripted cameras, with a sample still as its picture: opening, no camera,
// a camera that cannot open, photo mode with the light on, recording with its pill, the stop
// question; the countdown overlay over the still; and the Camera place's share sheet.
#include "camera/fake/fake_cameras.h"
#include "camera/src/ui/countdown_overlay.h"
#include "camera/src/ui/windows_camera_page.h"
#include "gallery.h"
#include "one/src/home/camera_share.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

using namespace velto;

namespace {

// A soft portrait: a face-coloured oval on a blue-grey room.
QByteArray sampleStill() {
    // A fixed 640 by 360 canvas, the same size that cameraPage gives the fake as its picture size,
    // so change both together.
    QImage picture(640, 360, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient room(0, 0, 0, 360);
    room.setColorAt(0, QColor(70, 90, 110));
    room.setColorAt(1, QColor(30, 40, 55));
    painter.fillRect(picture.rect(), room);
    QRadialGradient face(QPointF(320, 170), 120);
    face.setColorAt(0, QColor(236, 196, 160));
    face.setColorAt(1, QColor(180, 130, 100));
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawEllipse(QPointF(320, 170), 90, 115);
    painter.setBrush(QColor(40, 45, 60));
    // The shape starts at y 290 and is 120 high, so it would end at 410; the picture stops at 360
    // and cuts it off, leaving shoulders that run out of the frame.
    painter.drawRoundedRect(QRectF(190, 290, 260, 120), 60, 60);
    // The painter has to let go of the picture before it is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`, and it has to be open before the writer gets it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpg").write(picture);
    return bytes;
}

// One set of cameras for the whole run, shared by the pages built with cameraPage. A page's
// settings therefore stay in it until the next builder puts them back.
testing_support::FakeCameras& cameras() {
    static testing_support::FakeCameras fake;
    return fake;
}

// The folder is declared before the preferences that keep their file in it: statics go in reverse
// order, so the preferences are destroyed first and the folder is removed after them.
Preferences& lightPrefs() {
    static QTemporaryDir dir;
    static Preferences prefs(dir.filePath("camera-preferences.json"));
    return prefs;
}

// The page with the cameras set as `script` says; it opens once it is shown.
std::function<QWidget*(QWidget*)> cameraPage(std::function<void(testing_support::FakeCameras&)> script, bool video = false) {
    // Captured by value, as the builder is stored at registration and runs long after cameraPage
    // has returned.
    return [script, video](QWidget* host) -> QWidget* {
        testing_support::FakeCameras& fake = cameras();
        // Each build starts from the same defaults, whatever the page before it did: after
        // no-camera has cleared the devices, cannot-open gets its two cameras again. A new setting
        // that a script changes needs its reset here too.
        fake.devices = {{"front", "Integrated Webcam", CameraLens::front}, {"usb", "USB Camera", CameraLens::external}};
        fake.still = sampleStill();
        fake.pictureSize = QSize(640, 360);
        fake.openDelay = std::chrono::milliseconds(0);
        fake.openFailure.reset();
        lightPrefs().setDouble(SelfieLight::levelKey, 0);
        // Runs after the defaults, so that the script's values win, and before the page is made,
        // so that the page meets the cameras already set.
        script(fake);
        return new WindowsCameraPage(video, std::nullopt, lightPrefs(), host);
    };
}

// Gives null for a widget of another type, and the callers use the result unchecked, so pass only
// pages that cameraPage built.
WindowsCameraPage* pageOf(QWidget* page) { return qobject_cast<WindowsCameraPage*>(page); }

// Waits until the page has a camera; the steps that use the light or the shutter come after it.
void live(QWidget* page) { gallery::spinUntil([page] { return pageOf(page)->cameraId().has_value(); }); }

// Wraps a task with a result in one without, dropping the chosen row. The task is handed over as a
// parameter, not a capture, because a coroutine keeps its parameters in its own frame while the
// lambda itself is gone after this line.
void startTaskOf(QCoro::Task<std::optional<ShareRow>> task) { startTask("gallery", [](auto t) -> QCoro::Task<> { co_await t; }(std::move(task))); }

}  // namespace

// The constant exists only so that the pages are registered while the program starts. The builders
// run later, and an entry's last function, where it has one, gets the widget that its builder
// returned.
[[maybe_unused]] const bool cameraPages = gallery::addPages("camera", {
    {"opening", cameraPage([](auto& fake) { fake.openDelay = std::chrono::hours(1); }), gallery::windowHeight},
    {"no-camera", cameraPage([](auto& fake) { fake.devices.clear(); }), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return pageOf(page)->noCamera(); }); }},
    {"cannot-open", cameraPage([](auto& fake) { fake.openFailure = "The device is busy."; }), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return pageOf(page)->openError().has_value(); }); }},
    {"photo-light-on", cameraPage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) {
         live(page);
         pageOf(page)->setLightLevel(0.6);
     }},
    {"recording", cameraPage([](auto&) {}, true), gallery::windowHeight,
     [](QWidget* page) {
         live(page);
         pageOf(page)->shutterTapped();
         gallery::spinUntil([page] { return pageOf(page)->recording(); });
     }},
    {"stop-question", cameraPage([](auto&) {}, true), gallery::windowHeight,
     [](QWidget* page) {
         live(page);
         pageOf(page)->shutterTapped();
         gallery::spinUntil([page] { return pageOf(page)->recording(); });
         // The second tap must wait for the recording to have begun, since it is the tap during a
         // recording that brings the question.
         pageOf(page)->shutterTapped();
     }},
    {"countdown-overlay",
     [](QWidget* host) -> QWidget* {
         // The overlay over the sample still, as it lies over the picture.
         auto* picture = new QLabel(host);
         picture->setPixmap(QPixmap::fromImage(QImage::fromData(sampleStill())));
         picture->setScaledContents(true);
         // A single grid cell without margins stretches the overlay over the whole label, at
         // whatever size the label gets.
         auto* layers = new QGridLayout(picture);
         layers->setContentsMargins(0, 0, 0, 0);
         layers->addWidget(new CountdownOverlay(3, [] {}, picture), 0, 0);
         return picture;
     },
     gallery::windowHeight},
    {"share-sheet", [](QWidget* host) { return new QWidget(host); }, gallery::windowHeight,
     [](QWidget* page) {
         const std::vector<ShareChat> chats{{"u7", "Ana Lima", 7}, {"u9", "Bo Chen", 9}};
         startTaskOf(CameraShare::offer(page, CameraShare::rows(chats, true, true)));
     }},
});
