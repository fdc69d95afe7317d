/*
 * Runs a short microphone test as one coroutine that moves step_ from recording through
 * transcribing to done, or to failed. Each change goes into a member first, and redraw then builds
 * the whole dialog frame again from the members, so no widget is updated in place. The coroutine
 * can outlive the widget: it holds the dialog by QPointer and looks at it again after each
 * co_await before touching a member. The destructor ends the recording and deletes the WAV.
 */
#include "transcriber/src/ui/transcriber_test_dialog.h"

#include "platform/src/app_folders.h"
#include "sound_recorder/src/audio_recorder.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/whisper_transcriber.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString writing = QStringLiteral("The transcriber is writing it down…");

QLabel* label(const QString& text, const TextStyle& style, QWidget* parent, Qt::Alignment align = Qt::AlignHCenter) {
    auto* shown = new QLabel(text, parent);
    shown->setWordWrap(true);
    shown->setAlignment(align);
    style.applyTo(shown);
    return shown;
}

}  // namespace

QString TranscriberTestDialog::stepName(Step step) {
    switch (step) {
    case Step::recording: return QStringLiteral("_TestStep.recording");
    case Step::transcribing: return QStringLiteral("_TestStep.transcribing");
    case Step::done: return QStringLiteral("_TestStep.done");
    case Step::failed: return QStringLiteral("_TestStep.failed");
    }
    return {};
}

// The layout has to exist before redraw, which adds the first frame to it. That frame is built
// before the task starts, so the recording step is already drawn when run begins to change the
// members.
TranscriberTestDialog::TranscriberTestDialog(WhisperTranscriber& transcriber, QWidget* parent)
    : QWidget(parent), transcriber_(transcriber), recorder_(AudioRecorder::create()) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    redraw();
    startTask(QStringLiteral("transcriber test"), run(this));
}

// The recorder is let go before the file is removed, so that it is not still writing there.
// testFile_ stays empty until the microphone is allowed; before that there is nothing to remove.
TranscriberTestDialog::~TranscriberTestDialog() {
    recorder_->dispose();
    if (!testFile_.isEmpty()) QFile::remove(testFile_);
}

QCoro::Task<> TranscriberTestDialog::run(QPointer<TranscriberTestDialog> dialog) {
    // Taken while the dialog surely exists. The dialog only refers to the transcriber, so this
    // reference does not hang on the dialog's life.
    WhisperTranscriber& transcriber = dialog->transcriber_;
    try {
        const bool allowed = co_await dialog->recorder_->hasPermission();
        if (!dialog) co_return;
        if (!allowed) {
            dialog->fail(QStringLiteral("This app needs the microphone. Allow it in this device's settings, then try again."));
            co_return;
        }
        // Set before start, so that closing the dialog while the recorder is still starting
        // removes the file too. The millisecond stamp keeps the names of successive tests apart.
        dialog->testFile_ = QDir(AppFolders::temporary())
                                .filePath(QStringLiteral("whisper_test_%1.wav").arg(Clock::nowUtc().millis()));
        RecorderConfig config;
        config.encoder = RecorderConfig::Encoder::wav;
        config.sampleRate = 16000;
        config.channels = 1;
        co_await dialog->recorder_->start(config, dialog->testFile_);
        if (!dialog) co_return;
        // Counted on the project clock; a dialog closed meanwhile ends the test within a second.
        while (dialog->secondsLeft_ > 0) {
            co_await delay(std::chrono::seconds(1));
            if (!dialog) co_return;
            --dialog->secondsLeft_;
            // The last round draws 0 seconds left and a full bar, before the recorder is stopped.
            dialog->redraw();
        }
        std::optional<QString> recorded = co_await dialog->recorder_->stop();
        if (!dialog) co_return;
        QString file = recorded.value_or(dialog->testFile_);
        if (file.startsWith(QStringLiteral("file://"))) file = QUrl(file).toLocalFile();
        dialog->step_ = Step::transcribing;
        dialog->redraw();
        // The time covers all of transcribe: its readiness check, the FFmpeg copy and the run
        // itself.
        const qint64 began = Clock::nowUtc().micros();
        // Named first: g++ 12 destroys a temporary inside a co_await twice.
        WhisperTranscriber::Progress shown = [dialog](int percent) {
            // The transcription goes on after the dialog is closed, so progress can still arrive
            // here; the captured QPointer is null by then.
            if (!dialog) return;
            dialog->percent_ = percent;
            dialog->redraw();
        };
        auto transcribing = transcriber.transcribe(file, shown);
        const QString text = co_await transcribing;
        if (!dialog) co_return;
        // Microseconds to seconds: 2,340,000 becomes 2.34, which redraw shows as "2.3 s".
        dialog->took_ = (Clock::nowUtc().micros() - began) / 1e6;
        // Empty text is a finished test and not a failure; redraw then says that nothing could be
        // made out.
        dialog->heard_ = text.trimmed();
        dialog->step_ = Step::done;
        dialog->redraw();
    } catch (const std::exception& error) {
        // Errors from the recorder and the transcriber both end here. With the dialog gone there
        // is nowhere to show them, and they are dropped.
        if (dialog) dialog->fail(QStringLiteral("The transcriber could not run: ") + QString::fromUtf8(error.what()));
    }
}

void TranscriberTestDialog::fail(const QString& text) {
    failure_ = text;
    step_ = Step::failed;
    redraw();
}

// Safe to call at any step, since it reads only members; callers must set step_ and the values
// that step shows beforehand.
void TranscriberTestDialog::redraw() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    auto* content = new QWidget;
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
    DialogIcon icon;
    switch (step_) {
    case Step::recording: {
        icon = {.glyph = QStringLiteral("mic"), .colour = s.error};
        column->addWidget(label(QStringLiteral("Say something now… %1").arg(secondsLeft_),
                                theme.text.titleLarge.withColour(s.onSurface), content));
        // The bar fills as the count falls: with 3 of 5 seconds left it stands at (5 - 3) / 5 =
        // 0.4. The cast keeps the division from being cut to a whole number.
        auto* bar = new LinearProgress(double(seconds - secondsLeft_) / seconds, content);
        bar->setColours(s.error, s.error.lighter(170));
        column->addWidget(bar);
        break;
    }
    case Step::transcribing: {
        icon = {.glyph = QStringLiteral("subtitles")};
        // percent_ is 0 until a report comes, so 0 means "not known": the text then carries no
        // number and the bar below gets no value. At 45 they show "45%" and 0.45.
        column->addWidget(label(percent_ > 0 ? writing + QStringLiteral(" %1%").arg(percent_) : writing,
                                theme.text.bodyLarge.withColour(s.onSurface), content));
        column->addWidget(new LinearProgress(percent_ > 0 ? std::optional(percent_ / 100.0) : std::nullopt, content));
        break;
    }
    case Step::done: {
        icon = {.glyph = QStringLiteral("check_circle")};
        column->addWidget(label(QStringLiteral("The transcriber heard:"), theme.text.titleSmall.withColour(s.onSurface),
                                content, Qt::AlignLeft));
        QLabel* words = label(heard_.isEmpty() ? QStringLiteral("(nothing it could make out)") : heard_,
                              theme.text.bodyLarge.withColour(s.onSurface), content, Qt::AlignLeft);
        words->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(words);
        column->addWidget(label(QStringLiteral("It took %1 s for %2 s of sound. The transcriber is working.")
                                    .arg(took_, 0, 'f', 1)
                                    .arg(seconds),
                                theme.text.bodySmall.withColour(theme.mutedText()), content, Qt::AlignLeft));
        break;
    }
    case Step::failed:
        icon = {.glyph = QStringLiteral("error_outline"), .colour = s.error};
        column->addWidget(label(failure_.isEmpty() ? QStringLiteral("Something went wrong.") : failure_,
                                theme.text.bodyMedium.withColour(s.error), content, Qt::AlignLeft));
        break;
    }
    const bool running = step_ == Step::recording || step_ == Step::transcribing;
    auto* frame = new VeltoDialogFrame({.icon = icon,
                                        .title = QStringLiteral("Test the transcriber"),
                                        .content = content,
                                        .actions = {DialogAction{.label = running ? QStringLiteral("Cancel") : QStringLiteral("Close"),
                                                                 .onPressed = [](QWidget* button) { Navigator::close(button); }}}},
                                       this);
    // There is no old frame on the first call. Later ones are deleted only once control is back in
    // the event loop, so a frame that is still handling an event is not destroyed under it.
    if (frame_) {
        layout_->removeWidget(frame_);
        frame_->deleteLater();
    }
    frame_ = frame;
    layout_->addWidget(frame_);
}

}  // namespace velto
