#pragma once
// The banner's countdown: a pause/resume button and the whole seconds left, ticking every 250 ms;
// it calls its on-done callback when the time runs out.
#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace velto {

class WidgetTimer;
class VeltoIcon;

class BannerCountdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int tickMs = 250;
    BannerCountdown(int durationMs, QColor colour, std::function<void()> onDone, QWidget* parent = nullptr);

    int leftMs() const { return leftMs_; }
    bool isPaused() const { return paused_; }
    QString shownText() const;
    QToolButton* pauseButton() const { return button_; }
    // One tick of the 250 ms timer.
    void tick();
    void togglePause();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void redraw();

    int leftMs_;
    bool paused_ = false;
    bool started_ = false;
    std::function<void()> onDone_;
    QColor colour_;
    WidgetTimer* timer_;
    QToolButton* button_;
    VeltoIcon* icon_;
    QLabel* seconds_;
};

}  // namespace velto
