#include "map/src/ui/map_buttons.h"

#include "map/src/ui/map_colours.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/velto_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kIconSide = 24;
constexpr int kSpinnerSide = 20;
constexpr int kNeedleSide = 22;
constexpr int kPanelRadius = 24;
constexpr int kDividerWidth = 28;
constexpr int kSpotIcon = 48;

void paintRaisedCircle(QPainter& painter, const QRectF& box, const QColor& fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(map_colours::shadow);
    painter.drawEllipse(box.adjusted(1, 2, -1, 0));
    painter.setBrush(fill);
    painter.drawEllipse(box.adjusted(1, 1, -1, -2));
}

// A plain icon button inside the zoom panel.
class PanelButton : public QAbstractButton {
public:
    PanelButton(QString icon, QString tooltip, QWidget* parent) : QAbstractButton(parent), icon_(std::move(icon)) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(MapRoundButton::side, MapRoundButton::side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Theme& theme = Theme::of(this);
        const QRectF box((width() - kIconSide) / 2.0, (height() - kIconSide) / 2.0, kIconSide, kIconSide);
        VeltoIcons::paint(painter, box, icon_, theme.scheme.onSurface);
        if (hasFocus()) {
            painter.setPen(QPen(theme.scheme.primary, 2));
            painter.drawRect(rect().adjusted(4, 4, -4, -4));
        }
    }

private:
    QString icon_;
};

// A round map button's raised face, with its focus ring while it has the keyboard.
void paintRoundFace(QPainter& painter, const QWidget& button, const Theme& theme) {
    paintRaisedCircle(painter, QRectF(button.rect()), theme.scheme.surface);
    if (!button.hasFocus()) return;
    painter.setPen(QPen(theme.scheme.primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(button.rect()).adjusted(2, 2, -2, -3));
}

}  // namespace

MapRoundButton::MapRoundButton(QString icon, QString tooltip, QColor ink, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), ink_(ink) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(side, side);
}

void MapRoundButton::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy_ && !spinner_) {
        spinner_ = veltoBusyDot(kSpinnerSide, ink_, this);
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner_->setGeometry((side - kSpinnerSide) / 2, (side - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide);
    }
    if (spinner_) spinner_->setVisible(busy_);
    update();
}

void MapRoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    paintRoundFace(painter, *this, theme);
    if (busy_) return;
    const QColor ink = isEnabled() ? ink_ : theme.scheme.outline;
    VeltoIcons::paint(painter, QRectF((side - kIconSide) / 2.0, (side - kIconSide) / 2.0 - 0.5, kIconSide, kIconSide), icon_, ink);
}

NorthNeedleButton::NorthNeedleButton(QWidget* parent) : QAbstractButton(parent) {
    const QString tooltip = QStringLiteral("Point north up");
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(MapRoundButton::side, MapRoundButton::side);
}

void NorthNeedleButton::setRotation(double degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    update();
}

void NorthNeedleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    paintRoundFace(painter, *this, theme);
    const double w = kNeedleSide;
    const double h = kNeedleSide;
    painter.translate(width() / 2.0, height() / 2.0 - 0.5);
    painter.rotate(rotation_);
    painter.translate(-w / 2, -h / 2);
    painter.setPen(Qt::NoPen);
    const QPointF east(0.72 * w, h / 2);
    const QPointF west(0.28 * w, h / 2);
    painter.setBrush(map_colours::needleNorth);
    painter.drawPolygon(QPolygonF({QPointF(w / 2, 0), east, west}));
    painter.setBrush(theme.scheme.outline.isValid() ? theme.scheme.outline : theme.scheme.onBackground);
    painter.drawPolygon(QPolygonF({QPointF(w / 2, h), east, west}));
    painter.setBrush(map_colours::needleDot);
    painter.drawEllipse(QPointF(w / 2, h / 2), 0.08 * w, 0.08 * w);
}

MapZoomPanel::MapZoomPanel(QWidget* parent) : QWidget(parent) {
    QVBoxLayout* column = flushColumn(this);
    in_ = new PanelButton(QStringLiteral("add"), QStringLiteral("Zoom in"), this);
    out_ = new PanelButton(QStringLiteral("remove"), QStringLiteral("Zoom out"), this);
    column->addWidget(in_);
    column->addSpacing(Theme::of(parent).metrics.spacing.xxs / 2);
    column->addWidget(out_);
    setFixedSize(MapRoundButton::side, 2 * MapRoundButton::side + 1);
}

void MapZoomPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(map_colours::shadow);
    painter.drawRoundedRect(box.adjusted(1, 2, -1, 0), kPanelRadius, kPanelRadius);
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -2), kPanelRadius, kPanelRadius);
    painter.fillRect(QRectF((width() - kDividerWidth) / 2.0, MapRoundButton::side, kDividerWidth, 1),
                     theme.scheme.outlineVariant.value_or(theme.scheme.outline));
}

MapCredit::MapCredit(QString text, bool link, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    if (link) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QFont small = font();
    small.setPointSizeF(10);
    setFont(small);
    resize(sizeHint());
}

QSize MapCredit::sizeHint() const {
    const Theme& theme = Theme::of(this);
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * theme.metrics.spacing.s, metrics.height() + 2 * theme.metrics.spacing.xxs);
}

void MapCredit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(map_colours::plate);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setPen(map_colours::plateInk);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
}

MapPinMarker::MapPinMarker(const MapPin& pin, QWidget* parent) : QAbstractButton(parent), pin_(pin) {
    setObjectName(QStringLiteral("pin:") + pin.id);
    setAccessibleName(pin.name.isEmpty() ? pin.id : pin.name);
    // Tab reaches a pin that does something or has something to say (the spot picker's pin).
    setFocusPolicy(pin.onTap || !pin.name.isEmpty() ? Qt::TabFocus : Qt::NoFocus);
    // A pin without a tap lets clicks reach the map under it.
    if (!pin.onTap) setAttribute(Qt::WA_TransparentForMouseEvents);
    if (pin.onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The tap may rebuild the map and drop this marker: run a copy.
            const std::function<void()> tap = pin_.onTap;
            tap();
        });
    }
    if (pin.child) {
        child_ = pin.child(this);
        if (child_) child_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    resize(markerSize());
}

QSize MapPinMarker::markerSize() const {
    return QSize(int(std::lround(pin_.width.value_or(pin_.size))), int(std::lround(pin_.height.value_or(pin_.size))));
}

void MapPinMarker::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::of(this).scheme.primary, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void MapPinMarker::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

void paintSpotMarker(QPainter& painter, QPointF point, const QColor& colour) {
    // A 40 by 40 marker wholly above the point, its 48 px icon centred in it.
    const QRectF marker(point.x() - 20, point.y() - 40, 40, 40);
    const QRectF icon(marker.center().x() - kSpotIcon / 2.0, marker.center().y() - kSpotIcon / 2.0, kSpotIcon, kSpotIcon);
    VeltoIcons::paint(painter, icon.translated(0, 1.5), QStringLiteral("location_on"), map_colours::shadow);
    VeltoIcons::paint(painter, icon, QStringLiteral("location_on"), colour);
}

namespace {

class SpotPin : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = kSpotIcon;
        // The icon's tip sits near the bottom of its box: lift the box so the tip is the centre.
        const QRectF icon(width() / 2.0 - side / 2, height() / 2.0 - side * 0.92, side, side);
        VeltoIcons::paint(painter, icon.translated(0, 1.5), QStringLiteral("location_on"), map_colours::shadow);
        VeltoIcons::paint(painter, icon, QStringLiteral("location_on"), map_colours::spotPin);
    }
};

}  // namespace

QWidget* spotPinChild(QWidget* parent) { return new SpotPin(parent); }

}  // namespace velto
