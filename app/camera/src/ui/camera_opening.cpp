/*
 * Runs the opening of a camera as a chain of awaited steps that a newer opening or stop() may
 * overtake at any of them. Both raise generation_, and an opening compares its own number with it
 * after waiting, before it publishes a result. open() announces each new state through changed(),
 * while start() touches no member and can therefore finish after the object is gone.
 */
#include "camera/src/ui/camera_opening.h"

#include "camera/src/ui/capture_parts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

namespace velto {

namespace {

constexpr std::chrono::seconds kOpenLimit{15};

const QString noMicrophone = QStringLiteral("No microphone could be opened: videos will have no sound.");

// Relays the end of the camera's start into `ready`, which the initialised event completes.
QCoro::Task<> relayFailure(int id, std::shared_ptr<Completion<QSize>> ready) {
    try {
        auto starting = CameraPort::instance().initialize(id);
        co_await starting;
    } catch (...) {
        ready->fail(std::current_exception());
    }
}

}  // namespace

CameraOpening::CameraOpening(QWidget* page) : QObject(page), page_(page) {}

CameraOpening::~CameraOpening() { stop(); }

void CameraOpening::stop() {
    // An opening still waiting finds its number stale when it resumes and releases the camera it
    // started; close() only knows the one already published.
    ++generation_;
    close();
}

// Needs a listed camera, since the remainder by zero is undefined. With two cameras, index 1 goes
// back to 0.
void CameraOpening::chooseNext() { index_ = (index_ + 1) % int(cameras_.size()); }

QCoro::Task<> CameraOpening::open(bool video, bool lookAgain) {
    const int mine = ++generation_;
    // The camera's start is awaited unguarded, so that a camera made for a page that went away
    // is still disposed; after it only an opening that is still there is touched.
    QPointer<CameraOpening> alive(this);
    close();
    openError_.reset();
    noCamera_ = false;
    previewSize_.reset();
    emit changed();
    auto opening = attempt([&]() -> QCoro::Task<> {
        // The list is kept between openings. If a new one is shorter, chosen() wraps the index:
        // index 2 of two cameras gives the first.
        if (cameras_.isEmpty() || lookAgain) {
            auto listing = guarded(this, CameraPort::instance().availableCameras());
            cameras_ = co_await listing;
            if (generation_ != mine) co_return;
        }
        if (cameras_.isEmpty()) {
            noCamera_ = true;
            emit changed();
            co_return;
        }
        const CameraDevice device = chosen();
        const bool sound = video && withSound_;
        std::optional<Opened> opened;
        std::exception_ptr soundFailure;
        try {
            auto starting = start(device, sound);
            opened = co_await starting;
        } catch (...) {
            // Without sound there is nothing left to fall back on, so the failure goes on to the
            // attempt. With sound the second start waits until after this block, because co_await
            // is not allowed inside a handler.
            if (!sound) throw;
            soundFailure = std::current_exception();
        }
        if (!opened) {
            // A camera with a microphone that failed: the same camera without sound.
            auto starting = start(device, false);
            opened = co_await starting;
            if (alive) {
                withSound_ = false;
                NotificationBar::show(page_, noMicrophone);
            }
        }
        // alive is tested first because generation_ is a member and may be gone with the object.
        // The camera was never published in cameraId_, so close() could not release it.
        if (!alive || generation_ != mine) {
            startTask(QStringLiteral("windows camera"), disposeQuietly(opened->id, QStringLiteral("windows camera")));
            co_return;
        }
        cameraId_ = opened->id;
        previewSize_ = opened->previewSize;
        emit changed();
    });
    if (const Attempt<> opened = co_await opening; !opened) {
        // The failure of an overtaken opening is dropped, or it would stand as the error of the
        // newer one.
        if (!alive || generation_ != mine) co_return;
        openError_ = failureText(opened.failure());
        emit changed();
    }
}

QCoro::Task<CameraOpening::Opened> CameraOpening::start(CameraDevice device, bool sound) {
    CameraPort& port = CameraPort::instance();
    const int id = port.createCamera(device, MediaSettings{ResolutionPreset::veryHigh, sound});
    // Shared by the listener and relayFailure, so whichever comes late still finds it in place.
    auto ready = std::make_shared<Completion<QSize>>();
    // Connected before the start, so that the event cannot slip by; the id keeps out other
    // cameras' events.
    auto listening = QObject::connect(&port, &CameraPort::initialised, &port, [ready, id](int shown, QSize size) {
        if (shown == id) ready->complete(size);
    });
    std::exception_ptr failure;
    QSize size;
    try {
        // Not awaited: the size comes with the event, and a failed start ends the wait below at
        // once instead of after the full limit.
        relayFailure(id, ready);
        auto waiting = ready->wait(kOpenLimit);
        size = co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(listening);
    if (failure) {
        // The caller gets an exception and never learns the id, so the camera has to be released
        // here, also when the time ran out.
        startTask(QStringLiteral("windows camera"), disposeQuietly(id, QStringLiteral("windows camera")));
        std::rethrow_exception(failure);
    }
    co_return Opened{id, size};
}

void CameraOpening::close() {
    if (!cameraId_) return;
    const int id = *cameraId_;
    // Cleared before the release starts, so a second close() does not dispose the same camera
    // again.
    cameraId_.reset();
    startTask(QStringLiteral("windows camera"), disposeQuietly(id, QStringLiteral("windows camera")));
}

}  // namespace velto
