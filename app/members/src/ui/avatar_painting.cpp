#include "members/src/ui/avatar_painting.h"

#include <QCache>
#include <QHashFunctions>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <array>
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

// How much of the device pixel centred at (x, y) the circle covers: whole inside, none outside,
// and on the rim the share of a 4 by 4 grid of points in it, as Qt's antialiasing measures it.
double coverageAt(double x, double y, const QPointF& centre, double radius) {
    const double dx = x - centre.x();
    const double dy = y - centre.y();
    const double distance = dx * dx + dy * dy;
    if (distance <= (radius - 0.75) * (radius - 0.75)) return 1;
    if (distance >= (radius + 0.75) * (radius + 0.75)) return 0;
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double sx = dx + (i - 1.5) / 4;
            const double sy = dy + (j - 1.5) / 4;
            inside += sx * sx + sy * sy <= radius * radius ? 1 : 0;
        }
    return inside / 16.0;
}

// The painter's scale to device pixels, when it only moves and evenly scales.
std::optional<double> plainScale(const QPainter& painter) {
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    if (toDevice.type() > QTransform::TxScale || scale <= 0 || scale != toDevice.m22()) return std::nullopt;
    return scale;
}

// Draws an image made for `pixels` of the device, pixel for pixel.
void blitDevicePixels(QPainter& painter, const QRect& pixels, const QImage& image) {
    const QTransform toPainter = painter.deviceTransform().inverted();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(toPainter.mapRect(QRectF(pixels)), image);
    painter.restore();
}

// The device pixels a box of the device covers, whole.
QRect pixelsOf(const QRectF& device) {
    return QRect(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
                 QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1));
}

// The disc of the device box `device` over `pixels`, shaded from `from` at its top left to `to`
// at its bottom right. Qt's raster engine hands an antialiased gradient fill of this size to its
// drawing threads and waits for them, which on a busy machine made each disc of a list cost
// about half a millisecond of the UI loop; so the disc is worked out here pixel by pixel, its
// rim's coverage included, to be drawn as one plain image.
QImage shadedDisc(const QRect& pixels, const QRectF& device, const QColor& from, const QColor& to) {
    QImage disc(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    const QPointF centre = device.center();
    const double radius = device.width() / 2;
    // The shade's share at a point: along the diagonal from the top left to the bottom right,
    // which grows by the same step from one pixel of a row to the next.
    const double diagonal = device.width() * device.width() + device.height() * device.height();
    const double shareStep = device.width() / diagonal;
    // Rounded as std::lround rounds these non-negative values, without its library call.
    const auto rounded = [](double value) { return int(value + 0.5); };
    const QRgb top = from.rgb();
    const QRgb bottom = to.rgb();
    const double red = qRed(top), green = qGreen(top), blue = qBlue(top);
    const double redSpan = qRed(bottom) - red, greenSpan = qGreen(bottom) - green, blueSpan = qBlue(bottom) - blue;
    const double inner = radius > 0.75 ? (radius - 0.75) * (radius - 0.75) : -1;
    const double outer = (radius + 0.75) * (radius + 0.75);
    for (int row = 0; row < disc.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(disc.scanLine(row));
        const double y = pixels.top() + row + 0.5;
        const double dy = y - centre.y();
        if (dy * dy >= outer) continue;
        // Only the columns the circle may touch.
        const double reach = std::sqrt(outer - dy * dy);
        const int first = std::max(0, int(std::floor(centre.x() - reach - pixels.left() - 0.5)));
        const int last = std::min(disc.width() - 1, int(std::ceil(centre.x() + reach - pixels.left() - 0.5)));
        double x = pixels.left() + first + 0.5;
        double share = ((x - device.left()) * device.width() + (y - device.top()) * device.height()) / diagonal;
        for (int column = first; column <= last; ++column, x += 1, share += shareStep) {
            const double dx = x - centre.x();
            const double distance = dx * dx + dy * dy;
            if (distance >= outer) continue;
            const double coverage = distance <= inner ? 1.0 : coverageAt(x, y, centre, radius);
            if (coverage <= 0) continue;
            const double at = std::clamp(share, 0.0, 1.0);
            const QRgb colour = qRgba(rounded(red + redSpan * at), rounded(green + greenSpan * at),
                                      rounded(blue + blueSpan * at), rounded(255 * coverage));
            line[column] = coverage >= 1 ? colour : qPremultiply(colour);
        }
    }
    return disc;
}

// Finished discs, initials and all, by what they look like: a list draws a disc again at each
// update and scroll, and then it is a copy of pixels.
struct DiscKey {
    QString initials;
    QString font;
    QRgb colour = 0;
    std::array<int, 4> place{};  // the box on the device, off its whole pixels, in 1/256 pixel
    bool operator==(const DiscKey&) const = default;
};

size_t qHash(const DiscKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.initials, key.font, key.colour, key.place[0], key.place[1], key.place[2], key.place[3]);
}

// A few hundred discs of a list's size, counted in kilobytes; drawn on the UI loop only.
QCache<DiscKey, QImage>& finishedDiscs() {
    static QCache<DiscKey, QImage> kept(4 * 1024);
    return kept;
}

QFont initialsFont(QFont font, const QRectF& box) {
    font.setPixelSize(std::max(1, int(std::lround(0.75 * box.width() / 2))));
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

QColor discColour(qint64 userId, bool dark) {
    const int hue = int(((userId * 47) % 360 + 360) % 360);
    return QColor::fromHslF(float(hue / 360.0), 0.5f, dark ? 0.55f : 0.52f);
}

QColor initialsInk(const QColor& disc) { return luminance(disc) > 0.6 ? QColor(0xFF1A1A2E) : QColor(Qt::white); }

void paintInitialsDisc(QPainter& painter, const QRectF& box, const QString& initials, const QColor& colour) {
    const QColor from = blend(colour, Qt::white, 0.22);
    const QColor to = blend(colour, Qt::black, 0.14);
    // The font and its key for the last base font and size: a list asks for the same one for
    // every disc it paints, and making the key's text each time cost more than the disc.
    struct LastFont {
        QFont base;
        int pixelSize = 0;
        QFont font;
        QString key;
    };
    static LastFont last;
    const int pixelSize = std::max(1, int(std::lround(0.75 * box.width() / 2)));
    if (last.pixelSize != pixelSize || !(last.base == painter.font()) || last.base.resolveMask() != painter.font().resolveMask()) {
        last = LastFont{painter.font(), pixelSize, initialsFont(painter.font(), box), {}};
        last.key = last.font.key();
    }
    const QFont& font = last.font;
    const std::optional<double> scale = plainScale(painter);
    if (!scale || box.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(box);
        painter.setFont(font);
        painter.setPen(initialsInk(colour));
        painter.drawText(box, Qt::AlignCenter, initials);
        painter.restore();
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    const QRectF device = toDevice.mapRect(box);
    const QRect pixels = pixelsOf(device);
    const auto part = [](double value) { return int(std::lround(value * 256)); };
    const DiscKey key{initials, last.key, colour.rgba(),
                      {part(device.left() - pixels.left()), part(device.top() - pixels.top()), part(device.width()),
                       part(device.height())}};
    if (const QImage* kept = finishedDiscs().object(key)) {
        blitDevicePixels(painter, pixels, *kept);
        return;
    }
    auto* disc = new QImage(shadedDisc(pixels, device, from, to));
    {
        // The initials as the painter would place them, on the disc's own pixels.
        QPainter onDisc(disc);
        onDisc.setRenderHint(QPainter::Antialiasing);
        onDisc.setTransform(QTransform(*scale, 0, 0, *scale, toDevice.dx() - pixels.left(), toDevice.dy() - pixels.top()));
        onDisc.setFont(font);
        onDisc.setPen(initialsInk(colour));
        onDisc.drawText(box, Qt::AlignCenter, initials);
    }
    blitDevicePixels(painter, pixels, *disc);
    finishedDiscs().insert(key, disc, std::max<qsizetype>(1, disc->sizeInBytes() / 1024));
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

QImage roundPicture(const QImage& picture, int side) {
    if (picture.isNull() || side < 1) return {};
    const int square = std::min(picture.width(), picture.height());
    QImage round = picture.copy((picture.width() - square) / 2, (picture.height() - square) / 2, square, square)
                       .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPointF centre(side / 2.0, side / 2.0);
    for (int row = 0; row < side; ++row) {
        auto* line = reinterpret_cast<QRgb*>(round.scanLine(row));
        for (int column = 0; column < side; ++column) {
            const double coverage = coverageAt(column + 0.5, row + 0.5, centre, side / 2.0);
            if (coverage >= 1) continue;
            const QRgb pixel = line[column];
            const auto part = [coverage](int value) { return int(std::lround(value * coverage)); };
            line[column] = qRgba(part(qRed(pixel)), part(qGreen(pixel)), part(qBlue(pixel)), part(qAlpha(pixel)));
        }
    }
    return round;
}

void paintRoundPicture(QPainter& painter, const QRectF& box, const QImage& round) {
    if (plainScale(painter)) {
        const QRectF device = painter.deviceTransform().mapRect(box);
        const QRect pixels = device.toRect();
        const bool onWholePixels = std::abs(device.left() - pixels.left()) < 0.01 &&
                                   std::abs(device.top() - pixels.top()) < 0.01 &&
                                   std::abs(device.width() - pixels.width()) < 0.01;
        if (onWholePixels && round.width() == pixels.width() && round.height() == pixels.height()) {
            blitDevicePixels(painter, pixels, round);
            return;
        }
    }
    // Already round: scaled into the box, with no clip to cut its rim a second time.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, round);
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

namespace {

void strokePresenceRings(QPainter& painter, const QRectF& box, double width, const QColor& reached, const QColor& online) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPen pen(reached, width, Qt::SolidLine, Qt::FlatCap);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
    painter.drawArc(ring, 0, 180 * 16);  // nine o'clock over the top to three o'clock
    pen.setColor(online);
    painter.setPen(pen);
    painter.drawArc(ring, 180 * 16, 180 * 16);
    painter.restore();
}

}  // namespace

void paintPresenceRings(QPainter& painter, const QRectF& box, double width, Presence reached, Presence online) {
    const QColor top = presenceColour(reached);
    const QColor bottom = presenceColour(online);
    // Antialiased arcs are among the dearest things a list draws, and it strokes the same few
    // pairs over and over: each pair is stroked once for its colours and width.
    QByteArray look = QByteArrayLiteral("rings");
    for (const QRgb value : {top.rgba(), bottom.rgba()}) look.append(reinterpret_cast<const char*>(&value), sizeof value);
    look.append(reinterpret_cast<const char*>(&width), sizeof width);
    paintFinished(painter, box, look, [&](QPainter& on, const QRectF& ringBox) { strokePresenceRings(on, ringBox, width, top, bottom); });
}

QString presenceLabel(Presence reached, Presence online) {
    QStringList parts;
    if (reached) parts << QStringLiteral("A device reached the server ") + presenceWord(*reached);
    parts << (online ? QStringLiteral("Online ") + presenceWord(*online)
                     : QStringLiteral("When they were last online is hidden"));
    return parts.join(QStringLiteral("; "));
}

namespace {

struct FinishedKey {
    QByteArray look;
    std::array<int, 5> place{};  // the scale and the box on the device, off its whole pixels, in 1/256 pixel
    bool operator==(const FinishedKey&) const = default;
};

size_t qHash(const FinishedKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.look, key.place[0], key.place[1], key.place[2], key.place[3], key.place[4]);
}

QCache<FinishedKey, QImage>& finishedPictures() {
    static QCache<FinishedKey, QImage> kept(1024);  // kilobytes
    return kept;
}

}  // namespace

void paintFinished(QPainter& painter, const QRectF& box, const QByteArray& look,
                   const std::function<void(QPainter& painter, const QRectF& box)>& draw) {
    const std::optional<double> scale = plainScale(painter);
    if (!scale || box.isEmpty()) {
        draw(painter, box);
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    const QRectF device = toDevice.mapRect(box);
    const QRect pixels = pixelsOf(device);
    const auto part = [](double value) { return int(std::lround(value * 256)); };
    const FinishedKey key{look,
                          {part(*scale), part(device.left() - pixels.left()), part(device.top() - pixels.top()),
                           part(device.width()), part(device.height())}};
    if (const QImage* kept = finishedPictures().object(key)) {
        blitDevicePixels(painter, pixels, *kept);
        return;
    }
    auto* made = new QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    made->fill(Qt::transparent);
    {
        QPainter onMade(made);
        onMade.setFont(painter.font());
        onMade.setTransform(QTransform(*scale, 0, 0, *scale, toDevice.dx() - pixels.left(), toDevice.dy() - pixels.top()));
        draw(onMade, box);
    }
    blitDevicePixels(painter, pixels, *made);
    finishedPictures().insert(key, made, std::max<qsizetype>(1, made->sizeInBytes() / 1024));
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
