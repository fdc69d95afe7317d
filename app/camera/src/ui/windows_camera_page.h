#pragma once
// The full-screen camera of the desktop build: the live picture of one of the computer's
// cameras, one photo or one video, the file moved into the temporary camera folder and handed
// back. The home screen's Camera place and the chat's attach flow open it (captureWithCamera).
// It also lights the member's face with the screen around the picture.
#include "camera/src/selfie_light.h"
#include "camera/src/ui/camera_opening.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QMetaType>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace velto {

class CameraLiveView;
class CameraShutter;
class Preferences;

struct CapturedFile {
    QString path;
    QString mimeType;  // "image/jpeg" or "video/mp4"
};

// "00:42", "59:59", then "1:00:00".
QString cameraClock(std::chrono::milliseconds elapsed);

class WindowsCameraPage : public QWidget {
    Q_OBJECT
public:
    WindowsCameraPage(bool video, std::optional<std::chrono::milliseconds> maxDuration, Preferences& preferences,
                      QWidget* parent = nullptr);
    ~WindowsCameraPage() override;

    // What the page shows now, for tests and the gallery.
    bool noCamera() const { return opening_->noCamera(); }
    const std::optional<QString>& openError() const { return opening_->openError(); }
    std::optional<int> cameraId() const { return opening_->cameraId(); }
    bool recording() const { return recording_; }
    bool videoMode() const { return video_; }
    const LightSetting& light() const { return light_; }
    QString clockText() const;

    // The member's moves, as the controls make them.
    void leave();
    void shutterTapped();
    void switchCamera();
    void setMode(bool video);
    void toggleLight();
    void setLightLevel(double level);
    void setLightTone(double tone);
    void lookAgain();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openCamera(bool lookAgain = false);
    void takePhoto();
    void startRecording();
    void stopRecording(bool discard = false);
    void askStop();
    void rememberLight();
    void saveLight();
    void loadLight();
    void redraw();
    QWidget* notice(const QString& icon, const QString& title, const QString& text, bool privacyButton, bool lookAgain);
    void showPicture(QWidget* shown);

    Preferences& preferences_;
    std::optional<std::chrono::milliseconds> maxDuration_;
    CameraOpening* opening_;
    bool video_;
    bool recording_ = false;
    bool stopping_ = false;
    std::optional<Timestamp> startedAt_;
    bool taking_ = false;
    bool questionOpen_ = false;
    QPointer<QWidget> question_;  // the stop question while it is up
    bool opened_ = false;
    bool framed_ = false;  // counted in the selfie frame's open cameras
    Timer clockTicker_;
    Timer lengthTimer_;
    LightSetting light_{0, 0.5, 0};
    Timer lightSave_;

    QToolButton* close_;
    QLabel* title_;
    QToolButton* lightButton_;
    QToolButton* switch_;
    QWidget* pictureArea_;
    QStackedLayout* pictureStack_;
    QWidget* shownPart_ = nullptr;
    CameraLiveView* live_ = nullptr;
    QWidget* bottomBar_;
    QToolButton* photoMode_;
    QToolButton* videoMode_;
    CameraShutter* shutter_;
};

// Opens the camera page and completes with the captured file, or none when it closed without.
QCoro::Task<std::optional<CapturedFile>> captureWithCamera(QWidget* context, bool video = false,
                                                           std::optional<std::chrono::milliseconds> maxDuration = std::nullopt);

}  // namespace velto

Q_DECLARE_METATYPE(velto::CapturedFile)
