#pragma once
// The transcriber card's test: five seconds from the microphone into a WAV, written down by
// the transcriber, with what it heard and how long that took. Closing it at any step stops
// the recorder and removes the test file; a transcription still running finishes unseen.
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace velto {

class AudioRecorder;
class LinearProgress;
class WhisperTranscriber;

class TranscriberTestDialog : public QWidget {
    Q_OBJECT
public:
    enum class Step { recording, transcribing, done, failed };
    static constexpr int seconds = 5;

    TranscriberTestDialog(WhisperTranscriber& transcriber, QWidget* parent = nullptr);
    ~TranscriberTestDialog() override;

    Step step() const { return step_; }
    QString testFile() const { return testFile_; }
    // "_TestStep.recording".
    static QString stepName(Step step);

private:
    static QCoro::Task<> run(QPointer<TranscriberTestDialog> dialog);
    void fail(const QString& text);
    void redraw();

    WhisperTranscriber& transcriber_;
    std::unique_ptr<AudioRecorder> recorder_;
    Step step_ = Step::recording;
    int secondsLeft_ = seconds;
    int percent_ = 0;
    QString heard_;
    QString failure_;
    double took_ = 0;
    QString testFile_;
    QVBoxLayout* layout_;
    QWidget* frame_ = nullptr;
};

}  // namespace velto
