#pragma once
// The row under the studio's canvas for the quick look: play or pause, the play head with
// tenths, a slider over the post's length, and the length.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;

namespace velto {

class CreateStudioPlayRow : public QWidget {
    Q_OBJECT
public:
    explicit CreateStudioPlayRow(QWidget* parent = nullptr);

    void present(double playHead, double total, bool playing, bool hasClips);

    QToolButton* button() const { return button_; }
    QSlider* slider() const { return slider_; }
    QString timeText() const;
    QString lengthText() const;

signals:
    void toggleTapped();
    // The member moved the slider to this many seconds.
    void moved(double seconds);

private:
    QToolButton* button_;
    QLabel* time_;
    QSlider* slider_;
    QLabel* length_;
    bool presenting_ = false;
    bool playing_ = false;
};

}  // namespace velto
