#pragma once
// An endless circular progress spinner: an arc that turns. With animations off it draws a
// still arc.
#include <QColor>
#include <QWidget>

namespace velto {

class WidgetTimer;

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    BusySpinner(int size, double strokeWidth, QColor colour, QWidget* parent = nullptr);
    void setTrackColour(QColor colour) { track_ = colour; update(); }
    QSize sizeHint() const override { return QSize(size_, size_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    double stroke_;
    QColor colour_;
    QColor track_ = Qt::transparent;
    int angle_ = 0;
    WidgetTimer* timer_;
};

}  // namespace velto
