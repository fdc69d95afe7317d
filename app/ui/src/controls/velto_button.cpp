#include "ui/src/controls/velto_button.h"

#include "toolkit/src/theme.h"
#include "ui/src/style_sheet_colour.h"
#include "ui/src/velto_icons.h"

#include <QIcon>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velto {

VeltoButton::VeltoButton(Kind kind, const QString& label, const QString& icon, QWidget* parent)
    : QPushButton(label, parent), kind_(kind) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const StyleMetrics& m = theme.metrics;
    // A tonal button has the filled button's shape, on a softer colour.
    const bool filled = kind != Kind::outlined;
    const WideButtonLook& look = filled ? theme.components.filledButton : theme.components.outlinedButton;
    const QColor fill = kind == Kind::tonal ? s.secondaryContainer.value_or(s.surface) : s.primary;
    const QColor ink = kind == Kind::filled ? s.onPrimary
                     : kind == Kind::tonal  ? s.onSecondaryContainer.value_or(s.onSurface)
                                            : s.primary;
    const QColor side = look.side.value_or(s.outline);
    const QMargins pad = m.padding.button;
    const int height = qRound(look.height);
    const double radius = look.stadium ? height / 2.0 : m.radius.button;
    // A leading icon takes the place of part of the left padding, as the pop button does.
    const int left = icon.isEmpty() ? pad.left() : pad.left() - m.spacing.s;
    QString style = QString("QPushButton{border-radius:%1px;padding:0px %2px 0px %3px;color:%4;")
                        .arg(radius).arg(pad.right()).arg(left).arg(cssColour(ink));
    style += filled ? QString("background:%1;border:none;}").arg(cssColour(fill))
                    : QString("background:transparent;border:1px solid %1;}").arg(cssColour(side));
    style += QString("QPushButton:disabled{color:%1;").arg(cssColour(s.onSurface, 0.38));
    style += filled ? QString("background:%1;}").arg(cssColour(s.onSurface, 0.12))
                    : QString("border-color:%1;}").arg(cssColour(s.onSurface, 0.12));
    // The focus ring is wider than the resting border; the padding gives way by the difference, so
    // the label keeps the room its size was measured with and is not cut while the button has focus.
    const int ring = 2;
    const int give = ring - (filled ? 0 : 1);
    style += QString("QPushButton:focus{outline:none;border:%1px solid %2;padding:0px %3px 0px %4px;}")
                 .arg(ring)
                 .arg(cssColour(s.secondary))
                 .arg(pad.right() - give)
                 .arg(left - give);
    setStyleSheet(style);
    setFont(look.label.fontFor(parent));
    setFixedHeight(height);
    if (look.fullWidth) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        const int size = 18;
        QColor faded = s.onSurface;
        faded.setAlphaF(0.38f);
        setIcon(VeltoIcons::icon(icon, size, ink, faded));
        setIconSize(QSize(size, size));
    }
    setAccessibleName(label);
}

QString VeltoButton::shownLabel() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const int iconGap = 4;  // what Qt's styles keep between the icon and the label
    if (!icon().isNull()) room -= iconSize().width() + iconGap;
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

QSize VeltoButton::minimumSizeHint() const {
    const QMargins pad = Theme::of(this).metrics.padding.button;
    int width = pad.left() + pad.right() + fontMetrics().horizontalAdvance(QStringLiteral("\u2026"));
    if (!icon().isNull()) width += iconSize().width();
    return QSize(qMin(width, sizeHint().width()), sizeHint().height());
}

void VeltoButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownLabel();
    painter.drawControl(QStyle::CE_PushButton, option);
}

void VeltoButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // A tooltip of the caller's own stays; the whole label shows only while it is cut.
    if (shownLabel() != text()) setToolTip(text());
    else if (toolTip() == text()) setToolTip({});
}

}  // namespace velto
