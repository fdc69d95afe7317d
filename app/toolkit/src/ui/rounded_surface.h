#pragma once
// A plain surface with rounded corners, each corner's radius set apart (a sheet rounds only its
// top). Dialogs, sheets and menus lay their content on one.
#include <QColor>
#include <QWidget>

namespace velto {

class RoundedSurface : public QWidget {
    Q_OBJECT
public:
    RoundedSurface(QColor colour, double radius, QWidget* parent = nullptr);
    void setBottomRadius(double radius) { bottomRadius_ = radius; update(); }
    void setColour(QColor colour) { colour_ = colour; update(); }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    double topRadius_;
    double bottomRadius_;
};

}  // namespace velto
