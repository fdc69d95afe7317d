/*
 * Takes an edit from button press to outcome for the editor page. `run` takes a coroutine, marks
 * the page busy, and turns whatever the coroutine throws into the error text; `cancel` signals the
 * token that the action's FFmpeg runs were given and leaves it to `run` to finish up. The widgets
 * hold no state of their own: `redraw` fills them from the fields, so both build methods must have
 * run before it is called.
 */
#include "audio_editor/src/ui/audio_edit_runner.h"

#include "audio_editor/src/sound_wav.h"
#include "audio_editor/src/ui/audio_edit_page.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/friendly_error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

// Rethrows the stored exception to get its type back. The first handler that matches wins, so the
// two types with wording of their own stand before `std::exception`; something thrown that isn't a
// standard exception goes to the friendly text as a pointer.
QString soundFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CameraMediaException& media) {
        return media.message();
    } catch (const SoundWavException& wav) {
        return QString::fromUtf8(wav.what());
    } catch (const std::exception& other) {
        return friendlyError(other);
    } catch (...) {
        return friendlyError(std::current_exception());
    }
}

AudioEditRunner::AudioEditRunner(AudioEditPage& page) : page_(page) {}

AudioEditRunner::~AudioEditRunner() = default;

QWidget* AudioEditRunner::buildBusyRow(const Theme& theme, QWidget* parent) {
    const ColorScheme& s = theme.scheme;
    busyRow_ = new QWidget(parent);
    auto* busyColumn = new QVBoxLayout(busyRow_);
    busyColumn->setContentsMargins(0, 0, 0, 0);
    busyColumn->addWidget(new LinearProgress(std::nullopt, busyRow_));
    auto* busyLine = new QHBoxLayout;
    busyLabel_ = new QLabel(busyRow_);
    theme.text.bodyMedium.withColour(s.onSurface).applyTo(busyLabel_);
    busyLine->addWidget(busyLabel_, 1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), busyRow_);
    cancelButton_->setFlat(true);
    cancelButton_->setAccessibleName(QStringLiteral("Cancel"));
    theme.text.labelLarge.withColour(s.primary).applyTo(cancelButton_);
    QObject::connect(cancelButton_, &QPushButton::clicked, &page_, [this] { cancel(); });
    busyLine->addWidget(cancelButton_);
    busyColumn->addLayout(busyLine);
    return busyRow_;
}

QLabel* AudioEditRunner::buildErrorLine(const Theme& theme, QWidget* parent) {
    errorLine_ = new QLabel(parent);
    errorLine_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.scheme.error).applyTo(errorLine_);
    return errorLine_;
}

void AudioEditRunner::run(const QString& label, std::function<QCoro::Task<>()> action) {
    // A refused call is silent: no error text and no queue, so the action is simply dropped.
    if (busy_ || !page_.isReady()) return;
    page_.pausePreview();
    cancelling_ = false;
    busy_ = label;
    error_.reset();
    cancel_ = std::make_shared<FFmpegCancel>();
    page_.redraw();
    AudioEditPage* page = &page_;
    // `held` is a second share in the cancel token, so the token lives at least as long as this
    // closure.
    startOwnedTask(page, QStringLiteral("audio edit"), [this, page, action = std::move(action), held = cancel_]() -> QCoro::Task<> {
        auto acting = attempt([&] { return guarded(page, action()); });
        if (const Attempt<> acted = co_await acting; !acted) {
            // After Cancel the failure is worded as a cancel whatever its type, since a stopped
            // run also ends in an exception. An action that completes despite Cancel leaves no
            // error text.
            error_ = cancelling_ ? QStringLiteral("Cancelled. Nothing was changed.") : soundFailureText(acted.failure());
        }
        // Busy ends before the redraw so that the buttons come back, and closing comes last, when
        // the action is over and its outcome is stored.
        busy_.reset();
        page->redraw();
        if (closeWith_) Navigator::close(page, *closeWith_);
    });
}

void AudioEditRunner::cancel() {
    if (!busy_ || cancelling_) return;
    // Set before the token is signalled, so the failure that follows is already read as a cancel.
    // `run` creates the token whenever it sets `busy_`, so it exists here.
    cancelling_ = true;
    page_.redraw();
    cancel_->cancel();
}

void AudioEditRunner::redraw() {
    busyRow_->setVisible(busy_.has_value());
    busyLabel_->setText(cancelling_ ? QStringLiteral("Cancelling…") : busy_.value_or(QString()));
    cancelButton_->setEnabled(!cancelling_);
    errorLine_->setVisible(error_.has_value());
    errorLine_->setText(error_.value_or(QString()));
}

}  // namespace velto
