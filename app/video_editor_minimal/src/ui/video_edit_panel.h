#pragma once
// The simple video editor's panel under the picture: the trim range with its times, the tools
// (words, song, captions, mirror, rotate, crop), the captions and transcription rows, the
// song's rows with its volume and the sound switches. It shows the page's edit and reports
// what the member presses; the page changes the edit and keeps the draft.
#include "video_editor_minimal/src/video_edit.h"

#include <QWidget>
#include <functional>
#include <map>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace velto {

class LinearProgress;
class RangeSlider;
class ToggleSwitch;
struct TextStyle;

class VideoEditPanel : public QWidget {
    Q_OBJECT
public:
    // What the page is doing besides its edit.
    struct PanelState {
        bool busy = false;
        bool transcribing = false;
        int progress = 0;      // of the transcription, in percent
        bool captions = false;  // start-up gave a transcriber
        int nameRoom = 40;      // the width the song's name may take
    };

    explicit VideoEditPanel(QWidget* parent);

    void showEdit(const VideoEdit& edit, const PanelState& state);
    RangeSlider* trimSlider() const { return trim_; }
    // The line that tells the transcription's progress, announced to screen readers as it moves.
    QLabel* transcribingText() const { return transcribingText_; }

signals:
    void trimMoved(double start, double end);
    void trimReleased();
    void addWordsPressed();
    void songPressed();
    void captionsPressed();
    void mirrorPressed();
    void rotatePressed();
    void cropPressed();
    void noCaptionsPressed();
    void removeSongPressed();
    void songVolumeMoved(double volume);
    void songVolumeReleased();
    void keepSoundToggled(bool on);
    void muteToggled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A framed tool that sends `pressed` when tapped.
    QToolButton* tool(const QString& icon, void (VideoEditPanel::*pressed)());
    void buildCaptionRows(const TextStyle& body, QVBoxLayout* column);
    QWidget* buildSongRows(const TextStyle& body, const TextStyle& small);
    QWidget* switchRow(ToggleSwitch*& toggle, std::function<void(bool)> onToggle, QLabel*& label, QWidget* parent);

    QLabel* trimTimes_ = nullptr;
    RangeSlider* trim_ = nullptr;
    QToolButton* addText_ = nullptr;
    QToolButton* songTool_ = nullptr;
    QToolButton* captionsTool_ = nullptr;
    QToolButton* mirrorTool_ = nullptr;
    QToolButton* rotateTool_ = nullptr;
    QToolButton* cropTool_ = nullptr;
    QWidget* spokenRow_ = nullptr;
    QLabel* spokenText_ = nullptr;
    QToolButton* noCaptions_ = nullptr;
    QWidget* transcribingRow_ = nullptr;
    QLabel* transcribingText_ = nullptr;
    LinearProgress* transcribingBar_ = nullptr;
    QLabel* wordsHint_ = nullptr;
    QWidget* songRows_ = nullptr;
    QLabel* songName_ = nullptr;
    QToolButton* removeSong_ = nullptr;
    QSlider* volume_ = nullptr;
    QWidget* keepSoundRow_ = nullptr;
    ToggleSwitch* keepSound_ = nullptr;
    QLabel* keepSoundLabel_ = nullptr;
    ToggleSwitch* mute_ = nullptr;
    QLabel* muteLabel_ = nullptr;
    std::map<QObject*, ToggleSwitch*> switchLabels_;
};

// The labels of the mirror and rotate tools for the current values.
QString mirrorToolLabel(VideoEdit::Mirror mirror);
QString rotateToolLabel(int turns);

}  // namespace velto
