#pragma once
// A slider with two handles over one scale, a low and a high one, each with a label drawn over
// it. A drag or the arrow keys of a focused handle only propose new values (moved); the owner
// takes them with setValues or leaves the handles where they are, so it can refuse ranges it
// does not allow. Each handle is a focusable child with its own accessible name.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

class RangeSlider : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString lowName = QStringLiteral("Start");
        QString highName = QStringLiteral("End");
        double step = 1;                         // what one arrow press moves a handle by
        std::function<QString(double)> label{};  // the text over a handle; none without it
    };

    explicit RangeSlider(Parts parts, QWidget* parent = nullptr);

    void setScale(double minimum, double maximum);
    void setValues(double low, double high);
    double low() const { return low_; }
    double high() const { return high_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    QWidget* lowHandle() const { return handles_[0]; }
    QWidget* highHandle() const { return handles_[1]; }
    // Where on the slider a value lies, in its own coordinates (tests press there).
    QPoint pointOf(double value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The values a drag or a key asks for; nothing has changed yet.
    void moved(double low, double high);
    // A drag ended, or a key move was made.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double valueAt(double x) const;
    double trackLeft() const;
    double trackRight() const;
    double trackY() const;
    void propose(int handle, double value);
    void placeHandles();

    Parts parts_;
    double minimum_ = 0;
    double maximum_ = 0;
    double low_ = 0;
    double high_ = 0;
    QWidget* handles_[2];
    std::optional<int> dragging_;
};

}  // namespace velto
