#pragma once
// Endless fades that mark something live: VeltoPulse eases its child's opacity from 1.0 to 0.35
// and back, each way in half its period; VeltoFlashing moves it linearly from 0.25 to 1.0 in
// 700 ms and back. Both start when first shown and stop when hidden; with animations off the
// child stands at full opacity.
#include <QWidget>
#include <chrono>

class QGraphicsOpacityEffect;

namespace velto {

class WidgetTimer;

// The shared machinery: a child under an opacity that follows a curve of the elapsed time.
class VeltoFade : public QWidget {
    Q_OBJECT
public:
    double opacity() const;

protected:
    VeltoFade(QWidget* child, QWidget* parent);
    // The opacity at `elapsedUs` microseconds since the animation started.
    virtual double opacityAt(qint64 elapsedUs) const = 0;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    QGraphicsOpacityEffect* effect_;
    WidgetTimer* timer_;
    qint64 startedUs_ = -1;
};

class VeltoPulse : public VeltoFade {
    Q_OBJECT
public:
    VeltoPulse(QWidget* child, std::chrono::milliseconds period = std::chrono::milliseconds(1200),
               QWidget* parent = nullptr);

protected:
    double opacityAt(qint64 elapsedUs) const override;

private:
    qint64 halfUs_;  // read once, when made
};

class VeltoFlashing : public VeltoFade {
    Q_OBJECT
public:
    explicit VeltoFlashing(QWidget* child, QWidget* parent = nullptr);

protected:
    double opacityAt(qint64 elapsedUs) const override;
};

}  // namespace velto
