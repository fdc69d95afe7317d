#pragma once
// The round arrow of a foldable panel: a chevron in a rimmed circle that points down when closed
// and turns half a turn (up) when open, over 200 ms.
#include <QWidget>

namespace velto {

class WidgetTimer;

class VeltoFoldArrow : public QWidget {
    Q_OBJECT
public:
    explicit VeltoFoldArrow(bool open, double diameter = 34, QWidget* parent = nullptr);
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    // The turn as drawn, in degrees: 0 closed, 180 open.
    double turn() const { return turn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool open_;
    double diameter_;
    double turn_;
    WidgetTimer* timer_;
};

}  // namespace velto
