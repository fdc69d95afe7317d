/*
 * Paints radio buttons and tick boxes from the palette and state flags in the style option, and
 * leaves other elements to the wrapped style. install() puts one instance on the application,
 * after which Qt calls drawPrimitive whenever an indicator is needed. Sizes follow from the
 * option's rectangle on each call, so nothing is kept between calls and indicators of different
 * sizes share the one instance.
 */
#include "ui/src/kit_controls_style.h"

#include "toolkit/src/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

namespace velto::KitControlsStyle {

namespace {

class ControlsStyle final : public QProxyStyle {
public:
    // Naming the current style makes the proxy build a base of its own. The running style object
    // is deleted when setStyle replaces it, so it must not serve as the base.
    ControlsStyle() : QProxyStyle(QApplication::style()->name()) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const bool partly = option->state & State_NoChange;
        const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
        const QColor ring = (on || partly) && enabled ? option->palette.color(group, QPalette::Highlight)
                                                      : option->palette.color(group, QPalette::WindowText);
        // The inset leaves room for the pen, which straddles the edge. A 16 pixel indicator gives
        // a box 13 wide and a pen of 13 / 8 = 1.625.
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        const qreal pen = qMax<qreal>(1.5, box.width() / 8);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (element == PE_IndicatorRadioButton) {
            painter->setPen(QPen(ring, pen));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(box);
            if (on) {
                // Taking 27% off each side leaves a dot 46% as wide as the ring, about 6 pixels in
                // a box of 13.
                const qreal inset = box.width() * 0.27;
                painter->setPen(Qt::NoPen);
                painter->setBrush(ring);
                painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
            }
        } else if (on || partly) {
            // The cap at half the width stops a large theme radius from exceeding a full circle.
            const qreal corner = qMin<qreal>(Theme::of(widget).components.checkboxRadius, box.width() / 2);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ring);
            painter->drawRoundedRect(box, corner, corner);
            painter->setPen(QPen(option->palette.color(group, QPalette::HighlightedText), pen, Qt::SolidLine,
                                 Qt::RoundCap, Qt::RoundJoin));
            const qreal w = box.width();
            const qreal h = box.height();
            if (partly) {
                painter->drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
                                  QPointF(box.right() - w * 0.25, box.center().y()));
            } else {
                QPainterPath tick;
                tick.moveTo(box.left() + w * 0.22, box.top() + h * 0.52);
                tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.72);
                tick.lineTo(box.left() + w * 0.78, box.top() + h * 0.30);
                painter->drawPath(tick);
            }
        } else {
            const qreal corner = box.width() / 6;
            painter->setPen(QPen(ring, pen));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, corner, corner);
        }
        // The focus ring is drawn only when focus came by keyboard, so a mouse click leaves none.
        // The negative inset below grows the box by one pen width.
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
            QColor focus = option->palette.color(QPalette::Active, QPalette::Highlight);
            focus.setAlphaF(0.35f);
            painter->setPen(QPen(focus, pen));
            painter->setBrush(Qt::NoBrush);
            const qreal out = -pen;
            if (element == PE_IndicatorRadioButton) painter->drawEllipse(box.adjusted(out, out, -out, -out));
            else painter->drawRoundedRect(box.adjusted(out, out, -out, -out), box.width() / 4, box.width() / 4);
        }
        painter->restore();
    }
};

}  // namespace

void install() {
    // Without a QApplication (none yet, or a plain core one) there is no widget style to replace.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (dynamic_cast<ControlsStyle*>(QApplication::style())) return;
    // The application owns the style it is given.
    QApplication::setStyle(new ControlsStyle);
}

}  // namespace velto::KitControlsStyle
