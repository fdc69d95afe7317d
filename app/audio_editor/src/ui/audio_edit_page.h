#pragma once
// The audio editor: a page that edits one sound file with a zoomable waveform, an overview,
// play and pause with the output settings heard live, undo and redo, and the Edit, Effects and
// "Volume, speed and pitch" cards. Every edit is rendered at once by FFmpeg into a new WAV in a
// work folder of the recording's own; the page walks those files for undo and redo and keeps a
// draft, so leaving and opening the same recording again resumes the work. Done writes AAC.
#include "audio_editor/src/audio_edit_rules.h"
#include "audio_editor/src/sound_history.h"
#include "audio_editor/src/sound_preview.h"
#include "audio_editor/src/sound_steps.h"
#include "audio_editor/src/sound_wav.h"
#include "audio_editor/src/ui/audio_edit_runner.h"
#include "platform/src/sound_engine.h"

#include <QMetaType>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace velto {

class AudioEditTools;
class AudioOutputCard;
class BarAction;
class LinearProgress;
class PageFrame;
class SoundOverview;
class SoundWaveform;
struct Theme;
class VeltoBarConfirm;

// Receives the path of a new sound made from a part of the one edited.
using KeepAsNew = std::function<QCoro::Task<>(QString path)>;

struct AudioEditSetup {
    QString path;
    KeepAsNew keepAsNew;
    std::optional<QString> name;
};

namespace audioEditPages {
inline const QString audioEdit = QStringLiteral("audio edit");
}  // namespace audioEditPages

// Puts the editor into the route registry, and removes the work folders that no draft uses
// any more (left by a run that ended before its page did, or by a recording deleted since).
void registerAudioEditPages();
QCoro::Task<> removeUnusedAudioEditWork();
// Pushes the editor; the saved file's path after Done with changes, the given path after Done
// without, none when the page is left another way.
QCoro::Task<std::optional<QString>> editAudioRecording(const QWidget* context, QString path, KeepAsNew keepAsNew = {},
                                                       std::optional<QString> name = std::nullopt);

// How a step renders and where it leaves the page: the layout (else the sound's own), the play
// line, the second input and the selection after it.
struct StepOptions {
    std::optional<QString> layout{};
    std::optional<qint64> moveTo{};
    std::optional<QString> other{};
    std::optional<MsRange> select{};
};

class AudioEditPage : public QWidget {
    Q_OBJECT
public:
    explicit AudioEditPage(AudioEditSetup setup, SoundEngine& engine = SoundEngine::instance(), QWidget* parent = nullptr);
    ~AudioEditPage() override;

    // What the cards and tests read.
    const AudioEditSetup& setup() const { return setup_; }
    bool isReady() const { return wav_.has_value(); }
    bool isBusy() const { return runner_.busy(); }
    bool isPlaying() const { return preview_.playing(); }
    qint64 length() const { return wav_ ? wav_->lengthMs : 0; }
    int channels() const { return wav_ ? wav_->channels : 0; }
    MsRange view() const { return view_; }
    std::optional<MsRange> selection() const { return selection_; }
    qint64 playLine() const { return playLine_; }
    const QStringList& history() const { return work_.states(); }
    int currentIndex() const { return work_.current(); }
    QString currentWav() const { return work_.currentWav(); }
    std::optional<QString> clip() const { return work_.clip(); }
    std::optional<QString> errorText() const { return runner_.error(); }
    QString workFolder() const { return work_.folder(); }
    // The states' files, for the tools that write a clip.
    SoundHistory& work() { return work_; }
    const OutputSettings& output() const { return output_; }
    SoundEngine& engine() const { return preview_.engine(); }
    std::optional<SoundEngine::Handle> voice() const { return preview_.voice(); }
    SoundWaveform* waveform() const { return waveform_; }
    SoundOverview* overview() const { return overview_; }

    // One action at a time: the busy row with Cancel shows while it runs, and its failure
    // becomes the error text. Nothing starts while another runs or before the sound shows.
    void run(const QString& label, std::function<QCoro::Task<>()> action) { runner_.run(label, std::move(action)); }
    // Renders the piece list into a new state of the history, as an action under `label`.
    void step(const QString& label, SoundPieces pieces, StepOptions options = {});
    // The same inside an action already running.
    QCoro::Task<> renderStep(SoundPieces pieces, StepOptions options);
    // Throws the free-space sentence when the work folder's disk has less room than two copies
    // of the current sound, before a step writes its new state.
    void ensureRoom() const;
    // The bytes free on the disk of `folder`; tests replace it.
    static inline std::function<qint64(const QString& folder)> freeBytes;
    void keepDraft();
    void setSelection(std::optional<MsRange> selection);
    void setView(MsRange view);
    void moveTo(qint64 ms);
    void zoom(double factor);
    void undo();
    void redo();
    void done();

    // The preview.
    void playPause();
    void pausePreview();
    void applyAll();
    void applyPitch();
    void setOutput(OutputSettings output);
    bool changed() const;

    void redraw();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> open();
    QCoro::Task<> show(QString path);
    QCoro::Task<> finish();
    void tick();
    void buildContent();
    // Play, the times and the zoom and select buttons under the overview.
    QHBoxLayout* buildTransport(const Theme& theme);

    AudioEditSetup setup_;
    SoundPreview preview_;
    SoundHistory work_;
    std::optional<SoundWav> wav_;
    MsRange view_{0, 1};
    std::optional<MsRange> selection_;
    qint64 playLine_ = 0;
    OutputSettings output_;
    AudioEditRunner runner_{*this};
    bool opened_ = false;  // opening finished, well or not

    PageFrame* frame_ = nullptr;
    BarAction* undo_ = nullptr;
    BarAction* redo_ = nullptr;
    VeltoBarConfirm* done_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QLabel* openError_ = nullptr;
    QWidget* content_ = nullptr;
    SoundWaveform* waveform_ = nullptr;
    SoundOverview* overview_ = nullptr;
    QToolButton* play_ = nullptr;
    QLabel* timeLine_ = nullptr;
    QLabel* selectionLine_ = nullptr;
    QToolButton* selectButton_ = nullptr;
    AudioEditTools* tools_ = nullptr;
    AudioOutputCard* outputCard_ = nullptr;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::AudioEditSetup)
