#pragma once
// An on/off switch: a rounded track with a round knob that slides to the end when on. A tap
// flips it and says toggled(on); with animations off the knob jumps at once.
#include <QColor>
#include <QWidget>

namespace velto {

class WidgetTimer;

class ToggleSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ToggleSwitch(bool on = false, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    // Sets the state without telling toggled (a page showing a stored value).
    void setOn(bool on);
    // What a tap does: flips the state and tells toggled; nothing while disabled.
    void flip();
    // Where the knob is: 0 at the start, 1 at the end.
    double knobPosition() const { return position_; }
    QSize sizeHint() const override { return QSize(52, 32); }

signals:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void slide();
    bool on_;
    double position_;
    WidgetTimer* timer_;
};

}  // namespace velto
