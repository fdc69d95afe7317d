#pragma once
// The page that records one sound from the microphone and hands back its file: the time, the
// status, the level, and Pause or Resume, Stop and Cancel. It records in file mode (no live
// words). recordAudio opens it through the route registry and answers the file, or none when
// the member cancelled or recording failed.
#include "sound_recorder/src/audio_recorder.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

class LevelBar;
class MicRecording;
class PageFrame;
class VeltoButton;
class VeltoIcon;
struct Theme;

namespace soundPages {
inline const QString recordAudio = QStringLiteral("record audio");
}  // namespace soundPages

// Puts the record page into the route registry.
void registerSoundPages();
// Pushes the record page and answers the path of the recording, or none.
QCoro::Task<std::optional<QString>> recordAudio(const QWidget* context);
// A new file in the temporary folder's "camera" folder: audio_<milliseconds>.m4a.
QString newRecordingPath();
// 00:00, 04:07; from an hour on 1:02:05.
QString recordingTime(std::chrono::milliseconds elapsed);

class AudioRecordPage : public QWidget {
    Q_OBJECT
public:
    enum class Status { starting, recording, paused, saving, failed };

    explicit AudioRecordPage(QWidget* parent = nullptr);
    ~AudioRecordPage() override;

    static RecorderConfig config();

    Status status() const;
    std::chrono::milliseconds elapsed() const { return elapsed_; }

private:
    void addTimeRow(QVBoxLayout* column, const Theme& theme);
    QWidget* buildButtons(const Theme& theme);
    void connectButtons();
    static QCoro::Task<> begin(QPointer<AudioRecordPage> page, std::shared_ptr<MicRecording> mic);
    static QCoro::Task<> finish(QPointer<AudioRecordPage> page, std::shared_ptr<MicRecording> mic);
    void pauseOrResume();
    void tick();
    void fail(const QString& sentence);
    void redraw();

    std::shared_ptr<MicRecording> mic_;
    PageFrame* frame_;
    QWidget* content_;
    QLabel* error_;
    VeltoIcon* microphone_;
    QWidget* dot_;
    QLabel* time_;
    QLabel* status_;
    LevelBar* level_;
    VeltoButton* pause_;
    QPushButton* stop_;
    QPushButton* cancel_;
    Timer timer_;
    std::optional<Timestamp> startedAt_;
    std::optional<Timestamp> pausedAt_;
    std::chrono::microseconds pausedTotal_{0};
    std::chrono::milliseconds elapsed_{0};
    bool saving_ = false;
    bool failed_ = false;
    bool switching_ = false;  // a pause or resume is on its way
};

}  // namespace velto
