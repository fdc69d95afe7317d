#pragma once
// The media editor page: one project of a video, sounds and photos on a timeline, opened on one
// file. Files come in by probe (a video takes the video's place with its own sound, sounds are
// appended), from the file dialog or from a link. Every change is kept as the "media_editor"
// draft, except in the middle of a drag; Save names the MP4, runs the export over a busy layer
// with Stop, and closes the page with the written file.
#include "toolkit_core/src/hooks.h"
#include "ui/src/page_frame.h"
#include "video_editor_advanced/src/edit_playback.h"
#include "video_editor_advanced/src/edit_project.h"
#include "video_editor_advanced/src/media_edit_draft.h"
#include "video_editor_advanced/src/media_export.h"
#include "video_editor_advanced/src/ui/media_edit_session.h"
#include "video_editor_advanced/src/ui/media_intake.h"
#include "video_editor_advanced/src/ui/track_editing.h"

#include <QByteArray>

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QScrollArea;
class QToolButton;

namespace velto {

class EditBusyLayer;
class EditTimeline;
class EditTransport;
class EditZoomRow;
class MediaPlayer;
class MediaEditPreview;
class SelectionBar;
struct Theme;

class MediaEditPage : public PageFrame, private MediaEditSession {
    Q_OBJECT
public:
    static inline const QString draftKind = MediaEditDraft::kind;
    static inline const QString draftKey = MediaEditDraft::key;

    // The suite's own editors, filled at start-up; a track whose editor is missing offers none.
    struct Hooks {
        // The photo editor: the edited picture's bytes, or none.
        std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, QByteArray bytes)> editPhoto;
        // The audio editor: the edited sound's path, or none.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString path)> editAudioRecording;
        // The simple video editor: the edited video's path, the same path when unchanged, or none.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString path)> editVideo;
        VELTO_HOOK_FIELDS(editPhoto, editAudioRecording, editVideo)
    };
    static inline Hooks hooks;

    explicit MediaEditPage(QString path, QWidget* parent = nullptr);
    ~MediaEditPage() override;

    const EditProject& project() const { return project_; }
    std::optional<QString> busyText() const override { return busy_; }
    std::optional<double> progress() const { return progress_; }
    bool hasUnsavedWork() const { return unsaved_; }
    double playhead() const { return playback_.playhead(); }
    std::optional<int> selectedTrack() const { return selected_; }
    std::optional<size_t> selectedCut() const { return selectedCut_; }
    EditTimeline* timeline() const { return timeline_; }
    MediaPlayer* videoPlayer() const { return videoPlayer_.get(); }
    MediaEditPreview* preview() const { return preview_; }
    bool cropping() const { return cropping_; }
    const EditCrop& cropEdit() const { return cropEdit_; }

    // A request to leave: at once without unsaved work; else the question, unless busy.
    void leave();

    // Minutes, ":", seconds with one decimal padded to four characters; below 0 counts as 0.
    static QString time(double seconds);
    static bool isImage(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> open(QString path);
    void toggleCrop();
    QCoro::Task<bool> save();
    QCoro::Task<> confirmLeave();
    QCoro::Task<> newProject();
    QCoro::Task<> loadVideo(EditTrack track) override;
    void dropVideo() override;
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    void change(const std::function<void()>& apply) override;
    void select(int trackId) override;
    void markUnsaved() override;
    void keepDraft();
    void hold();
    void release();
    void say(const QString& text) override;
    void setBusy(std::optional<QString> text, std::optional<double> progress = std::nullopt) override;
    void addTrim();
    void removeSelected();

    void buildPreview(QWidget* parent);
    // Without a parent: the scroll area takes it.
    void buildTimeline();
    void buildEmpty(const Theme& theme, QWidget* parent);
    QWidget* buildTools(QWidget* parent);
    QWidget* buildSelection(QWidget* parent);
    void rebuildBar();
    void redraw() override;

    EditProject project_;
    EditPlayback playback_{project_};
    MediaIntake intake_{this, *this, project_, playback_};
    TrackEditing tracks_{this, *this, project_, playback_};
    MediaEditDraft draft_;
    std::optional<int> selected_;
    std::optional<size_t> selectedCut_;
    std::optional<QString> busy_;
    std::optional<double> progress_;
    std::shared_ptr<MediaExport> export_;
    bool unsaved_ = false;
    std::unique_ptr<MediaPlayer> videoPlayer_;
    bool barOffersNew_ = false;  // the app bar was built with "New project"

    MediaEditPreview* preview_ = nullptr;
    EditTransport* transport_ = nullptr;
    EditZoomRow* zoomRow_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    EditTimeline* timeline_ = nullptr;
    SelectionBar* selectionBar_ = nullptr;
    QToolButton* cropTool_ = nullptr;
    QToolButton* trimTool_ = nullptr;
    bool cropping_ = false;
    EditCrop cropEdit_;
    EditBusyLayer* busyLayer_ = nullptr;
};

// Opens the media editor on the file; the saved video's path, or none when it was left.
QCoro::Task<std::optional<QString>> editVideoAdvanced(QWidget* context, QString path);

}  // namespace velto
