/*
 * Runs the recording page from opening to answer. recordAudio() pushes the page and waits; the
 * page starts its recording at once through begin(), and Stop leads through finish() to a close
 * that carries the path back. The state lives in a few members (startedAt_, pausedAt_, saving_,
 * switching_, failed_), from which status() and redraw() derive what is shown, so a change to them
 * is followed by redraw(). The coroutines hold the recording by shared_ptr and the page by
 * QPointer, because the page may be closed during any wait.
 */
#include "sound_recorder/src/ui/record_audio_page.h"

#include "ffmpeg/src/ffmpeg_operations.h"
#include "platform/src/app_folders.h"
#include "sound_recorder/src/mic_recording.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The loudness as a red bar: (level + 60) ÷ 60 of its width, 0 while paused.
class LevelBar : public QWidget {
public:
    LevelBar(QColor colour, QColor track, QWidget* parent) : QWidget(parent), colour_(colour), track_(track) {
        setFixedSize(220, 8);
    }
    void setShare(double share) {
        // Levels can fall outside the -60 to 0 range: -90 would give a share of -0.5, which
        // becomes 0.
        share_ = std::clamp(share, 0.0, 1.0);
        update();
    }
    double share() const { return share_; }

protected:
    void paintEvent(QPaintEvent*) override {
        FillPainter painter(this, track_);
        painter.drawRoundedRect(rect(), 4, 4);
        painter.setBrush(colour_);
        painter.drawRoundedRect(QRectF(0, 0, width() * share_, height()), 4, 4);
    }

private:
    QColor colour_;
    QColor track_;
    double share_ = 0;
};

namespace {

const QString title = QStringLiteral("Record audio");
const QString noMicrophone = QStringLiteral("Recording needs the microphone. Allow it in the phone's settings for Velto.");

}  // namespace

// recordAudio() opens the page by this route name, so the registration has to come before the
// first push.
void registerSoundPages() {
    RouteRegistry::add(soundPages::recordAudio, [](const RouteSettings&, QWidget* parent) {
        return new AudioRecordPage(parent);
    });
}

QCoro::Task<std::optional<QString>> recordAudio(const QWidget* context) {
    auto pushing = RouteRegistry::push(Navigator::of(context), soundPages::recordAudio);
    const std::optional<QVariant> answer = co_await pushing;
    // Closing without an answer and answering an empty path both count as no recording.
    if (!answer || answer->toString().isEmpty()) co_return std::nullopt;
    co_return answer->toString();
}

// Creates the folder if needed, but not the file. Callers should use the path that stop() answers
// instead of this one, since the recorder may keep a WAV elsewhere when the encode fails.
QString newRecordingPath() {
    const QString folder = QDir(AppFolders::temporary()).filePath(QStringLiteral("camera"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("audio_%1.m4a").arg(Clock::nowUtc().millis()));
}

// Rounds down to whole seconds and shows hours only from one hour on: 65000 ms gives "01:05",
// 3725000 ms gives "1:02:05".
QString recordingTime(milliseconds elapsed) {
    const qint64 seconds = elapsed.count() / 1000;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600) return minutesAndSeconds;
    return QString::number(seconds / 3600) + u':' + minutesAndSeconds;
}

// AAC means that the recorder captures a WAV first and encodes it at stop, which is why the page
// needs a state for saving.
RecorderConfig AudioRecordPage::config() {
    RecorderConfig config;
    config.encoder = RecorderConfig::Encoder::aacLc;
    config.bitRate = 128000;
    config.sampleRate = 44100;
    config.channels = 1;
    return config;
}

// The recording is made without a transcript, so it runs in file mode and its level comes from the
// recorder's amplitude.
AudioRecordPage::AudioRecordPage(QWidget* parent) : QWidget(parent), mic_(MicRecording::make()) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(title, this);
    outer->addWidget(frame_);
    frame_->setTitleBar(new VeltoAppBar({.title = title}, frame_));
    frame_->setCentredVertically(true);
    const int inset = theme.metrics.spacing.xl;
    frame_->bodyLayout()->setContentsMargins(inset, inset, inset, inset);

    error_ = new QLabel(frame_->body());
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(error_);
    error_->hide();
    frame_->bodyLayout()->addWidget(error_);

    content_ = new QWidget(frame_->body());
    QVBoxLayout* column = flushColumn(content_, theme.metrics.spacing.m);
    microphone_ = new VeltoIcon(QStringLiteral("mic"), 96, s.error, content_);
    column->addWidget(microphone_, 0, Qt::AlignHCenter);

    addTimeRow(column, theme);

    status_ = new QLabel(content_);
    status_->setAlignment(Qt::AlignHCenter);
    theme.text.titleMedium.withColour(s.onSurface).applyTo(status_);
    column->addWidget(status_);
    level_ = new LevelBar(s.error, s.surfaceContainerHighest.value_or(s.outline.lighter(160)), content_);
    column->addWidget(level_, 0, Qt::AlignHCenter);
    column->addSpacing(theme.metrics.spacing.l);

    column->addWidget(buildButtons(theme), 0, Qt::AlignHCenter);
    frame_->bodyLayout()->addWidget(content_);

    connectButtons();
    // redraw() touches nearly every widget, so it comes after all of them are built. begin() comes
    // last because a QCoro task runs at once up to its first real wait and may call fail() while
    // still inside this constructor.
    redraw();
    startTask(QStringLiteral("record audio"), begin(this, mic_));
}

// The recording's time after a red dot, in figures of one width.
void AudioRecordPage::addTimeRow(QVBoxLayout* column, const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(theme.metrics.spacing.s);
    timeRow->addStretch();
    dot_ = new QWidget(content_);
    dot_->setFixedSize(12, 12);
    // A radius of 6 on a 12 by 12 square makes it a circle.
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(s.error.name()));
    timeRow->addWidget(dot_);
    time_ = new QLabel(recordingTime(milliseconds(0)), content_);
    theme.text.displaySmall.withColour(s.error).applyTo(time_);
    // Taken after the text style is applied, so only the family changes and the size stays.
    // Figures of equal width keep the row from shifting as the time runs.
    QFont figures = time_->font();
    figures.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    time_->setFont(figures);
    timeRow->addWidget(time_);
    timeRow->addStretch();
    column->addLayout(timeRow);
}

QWidget* AudioRecordPage::buildButtons(const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    // The buttons wrap onto a second row in a narrow window, in their Tab order.
    auto* buttonRow = new QWidget(content_);
    auto* buttons = new FlowLayout(buttonRow, 12, 12);
    buttons->setContentsMargins(0, 0, 0, 0);
    pause_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Pause"), QStringLiteral("pause"), content_);
    stop_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Stop"), QStringLiteral("stop"), content_);
    // The first arg() call fills %1 to %4 together and leaves %5, the padding, to the second.
    stop_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %4; border-radius: 20px; padding: 0 %5px; }"
                                        "QPushButton:disabled { background: %2; color: %3; }")
                             .arg(s.error.name(), s.outline.lighter(150).name(), s.onSurface.name(), s.onError.name())
                             .arg(theme.metrics.padding.button.left()));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), content_);
    cancel_->setFlat(true);
    theme.text.labelLarge.withColour(s.primary).applyTo(cancel_);
    // The buttons move from content_ to the row whose layout places them; the order of this list
    // is the order in the row.
    for (QPushButton* button : {static_cast<QPushButton*>(pause_), stop_, cancel_}) {
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        button->setParent(buttonRow);
        buttons->addWidget(button);
    }
    // A row of the flow is aligned at its top: the flat Cancel is as tall as the others, so its
    // text sits on their middle line.
    cancel_->setFixedHeight(stop_->minimumHeight());
    return buttonRow;
}

void AudioRecordPage::connectButtons() {
    connect(pause_, &QPushButton::clicked, this, &AudioRecordPage::pauseOrResume);
    connect(stop_, &QPushButton::clicked, this, [this] {
        // Nothing can be stopped before the start completes, and a second click must not begin a
        // second finish().
        if (!startedAt_ || saving_) return;
        // Set before the task starts: from here on the destructor leaves the recording to finish()
        // instead of cancelling it.
        saving_ = true;
        timer_.cancel();
        redraw();
        startTask(QStringLiteral("record audio"), finish(this, mic_));
    });
    // Closing is enough, because the destructor discards the recording.
    connect(cancel_, &QPushButton::clicked, this, [this] { Navigator::close(this); });
    connect(mic_.get(), &MicRecording::levelChanged, this, [this] { redraw(); });
}

AudioRecordPage::~AudioRecordPage() {
    // Leaving in any way but Stop discards the recording. One that has not started yet is
    // cancelled by begin() as soon as its start completes.
    if (startedAt_ && !saving_) startTask(QStringLiteral("record audio"), mic_->cancel());
}

// The order of the checks matters. A paused recording can be stopped while pausedAt_ is still set,
// so saving has to be tested before paused.
AudioRecordPage::Status AudioRecordPage::status() const {
    if (failed_) return Status::failed;
    if (saving_) return Status::saving;
    if (!startedAt_) return Status::starting;
    return pausedAt_ ? Status::paused : Status::recording;
}

// The parameters are taken by value and so live as long as the coroutine. The page is tested again
// after each wait before it is used; mic stays valid throughout.
QCoro::Task<> AudioRecordPage::begin(QPointer<AudioRecordPage> page, std::shared_ptr<MicRecording> mic) {
    try {
        const bool allowed = co_await mic->hasPermission();
        if (!allowed) {
            if (page) page->fail(noMicrophone);
            co_return;
        }
        auto starting = mic->start(newRecordingPath(), config());
        co_await starting;
    } catch (const std::exception& error) {
        if (page) page->fail(QStringLiteral("Could not record: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // The page went away while the recording was starting. Its destructor saw no startedAt_ and
    // cancelled nothing, so the microphone would run on without this.
    if (!page) {
        co_await mic->cancel();
        co_return;
    }
    // Taken only after the start has completed, so the time spent on the permission and on opening
    // the microphone is not counted.
    page->startedAt_ = Clock::nowUtc();
    page->timer_ = Timer::periodic(milliseconds(200), [raw = page.data()] { raw->tick(); }, page.data());
    page->redraw();
}

QCoro::Task<> AudioRecordPage::finish(QPointer<AudioRecordPage> page, std::shared_ptr<MicRecording> mic) {
    const std::optional<QString> path = co_await mic->stop();
    // Without a path the page closes with no answer, and recordAudio() returns none.
    if (page) Navigator::close(page, path ? std::optional<QVariant>(*path) : std::nullopt);
}

void AudioRecordPage::tick() {
    // While paused the shown time stands still, because elapsed_ keeps its last value.
    if (!startedAt_ || pausedAt_) return;
    // Computed from the clock rather than by adding 200 ms per tick, so late ticks cause no drift.
    // Ten seconds after the start with 3 seconds of pauses gives 7000 ms.
    elapsed_ = duration_cast<milliseconds>(microseconds(Clock::nowUtc().micros() - startedAt_->micros()) - pausedTotal_);
    redraw();
}

void AudioRecordPage::pauseOrResume() {
    // switching_ blocks a second click until the recorder has answered the first, so a pause and a
    // resume never overlap.
    if (!startedAt_ || saving_ || switching_) return;
    switching_ = true;
    redraw();
    // The lambda captures nothing on purpose: it is a temporary that is gone after this statement,
    // while its parameters are copied into the coroutine and survive the waits.
    startTask(QStringLiteral("record audio"), [](QPointer<AudioRecordPage> page,
                                                 std::shared_ptr<MicRecording> mic) -> QCoro::Task<> {
        // Read before the wait and kept, so the bookkeeping below matches the call that was made.
        const bool resuming = page->pausedAt_.has_value();
        try {
            if (resuming) co_await mic->resume();
            else co_await mic->pause();
        } catch (...) {
            if (page) page->switching_ = false;
            // pausedAt_ and pausedTotal_ stay untouched on a failure, so the page keeps the state
            // it had before the click.
            throw;
        }
        if (!page) co_return;
        page->switching_ = false;
        const Timestamp now = Clock::nowUtc();
        if (resuming) {
            // Adds the length of the pause just ended: paused at 5 s and resumed at 8 s adds 3 s,
            // which tick() then subtracts.
            page->pausedTotal_ += microseconds(now.micros() - page->pausedAt_->micros());
            page->pausedAt_.reset();
        } else {
            page->pausedAt_ = now;
        }
        page->redraw();
    }(this, mic_));
}

// Final for this page: nothing here clears failed_, and status() puts it before every other state.
void AudioRecordPage::fail(const QString& sentence) {
    failed_ = true;
    timer_.cancel();
    error_->setText(sentence);
    redraw();
}

// Derives the widgets' look from the members alone and changes none of them, so it may be called
// at any time after the constructor has built the widgets.
void AudioRecordPage::redraw() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    error_->setVisible(failed_);
    content_->setVisible(!failed_);
    const Status now = status();
    const bool paused = now == Status::paused;
    const QColor tint = paused ? s.outline : s.error;
    microphone_->setColour(tint);
    dot_->setVisible(now == Status::recording);
    time_->setText(recordingTime(elapsed_));
    // Only the text colour changes, so the font set in addTimeRow() stays.
    QPalette palette = time_->palette();
    palette.setColor(QPalette::WindowText, tint);
    time_->setPalette(palette);
    switch (now) {
    case Status::starting: status_->setText(QStringLiteral("Starting…")); break;
    case Status::recording: status_->setText(QStringLiteral("Recording")); break;
    case Status::paused: status_->setText(QStringLiteral("Paused")); break;
    case Status::saving: status_->setText(QStringLiteral("Saving…")); break;
    // No text is needed, as content_ with the status line is hidden and error_ shows the sentence.
    case Status::failed: break;
    }
    // -60 gives 0, -30 gives half the bar and 0 the whole of it. A paused recording may still hold
    // its last level, hence the fixed 0.
    level_->setShare(paused ? 0.0 : (mic_->level() + 60.0) / 60.0);
    const QString pauseLabel = paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
    pause_->setText(pauseLabel);
    pause_->setAccessibleName(pauseLabel);
    pause_->setIcon(VeltoIcons::pixmap(paused ? QStringLiteral("mic") : QStringLiteral("pause"), 18, s.primary));
    const bool begun = startedAt_.has_value() && !saving_;
    // Only the pause button waits for a switch in progress; Stop remains available.
    pause_->setEnabled(begun && !switching_);
    stop_->setEnabled(begun);
    // Cancel also works while the recording is starting; begin() then finds the page gone and
    // discards it.
    cancel_->setEnabled(!saving_);
}

}  // namespace velto
