/*
 * Shows magnifying lenses over a wrapped child while a finger is held on it, and opens the text
 * menu when the finger is lifted with a hint showing. An event filter on the application watches
 * touches and wheel turns without consuming them. A press goes through down() and, once the hold
 * time has passed, held(), which sets lens_; move() and up() then follow that one finger.
 * LoupeLayer paints from the lens position and the hint, and stop() clears the gesture's state in
 * one place.
 */
#include "ui/src/text/velto_hold_loupe.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/overlays/overlay_colours.h"
#include "ui/src/text/double_tap_text_menu.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/text/text_field_access.h"
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace velto {

namespace {

constexpr int hintAgainMs = 150;
// The pause between lifting the finger and looking for the field whose menu is opened.
constexpr int menuAfterMs = 200;

// Draws the lenses and the pill; every pointer passes through it.
class LoupeLayer : public QWidget {
public:
    LoupeLayer(VeltoHoldLoupe* loupe, QWidget* child) : QWidget(loupe), loupe_(loupe), child_(child) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::optional<QPointF> at = loupe_->lensPosition();
        if (!at) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const VeltoHoldLoupe::Placement place = VeltoHoldLoupe::placeFor(*at, width());
        // What lies under the finger, before it is enlarged.
        const double seen = VeltoHoldLoupe::diameter / VeltoHoldLoupe::magnification;
        // At a magnification of 2 this square would be half the lens wide; stretching it over the
        // full lens is what enlarges it.
        const QRect source = QRectF(*at - QPointF(seen / 2, seen / 2), QSizeF(seen, seen)).toAlignedRect();
        // Grabs the child alone. The layer is its sibling, so the lenses do not appear inside
        // their own picture.
        const QPixmap content = child_->grab(source);
        // Both lenses are painted, above and below the finger; whatever falls outside the layer is
        // clipped.
        for (double top : {place.upperTop, place.lowerTop}) lens(p, QRectF(place.left, top, VeltoHoldLoupe::diameter,
                                                                               VeltoHoldLoupe::diameter), content);
        if (const std::optional<QString> hint = loupe_->hint()) pill(p, *hint, place.pillTop);
    }

private:
    // The order matters: the shadow is drawn before the circular clip, which would cut it off, and
    // the rim after the clip is lifted, so that it covers the clip's edge. The window colour goes
    // under the picture for places where the picture is transparent.
    void lens(QPainter& p, const QRectF& box, const QPixmap& content) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(overlayColours::loupeShadow);
        p.drawEllipse(box.translated(0, 4));  // a soft shadow below
        QPainterPath circle;
        circle.addEllipse(box);
        p.setClipPath(circle);
        p.fillRect(box, palette().window());
        p.drawPixmap(box, content, QRectF(content.rect()));
        p.fillRect(box, overlayColours::loupeShade);
        p.setClipping(false);
        p.setPen(QPen(overlayColours::loupeRim, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        p.restore();
    }
    void pill(QPainter& p, const QString& text, double top) {
        QFont font = this->font();
        font.setPixelSize(15);
        font.setBold(true);
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text) + 32, metrics.height() + 12);
        // Centred in the layer, not on the lens, so the pill stays in the middle while the finger
        // moves sideways.
        const QRectF box((width() - size.width()) / 2, top, size.width(), size.height());
        p.setPen(Qt::NoPen);
        p.setBrush(overlayColours::loupePill);
        p.drawRoundedRect(box, 16, 16);
        p.setFont(font);
        p.setPen(overlayColours::loupeInk);
        p.drawText(box, Qt::AlignCenter, text);
    }

    VeltoHoldLoupe* loupe_;
    QWidget* child_;
};

}  // namespace

VeltoHoldLoupe::VeltoHoldLoupe(QWidget* child, int holdTimeMs, QWidget* parent)
    : QWidget(parent), child_(child), holdTimeMs_(holdTimeMs), holdTimer_(new WidgetTimer(this)),
      hintTimer_(new WidgetTimer(this)), releaseTimer_(new WidgetTimer(this)) {
    setLayoutDirection(Qt::LeftToRight);
    child_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    layer_ = new LoupeLayer(this, child_);
    // Touch events reach the window object before any widget, so the filter sits on the
    // application, and isOurs() then picks out this widget's window.
    qApp->installEventFilter(this);
}

VeltoHoldLoupe::~VeltoHoldLoupe() { qApp->removeEventFilter(this); }

// The layer is not part of the layout, so it has to be resized by hand and kept above the child.
void VeltoHoldLoupe::resizeEvent(QResizeEvent*) {
    layer_->setGeometry(rect());
    layer_->raise();
}

// Centres the lens on the finger but keeps it within the width: at the left edge it stops at 0. A
// width smaller than the lens gets a centred one with a negative left, which also avoids calling
// std::clamp with its upper bound below the lower, something the standard leaves undefined.
VeltoHoldLoupe::Placement VeltoHoldLoupe::placeFor(QPointF p, double w) {
    const double left = w >= diameter ? std::clamp(p.x() - diameter / 2, 0.0, w - diameter) : (w - diameter) / 2;
    const double upper = p.y() - gap - diameter, lower = p.y() + gap;
    const double chosen = upper >= 0 ? upper : lower;
    // The pill goes with the upper lens if that fits below the top edge, otherwise with the lower
    // one, and starts 42 above that lens's lower edge.
    return {left, upper, lower, chosen + diameter - 32 - 10};
}

// An application filter can see the same touch again on its way to a widget; accepting only the
// window's own handle keeps it from being handled twice.
bool VeltoHoldLoupe::isOurs(QObject* watched) const {
    const QWidget* top = window();
    return top && watched == top->windowHandle();
}

bool VeltoHoldLoupe::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        if (!isOurs(watched)) break;
        auto* touch = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : touch->points()) {
            const QPointF at = mapFromGlobal(point.globalPosition());
            // Runs before the test of tracked_, so a first finger is already the tracked one when
            // that test is made.
            if (point.state() == QEventPoint::Pressed) down(point.id(), at);
            if (!tracked_ || point.id() != *tracked_) continue;
            if (event->type() == QEvent::TouchCancel) up(false);
            else if (point.state() == QEventPoint::Released) up(true);
            else if (point.state() == QEventPoint::Updated) move(at);
        }
        break;
    }
    case QEvent::Wheel:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && isAncestorOf(widget)) {
            const QWheelEvent* wheel = static_cast<QWheelEvent*>(event);
            // Without a pixel distance the wheel's angle is halved: a usual notch of 120 counts as
            // 60.
            const double d = !wheel->pixelDelta().isNull() ? std::abs(wheel->pixelDelta().y())
                                                           : std::abs(wheel->angleDelta().y()) / 2.0;
            scrolled(d);
        }
        break;
    default:
        break;
    }
    return false;  // the app below gets every event
}

void VeltoHoldLoupe::down(int id, QPointF at) {
    // Further fingers are ignored until the first one's gesture has ended.
    if (tracked_) return;
    tracked_ = id;
    start_ = at;
    holdTimer_->startOnce(holdTimeMs_, [this] { held(); });
}

void VeltoHoldLoupe::held() {
    if (!tracked_ || !start_) return;
    scrolled_ = 0;
    lens_ = start_;
    clipboardHasText_ = false;
    sayHint();
    // Asked once per hold; the hints given while the finger moves reuse the answer.
    clipboardHasText_ = TextClipboard::hasText();
    sayHint();
    // Looks again shortly afterwards, as focus or selection may have changed since the hold began.
    hintTimer_->startOnce(hintAgainMs, [this] { sayHint(); });
    layer_->update();
}

void VeltoHoldLoupe::move(QPointF at) {
    if (!lens_) {
        // Before the lens opens, start_ follows the finger, so jumpLimit applies to each single
        // move and not to the total drift. A slow drift keeps the hold alive and the lens opens
        // where the finger is by then; one larger jump ends the gesture until the next press.
        if (start_ && QLineF(*start_, at).length() > jumpLimit) stop();
        else start_ = at;
        return;
    }
    lens_ = at;
    sayHint();
    layer_->update();
}

void VeltoHoldLoupe::up(bool lifted) {
    // Must be read before stop(), which clears the hint.
    const bool counts = lifted && hint_.has_value();
    stop();
    if (!counts) return;
    releaseTimer_->startOnce(menuAfterMs, [] {
        // The field is looked up when the timer fires, since the focus may have moved during the
        // pause.
        QWidget* field = TextFieldAccess::focusedField();
        if (!field || !field->isVisible()) return;
        // A field that gives no caret rectangle, such as a one-line one, has the menu opened at
        // its centre instead.
        const QRect caret = TextFieldAccess::caretRect(field, TextFieldAccess::selection(field).extent)
                                .value_or(QRect(field->mapToGlobal(field->rect().center()), QSize(1, 1)));
        DoubleTapTextMenu::open(field, caret.bottomLeft());
    });
}

// Leaves releaseTimer_ running, so a menu already due after an earlier release still opens.
void VeltoHoldLoupe::stop() {
    holdTimer_->cancel();
    hintTimer_->cancel();
    tracked_.reset();
    start_.reset();
    lens_.reset();
    hint_.reset();
    layer_->update();
}

void VeltoHoldLoupe::scrolled(double delta) {
    if (delta == 0 || !lens_) return;
    const double h = window()->height() > 0 ? window()->height() : height();
    scrolled_ += delta;
    // The distances are added without their sign, so scrolling back does not cancel scrolling
    // forth. In a window 900 high the lens closes once more than 150 has been scrolled.
    if (scrolled_ > h / 6) stop();
}

// Works out the hint afresh from the focused field under the lens. A selection in a read-only
// field gives "Release to copy"; an editable field with no selection gives "Release to paste" if
// the clipboard has text. Otherwise, or outside the field, there is no hint, and then up() opens
// no menu.
void VeltoHoldLoupe::sayHint() {
    if (!lens_) return;
    hint_.reset();
    QWidget* field = TextFieldAccess::focusedField();
    if (field && field->isVisible()) {
        const QRect box(field->mapToGlobal(QPoint(0, 0)), field->size());
        if (box.contains(mapToGlobal(*lens_).toPoint())) {
            const TextSelection s = TextFieldAccess::selection(field);
            const bool canPaste = !TextFieldAccess::isReadOnly(field) && clipboardHasText_;
            if (!s.isCollapsed()) hint_ = canPaste ? "Release to copy/paste" : "Release to copy";
            else if (canPaste) hint_ = "Release to paste";
        }
    }
    layer_->update();
}

}  // namespace velto
