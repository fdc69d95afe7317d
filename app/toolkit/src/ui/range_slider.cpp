#include "toolkit/src/ui/range_slider.h"

#include "toolkit/src/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int knobRadius = 10;
constexpr int labelHeight = 18;
constexpr int sideRoom = 24;

}  // namespace

RangeSlider::RangeSlider(Parts parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
    setFocusPolicy(Qt::NoFocus);
    const QString names[2] = {parts_.lowName, parts_.highName};
    for (int i = 0; i < 2; ++i) {
        auto* handle = new QWidget(this);
        handle->setObjectName(names[i]);
        handle->setAccessibleName(names[i]);
        handle->setFocusPolicy(Qt::StrongFocus);
        handle->setAttribute(Qt::WA_TransparentForMouseEvents);
        handle->setFixedSize(2 * knobRadius + 4, 2 * knobRadius + 4);
        handle->installEventFilter(this);
        handles_[i] = handle;
    }
    setTabOrder(handles_[0], handles_[1]);
}

QSize RangeSlider::sizeHint() const { return QSize(240, minimumSizeHint().height()); }
QSize RangeSlider::minimumSizeHint() const {
    return QSize(4 * sideRoom, (parts_.label ? labelHeight : 0) + 2 * knobRadius + 12);
}

void RangeSlider::setScale(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    setValues(low_, high_);
}

void RangeSlider::setValues(double low, double high) {
    low_ = std::clamp(low, minimum_, maximum_);
    high_ = std::clamp(high, low_, maximum_);
    for (int i = 0; i < 2; ++i) {
        const QString label = parts_.label ? parts_.label(i == 0 ? low_ : high_) : QString();
        handles_[i]->setAccessibleDescription(label);
    }
    placeHandles();
    update();
}

double RangeSlider::trackLeft() const { return sideRoom; }
double RangeSlider::trackRight() const { return std::max(trackLeft() + 1, double(width() - sideRoom)); }
double RangeSlider::trackY() const { return (parts_.label ? labelHeight : 0) + knobRadius + 6; }

QPoint RangeSlider::pointOf(double value) const {
    const double span = maximum_ - minimum_;
    const double share = span > 0 ? (value - minimum_) / span : 0;
    return QPoint(int(std::lround(trackLeft() + share * (trackRight() - trackLeft()))), int(trackY()));
}

double RangeSlider::valueAt(double x) const {
    const double share = std::clamp((x - trackLeft()) / (trackRight() - trackLeft()), 0.0, 1.0);
    return minimum_ + share * (maximum_ - minimum_);
}

void RangeSlider::placeHandles() {
    for (int i = 0; i < 2; ++i) {
        const QPoint centre = pointOf(i == 0 ? low_ : high_);
        handles_[i]->move(centre - QPoint(handles_[i]->width() / 2, handles_[i]->height() / 2));
    }
}

void RangeSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHandles();
}

void RangeSlider::propose(int handle, double value) {
    if (handle == 0) emit moved(std::min(value, high_), high_);
    else emit moved(low_, std::max(value, low_));
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    const double x = event->position().x();
    const double toLow = std::abs(x - pointOf(low_).x());
    const double toHigh = std::abs(x - pointOf(high_).x());
    // Handles on one spot: the side of the press says which one comes along.
    const int handle = toLow < toHigh || (toLow == toHigh && x < pointOf(low_).x()) ? 0 : 1;
    dragging_ = handle;
    handles_[handle]->setFocus(Qt::MouseFocusReason);
    propose(handle, valueAt(x));
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) propose(*dragging_, valueAt(event->position().x()));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_.reset();
    emit released();
}

bool RangeSlider::eventFilter(QObject* watched, QEvent* event) {
    const int handle = watched == handles_[0] ? 0 : watched == handles_[1] ? 1 : -1;
    if (handle < 0) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    if (event->type() != QEvent::KeyPress || !isEnabled()) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    double by = 0;
    if (key == Qt::Key_Right || key == Qt::Key_Up) by = parts_.step;
    if (key == Qt::Key_Left || key == Qt::Key_Down) by = -parts_.step;
    const double from = handle == 0 ? low_ : high_;
    std::optional<double> to;
    if (by != 0) to = std::clamp(from + by, minimum_, maximum_);
    if (key == Qt::Key_Home) to = minimum_;
    if (key == Qt::Key_End) to = maximum_;
    if (!to) return QWidget::eventFilter(watched, event);
    propose(handle, *to);
    emit released();
    return true;
}

void RangeSlider::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.38);
    const double y = trackY();
    const QPoint lowAt = pointOf(low_), highAt = pointOf(high_);
    p.setPen(QPen(s.outlineVariant.value_or(s.outline), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(trackLeft(), y), QPointF(trackRight(), y));
    p.setPen(QPen(s.primary, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(lowAt.x(), y), QPointF(highAt.x(), y));
    for (int i = 0; i < 2; ++i) {
        const QPoint centre = i == 0 ? lowAt : highAt;
        if (handles_[i]->hasFocus()) {
            p.setPen(Qt::NoPen);
            QColor halo = s.primary;
            halo.setAlphaF(0.2);
            p.setBrush(halo);
            p.drawEllipse(QPointF(centre), knobRadius + 6, knobRadius + 6);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(s.primary);
        p.drawEllipse(QPointF(centre), knobRadius, knobRadius);
        if (!parts_.label) continue;
        p.setFont(theme.text.labelSmall.fontFor(this));
        p.setPen(s.onSurface);
        const QRectF labelBox(centre.x() - 40, 0, 80, labelHeight);
        p.drawText(labelBox, Qt::AlignCenter, parts_.label(i == 0 ? low_ : high_));
    }
}

}  // namespace velto
