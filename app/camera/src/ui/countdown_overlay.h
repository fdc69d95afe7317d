#pragma once
// The big number over the picture while a countdown to a recording runs: the seconds left in a
// dark disc, and, when the countdown can be stopped, "Tap to stop the countdown" under it with
// the whole overlay as the button that stops it. Without a way to stop it, touches go through.
#include <QWidget>
#include <functional>

namespace velto {

class CountdownOverlay : public QWidget {
    Q_OBJECT
public:
    CountdownOverlay(int seconds, std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    int seconds() const { return seconds_; }
    // Each new number replaces the old one.
    void setSeconds(int seconds);
    bool cancellable() const { return bool(onCancel_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void describe();

    int seconds_;
    std::function<void()> onCancel_;
};

}  // namespace velto
