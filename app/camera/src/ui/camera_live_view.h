#pragma once
// The camera page's live picture with what lies over it: the screen light's white around the
// picture, its slider along the bottom, and the recording pill with the clock at the top.
#include "camera/src/selfie_light.h"

#include <QSize>
#include <QWidget>
#include <functional>

class QLabel;

namespace velto {

class CameraPreview;
class LightSlider;
class WhiteBarsView;

class CameraLiveView : public QWidget {
    Q_OBJECT
public:
    CameraLiveView(int cameraId, QSize previewSize, const LightSetting& light, std::function<void(double)> onLevel,
                   std::function<void(double)> onTone, QWidget* parent);

    // The light as it is set, and the pill with `clock` while recording.
    void setShown(const LightSetting& light, bool recording, const QString& clock);
    // Lays the picture and the controls over it out in the view's area; the page does so as
    // its window's size changes.
    void place();

private:

    LightSetting light_;
    CameraPreview* preview_;
    WhiteBarsView* whiteBars_;
    LightSlider* slider_;
    QLabel* pill_;
};

}  // namespace velto
