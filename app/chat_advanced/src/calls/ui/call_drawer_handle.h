#pragma once
// The control drawer's handle under the call controls: a dark stadium with a white border. With
// the controls out it holds a down arrow; tucked, it is wider and holds an up arrow beside a red
// hang-up circle that stands where the Hang up control went. A tap (or the keyboard, or a screen
// reader's press) toggles the drawer; a vertical fling tucks or untucks it.
#include <QAbstractButton>
#include <QMargins>
#include <QVector>

namespace velto {

class CallDrawerHandle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize outSize{64, 44};
    static constexpr QSize tuckedSize{104, 52};
    // A release slower than this (pixels a second) is a fling without speed.
    static constexpr double leastFlingSpeed = 50;

    explicit CallDrawerHandle(QWidget* parent = nullptr);

    void setTucked(bool tucked);
    bool tucked() const { return tucked_; }
    // Draws the pill larger or smaller about its centre as the controls arrive or leave.
    void setSwell(double scale);
    double swell() const { return swell_; }
    // Where the pill stands inside the widget, which keeps room around it for the swell.
    QRect pill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A tap asks to toggle the drawer; a fling asks for one side.
    void toggleWanted();
    void tuckWanted();
    void untuckWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Sample {
        quint64 at;  // the event's time stamp, milliseconds
        double y;
    };
    void fling(double speed);
    QSize pillSize() const { return tucked_ ? tuckedSize : outSize; }

    bool tucked_ = false;
    double swell_ = 1;
    bool keyboardFocus_ = false;
    bool dragging_ = false;
    QPointF pressedAt_;
    QVector<Sample> samples_;
};

}  // namespace velto
