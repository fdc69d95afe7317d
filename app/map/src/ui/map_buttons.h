#pragma once
// The controls laid over the map: the round raised buttons of the column at the top right
// (named by their tooltips), the north needle, the credit plate that opens the attribution page,
// and the marker that stands one pin's child on its point.
#include "map/src/map_pin.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace velto {

// A circular raised button on the surface colour showing an icon, or a spinner while busy.
class MapRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 44;

    MapRoundButton(QString icon, QString tooltip, QColor ink, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QColor ink_;
    QWidget* spinner_ = nullptr;
    bool busy_ = false;
};

// The compass needle, 22 by 22, turned by the camera's rotation.
class NorthNeedleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit NorthNeedleButton(QWidget* parent = nullptr);
    void setRotation(double degrees);
    double rotation() const { return rotation_; }
    QSize sizeHint() const override { return QSize(MapRoundButton::side, MapRoundButton::side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double rotation_ = 0;
};

// Zoom in and out in one rounded panel, split by a thin line.
class MapZoomPanel : public QWidget {
    Q_OBJECT
public:
    explicit MapZoomPanel(QWidget* parent = nullptr);
    QAbstractButton* zoomIn() const { return in_; }
    QAbstractButton* zoomOut() const { return out_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* in_;
    QAbstractButton* out_;
};

// "© OpenStreetMap contributors" on a white plate; a press opens the attribution page when it
// is a link.
class MapCredit : public QAbstractButton {
    Q_OBJECT
public:
    MapCredit(QString text, bool link, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One pin: a focusable marker centred on the point, named for screen readers, whose press runs
// the pin's tap. Its child draws; the marker takes the clicks.
class MapPinMarker : public QAbstractButton {
    Q_OBJECT
public:
    MapPinMarker(const MapPin& pin, QWidget* parent);
    const MapPin& pin() const { return pin_; }
    QSize markerSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MapPin pin_;
    QWidget* child_ = nullptr;
};

// The location-on icon standing on a point: its lower edge meets the point.
void paintSpotMarker(class QPainter& painter, QPointF point, const QColor& colour);

// The red pin a chosen spot shows: a location-on icon whose tip is on the middle of the widget.
QWidget* spotPinChild(QWidget* parent);

}  // namespace velto
