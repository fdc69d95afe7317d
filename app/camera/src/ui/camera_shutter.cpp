#include "camera/src/ui/camera_shutter.h"

#include "camera/src/ui/camera_colours.h"
#include "toolkit/src/fixed_roles.h"

#include <QPainter>

namespace velto {

namespace {

constexpr int kShutterSide = 76;
constexpr int kShutterBorder = 4;
constexpr int kDiscSide = 58;
constexpr int kSquareSide = 30;
constexpr int kSquareRadius = 6;

}  // namespace

CameraShutter::CameraShutter(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("cameraShutter");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kShutterSide, kShutterSide);
}

void CameraShutter::setLook(bool video, bool recording, bool enabled) {
    video_ = video;
    recording_ = recording;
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

void CameraShutter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.setPen(QPen(FixedRoles::media.ink, kShutterBorder));
    painter.setBrush(Qt::NoBrush);
    const double inset = kShutterBorder / 2.0;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    painter.setPen(Qt::NoPen);
    painter.setBrush(video_ ? QColor(cameraColours::record) : FixedRoles::media.ink);
    const double side = recording_ ? kSquareSide : kDiscSide;
    const double radius = recording_ ? kSquareRadius : kDiscSide / 2.0;
    const QRectF inner(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    painter.drawRoundedRect(inner, radius, radius);
}

}  // namespace velto
