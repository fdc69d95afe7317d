#pragma once
// A received selfie video, played only while the member's own camera records their reaction.
// Until the camera records the page says it is starting, and when it cannot record it asks for
// the camera instead of showing the video. The reaction stops by itself after a minute; STOP,
// "Close" or Escape end the page with the reaction recorded, or with nothing.
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit_core/src/timers.h"

#include <QByteArray>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class ReactionStopButton;
class SelfieCamera;

// The two notices of the reaction pages, in place of the received media.
QWidget* reactionCameraStarting(QWidget* parent);
QWidget* reactionCameraNeeded(std::function<void()> tryAgain, std::function<void()> close, QWidget* parent);
// "selfie-video-<ms since the epoch>.mp4".
QString reactionName();
// The front camera of a reaction page, recording with sound; when a recording stops early the
// page's banner gives the camera's sentence (the reaction keeps what was written).
std::shared_ptr<SelfieCamera> reactionCamera(QWidget* page);
// Stops a recording nobody waits for any more (when `recording`) and closes the camera, failures
// ignored.
QCoro::Task<> dropReactionCamera(std::shared_ptr<SelfieCamera> camera, bool recording);
// How a reaction page ends: the recording under way is stopped and is the reaction (else the
// one kept before), `ended` is set, and the camera is closed, a failure to close only logged
// under `what`. Answers the reaction; throws OwnerGone when `page` went meanwhile.
QCoro::Task<std::optional<QByteArray>> endReaction(const QObject* page, SelfieCamera& camera, bool& recording,
                                                   bool& ended, std::optional<QByteArray> kept, QString what);
// Opens a reaction page full screen in the selfie frame and answers what it closes with.
// `makePage` builds the page each time the route is shown; a back attempt (a back key or
// gesture) runs `leave` on it, which ends the reaction as its own way out does.
QCoro::Task<std::optional<SelfieReaction>> showReactionPage(QWidget* context, QString routeName,
                                                            std::function<QWidget*()> makePage,
                                                            std::function<void(QWidget* page)> leave);

class SelfieVideoPage : public QWidget {
    Q_OBJECT
public:
    enum class CameraState { starting, on, off };
    static constexpr std::chrono::seconds limit{60};

    explicit SelfieVideoPage(QByteArray video, QWidget* parent = nullptr);
    ~SelfieVideoPage() override;

    // Opens the page over `context`; the reaction recorded, or none.
    static QCoro::Task<std::optional<SelfieReaction>> show(QWidget* context, QByteArray video);

    CameraState cameraState() const { return state_; }
    bool recording() const { return recording_; }
    bool kept() const { return kept_.has_value(); }
    // The file written for the player, empty until written.
    const QString& videoFile() const { return file_; }

    // STOP, "Close", Escape and a back attempt: ends the reaction once and leaves with it.
    void close();
    // Starts the reaction with a fresh camera (on opening and on "Try again").
    void startReaction();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> runStart(std::shared_ptr<SelfieCamera> camera);
    QCoro::Task<> limitReached();
    QCoro::Task<> runClose();
    QCoro::Task<std::optional<QString>> load();
    void redraw();

    QByteArray video_;
    QString file_;
    std::shared_ptr<SelfieCamera> camera_;
    bool recording_ = false;
    bool closing_ = false;
    bool ended_ = false;  // the camera was stopped and closed by closing
    std::optional<QByteArray> kept_;
    CameraState state_ = CameraState::starting;
    Timer limit_;
    std::optional<CameraState> drawnState_;
    QSize sizedFor_;  // the page's size when the player was made
    QVBoxLayout* column_;
    QWidget* media_ = nullptr;
    QWidget* note_ = nullptr;
    ReactionStopButton* stop_ = nullptr;
    bool stopRecorded_ = false;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SelfieReaction)
