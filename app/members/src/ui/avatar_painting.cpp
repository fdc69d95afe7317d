#include "members/src/ui/avatar_painting.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::avatar {

namespace {

QColor blend(const QColor& from, const QColor& to, double amount) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount), 1.0f);
}

double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QString presenceWord(MemberPresence presence) {
    switch (presence) {
    case MemberPresence::now: return QStringLiteral("now");
    case MemberPresence::today: return QStringLiteral("in the last day");
    case MemberPresence::away: return QStringLiteral("over a day ago");
    }
    return {};
}

}  // namespace

QColor discColour(qint64 userId, bool dark) {
    const int hue = int(((userId * 47) % 360 + 360) % 360);
    return QColor::fromHslF(float(hue / 360.0), 0.5f, dark ? 0.55f : 0.52f);
}

QColor initialsInk(const QColor& disc) { return luminance(disc) > 0.6 ? QColor(0xFF1A1A2E) : QColor(Qt::white); }

void paintInitialsDisc(QPainter& painter, const QRectF& box, const QString& initials, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, blend(colour, Qt::white, 0.22));
    fill.setColorAt(1, blend(colour, Qt::black, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(std::lround(0.75 * box.width() / 2))));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(initialsInk(colour));
    painter.drawText(box, Qt::AlignCenter, initials);
    painter.restore();
}

void paintPicture(QPainter& painter, const QRectF& box, const QImage& image) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.setClipPath(circle);
    const double side = std::min(image.width(), image.height());
    const QRectF source((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    painter.drawImage(box, image, source);
    painter.restore();
}

double presenceRingWidth(double radius) { return std::clamp(0.14 * radius, 2.5, 5.0); }

QColor presenceColour(Presence presence) {
    if (!presence) return QColor(0xFFB0B0B0);
    switch (*presence) {
    case MemberPresence::now: return QColor(0xFF2ECC40);
    case MemberPresence::today: return QColor(0xFFFF9800);
    case MemberPresence::away: return QColor(0xFFE60000);
    }
    return QColor(0xFFB0B0B0);
}

void paintPresenceRings(QPainter& painter, const QRectF& box, double width, Presence reached, Presence online) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPen pen(presenceColour(reached), width, Qt::SolidLine, Qt::FlatCap);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
    painter.drawArc(ring, 0, 180 * 16);  // nine o'clock over the top to three o'clock
    pen.setColor(presenceColour(online));
    painter.setPen(pen);
    painter.drawArc(ring, 180 * 16, 180 * 16);
    painter.restore();
}

QString presenceLabel(Presence reached, Presence online) {
    QStringList parts;
    if (reached) parts << QStringLiteral("A device reached the server ") + presenceWord(*reached);
    parts << (online ? QStringLiteral("Online ") + presenceWord(*online)
                     : QStringLiteral("When they were last online is hidden"));
    return parts.join(QStringLiteral("; "));
}

double postRingWidth(double radius) { return std::clamp(0.12 * radius, 2.0, 4.0); }

void paintPostRing(QPainter& painter, const QRectF& box, double width, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const double ringRadius = ring.width() / 2;
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    constexpr double step = std::numbers::pi / 8;
    const double sweep = std::max(0.01, 0.62 * step - width / ringRadius);
    for (int dash = 0; dash < 16; ++dash) {
        // Clockwise from twelve o'clock; Qt's angles run the other way.
        const double start = dash * step - std::numbers::pi / 2;
        const double qtStart = -start * 180 / std::numbers::pi;
        const double qtSweep = -sweep * 180 / std::numbers::pi;
        painter.drawArc(ring, int(std::lround(qtStart * 16)), int(std::lround(qtSweep * 16)));
    }
    painter.restore();
}

}  // namespace velto::avatar
