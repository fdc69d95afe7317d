#pragma once
// The selfie camera that the conversation page and the selfie pages open, shoot with, record
// with and close. It opens lazily through one shared open, reuses the camera for every picture
// and recording, shuts it while the app is in the background and opens it again on return, and
// counts itself once in the selfie frame's open cameras while it holds a camera.
#include "camera/src/camera_port.h"
#include "chat_ui/src/extensions/selfie_camera.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"

#include <QObject>
#include <memory>
#include <optional>

namespace velto {

class LiveSelfieCamera : public QObject, public SelfieCamera {
    Q_OBJECT
public:
    // In video mode the camera records with sound at the member's video quality.
    explicit LiveSelfieCamera(bool video = false, QObject* parent = nullptr);
    ~LiveSelfieCamera() override;

    // Completes when the camera is ready; every call while an open is under way or done shares it.
    QCoro::Task<> open();
    QCoro::Task<std::optional<QByteArray>> take() override;
    QCoro::Task<> startVideo() override;
    QCoro::Task<std::optional<QByteArray>> stopVideo() override;
    // Stops watching the app's lifecycle, then shuts the camera.
    QCoro::Task<> close() override;

    bool watching() const { return watch_.has_value(); }
    bool counted() const { return counted_; }
    const CameraController* controller() const { return controller_.get(); }

signals:
    // A recording stopped early and `stopVideo` gave what it kept; the camera's sentence.
    void stoppedEarly(const QString& sentence);

private:
    QCoro::Task<> openCamera();
    QCoro::Task<> runOpen(std::shared_ptr<Completion<>> opening);
    QCoro::Task<> shut();
    void lifecycleChanged(AppLifecycleState state);

    bool video_;
    std::unique_ptr<CameraController> controller_;
    std::shared_ptr<Completion<>> opening_;
    std::optional<AppLifecycle::ListenerHandle> watch_;
    bool counted_ = false;
};

// What start-up gives the conversation page: its camera makers and its data-saver test (true
// while the member's video quality or the attached-video size is at its saver value).
std::shared_ptr<SelfieCamera> makeSelfieCamera();
std::shared_ptr<SelfieCamera> makeSelfieVideoCamera();
bool selfieDataSaverOn();

}  // namespace velto
