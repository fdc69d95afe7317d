#pragma once
// The drawn parts of the trackpad: the drag pad, the selection button, the arrow cells and the
// round Undo and Redo buttons. Each reports its gestures to the trackpad and draws the state the
// trackpad gives it; none takes the keyboard focus from the text field.
#include <QColor>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace velto {

class WidgetTimer;

class TrackpadPad : public QWidget {
    Q_OBJECT
public:
    struct Gestures {
        std::function<void()> tap;
        std::function<void()> dragStart;
        std::function<void(double dx, double dy)> drag;
    };
    TrackpadPad(Gestures gestures, QWidget* parent);
    void setSelecting(bool selecting);
    QString hint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Gestures gestures_;
    bool selecting_ = false;
    QPointF last_;
    double travel_ = 0;
    bool down_ = false;
};

// "Start Selection" (tap or hold turns selection mode on) or "Copy selection" (tap copies).
class SelectionButton : public QWidget {
    Q_OBJECT
public:
    SelectionButton(std::function<void()> onTap, std::function<void()> onHold, QWidget* parent);
    void setSelecting(bool selecting);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_, onHold_;
    WidgetTimer* hold_;
    bool selecting_ = false;
    bool held_ = false;
};

class ArrowCell : public QWidget {
    Q_OBJECT
public:
    ArrowCell(QString label, QString icon, std::function<void()> onPress, std::function<void()> onRelease,
              QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_, icon_;
    std::function<void()> onPress_, onRelease_;
};

// A round icon button on the colour's soft tint, faded while it cannot be used.
class RoundIconButton : public QWidget {
    Q_OBJECT
public:
    RoundIconButton(QString icon, QString label, QColor colour, double size, std::function<void()> onTap,
                    QWidget* parent);
    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_;
    QColor colour_;
    std::function<void()> onTap_;
    bool active_ = true;
};

}  // namespace velto
