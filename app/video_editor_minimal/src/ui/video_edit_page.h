#pragma once
// The simple video editor: one page on which the member trims a video, mirrors, turns and
// crops it, lays words over it, adds a song, removes its sound and has its spoken words burned
// in as captions. Every change is kept at once as the video's draft; "Done" makes the edited
// copy through the passes and answers its path (the same path when nothing changed), leaving
// answers none. Start-up gives it the transcriber; without one it offers no captions.
#include "media/src/timed_words.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/page_frame.h"
#include "video_editor_minimal/src/ui/video_edit_panel.h"
#include "video_editor_minimal/src/video_edit.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace velto {

class EditPreview;
enum class ShapeQuestion;
class LinearProgress;
class MediaPlayer;
class RangeSlider;
class VeltoBarConfirm;
class VideoScrubber;

// What the editor asks of the chunked transcriber.
struct VideoEditTranscriber {
    // Why transcription cannot run now, or none.
    std::function<QCoro::Task<std::optional<QString>>()> problem;
    // The whole recording with timing, reporting progress in percent.
    std::function<QCoro::Task<std::vector<TimedWords>>(QString path, std::function<void(int)> onProgress)>
        transcribeTimed;
};

class VideoEditPage : public PageFrame {
    Q_OBJECT
public:
    struct Hooks {
        std::optional<VideoEditTranscriber> transcriber;
        VELTO_HOOK_FIELDS(transcriber)
    };
    static inline Hooks hooks;

    explicit VideoEditPage(QString path, QWidget* parent = nullptr);
    ~VideoEditPage() override;

    const VideoEdit& edit() const { return edit_; }
    bool isBusy() const { return busy_; }
    bool isTranscribing() const { return transcribing_; }
    int progress() const { return progress_; }
    QString errorText() const { return error_; }
    MediaPlayer* player() const { return player_.get(); }
    MediaPlayer* songPlayer() const { return songPlayer_.get(); }
    EditPreview* preview() const { return preview_; }
    RangeSlider* trimSlider() const { return panelContent_->trimSlider(); }
    VideoScrubber* scrubber() const { return scrubber_; }

    // Play or pause, as a tap on the picture does.
    void togglePlay();

signals:
    // The transcription progress changed (also announced to screen readers).
    void progressChanged(int percent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> openVideo();
    QCoro::Task<> save();
    QCoro::Task<> transcribe();
    QCoro::Task<> addWords();
    QCoro::Task<> changeWords(int index);
    QCoro::Task<> pickSong();
    // The mirror or turn question; a changed shape drops the crop.
    QCoro::Task<> askShapeChange(ShapeQuestion question);
    QCoro::Task<> askCrop();
    QCoro::Task<> playSongFrom(qint64 position);

    QWidget* buildEditor(QWidget* parent);
    QWidget* buildPanel(QWidget* parent);
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    void tick();
    void trimMoved(double start, double end);
    void keepDraft();
    void setBusy(bool busy);
    void setError(std::optional<QString> text);
    void pauseAll();
    void stopSong();
    std::optional<QByteArray> wordsPicture() const;
    void rebuildBar();
    void redraw();

    QString path_;
    VideoEdit edit_;
    bool busy_ = false;
    bool transcribing_ = false;
    int progress_ = 0;
    QString error_;
    std::unique_ptr<MediaPlayer> player_;
    std::unique_ptr<MediaPlayer> songPlayer_;
    QString songOpened_;  // the file the song player has open

    QStackedWidget* states_ = nullptr;
    QLabel* openingError_ = nullptr;
    VeltoBarConfirm* confirm_ = nullptr;
    EditPreview* preview_ = nullptr;
    VideoScrubber* scrubber_ = nullptr;
    LinearProgress* saving_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QScrollArea* panel_ = nullptr;
    VideoEditPanel* panelContent_ = nullptr;
};

// Opens the editor on the video file; the edited copy's path, the same path when "Done" found
// nothing changed, or none when the page was left.
QCoro::Task<std::optional<QString>> editVideo(QWidget* context, QString path);

}  // namespace velto
