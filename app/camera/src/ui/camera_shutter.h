#pragma once
// The camera page's shutter button.
#include <QAbstractButton>

namespace velto {

// The round shutter: a white disc for a photo, a red one for a video, a red square while
// recording; at 40 % while it takes no tap.
class CameraShutter : public QAbstractButton {
    Q_OBJECT
public:
    explicit CameraShutter(QWidget* parent = nullptr);
    void setLook(bool video, bool recording, bool enabled);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool video_ = false;
    bool recording_ = false;
};

}  // namespace velto
