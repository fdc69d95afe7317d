/*
 * Opens a front camera, counts down over its picture, takes one photo and leaves with it as JPEG
 * bytes. The first showEvent() starts openCamera(), whose timer drives tick(), and tick() hands
 * over to takePicture() when the count runs out. redraw() chooses the view from error_ first, then
 * cameraId_, so those are set before it is called. cameraId_ is set only once the camera has
 * started, and from then on the destructor releases the camera.
 */
#include "selfie/src/ui/selfie_countdown_page.h"

#include "camera/src/camera_port.h"
#include "camera/src/ui/camera_colours.h"
#include "camera/src/ui/camera_preview.h"
#include "camera/src/ui/capture_parts.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/plain_jpeg.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/velto_icons.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace velto {

namespace {

constexpr int kBarIcon = 24;
constexpr int kSpinnerSide = 48;
constexpr double kSpinnerStroke = 4;

// A file that cannot be opened is an error, but one that cannot be deleted is only noted, as the
// bytes are already in hand.
QByteArray readAndDelete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The picture could not be read.");
    const QByteArray bytes = file.readAll();
    // Closed before the removal, because Windows does not delete a file that is held open.
    file.close();
    if (!QFile::remove(path)) debugLine(QStringLiteral("selfie countdown: the camera's file could not be deleted"));
    return bytes;
}

}  // namespace

SelfieCountdownPage::SelfieCountdownPage(QWidget* parent) : QWidget(parent) {
    setObjectName("selfieCountdownPage");
    onMediaBackground(this);
    const Theme& theme = Theme::of(this);
    // The destructor gives this hold back, so it covers the page's whole life.
    NoCapture::hold();

    QVBoxLayout* column = flushColumn(this);

    auto* bar = new QWidget(this);
    bar->setMinimumHeight(theme.metrics.height.titleBar);
    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(theme.metrics.spacing.s, 0, theme.metrics.spacing.s, 0);
    close_ = new QToolButton(bar);
    close_->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), kBarIcon, FixedRoles::media.ink));
    close_->setIconSize(QSize(kBarIcon, kBarIcon));
    close_->setToolTip(QStringLiteral("Send nothing"));
    close_->setAccessibleName(QStringLiteral("Send nothing"));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, &SelfieCountdownPage::sendNothing);
    top->addWidget(close_);
    auto* title = new QLabel(QStringLiteral("Selfie"), bar);
    theme.text.titleLarge.withColour(FixedRoles::media.ink).applyTo(title);
    top->addWidget(title, 1);
    column->addWidget(bar);

    auto* area = new QWidget(this);
    body_ = new QStackedLayout(area);
    auto* waiting = new QWidget(area);
    auto* waitingLayout = new QVBoxLayout(waiting);
    spinner_ = new BusySpinner(kSpinnerSide, kSpinnerStroke, FixedRoles::media.ink, waiting);
    spinner_->setAccessibleName(QStringLiteral("Opening the camera"));
    waitingLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    // The order matters: the waiting view is index 0 and the error view index 1, and redraw()
    // selects them by these numbers. The live view joins later.
    body_->addWidget(waiting);
    auto* failed = new QWidget(area);
    auto* failedLayout = new QVBoxLayout(failed);
    const int margin = theme.metrics.spacing.xl;
    failedLayout->setContentsMargins(margin, margin, margin, margin);
    errorLabel_ = new QLabel(failed);
    errorLabel_->setObjectName("selfieError");
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    theme.text.bodyLarge.withColour(FixedRoles::media.ink).applyTo(errorLabel_);
    failedLayout->addStretch();
    failedLayout->addWidget(errorLabel_);
    failedLayout->addStretch();
    body_->addWidget(failed);
    column->addWidget(area, 1);
    redraw();
}

SelfieCountdownPage::~SelfieCountdownPage() {
    ticker_.cancel();
    // The release outlives the page, so it gets the id by value and is not owned by the page.
    if (cameraId_) startTask(QStringLiteral("selfie countdown"), disposeQuietly(*cameraId_, QStringLiteral("selfie countdown")));
    // Answers the cameraOpened() call only if that was made; a camera that never started leaves
    // the frame untouched.
    if (framed_) VeltoSelfieFrame::cameraClosed();
    NoCapture::release();
}

void SelfieCountdownPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown again, after being hidden for instance; the flag keeps that from opening
    // a second camera.
    if (opened_) return;
    opened_ = true;
    startOwnedTask(this, QStringLiteral("selfie countdown"), [this] { return openCamera(); });
}

void SelfieCountdownPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        sendNothing();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> SelfieCountdownPage::openCamera() {
    // The camera's start is awaited unguarded, so that a camera made for a page that went away
    // is still released; after it only a page that is still there is touched.
    QPointer<SelfieCountdownPage> alive(this);
    std::optional<int> made;
    try {
        CameraPort& port = CameraPort::instance();
        auto listing = port.availableCameras();
        const QList<CameraDevice> cameras = co_await listing;
        // The page may have been destroyed during the wait. No camera has been made yet, so there
        // is nothing to release.
        if (!alive) co_return;
        if (cameras.isEmpty()) throw std::runtime_error("No camera on this device.");
        const CameraDevice chosen = frontCamera(cameras);
        // From here a camera exists, and made remembers its id while cameraId_ is still empty.
        made = port.createCamera(chosen, MediaSettings{ResolutionPreset::high, false});
        const int id = *made;
        auto starting = initializeCamera(id);
        const QSize size = co_await starting;
        if (!alive) {
            // The page's destructor ran without knowing this id, so the camera is released here,
            // with locals only.
            startTask(QStringLiteral("selfie countdown"), disposeQuietly(id, QStringLiteral("selfie countdown")));
            co_return;
        }
        // The camera now belongs to the page. cameraId_ and previewSize_ must both be set before
        // redraw(), which builds the preview from them.
        cameraId_ = id;
        previewSize_ = size;
        framed_ = true;
        VeltoSelfieFrame::cameraOpened();
        ticker_ = Timer::periodic(kTickEvery, [this] { tick(); }, this);
        redraw();
    } catch (...) {
        if (made && !cameraId_) startTask(QStringLiteral("selfie countdown"), disposeQuietly(*made, QStringLiteral("selfie countdown")));
        if (!alive) co_return;
        error_ = QStringLiteral("The camera did not open: ") + failureText(std::current_exception());
        redraw();
    }
}

// Runs once a second. From a count of 3 the first two ticks show 2 and 1 and the third takes the
// picture, so each figure stands for a full second.
void SelfieCountdownPage::tick() {
    if (count_ <= 1) {
        // Cancelled first, so that no later tick asks for a second picture.
        ticker_.cancel();
        takePicture();
        return;
    }
    --count_;
    redraw();
}

void SelfieCountdownPage::takePicture() {
    if (!cameraId_ || taking_) return;
    // Set before redraw(), which then disables the close button and clears the figure while the
    // picture is taken.
    taking_ = true;
    redraw();
    const int id = *cameraId_;
    startOwnedTask(this, QStringLiteral("selfie countdown"), [this, id]() -> QCoro::Task<> {
        // Gathers a failure of the shot, the reading or the rewriting into one value, so one
        // branch below deals with all three.
        auto taking = attempt([&]() -> QCoro::Task<QByteArray> {
            auto shooting = guarded(this, CameraPort::instance().takePicture(id));
            const QString path = co_await shooting;
            // The file is read and deleted before plainJpeg() is called, so it does not wait for
            // the rewriting.
            auto rewriting = guarded(this, plainJpeg(readAndDelete(path)));
            co_return co_await rewriting;
        });
        const Attempt<QByteArray> picture = co_await taking;
        if (picture) {
            // taking_ stays true, so neither Escape nor the close button can close the page a
            // second time with nothing.
            Navigator::close(this, QVariant::fromValue(*picture));
            co_return;
        }
        error_ = QStringLiteral("The picture was not taken: ") + failureText(picture.failure());
        // Lets the member leave again. The ticker is already cancelled, so the page stays on the
        // error until it is closed.
        taking_ = false;
        redraw();
    });
}

void SelfieCountdownPage::sendNothing() {
    // Once the shot has begun it can no longer be called off; this also stops Escape, which does
    // not go through the disabled button.
    if (taking_) return;
    Navigator::close(this);
}

void SelfieCountdownPage::redraw() {
    close_->setEnabled(!taking_);
    // An error wins over a camera that is open, so a failed shot replaces the live view too.
    if (error_) {
        errorLabel_->setText(*error_);
        body_->setCurrentIndex(1);
        return;
    }
    if (!cameraId_) {
        body_->setCurrentIndex(0);
        return;
    }
    // Built once, as the preview needs the camera's id and size; later calls only change the
    // figure.
    if (!live_) {
        const Theme& theme = Theme::of(this);
        live_ = new QWidget(this);
        auto* layers = new QGridLayout(live_);
        layers->setContentsMargins(0, 0, 0, 0);
        // Preview, figure and hint share one grid cell, and the ones added later lie on top.
        layers->addWidget(new CameraPreview(*cameraId_, previewSize_, live_), 0, 0);
        countLabel_ = new QLabel(live_);
        countLabel_->setObjectName("selfieCount");
        QFont figures = countLabel_->font();
        figures.setPointSize(kCountPoints);
        figures.setBold(true);
        countLabel_->setFont(figures);
        QPalette ink = countLabel_->palette();
        ink.setColor(QPalette::WindowText, FixedRoles::media.ink);
        countLabel_->setPalette(ink);
        shadowed(countLabel_);
        layers->addWidget(countLabel_, 0, 0, Qt::AlignCenter);
        auto* hint = new QLabel(QStringLiteral("It goes the moment it is taken."), live_);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        theme.text.bodyLarge.withColour(FixedRoles::media.ink).applyTo(hint);
        shadowed(hint);
        auto* hintRoom = new QWidget(live_);
        auto* hintLayout = new QVBoxLayout(hintRoom);
        hintLayout->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, theme.metrics.spacing.xl);
        hintLayout->addWidget(hint);
        layers->addWidget(hintRoom, 0, 0, Qt::AlignBottom);
        body_->addWidget(live_);
    }
    // No figure stands over the picture during the shot.
    countLabel_->setText(taking_ ? QString() : QString::number(count_));
    countLabel_->setAccessibleName(countLabel_->text());
    body_->setCurrentWidget(live_);
}

// Opens the countdown over the context and waits for its result. Without a Navigator there is
// nowhere to show it, and nothing is returned, as when the member sends nothing.
QCoro::Task<std::optional<QByteArray>> SelfieCountdownPage::take(QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of(
        [] {
            return RouteRegistry::wrap([](QWidget* parent) -> QWidget* {
                return new VeltoSelfieFrame(new SelfieCountdownPage, std::nullopt, std::nullopt, parent);
            });
        },
        RouteSettings{QStringLiteral("selfie countdown"), {}});
    // Set before the push, since the route is moved into it.
    route->setFullScreen(true);
    auto pushing = navigator->push<QByteArray>(std::move(route));
    co_return co_await pushing;
}

}  // namespace velto
