#pragma once
// The camera page's shutter button.
#include <QAbstractButton>

namespace velto {

class WidgetTimer;

// The round shutter: a white disc for a photo, a red one for a video, a red square while
// recording; at 40 % while it takes no tap. The disc and the square turn into each other over
// 150 ms (at once while animations are off); the words and the enabled state change at once.
class CameraShutter : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int changeMs = 150;

    explicit CameraShutter(QWidget* parent = nullptr);
    void setLook(bool video, bool recording, bool enabled);
    QString label() const;
    QSize sizeHint() const override;
    // The inner shape as it is drawn now: its side and corner radius.
    double innerSide() const;
    double innerRadius() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    bool video_ = false;
    bool recording_ = false;
    double square_ = 0;  // 0 the disc, 1 the recording square
    double squareFrom_ = 0;
    qint64 changeStartMs_ = 0;
    WidgetTimer* timer_;
};

}  // namespace velto
