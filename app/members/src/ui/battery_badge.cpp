#include "members/src/ui/battery_badge.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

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

QString iconOf(int percent) {
    if (percent <= 10) return QStringLiteral("battery_alert");
    if (percent <= 25) return QStringLiteral("battery_2_bar");
    if (percent <= 50) return QStringLiteral("battery_4_bar");
    if (percent <= 75) return QStringLiteral("battery_5_bar");
    return QStringLiteral("battery_full");
}

QFont percentFont() {
    QFont font;
    font.setPointSizeF(10);
    font.setWeight(QFont::Bold);
    return font;
}

QString percentText(const MemberBattery& battery) { return QString::number(battery.percent) + QLatin1Char('%'); }

bool charging(const MemberBattery& battery) { return battery.charging.value_or(false); }

}  // namespace

QColor colourOf(int percent) {
    if (percent <= 15) return QColor(0xFFE53935);
    if (percent <= 30) return QColor(0xFFF57C00);
    return QColor(0xFF43A047);
}

QSizeF sizeOf(const MemberBattery& battery, bool compact) {
    const Look look = compact ? kCompact : kFull;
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

void paint(QPainter& painter, QPointF topLeft, const MemberBattery& battery, bool compact, const Theme& theme) {
    const Look look = compact ? kCompact : kFull;
    const QRectF pill(topLeft, sizeOf(battery, compact));
    const QColor level = colourOf(battery.percent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(level, kBorder));
    painter.setBrush(theme.scheme.surface);
    const QRectF inside = pill.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);

    double x = pill.left() + look.padX;
    const double middle = pill.center().y();
    VeltoIcons::paint(painter, QRectF(x, middle - look.icon / 2, look.icon, look.icon), iconOf(battery.percent), level);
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
                          QColor(0xFFFF8F00));
    painter.restore();
}

QString label(const MemberBattery& battery) {
    return QStringLiteral("Battery ") + percentText(battery) + (charging(battery) ? QStringLiteral(", charging") : QString());
}

}  // namespace velto::battery_badge
