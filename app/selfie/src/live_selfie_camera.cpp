/*
 * Keeps a single Completion, opening_, that every caller of open() waits on; runOpen() settles it
 * and shut() drops it together with the controller. Taking a picture and starting a video both go
 * through open(), so neither needs the camera opened beforehand. Going to the background can shut
 * the camera during a wait, which is why controller_ is tested again after waits. The counted_
 * flag pairs each cameraOpened() with one cameraClosed().
 */
#include "selfie/src/live_selfie_camera.h"

#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "ffmpeg/src/attached_video_size.h"
#include "selfie/src/plain_jpeg.h"
#include "selfie/src/video_quality.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

// A stop that takes longer is given up.
constexpr std::chrono::seconds kStopLimit{6};

QString textOf(const std::exception& failure) { return QString::fromUtf8(failure.what()); }

// The file's bytes; the file is deleted once read, so no selfie stays behind in the folder.
QByteArray takeFile(const QString& path) {
    // Throws when the file cannot be opened, and then the file is not removed. It is closed before
    // removal because some platforms refuse to delete an open file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The camera's file could not be read.");
    const QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(path);
    return bytes;
}

// Turns the after-frame callback into something a coroutine can await. The callback shares
// ownership of the completion, so it can still fire after the waiting coroutine has gone.
QCoro::Task<> frameDrawn() {
    auto drawn = std::make_shared<Completion<>>();
    Deferred::afterThisFrame([drawn] { drawn->complete(); });
    auto waiting = drawn->wait();
    co_await waiting;
}

}  // namespace

LiveSelfieCamera::LiveSelfieCamera(bool video, QObject* parent) : QObject(parent), video_(video) {}

// Covers destruction without close(). After close() both flags are already cleared, so nothing is
// removed or counted down twice.
LiveSelfieCamera::~LiveSelfieCamera() {
    if (watch_) AppLifecycle::instance().removeListener(*watch_);
    if (counted_) VeltoSelfieFrame::cameraClosed();
}

// Not a coroutine itself: the listener is added and the opening started during the call, before
// the caller awaits the returned task.
QCoro::Task<> LiveSelfieCamera::open() {
    if (!watch_) {
        watch_ = AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) { lifecycleChanged(state); });
    }
    // Only a finished open whose controller has since lost its camera gets in here. An open still
    // under way is not completed and is shared as it is.
    if (opening_ && opening_->isCompleted() && controller_ && !controller_->isInitialized()) {
        // Another use took the camera meanwhile: this one opens it again.
        std::unique_ptr<CameraController> taken = std::move(controller_);
        opening_.reset();
        if (counted_) {
            counted_ = false;
            VeltoSelfieFrame::cameraClosed();
        }
        // The old controller is passed as a parameter, so it lives in the coroutine's frame until
        // dispose() is done. A capture would be destroyed with the temporary lambda.
        startTask(QStringLiteral("selfie"), [](std::unique_ptr<CameraController> gone) -> QCoro::Task<> {
            auto disposing = gone->dispose();
            co_await disposing;
        }(std::move(taken)));
    }
    std::shared_ptr<Completion<>> opening = opening_;
    if (!opening) {
        // An open that fails at once clears opening_ before this returns.
        opening = opening_ = std::make_shared<Completion<>>();
        startOwnedTask(this, QStringLiteral("selfie"), [this, opening] { return runOpen(opening); });
    }
    return opening->wait();
}

// Passes the result of openCamera() to everyone waiting. On failure opening_ is cleared only if it
// is still this attempt's, because shut() and a newer open() may have replaced it meanwhile.
QCoro::Task<> LiveSelfieCamera::runOpen(std::shared_ptr<Completion<>> opening) {
    auto opened = attempt(guarded(this, openCamera()));
    if (const Attempt<> got = co_await opened) {
        opening->complete();
    } else {
        // The next call opens again from the start.
        if (opening_ == opening) opening_.reset();
        // Comes after the reset, so a waiter that calls open() again on hearing of the failure
        // starts a new attempt.
        opening->fail(got.failure());
    }
}

QCoro::Task<> LiveSelfieCamera::openCamera() {
    auto listing = CameraPort::instance().availableCameras();
    const QList<CameraDevice> devices = co_await listing;
    if (devices.isEmpty()) throw std::runtime_error("No camera on this device.");
    // The back camera needs both video mode and the member's setting; still pictures use the front
    // one.
    const CameraLens lens =
        video_ && VeltoChatExtensions::candidBackCamera().value() ? CameraLens::back : CameraLens::front;
    const auto withLens = std::find_if(devices.begin(), devices.end(), [lens](const CameraDevice& d) { return d.lens == lens; });
    // With no camera facing the wanted way, such as a computer with one external camera, the first
    // in the list is used.
    const CameraDevice chosen = withLens != devices.end() ? *withLens : devices.first();

    const VideoQuality::Value quality = VideoQuality::current().value();
    MediaSettings settings;
    if (video_) {
        settings = MediaSettings{VideoQuality::preset(quality), true, VideoQuality::frameRate(quality),
                                 VideoQuality::videoBitRate(quality), VideoQuality::audioBitRate(quality)};
    }
    auto controller = std::make_unique<CameraController>(chosen, settings);
    auto starting = guarded(this, controller->initialize());
    co_await starting;
    // Stored only after initialize() succeeds, so a controller that failed to start never reaches
    // the other methods and is destroyed here.
    controller_ = std::move(controller);
    if (!counted_) {
        counted_ = true;
        VeltoSelfieFrame::cameraOpened();
    }
}

QCoro::Task<> LiveSelfieCamera::shut() {
    // An open still under way is waited for first; otherwise it could store its controller after
    // this method had cleared everything. The local copy keeps the completion alive during the
    // wait.
    if (auto opening = opening_) {
        // A failed open still shuts the camera.
        auto waiting = attempt([&] { return guarded(this, opening->wait()); });
        co_await waiting;
    }
    // All state is cleared before the wait for dispose(), so an open() called meanwhile starts
    // afresh and a second shut() finds nothing to do.
    std::unique_ptr<CameraController> controller = std::move(controller_);
    controller_.reset();
    opening_.reset();
    if (counted_) {
        counted_ = false;
        VeltoSelfieFrame::cameraClosed();
    }
    if (controller) {
        auto disposing = controller->dispose();
        co_await disposing;
    }
}

// Gives nothing on any failure and only logs the reason, while startVideo() lets its failures
// reach the caller.
QCoro::Task<std::optional<QByteArray>> LiveSelfieCamera::take() {
    try {
        auto opening = open();
        co_await opening;
        if (!controller_ || !controller_->isInitialized()) co_return std::nullopt;
        // What the page just changed on screen shows before the shot.
        auto drawing = guarded(this, frameDrawn());
        co_await drawing;
        // The app may have gone to the background while the frame was drawn, which shuts the
        // camera.
        if (!controller_) co_return std::nullopt;
        auto taking = guarded(this, controller_->takePicture());
        const QString path = co_await taking;
        // takeFile() finishes before the rewriting starts, so the camera's file is gone even if
        // the rewriting fails.
        auto rewriting = plainJpeg(takeFile(path));
        const QByteArray plain = co_await rewriting;
        co_return plain;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("selfie: ") + textOf(failure));
    }
    co_return std::nullopt;
}

QCoro::Task<> LiveSelfieCamera::startVideo() {
    auto opening = open();
    co_await opening;
    if (!controller_ || !controller_->isInitialized()) throw std::runtime_error("The camera is not ready.");
    // A second start during a recording changes nothing and counts as success.
    if (controller_->isRecording()) co_return;
    auto starting = guarded(this, controller_->startVideoRecording());
    co_await starting;
}

QCoro::Task<std::optional<QByteArray>> LiveSelfieCamera::stopVideo() {
    if (!controller_ || !controller_->isRecording()) co_return std::nullopt;
    // Set only when the recording ended by itself. That case has its own handler ahead of the
    // general one, since the cut-short exception is a std::exception too and carries the path of
    // the usable part.
    std::optional<QString> cutShort;
    QString path;
    try {
        auto stopping = guarded(this, withTimeLimit(controller_->stopVideoRecording(), kStopLimit));
        path = co_await stopping;
    } catch (const RecordingCutShort& cut) {
        // What was written before the recording stopped plays, so it is the video.
        cutShort = textOf(cut);
        path = cut.path();
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("selfie video: ") + textOf(failure));
        co_return std::nullopt;
    }
    try {
        QByteArray bytes = takeFile(path);
        if (cutShort) {
            debugLine(QStringLiteral("selfie video: ") + *cutShort);
            // Emitted once the bytes have been read, so an unreadable file gives no signal.
            // Listeners hear it before the caller receives the video.
            emit stoppedEarly(*cutShort);
        }
        co_return bytes;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("selfie video: ") + textOf(failure));
    }
    co_return std::nullopt;
}

QCoro::Task<> LiveSelfieCamera::close() {
    // The listener goes first, so a return to the foreground during the shutting cannot open the
    // camera again.
    if (watch_) {
        AppLifecycle::instance().removeListener(*watch_);
        watch_.reset();
    }
    auto shutting = shut();
    co_await shutting;
}

void LiveSelfieCamera::lifecycleChanged(AppLifecycleState state) {
    if (!watch_) return;
    // Both states may arrive one after the other; the second shut() then has nothing left to
    // release.
    if (state == AppLifecycleState::paused || state == AppLifecycleState::hidden) {
        startOwnedTask(this, QStringLiteral("selfie"), [this] { return shut(); });
    } else if (state == AppLifecycleState::resumed) {
        // Only open() adds the listener, so the camera was wanted before. A failure here is just
        // logged, and the next take() or startVideo() tries again.
        startOwnedTask(this, QStringLiteral("selfie"), [this]() -> QCoro::Task<> {
            try {
                auto opening = guarded(this, open());
                co_await opening;
            } catch (const std::exception& failure) {
                debugLine(QStringLiteral("selfie: ") + textOf(failure));
            }
        });
    }
}

bool selfieDataSaverOn() {
    return VideoQuality::current().value() == VideoQuality::saver ||
           AttachedVideoSize::current().value() == AttachedVideoSize::saver;
}

std::shared_ptr<SelfieCamera> makeSelfieCamera() { return std::make_shared<LiveSelfieCamera>(); }

std::shared_ptr<SelfieCamera> makeSelfieVideoCamera() { return std::make_shared<LiveSelfieCamera>(true); }

}  // namespace velto
