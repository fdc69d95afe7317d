#pragma once
// The drawn parts of the trackpad: the drag pad, the selection button, the arrow cells and the
// round Undo and Redo buttons. Each reports its gestures to the trackpad and draws the state the
// trackpad gives it; none takes the keyboard focus from the text field.
#include <QColor>
#include <QPoint>
#include <QWidget>

namespace velto {

class WidgetTimer;

class TrackpadPad : public QWidget {
    Q_OBJECT
public:
    explicit TrackpadPad(QWidget* parent);
    void setSelecting(bool selecting);
    QString hint() const;

signals:
    void tapped();
    void dragStarted();
    void dragged(double dx, double dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool selecting_ = false;
    QPointF last_;
    double travel_ = 0;
    bool down_ = false;
};

// "Start Selection" (tap or hold turns selection mode on) or "Copy selection" (tap copies).
class SelectionButton : public QWidget {
    Q_OBJECT
public:
    explicit SelectionButton(QWidget* parent);
    void setSelecting(bool selecting);
    QString label() const;
    QSize sizeHint() const override;

signals:
    void tapped();
    void held();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WidgetTimer* hold_;
    bool selecting_ = false;
    bool held_ = false;
};

class ArrowCell : public QWidget {
    Q_OBJECT
public:
    ArrowCell(QString label, QString icon, QWidget* parent);

signals:
    void pressed();
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_, icon_;
};

// A round icon button on the colour's soft tint, faded while it cannot be used.
class RoundIconButton : public QWidget {
    Q_OBJECT
public:
    RoundIconButton(QString icon, QString label, QColor colour, double size, QWidget* parent);
    void setActive(bool active);
    bool isActive() const { return active_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_;
    QColor colour_;
    bool active_ = true;
};

}  // namespace velto
