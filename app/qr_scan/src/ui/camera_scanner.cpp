#include "qr_scan/src/ui/camera_scanner.h"

#include "qr_scan/src/qr_reading.h"
#include "qr_scan/src/ui/qr_camera.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QFile>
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
            if (!camera_ && !opening_ && !error_) open();
        }
    });
    open();
}

CameraScanner::~CameraScanner() {
    AppLifecycle::instance().removeListener(lifecycleListener_);
    close();
}

void CameraScanner::show(QWidget* part) {
    stack_->addWidget(part);
    stack_->setCurrentWidget(part);
    if (part_) part_->deleteLater();
    part_ = part;
}

void CameraScanner::showError(const QString& text) {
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
        const QList<CameraDevice> devices = QrCameras::current().list();
        if (devices.isEmpty()) {
            showError(kNoCamera);
            opening_ = false;
            co_return;
        }
        const auto front = std::find_if(devices.begin(), devices.end(), [](const CameraDevice& d) { return d.facesUser; });
        const CameraDevice chosen = front != devices.end() ? *front : devices.first();
        try {
            std::unique_ptr<QrCamera> camera = QrCameras::current().create(chosen);
            auto opening = guarded(this, camera->open());
            co_await opening;  // a scanner gone meanwhile drops the camera here
            if (!hidden_) {
                camera_ = std::move(camera);
                show(camera_->preview(this));
                VeltoSelfieFrame::cameraOpened();
                timer_ = Timer::periodic(kQrPictureEvery, [this] { read(); }, this);
            }
        } catch (const std::exception& failure) {
            showError(kCouldNotOpen + QString::fromUtf8(failure.what()));
        }
        opening_ = false;
    });
}

void CameraScanner::close() {
    timer_.cancel();
    if (!camera_) return;
    VeltoSelfieFrame::cameraClosed();
    // A still being taken finishes on the camera that took it.
    if (reading_) retired_ = std::move(camera_);
    camera_.reset();
}

void CameraScanner::read() {
    if (!camera_ || reading_) return;
    reading_ = true;
    startOwnedTask(this, QStringLiteral("qr scan"), [this]() -> QCoro::Task<> {
        try {
            auto taking = guarded(this, camera_->takePicture());
            const QString path = co_await taking;
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.close();
            QFile::remove(path);
            if (bytes.isEmpty()) throw std::runtime_error("the picture could not be read");
            auto reading = guarded(this, readQrFromPicture(bytes));
            const std::optional<QString> text = co_await reading;
            retired_.reset();
            reading_ = false;
            // The handler may close the page, and this scanner with it.
            if (text && camera_ && shown_()) onFound_(*text);
            co_return;
        } catch (const std::exception& failure) {
            debugLine(QStringLiteral("qr scan: ") + QString::fromUtf8(failure.what()));
        }
        retired_.reset();
        reading_ = false;
    });
}

}  // namespace velto
