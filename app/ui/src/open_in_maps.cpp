/*
 * Builds map links from coordinates, opens them outside the app, and paints the widgets that offer
 * this. A click in MapsButtons goes to openInMaps or openDirections, which write the link with
 * mapsNumber and hand it to openOutside. That one function opens it and turns a failure into a
 * banner. MapsPin is drawn entirely from its own size, so its proportions hold without an image
 * file.
 */
#include "ui/src/open_in_maps.h"

#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/url_opener.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <charconv>
#include <cmath>

namespace velto {

namespace {

const QString mapsHost = QStringLiteral("https://www.google.com");
constexpr QRgb mapsBlue = 0xFF1A73E8;
constexpr QRgb mapsBorder = 0xFFDADCE0;

void openOutside(const QWidget* context, const QUrl& url, const QString& failure) {
    // Taken before the open call so that it can tell afterwards whether the widget went away in
    // the meantime; only then is context touched again.
    StillShown shown(const_cast<QWidget*>(context));
    if (UrlOpener::open(url)) return;
    if (shown && context->isVisible()) NotificationBar::show(context, failure);
}

QPushButton* mapsButton(const QString& label, bool filled, QWidget* pin, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    // The style's 22 pixel radius is half of this height, which makes the ends half circles.
    button->setMinimumHeight(44);
    const QString look = filled ? QString("background:%1;color:white;border:none;").arg(QColor(mapsBlue).name())
                                : QString("background:white;color:%1;border:1px solid %2;")
                                      .arg(QColor(mapsBlue).name(), QColor(mapsBorder).name());
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    button->setStyleSheet(QString("QPushButton{%1border-radius:22px;padding:0 %2px;font-weight:600;}").arg(look).arg(gap.m));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(gap.m, 0, gap.m, 0);
    row->setSpacing(gap.s);
    pin->setParent(button);
    row->addWidget(pin);
    auto* text = new QLabel(label, button);
    text->setStyleSheet(QString("color:%1;background:transparent;border:none;").arg(filled ? "white" : QColor(mapsBlue).name()));
    // Ignoring the text's own width lets the label shrink, so the row's stretch factors decide how
    // wide the buttons are.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    // The pin and the label cover the button; without this they would take the mouse events
    // themselves.
    for (QWidget* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

}  // namespace

QString mapsNumber(double value) {
    char buffer[64];
    const double size = std::abs(value);
    // Zero is kept out because it is below the limit yet must read "0.0", not as an exponent.
    const bool exponent = size != 0 && size < 1e-6;
    // to_chars does not follow the locale, so a decimal comma cannot slip into the link, where a
    // comma separates latitude from longitude.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(written.ptr - buffer));
    if (exponent) {
        // "1e-07" reads as "1e-7".
        const int e = int(text.indexOf('e'));
        const QString mantissa = text.left(e);
        // toInt drops the sign's padding zero: "2.5e-07" splits into "2.5" and -7 and is joined as
        // "2.5e-7".
        const int power = text.mid(e + 1).toInt();
        return mantissa + "e" + QString::number(power);
    }
    if (!text.contains('.')) text += ".0";
    return text;
}

QUrl mapsUrlOf(double latitude, double longitude) {
    // Latitude 52 and longitude 4.5 end the link with "query=52.0,4.5".
    return QUrl(mapsHost + "/maps/search/?api=1&query=" + mapsNumber(latitude) + "," + mapsNumber(longitude));
}

QUrl directionsUrlOf(double latitude, double longitude) {
    return QUrl(mapsHost + "/maps/dir/?api=1&destination=" + mapsNumber(latitude) + "," + mapsNumber(longitude) +
                "&travelmode=driving");
}

void openInMaps(const QWidget* context, double latitude, double longitude) {
    openOutside(context, mapsUrlOf(latitude, longitude), mapsAppName + " could not open it.");
}

void openDirections(const QWidget* context, double latitude, double longitude) {
    openOutside(context, directionsUrlOf(latitude, longitude), mapsAppName + " could not open directions.");
}

MapsPin::MapsPin(bool outlined, QWidget* parent) : QWidget(parent), outlined_(outlined) { setFixedSize(20, 20); }

void MapsPin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const double r = 0.36 * w;
    const QPointF tip(w / 2, 0.98 * h);
    const QPointF centre(w / 2, 0.04 * h + r);
    // Half the angle, seen from the head's centre, between the two points where the tangents from
    // the tip touch. At 20 by 20, r is 7.2 and the centre lies 11.6 above the tip, so a =
    // acos(0.62), about 51.6 degrees.
    const double a = std::acos(std::clamp(r / (tip.y() - centre.y()), 0.0, 1.0));
    // From the tip along one tangent to the head, round the top, and back along the other.
    QPainterPath outline;
    outline.moveTo(tip);
    // With y down, 90 degrees points at the tip; adding a gives the left tangent point, at 141.6
    // degrees. The sweep of 360 - 2a = 256.7 degrees then ends at the right one.
    const double start = M_PI / 2 + a;
    outline.lineTo(centre + QPointF(r * std::cos(start), r * std::sin(start)));
    const QRectF head(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // Qt measures angles counter-clockwise with y up: a clockwise sweep is negative.
    outline.arcTo(head, -start * 180 / M_PI, -(2 * M_PI - 2 * a) * 180 / M_PI);
    outline.closeSubpath();
    // Stroked before the colours, which cover the inner half of the line and leave a white rim of
    // 0.05 * w, one pixel at 20.
    if (outlined_) p.strokePath(outline, QPen(Qt::white, 0.1 * w));
    p.save();
    p.setClipPath(outline);
    const double cy = centre.y();
    auto quad = [](std::initializer_list<QPointF> points) {
        QPainterPath path;
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it) path.lineTo(*it);
        path.closeSubpath();
        return path;
    };
    // The colours overlap on purpose: green fills everything, yellow covers its upper part and red
    // the top of the yellow, so the order matters.
    p.fillRect(rect(), QColor(0xFF34A853));
    p.fillPath(quad({{0, 0}, {w, 0}, {w, cy - 0.15 * r}, {0, cy + 1.35 * r}}), QColor(0xFFFBBC04));
    const QPainterPath red = quad({{0, 0}, {w, 0}, {w, cy - 0.95 * r}, {0, cy + 0.45 * r}});
    p.fillPath(red, QColor(0xFFEA4335));
    // Intersecting keeps the pin's outline in force as well, so blue lands only where red and the
    // pin overlap.
    p.setClipPath(red, Qt::IntersectClip);
    p.fillPath(quad({{0, 0}, {w / 2 - 0.05 * r, 0}, {w / 2 - 0.75 * r, cy + r}, {0, cy + r}}), QColor(0xFF4285F4));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 0.36 * r, 0.36 * r);
}

MapsButtons::MapsButtons(double latitude, double longitude, QWidget* parent) : QWidget(parent) {
    QHBoxLayout* row = flushRow(this, Theme::of(parent).metrics.spacing.s);
    auto* show = mapsButton("Show on " + mapsAppName, false, new MapsPin(false), this);
    // The pin with the white rim goes on the blue button, where its own blue part would otherwise
    // run into the background.
    auto* directions = mapsButton("Directions", true, new MapsPin(true), this);
    connect(show, &QPushButton::clicked, this, [this, latitude, longitude] { openInMaps(this, latitude, longitude); });
    connect(directions, &QPushButton::clicked, this,
            [this, latitude, longitude] { openDirections(this, latitude, longitude); });
    // Stretch 3 to 2 gives the longer label the wider button.
    row->addWidget(show, 3);
    row->addWidget(directions, 2);
}

}  // namespace velto
