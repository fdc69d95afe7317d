/*
 * Draws a sound's peaks as a zoomable waveform and as a strip of the whole sound, and turns mouse,
 * touch, wheel and trackpad input into requests. Neither widget changes the view, selection or
 * position itself: each emits a signal, and what it shows changes when setShown brings new state.
 * Mouse and one-finger input share press, move and release, which decide between a tap and a drag,
 * while pinches and the wheel end in zoomTo. Both widgets paint through a SoundWavePainter, a
 * snapshot that is compared with the one before it to avoid needless repaints.
 */
#include "audio_editor/src/ui/sound_waveform.h"

#include "toolkit/src/theme.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QLineF>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Edge reach and tap slop are in widget pixels, so they feel the same at any zoom; the shortest
// selection is in milliseconds.
constexpr double edgeReach = 24;
constexpr qint64 shortestSelection = 20;
constexpr double tapSlop = 4;

QColor alpha(QColor colour, double share) {
    colour.setAlphaF(float(share));
    return colour;
}

SoundWavePainter painterFor(const Theme& theme, const SoundShown& shown, QColor wave, MsRange view,
                            std::optional<MsRange> window) {
    const ColorScheme& s = theme.scheme;
    return {.background = s.surfaceContainerHighest.value_or(s.surface),
            .mark = s.error,
            .peaks = shown.peaks,
            .position = shown.position,
            .selectionColour = alpha(s.primary, 0.22),
            .selection = shown.selection,
            .view = view,
            .wave = wave,
            .window = window};
}

}  // namespace

// Later layers cover earlier ones: background, selection tint, wave, window frame, position line.
// Times become pixels as (ms - view.start) / span * w.
void SoundWavePainter::paint(QPainter& painter, QSizeF size) const {
    const double w = size.width();
    const double h = size.height();
    // An empty sound has an empty view; a span of at least 1 keeps the divisions below valid.
    const double span = double(std::max<qint64>(view.end - view.start, 1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 8, 8);
    if (selection) {
        const double left = double(selection->start - view.start) / span * w;
        const double right = double(selection->end - view.start) / span * w;
        painter.fillRect(QRectF(left, 0, right - left, h), selectionColour);
    }
    // Without antialiasing each one-pixel line stays sharp in its own column.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(wave, 1));
    // Peaks per pixel column, at 100 peaks a second. A 10000 ms view over 500 pixels gives 2, so
    // with the view starting at 0 column 10 covers peaks 20 and 21.
    const double d = span / w * 100 / 1000;
    const qint64 count = peaks.size();
    const float* values = peaks.constData();
    const double half = h / 2;
    std::vector<QLineF> lines;
    lines.reserve(size_t(std::max(0.0, std::ceil(w))));
    for (int x = 0; x < w; ++x) {
        const auto first = qint64(std::floor(double(view.start) / 1000 * 100 + x * d));
        // Zoomed in, several columns share a peak, so each takes at least one; the cap at count
        // keeps the loop inside the array.
        const qint64 last = std::min(std::max(qint64(std::ceil(double(first) + d)), first + 1), count);
        // The loudest peak wins, so a short click stays visible when zoomed out. Columns beyond
        // the last peak keep 0.
        float g = 0;
        for (qint64 i = std::max<qint64>(first, 0); i < last; ++i) g = std::max(g, values[i]);
        // Full level stops 2 pixels short of the top and bottom, and silence still draws a thin
        // line.
        const double height = std::max(double(g) * (half - 2), 0.5);
        lines.emplace_back(x + 0.5, half - height, x + 0.5, half + height);
    }
    painter.drawLines(lines.data(), int(lines.size()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (window) {
        const double left = double(window->start - view.start) / span * w;
        const double right = double(window->end - view.start) / span * w;
        painter.setPen(QPen(alpha(mark, 0.8), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so that the top and bottom of the 2-pixel frame aren't cut off.
        painter.drawRect(QRectF(left, 1, right - left, h - 2));
    }
    const double x = double(position - view.start) / span * w;
    if (x >= 0 && x <= w) {
        painter.setPen(QPen(mark, 2));
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    }
    painter.restore();
}

bool SoundWavePainter::shouldRepaint(const SoundWavePainter& previous) const {
    // Compares the address and size of the peaks, not their contents, which is cheap for long
    // sounds. New peaks therefore have to come in a different buffer or with a different length to
    // count as a change.
    const bool samePeaks = peaks.constData() == previous.peaks.constData() && peaks.size() == previous.peaks.size();
    return !(samePeaks && view == previous.view && position == previous.position &&
             selection == previous.selection && window == previous.window && wave == previous.wave);
}

SoundWaveform::SoundWaveform(QWidget* parent) : QWidget(parent) {
    setFixedHeight(viewHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Waveform"));
    // A click gives it the focus, so Space then plays and pauses through the page.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void SoundWaveform::setShown(SoundShown shown) {
    shown_ = std::move(shown);
    const Theme& theme = Theme::of(this);
    repaintWith(painterFor(theme, shown_, theme.scheme.primary, shown_.view, std::nullopt));
}

void SoundWaveform::repaintWith(SoundWavePainter next) {
    // Must be worked out before the move below replaces the painter it is compared with.
    const bool changed = next.shouldRepaint(painter_);
    painter_ = std::move(next);
    if (changed) QWidget::update();
}

// With a view of 2000 to 6000 and a width of 500, x = 250 is 4000. The result is clamped to the
// sound and not to the view, so a drag past the widget's edge can reach times outside the view.
qint64 SoundWaveform::msAt(double x) const {
    const MsRange view = shown_.view;
    const qint64 ms = roundMs(double(view.start) + x / width_ * double(view.end - view.start));
    return std::clamp<qint64>(ms, 0, shown_.lengthMs);
}

// The inverse of msAt, but unclamped: a time outside the view gives an x outside the widget, so
// dragStart measures true distances to hidden edges.
double SoundWaveform::xOf(qint64 ms) const {
    const MsRange view = shown_.view;
    return double(ms - view.start) / double(std::max<qint64>(view.end - view.start, 1)) * width_;
}

// Asks for a view of the given span that keeps the time `anchor` under x. For span 2000, anchor
// 4000 and x in the middle it is 3000 to 5000. Near either end of the sound the start is clamped,
// and the anchor then slips from under x.
void SoundWaveform::zoomTo(qint64 span, qint64 anchor, double x) {
    const qint64 length = shown_.lengthMs;
    // The closest zoom is 200 ms, or the whole sound if that is shorter; the inner min also keeps
    // the lower bound from passing the upper one.
    span = std::clamp<qint64>(span, std::min<qint64>(length, 200), length);
    const qint64 start = std::clamp<qint64>(roundMs(double(anchor) - x / width_ * double(span)), 0,
                                            std::max<qint64>(length - span, 0));
    emit viewMoved({start, start + span});
}

void SoundWaveform::tap(double x) {
    emit selected(std::nullopt);
    emit seekAsked(msAt(x));
}

void SoundWaveform::wheel(double x, double vertical) {
    // The factors are reciprocal, so a step out and a step in cancel: 4000 to 5000 and back to
    // 4000.
    const double factor = vertical > 0 ? 1.25 : 0.8;
    zoomTo(roundMs(double(shown_.view.end - shown_.view.start) * factor), msAt(x), x);
}

void SoundWaveform::dragStart(double x) {
    const std::optional<MsRange> selection = shown_.selection;
    // Grabbing one edge fixes the other as the anchor. For 1000 to 3000, taking the start and
    // moving to 1500 gives 1500 to 3000. When both edges are in reach, the start wins.
    if (selection && std::abs(xOf(selection->start) - x) < edgeReach) dragAnchor_ = selection->end;
    else if (selection && std::abs(xOf(selection->end) - x) < edgeReach) dragAnchor_ = selection->start;
    else dragAnchor_ = msAt(x);
}

void SoundWaveform::dragUpdate(double x) {
    if (pinching_ || !dragAnchor_) return;
    const qint64 t = msAt(x);
    const qint64 anchor = *dragAnchor_;
    // Ordering the two ends lets the drag cross its anchor: anchor 3000 and a pointer at 3500 give
    // 3000 to 3500.
    emit selected(MsRange{std::min(anchor, t), std::max(anchor, t)});
    emit seekAsked(std::min(anchor, t));
}

void SoundWaveform::dragEnd() {
    // Reads the selection last handed in through setShown. A pinch ends here too, and its flag
    // must still be set at this point so that it leaves the selection alone.
    if (!pinching_ && shown_.selection && shown_.selection->length() < shortestSelection)
        emit selected(std::nullopt);
    dragAnchor_.reset();
    pinchSpan_.reset();
    pinching_ = false;
}

void SoundWaveform::pinchStart(double x) {
    pinching_ = true;
    // The span and the time under the fingers are fixed for the whole pinch, because the view
    // changes while it runs.
    pinchSpan_ = shown_.view.end - shown_.view.start;
    pinchAnchor_ = msAt(x);
    pinchScale_ = 1;
}

void SoundWaveform::pinchTo(double scale, double x) {
    if (!pinching_ || !pinchSpan_) pinchStart(x);
    if (scale <= 0) return;
    // The scale counts from the pinch's start: 4000 at scale 2 is 2000. Dividing the current view
    // instead would compound with every update. As the anchor stays fixed while x follows the
    // fingers, moving both sideways also scrolls.
    zoomTo(roundMs(double(*pinchSpan_) / scale), pinchAnchor_, x);
}

void SoundWaveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_.paint(painter, size());
}

void SoundWaveform::resizeEvent(QResizeEvent* event) {
    // msAt and zoomTo divide by this, so it never becomes 0.
    width_ = std::max(1, width());
    QWidget::resizeEvent(event);
}

void SoundWaveform::press(double x) {
    pressedAt_ = x;
    dragging_ = false;
}

void SoundWaveform::move(double x) {
    if (!pressedAt_) return;
    if (!dragging_) {
        if (std::abs(x - *pressedAt_) < tapSlop) return;
        dragging_ = true;
        // Starts from where the press was, not from where the slop was exceeded, so the edge that
        // was pressed is the one grabbed.
        dragStart(*pressedAt_);
    }
    dragUpdate(x);
}

void SoundWaveform::release() {
    // Empty when the press never came here or a pinch took it over; neither may count as a tap.
    if (!pressedAt_) return;
    if (dragging_) dragEnd();
    else tap(*pressedAt_);
    pressedAt_.reset();
    dragging_ = false;
}

void SoundWaveform::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press(event->position().x());
}

void SoundWaveform::mouseMoveEvent(QMouseEvent* event) { move(event->position().x()); }

void SoundWaveform::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) release();
}

void SoundWaveform::touch(QTouchEvent* event) {
    const QList<QEventPoint>& points = event->points();
    const bool ending = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (points.size() >= 2 && !ending) {
        const QPointF first = points[0].position(), second = points[1].position();
        const double middle = (first.x() + second.x()) / 2;
        const double span = QLineF(first, second).length();
        // The first distance between the fingers is the baseline: 100 pixels growing to 200 is
        // scale 2. Having it set also marks a pinch as running.
        if (!touchSpan_) {
            // The second finger turns a one-finger press or drag into the pinch.
            pressedAt_.reset();
            dragging_ = false;
            dragAnchor_.reset();
            pinchStart(middle);
            touchSpan_ = span;
        } else if (*touchSpan_ > 0 && span > 0) {
            pinchTo(span / *touchSpan_, middle);
        }
        return;
    }
    if (touchSpan_) {
        // After a pinch, the finger left on the glass does nothing until all are lifted.
        if (ending) {
            dragEnd();
            touchSpan_.reset();
        }
        return;
    }
    if (points.isEmpty()) return;
    const double x = points[0].position().x();
    switch (event->type()) {
    case QEvent::TouchBegin: press(x); break;
    case QEvent::TouchUpdate: move(x); break;
    // The finger may have moved since the last update, so that position counts before the release.
    case QEvent::TouchEnd: move(x); release(); break;
    default:
        // A cancelled touch is forgotten without a tap or a seek.
        pressedAt_.reset();
        dragging_ = false;
        break;
    }
}

void SoundWaveform::wheelEvent(QWheelEvent* event) {
    // Up (away from the member) zooms in, down zooms out.
    wheel(event->position().x(), -event->angleDelta().y());
    event->accept();
}

bool SoundWaveform::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        const double x = gesture->position().x();
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: pinchStart(x); break;
        case Qt::ZoomNativeGesture:
            // Each zoom event carries just the change since the last one, so they are multiplied
            // up: two of 0.1 make 1.21, the total scale pinchTo expects.
            pinchScale_ *= 1 + gesture->value();
            pinchTo(pinchScale_, x);
            break;
        case Qt::EndNativeGesture: dragEnd(); break;
        default: break;
        }
        return true;
    }
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent*>(event));
        // Handling the touch here keeps Qt from also sending it as mouse events, which would press
        // and release a second time.
        return true;
    default: break;
    }
    return QWidget::event(event);
}

SoundOverview::SoundOverview(QWidget* parent) : QWidget(parent) {
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Whole sound"));
}

void SoundOverview::setShown(SoundShown shown) {
    shown_ = std::move(shown);
    const Theme& theme = Theme::of(this);
    // The strip's view is the whole sound, and the part shown in the large waveform becomes the
    // framed window.
    SoundWavePainter next = painterFor(theme, shown_, theme.mutedText(), {0, shown_.lengthMs}, shown_.view);
    const bool changed = next.shouldRepaint(painter_);
    painter_ = std::move(next);
    if (changed) update();
}

void SoundOverview::moveTo(double x) {
    emit viewMoved(overviewView(x, width(), shown_.view, shown_.lengthMs));
}

void SoundOverview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_.paint(painter, size());
}

void SoundOverview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) moveTo(event->position().x());
}

void SoundOverview::mouseMoveEvent(QMouseEvent* event) {
    // Move events report no single button, so the held ones are checked; dragging keeps moving the
    // view.
    if (event->buttons() & Qt::LeftButton) moveTo(event->position().x());
}

}  // namespace velto
