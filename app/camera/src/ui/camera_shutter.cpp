/*
 * Draws the shutter from one number, square_, which runs from 0 for the disc to 1 for the square
 * and sets both the side and the corner radius of the inner shape. setLook starts a timer when the
 * recording state changes, step() moves square_ on by the time passed, and painting reads whatever
 * value it has reached.
 */
#include "camera/src/ui/camera_shutter.h"

#include "camera/src/ui/camera_colours.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"

#include <QPainter>
#include <algorithm>

namespace velto {

namespace {

constexpr int kShutterSide = 76;
constexpr int kShutterBorder = 4;
constexpr int kDiscSide = 58;
constexpr int kSquareSide = 30;
constexpr int kSquareRadius = 6;

}  // namespace

CameraShutter::CameraShutter(QWidget* parent) : QAbstractButton(parent), timer_(new WidgetTimer(this)) {
    setObjectName("cameraShutter");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kShutterSide, kShutterSide);
}

void CameraShutter::setLook(bool video, bool recording, bool enabled) {
    video_ = video;
    // Only a change of the recording state starts the movement, so repeated calls with the same
    // state do not restart it.
    if (recording != recording_) {
        recording_ = recording;
        if (Animations::enabled()) {
            // Starts from the shape as it stands, which may be halfway through an earlier change.
            squareFrom_ = square_;
            changeStartMs_ = Clock::nowUtc().millis();
            timer_->startPeriodic(16, [this] { step(); });
        } else {
            timer_->cancel();
            square_ = recording ? 1 : 0;
        }
    }
    setEnabled(enabled);
    setToolTip(label());
    setAccessibleName(label());
    update();
}

QString CameraShutter::label() const {
    if (!video_) return QStringLiteral("Take photo");
    return recording_ ? QStringLiteral("Stop recording") : QStringLiteral("Start recording");
}

QSize CameraShutter::sizeHint() const { return QSize(kShutterSide, kShutterSide); }

double CameraShutter::innerSide() const { return kDiscSide + (kSquareSide - kDiscSide) * square_; }

// At 0 the radius is 29, half the disc's side of 58, so the rounded rectangle is a circle. Halfway
// the side is 44 and the radius 17.5.
double CameraShutter::innerRadius() const { return kDiscSide / 2.0 + (kSquareRadius - kDiscSide / 2.0) * square_; }

void CameraShutter::step() {
    const double target = recording_ ? 1 : 0;
    // A change that turns back halfway goes back from where it stood, in its share of the time.
    const double span = std::abs(target - squareFrom_);
    // Turned back at 0.4, the way takes 60 ms; after 30 ms done is 0.5 and square_ 0.2. A span of
    // 0, when the state flips twice before a step, counts as finished and avoids a division by
    // zero.
    const double done = span > 0 ? double(Clock::nowUtc().millis() - changeStartMs_) / (changeMs * span) : 1;
    // Ends on the target itself rather than a rounded sum, so the comparison below holds and the
    // timer stops.
    square_ = done >= 1 ? target : squareFrom_ + (target - squareFrom_) * done;
    if (square_ == target) timer_->cancel();
    update();
}

void CameraShutter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.setPen(QPen(FixedRoles::media.ink, kShutterBorder));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its outline, so half its width is taken off to keep the ring inside the
    // widget.
    const double inset = kShutterBorder / 2.0;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    painter.setPen(Qt::NoPen);
    painter.setBrush(video_ ? QColor(cameraColours::record) : FixedRoles::media.ink);
    const double side = innerSide();
    const double radius = innerRadius();
    const QRectF inner(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    painter.drawRoundedRect(inner, radius, radius);
}

}  // namespace velto
