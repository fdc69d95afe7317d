/*
 * Runs a camera for as long as the app is shown and turns its stills into texts. Opening is
 * asynchronous and ends in a preview with a periodic timer, or in an error; each tick takes a
 * still, decodes it on a worker and may call the handler. The camera id marks the open state, and
 * flags for opening, reading and hidden keep the overlapping steps apart. Since the app can hide
 * or the widget can go during a wait, the state is looked at again afterwards.
 */
#include "qr_scan/src/ui/camera_scanner.h"

#include "qr_scan/src/qr_reading.h"
#include "camera/src/camera_port.h"
#include "camera/src/ui/camera_preview.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

CameraScanner::CameraScanner(std::function<void(const QString&)> onFound, std::function<bool()> shown, QWidget* parent)
    : QWidget(parent), onFound_(std::move(onFound)), shown_(std::move(shown)), stack_(new QStackedLayout(this)) {
    setObjectName("cameraScanner");
    auto* waiting = new QWidget(this);
    auto* centred = new QVBoxLayout(waiting);
    centred->addWidget(new BusySpinner(32, 3, Theme::of(this).scheme.primary, waiting), 0, Qt::AlignCenter);
    show(waiting);
    lifecycleListener_ = AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused) {
            hidden_ = true;
            close();
        } else if (state == AppLifecycleState::resumed) {
            hidden_ = false;
            // Opens only when nothing is open, under way or failed. If the app hides and returns
            // while an opening is still running, that opening simply completes, because hidden_ is
            // false again by the time it looks.
            if (!cameraId_ && !opening_ && !error_) open();
        }
    });
    // Another use of the camera took it: this scanner lets it go, as when hidden.
    connect(&CameraPort::instance(), &CameraPort::taken, this, [this](int id) {
        // Only the loss of this scanner's own camera counts. It is opened again at the app's next
        // resume.
        if (cameraId_ == id) close();
    });
    open();
}

CameraScanner::~CameraScanner() {
    AppLifecycle::instance().removeListener(lifecycleListener_);
    close();
}

// Makes the new part current before the old one is dropped, so the stack is not left without a
// page. This overload hides QWidget::show(), which needs its class name when called on a scanner.
void CameraScanner::show(QWidget* part) {
    stack_->addWidget(part);
    stack_->setCurrentWidget(part);
    if (part_) part_->deleteLater();
    part_ = part;
}

void CameraScanner::showError(const QString& text) {
    // Keeping the text also stops the listener from opening again when the app resumes.
    error_ = text;
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    const int inset = Theme::of(this).metrics.spacing.xl;
    layout->setContentsMargins(inset, inset, inset, inset);
    auto* label = new QLabel(text, box);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    const Theme& theme = Theme::of(this);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(label);
    layout->addWidget(label);
    show(box);
}

void CameraScanner::open() {
    opening_ = true;
    startOwnedTask(this, QStringLiteral("qr camera"), [this]() -> QCoro::Task<> {
        CameraPort& port = CameraPort::instance();
        auto listing = guarded(this, port.availableCameras());
        const QList<CameraDevice> devices = co_await listing;
        if (devices.isEmpty()) {
            showError(kNoCamera);
            opening_ = false;
            co_return;
        }
        const auto front = std::find_if(devices.begin(), devices.end(), [](const CameraDevice& d) { return d.lens == CameraLens::front; });
        const CameraDevice chosen = front != devices.end() ? *front : devices.first();
        // The wait for initialize() below is not wrapped in guarded(), so the scanner may be gone
        // when it ends. From there on, members are touched only after asking this pointer; the
        // port and the id live in the coroutine.
        QPointer<CameraScanner> alive(this);
        std::optional<int> id;
        try {
            id = port.createCamera(chosen, MediaSettings{ResolutionPreset::medium, false});
            auto opening = port.initialize(*id);
            co_await opening;
        } catch (const std::exception& failure) {
            // The id is set once createCamera() has returned, so a failure in initialize() still
            // gives the camera back.
            if (id) startTask(QStringLiteral("qr camera"), port.dispose(*id));
            if (!alive) co_return;
            showError(kCouldNotOpen + QString::fromUtf8(failure.what()));
            opening_ = false;
            co_return;
        }
        // A scanner gone or hidden meanwhile lets the camera go.
        if (!alive || hidden_ || !port.isOpen(*id)) {
            startTask(QStringLiteral("qr camera"), port.dispose(*id));
            // Cleared so that a scanner which was hidden during the opening can open again on
            // resume.
            if (alive) opening_ = false;
            co_return;
        }
        cameraId_ = id;
        auto* preview = new CameraPreview(*id, QSize(), this);
        show(preview);
        VeltoSelfieFrame::cameraOpened();
        timer_ = Timer::periodic(kQrPictureEvery, [this] { read(); }, this);
        opening_ = false;
    });
}

void CameraScanner::close() {
    // Stops the ticks first, so no new still is started on a camera that is being let go.
    timer_.cancel();
    if (!cameraId_) return;
    VeltoSelfieFrame::cameraClosed();
    // A still being taken finishes on the camera that took it: the port keeps it until then.
    startTask(QStringLiteral("qr camera"), CameraPort::instance().dispose(*cameraId_));
    // Makes a second close() do nothing, which keeps cameraOpened() and cameraClosed() in pairs
    // when hiding is followed by the destructor.
    cameraId_.reset();
}

void CameraScanner::read() {
    // A tick that finds a still in progress is skipped: if one takes 3,000 ms, the ticks after
    // 1,200 and 2,400 ms do nothing and the one at 3,600 ms starts the next.
    if (!cameraId_ || reading_) return;
    reading_ = true;
    startOwnedTask(this, QStringLiteral("qr scan"), [this]() -> QCoro::Task<> {
        try {
            auto taking = guarded(this, CameraPort::instance().takePicture(*cameraId_));
            const QString path = co_await taking;
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.close();
            // Removed before the bytes are checked, so an unreadable still does not stay on the
            // disk either.
            QFile::remove(path);
            if (bytes.isEmpty()) throw std::runtime_error("the picture could not be read");
            auto reading = guarded(this, readQrFromPicture(bytes));
            const std::optional<QString> text = co_await reading;
            // Cleared before the handler runs, because this object may not exist after it; the
            // return below then touches no member. A text decoded after the camera was closed is
            // dropped.
            reading_ = false;
            // The handler may close the page, and this scanner with it.
            if (text && cameraId_ && shown_()) onFound_(*text);
            co_return;
        } catch (const std::exception& failure) {
            debugLine(QStringLiteral("qr scan: ") + QString::fromUtf8(failure.what()));
        }
        // After a failure the next tick tries again, without an error being shown.
        reading_ = false;
    });
}

}  // namespace velto
