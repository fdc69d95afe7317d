/*
 * Measures and paints a rounded label, with the same paddings and icon size used in both steps so
 * that the text fits exactly. The on/off form either holds one such label or shrinks to nothing,
 * decided once in its constructor.
 */
#include "ui/src/controls/velto_label_pill.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QPainter>

namespace velto {

namespace {
const int padH = 8, padV = 3, pillIconSize = 14, iconGap = 4;
}

VeltoLabelPill::VeltoLabelPill(QString label, QColor colour, std::optional<QColor> ink, std::optional<QString> icon,
                               QWidget* parent)
    : QWidget(parent), label_(std::move(label)), colour_(colour), ink_(ink.value_or(FixedRoles::actions.ink)), icon_(std::move(icon)) {
    // Set on the widget so that sizeHint measures with the font the text is drawn in.
    setFont(Theme::of(parent).text.bodySmall.withWeight(700).fontFor(parent));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
}

QSize VeltoLabelPill::sizeHint() const {
    // Text 30 wide takes 46, or 64 with an icon, which adds 14 and a gap of 4.
    int w = 2 * padH + fontMetrics().horizontalAdvance(label_);
    if (icon_) w += pillIconSize + iconGap;
    return QSize(w, qMax(pillIconSize, fontMetrics().height()) + 2 * padV);
}

void VeltoLabelPill::paintEvent(QPaintEvent*) {
    FillPainter p(this, colour_);
    // Half the height as radius makes both ends full half circles.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    double x = padH;
    if (icon_) {
        VeltoIcons::paint(p, QRectF(x, (height() - pillIconSize) / 2.0, pillIconSize, pillIconSize), *icon_, ink_);
        x += pillIconSize + iconGap;
    }
    p.setPen(ink_);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

VeltoOnOffPill::VeltoOnOffPill(bool on, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (on) {
        const ColorScheme& s = Theme::of(parent).scheme;
        pill_ = new VeltoLabelPill("On", s.primary, s.onPrimary, std::nullopt, this);
        layout->addWidget(pill_);
    } else {
        // Off leaves pill_ null, so callers of pill() must check it.
        setFixedSize(0, 0);
    }
}

}  // namespace velto
