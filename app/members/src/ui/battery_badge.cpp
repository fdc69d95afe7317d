/*
 * Measures, paints and puts into words the battery pill. sizeOf() and paintPill() lay out the same
 * row from left to right (icon, percent unless compact, bolt while charging), so a width changed
 * in one has to change in the other. paint() takes its box from sizeOf() and hands paintPill() to
 * avatar::paintFinished() under a key made of the reading, the mode and the theme colours.
 */
#include "members/src/ui/battery_badge.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include "members/src/ui/avatar_painting.h"

#include <QDataStream>
#include <QFontMetricsF>

namespace velto::battery_badge {

namespace {

struct Look {
    double padX, padY, icon, bolt;
};
constexpr Look kFull{4, 2, 13, 12};
constexpr Look kCompact{2, 1, 11, 10};
constexpr double kBorder = 1.5;
constexpr double kTextGap = 1;

// Filled sevenths of the battery icon; 0 draws the alert mark instead.
int barsOf(int percent) {
    // The limits are tried from the lowest up and the first that holds wins: 10 gives 0, 11 gives
    // 2, 76 gives 7. A percent below 0 or above 100 still ends within 0 to 7, so the fill never
    // leaves the body.
    if (percent <= 10) return 0;
    if (percent <= 25) return 2;
    if (percent <= 50) return 4;
    if (percent <= 75) return 5;
    return 7;
}

// An upright battery as the icon font draws it, filled by its bars; the bar icons are not in
// the installed font, so it is drawn here.
void paintBatteryIcon(QPainter& painter, const QRectF& box, int percent, const QColor& colour) {
    const double side = box.height();
    const QRectF body(box.center().x() - 0.22 * side, box.top() + 0.12 * side, 0.44 * side, 0.84 * side);
    const QRectF cap(box.center().x() - 0.1 * side, box.top() + 0.02 * side, 0.2 * side, 0.1 * side);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(cap);
    // At a side of 11 the share is 0.88, so the outline is held at 1; at 13 it is 1.04.
    painter.setPen(QPen(colour, std::max(1.0, 0.08 * side)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(body);
    const int bars = barsOf(percent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (bars > 0) {
        // The fill grows up from the bottom edge: at a side of 13 the body is 10.92 high, and 25 %
        // (2 bars) fills 3.12 of it.
        const double filled = body.height() * bars / 7.0;
        painter.drawRect(QRectF(body.left(), body.bottom() - filled, body.width(), filled));
    } else {
        const double x = body.center().x() - 0.05 * side;
        painter.drawRect(QRectF(x, body.top() + 0.15 * side, 0.1 * side, 0.38 * side));
        painter.drawRect(QRectF(x, body.bottom() - 0.2 * side, 0.1 * side, 0.1 * side));
    }
    painter.restore();
}

// Used both to measure and to draw the percent, so that the text fits the room sizeOf() kept for
// it.
QFont percentFont() {
    QFont font;
    font.setPointSizeF(10);
    font.setWeight(QFont::Bold);
    return font;
}

QString percentText(const MemberBattery& battery) { return QString::number(battery.percent) + QLatin1Char('%'); }

// A reading that does not say whether it charges counts as not charging.
bool charging(const MemberBattery& battery) { return battery.charging.value_or(false); }

}  // namespace

QColor colourOf(int percent) {
    // These limits differ from those of barsOf(): 12 % draws two bars in the bad colour, 28 %
    // draws four in the fair one.
    const StatusColours& status = FixedRoles::status;
    if (percent <= 15) return status.bad;
    if (percent <= 30) return status.fair;
    return status.good;
}

QSizeF sizeOf(const MemberBattery& battery, bool compact) {
    const Look look = compact ? kCompact : kFull;
    // Compact and not charging comes to 11 + 2 * 2 = 15 wide and 11 + 2 * 1 = 13 high; the bolt
    // adds 10 to the width.
    double width = look.icon;
    double height = look.icon;
    if (!compact) {
        const QFontMetricsF metrics(percentFont());
        width += kTextGap + metrics.horizontalAdvance(percentText(battery));
        height = std::max(height, metrics.height() * 1.1);
    }
    if (charging(battery)) width += look.bolt;
    return QSizeF(width + 2 * look.padX, height + 2 * look.padY);
}

namespace {

void paintPill(QPainter& painter, const QRectF& pill, const MemberBattery& battery, bool compact, const Theme& theme) {
    const Look look = compact ? kCompact : kFull;
    const QColor level = colourOf(battery.percent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(level, kBorder));
    painter.setBrush(theme.scheme.surface);
    // The pen is centred on its path, so pulling the path in by half the border (0.75) keeps the
    // outline inside the pill.
    const QRectF inside = pill.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);

    double x = pill.left() + look.padX;
    const double middle = pill.center().y();
    paintBatteryIcon(painter, QRectF(x, middle - look.icon / 2, look.icon, look.icon), battery.percent, level);
    x += look.icon;
    if (!compact) {
        const QFontMetricsF metrics(percentFont());
        const QString text = percentText(battery);
        painter.setFont(percentFont());
        painter.setPen(theme.scheme.onSurface);
        const QRectF textBox(x + kTextGap, pill.top(), metrics.horizontalAdvance(text), pill.height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
        x = textBox.right();
    }
    if (charging(battery))
        VeltoIcons::paint(painter, QRectF(x, middle - look.bolt / 2, look.bolt, look.bolt), QStringLiteral("bolt"),
                          FixedRoles::status.charging);
    painter.restore();
}

}  // namespace

void paint(QPainter& painter, QPointF topLeft, const MemberBattery& battery, bool compact, const Theme& theme) {
    const QRectF pill(topLeft, sizeOf(battery, compact));
    // A list shows the same few badges again and again: each is drawn once for its look.
    QByteArray look;
    QDataStream out(&look, QIODevice::WriteOnly);
    // What paintPill() takes from the reading, the mode or the theme has to be in this key; a
    // value left out would bring back a picture painted with its old value.
    out << QByteArrayLiteral("battery") << battery.percent << charging(battery) << compact << theme.scheme.surface.rgba()
        << theme.scheme.onSurface.rgba();
    avatar::paintFinished(painter, pill, look, [&](QPainter& on, const QRectF& box) { paintPill(on, box, battery, compact, theme); });
}

QString label(const MemberBattery& battery) {
    return QStringLiteral("Battery ") + percentText(battery) + (charging(battery) ? QStringLiteral(", charging") : QString());
}

}  // namespace velto::battery_badge
