#pragma once
// The video note of the chat: after a one-second count the front camera records with sound
// until STOP or the time limit of the member's video quality, then the page asks whether to
// send the note, record it again or discard it. Answering a received note plays that note
// first. The page cannot be left while it records: an attempt to leave stops the recording
// and asks.
#include "media/src/timed_words.h"
#include "selfie/src/video_quality.h"
#include "toolkit_core/src/timers.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QStackedLayout;
class QVBoxLayout;

namespace velto {

template <typename T>
class Completion;

class VideoMessagePage : public QWidget {
    Q_OBJECT
public:
    enum class Step { counting, recording, watching };

    VideoMessagePage(std::optional<QByteArray> answered, std::optional<QList<TimedWords>> captions,
                     QWidget* parent = nullptr);
    ~VideoMessagePage() override;

    // Opens the page over `context`; the recorded MP4's bytes when the member sends it, else none.
    static QCoro::Task<std::optional<QByteArray>> record(QWidget* context, std::optional<QByteArray> answered,
                                                         std::optional<QList<TimedWords>> captions = std::nullopt);
    // The whole minutes of a recording at `quality` that fit in 45,000,000 bytes, within 1 and 10.
    static int limitMinutes(VideoQuality::Value quality);

    // What the page shows now, for tests and the gallery.
    Step step() const { return step_; }
    int count() const { return count_; }
    const std::optional<QString>& error() const { return error_; }
    std::optional<int> cameraId() const { return cameraId_; }
    bool replay() const { return replay_; }
    std::chrono::seconds elapsed() const { return elapsed_; }
    bool asking() const { return asking_; }

    // The member's moves, as the controls make them.
    void answer();
    void watchAgain();
    void toggleReplay();
    void stop();
    // Close: while recording it stops and asks instead.
    void leave();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<bool> openCamera();
    QCoro::Task<> runOpen(std::shared_ptr<Completion<bool>> opening);
    void countDown();
    void tick();
    QCoro::Task<> start();
    QCoro::Task<> stopRecording();
    QCoro::Task<> ask(std::optional<QByteArray> bytes);
    QCoro::Task<std::optional<QString>> load();
    void setRecording(bool on);
    void redraw();
    void showPill();
    QWidget* watchingScreen();
    QWidget* cameraScreen();

    std::optional<QByteArray> answered_;
    std::optional<QList<TimedWords>> captions_;
    Step step_;
    int count_ = 1;
    std::optional<int> cameraId_;
    QSize previewSize_;
    std::shared_ptr<Completion<bool>> opening_;
    std::optional<QString> error_;
    bool stopping_ = false;
    bool replay_ = false;
    bool asking_ = false;
    bool recording_ = false;  // told to the camera and not yet stopped
    bool opened_ = false;
    bool framed_ = false;
    std::chrono::seconds elapsed_{0};
    Timer countTicker_;
    Timer recordingTicker_;
    Timer limit_;
    QString received_;
    std::optional<Step> drawn_;

    QStackedLayout* screens_;
    QWidget* shown_ = nullptr;
    QPointer<QWidget> pillRoom_;
    QPointer<QWidget> pill_;
};

}  // namespace velto
