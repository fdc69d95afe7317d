/*
 * Runs the sound editing page: opens a recording or its draft, renders each edit into a new WAV in
 * a work folder, and on Done returns a path. Edits, undo and redo go through runner_, and show()
 * then loads the resulting file into both the preview and the waveform. The page holds the view,
 * the selection, the play line and the output settings; widgets report changes to it and redraw()
 * hands the new state back to them. Output settings are heard in the preview but enter a file only
 * in done().
 */
#include "audio_editor/src/ui/audio_edit_page.h"

#include "audio_editor/src/ui/audio_edit_tools.h"
#include "audio_editor/src/ui/audio_output_card.h"
#include "audio_editor/src/ui/sound_waveform.h"
#include "ffmpeg/src/audio_operations.h"
#include "ffmpeg/src/ffmpeg_runner.h"
#include "media/src/camera_media_exception.h"
#include "media/src/media_drafts.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

// Together with the recording's path this is the key of a draft; loading, saving and clearing must
// use the same pair.
const QString draftKind = QStringLiteral("audio_edit");

QToolButton* iconButton(const QString& icon, const QString& label, const QColor& colour, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(VeltoIcons::pixmap(icon, 24, colour));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setFixedSize(40, 40);
    return button;
}

void setIconLabel(QToolButton* button, const QString& icon, const QString& label, const QColor& colour, int size) {
    button->setIcon(VeltoIcons::pixmap(icon, size, colour));
    button->setToolTip(label);
    button->setAccessibleName(label);
}

}  // namespace

// Also starts the clearing of old work folders, which belongs here, before a page has made a
// folder that no draft names yet.
void registerAudioEditPages() {
    RouteRegistry::add(audioEditPages::audioEdit, [](const RouteSettings& settings, QWidget* parent) {
        return new AudioEditPage(settings.arguments.value<AudioEditSetup>(), SoundEngine::instance(), parent);
    });
    startTask(QStringLiteral("audio edit work"), removeUnusedAudioEditWork());
}

// A folder is kept when a draft's "work" or "clip" file lies directly in it; every other folder
// under audio_edit goes. The drafts are read first, so a failure to load them ends the task before
// anything is removed.
QCoro::Task<> removeUnusedAudioEditWork() {
    const QString support = AppFolders::support();
    if (support.isEmpty()) co_return;
    const QDir root(QDir(support).filePath(QStringLiteral("audio_edit")));
    if (!root.exists()) co_return;
    auto loading = MediaDrafts::instance().loadAll(draftKind);
    const std::vector<Json> drafts = co_await loading;
    QSet<QString> used;
    for (const Json& draft : drafts)
        for (const char* field : {"work", "clip"})
            if (const std::optional<QString> path = json::optionalText(draft, field)) used.insert(QFileInfo(*path).absolutePath());
    // Links are passed over: removing one recursively would empty the folder it points at.
    for (const QFileInfo& folder : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (!used.contains(folder.absoluteFilePath())) QDir(folder.absoluteFilePath()).removeRecursively();
}

// Answers with the recording's own path when Done found nothing to change, with the new file's
// path after a saved edit, and with none when the page was left.
QCoro::Task<std::optional<QString>> editAudioRecording(const QWidget* context, QString path, KeepAsNew keepAsNew,
                                                       std::optional<QString> name) {
    AudioEditSetup setup{std::move(path), std::move(keepAsNew), std::move(name)};
    auto pushing = RouteRegistry::push(Navigator::of(context), audioEditPages::audioEdit, QVariant::fromValue(setup));
    const std::optional<QVariant> answer = co_await pushing;
    if (!answer || answer->toString().isEmpty()) co_return std::nullopt;
    co_return answer->toString();
}

AudioEditPage::AudioEditPage(AudioEditSetup setup, SoundEngine& engine, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), preview_(engine) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QString title = setup_.name.value_or(QStringLiteral("Edit sound"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(title, this);
    outer->addWidget(frame_);
    undo_ = new BarAction(QStringLiteral("undo"), QStringLiteral("Undo"), [this] { undo(); });
    redo_ = new BarAction(QStringLiteral("redo"), QStringLiteral("Redo"), [this] { redo(); });
    done_ = new VeltoBarConfirm({.onPressed = [this] { done(); }, .label = QStringLiteral("Done")});
    frame_->setTitleBar(new VeltoAppBar({.title = title, .actions = {undo_, redo_, done_}}, frame_));

    // redraw() picks the first two pages by number: 0 is the spinner, 1 the failure text. Keep
    // them in this order, ahead of the content.
    states_ = new QStackedWidget(frame_->body());
    auto* waiting = new QWidget(states_);
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->addStretch();
    waitingColumn->addWidget(new BusySpinner(36, 3, s.primary, waiting), 0, Qt::AlignHCenter);
    waitingColumn->addStretch();
    states_->addWidget(waiting);
    openError_ = new QLabel(states_);
    openError_->setWordWrap(true);
    openError_->setAlignment(Qt::AlignCenter);
    const int around = theme.metrics.spacing.xl;
    openError_->setContentsMargins(around, around, around, around);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(openError_);
    states_->addWidget(openError_);
    buildContent();
    states_->addWidget(content_);
    // The page takes the window's width; a tool label wider than a narrow window is cut, not scrolled.
    states_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frame_->bodyLayout()->addWidget(states_);

    // Space reaches the page when the focused control does not take it itself (a button does).
    setFocusPolicy(Qt::ClickFocus);
    auto* undoKey = new QShortcut(QKeySequence::Undo, this, [this] { undo(); });
    // Limited to the page and its children, so the keys do nothing while the focus is elsewhere in
    // the window.
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        auto* redoKey = new QShortcut(keys, this, [this] { redo(); });
        redoKey->setContext(Qt::WidgetWithChildrenShortcut);
    }
    redraw();
    // Opening goes on after the constructor returns; until show() has filled wav_ the page stays
    // on the spinner and its actions are off.
    startOwnedTask(this, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> { co_await open(); });
}

AudioEditPage::~AudioEditPage() {
    // Leaving without Done keeps the draft and the work folder for the next opening, unless they
    // hold nothing to resume: the first copy alone, no clip and the output as it starts.
    preview_.release();
    // Below zero there is no state to judge, so the folder is left as it is. The output is
    // compared as a whole because changed() does not look at keepPitch.
    if (work_.current() >= 0 && !changed() && !work_.clip() && output_ == OutputSettings{}) {
        work_.remove();
        startTask(QStringLiteral("audio edit draft"), MediaDrafts::instance().clear(draftKind, setup_.path));
    }
}

void AudioEditPage::buildContent() {
    const Theme& theme = Theme::of(this);
    content_ = new QWidget(states_);
    auto* column = new QVBoxLayout(content_);
    // Narrow sides: the longest tool labels still fit a window 360 wide.
    const QMargins page = theme.metrics.padding.page;
    column->setContentsMargins(theme.metrics.spacing.s, page.top(), theme.metrics.spacing.s, page.bottom());
    column->setSpacing(theme.metrics.spacing.s);

    waveform_ = new SoundWaveform(content_);
    // The waveform and the overview only report what was asked. The page stores it and redraw()
    // passes it to both, which keeps the two in step.
    connect(waveform_, &SoundWaveform::viewMoved, this, [this](MsRange view) { setView(view); });
    connect(waveform_, &SoundWaveform::selected, this, [this](std::optional<MsRange> range) { setSelection(range); });
    connect(waveform_, &SoundWaveform::seekAsked, this, [this](qint64 ms) { moveTo(ms); });
    column->addWidget(waveform_);
    overview_ = new SoundOverview(content_);
    connect(overview_, &SoundOverview::viewMoved, this, [this](MsRange view) { setView(view); });
    column->addWidget(overview_);

    column->addLayout(buildTransport(theme));

    column->addWidget(runner_.buildBusyRow(theme, content_));
    column->addWidget(runner_.buildErrorLine(theme, content_));

    tools_ = new AudioEditTools(*this, runner_, content_);
    column->addWidget(tools_->editCard());
    column->addWidget(tools_->effectsCard());
    outputCard_ = new AudioOutputCard(*this, content_);
    column->addWidget(outputCard_);
    column->addStretch();
}

QHBoxLayout* AudioEditPage::buildTransport(const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    auto* transport = new QHBoxLayout;
    transport->setSpacing(theme.metrics.spacing.s);
    play_ = new QToolButton(content_);
    play_->setFixedSize(56, 56);
    play_->setIconSize(QSize(32, 32));
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; border: none; }"
                                        "QToolButton:disabled { background: %2; }")
                             .arg(s.primary.name(), s.outline.lighter(150).name()));
    connect(play_, &QToolButton::clicked, this, [this] { playPause(); });
    transport->addWidget(play_);
    auto* times = new QVBoxLayout;
    timeLine_ = new QLabel(content_);
    timeLine_->setWordWrap(true);  // a narrow window keeps the buttons beside it in sight
    theme.text.titleMedium.withColour(s.onSurface).applyTo(timeLine_);
    selectionLine_ = new QLabel(content_);
    selectionLine_->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(selectionLine_);
    times->addWidget(timeLine_);
    times->addWidget(selectionLine_);
    transport->addLayout(times, 1);
    auto* zoomOut = iconButton(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"), s.onSurface, content_);
    // The factor applies to the shown span: 2 shows twice as much, 0.5 half as much.
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoom(2); });
    auto* zoomIn = iconButton(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"), s.onSurface, content_);
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoom(0.5); });
    selectButton_ = iconButton(QStringLiteral("select_all"), QStringLiteral("Select all"), s.onSurface, content_);
    connect(selectButton_, &QToolButton::clicked, this, [this] {
        if (selection_) setSelection(std::nullopt);
        else if (wav_) setSelection(MsRange{0, length()});
    });
    for (QToolButton* button : {zoomOut, zoomIn, selectButton_}) transport->addWidget(button);
    return transport;
}

void AudioEditPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (wav_ && !runner_.busy()) playPause();
        // Accepted even when nothing can play, so that Space does not travel on to a parent
        // widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AudioEditPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

// Prepares the engine, the work folder and the first state, in that order, and shows it. A failure
// in any of these steps ends up as the one error text below, so the steps simply throw.
QCoro::Task<> AudioEditPage::open() {
    auto opening = attempt([&]() -> QCoro::Task<> {
        if (!preview_.engine().isInitialised()) {
            auto starting = guarded(this, preview_.engine().init());
            co_await starting;
        }
        const QString support = AppFolders::support();
        if (support.isEmpty()) throw std::runtime_error("there is no folder for the work");
        // The folder's name comes from the recording's path, so opening the same recording again
        // leads to the same folder.
        work_.setFolder(QDir(QDir(support).filePath(QStringLiteral("audio_edit"))).filePath(workFingerprint(setup_.path)));
        if (!QDir().mkpath(work_.folder())) throw std::runtime_error("the work folder cannot be made");
        auto loading = guarded(this, MediaDrafts::instance().load(draftKind, setup_.path));
        const std::optional<Json> draft = co_await loading;

        QString start;
        const std::optional<QString> work = draft ? json::optionalText(*draft, "work") : std::nullopt;
        // A draft whose file has gone is not resumed: the recording is converted afresh, though
        // the draft's output settings and a clip that still exists are taken over.
        const bool resumed = work && QFileInfo(*work).isFile();
        if (resumed) {
            start = *work;
        } else {
            start = work_.fresh(QStringLiteral("step"));
            auto copying = guarded(this, audioPreviewWav(setup_.path));
            const QString copy = co_await copying;
            // If the rename is refused the file is copied, and the source is removed only after
            // the copy succeeded.
            if (!QFile::rename(copy, start)) {
                if (!QFile::copy(copy, start)) throw std::runtime_error("the sound could not be put in the work folder");
                QFile::remove(copy);
            }
        }
        const std::optional<QString> clip = draft ? json::optionalText(*draft, "clip") : std::nullopt;
        // The flag tells a fresh copy of the recording from a state resumed out of a draft. Only
        // this one state is handed over, so earlier undo steps do not come back with a draft.
        work_.begin(start, !resumed, clip && QFileInfo(*clip).isFile() ? clip : std::nullopt);
        work_.sweep();
        if (draft) output_ = OutputSettings::fromDraft(*draft);
        auto showing = guarded(this, show(start));
        co_await showing;
        // A draft may hold a start and an end instead of a work file. They become the selection,
        // after show() because length() is needed: in a sound of 10000 ms, 2000 to 12000 selects
        // 2000 to 10000, while 0 to 10000 covers everything and selects nothing.
        if (draft && !json::member(*draft, "work")) {
            const double from = json::number(*draft, "start").value_or(-1);
            const double to = json::number(*draft, "end").value_or(-1);
            if (from >= 0 && from < to && !(from == 0 && to >= double(length())))
                selection_ = MsRange{roundMs(from), std::min(roundMs(to), length())};
        }
    });
    if (const Attempt<> opened = co_await opening; !opened) {
        runner_.setError(QStringLiteral("Could not open the sound: ") + soundFailureText(opened.failure()));
    }
    // Set only now, after an error has been stored, so redraw() leaves the spinner for the failure
    // text.
    opened_ = true;
    redraw();
}

// Makes the file at `path` the shown and playable sound and fits the view, play line and selection
// to its length. The old sound is released first, so when loading fails nothing is left to play,
// while wav_ still holds the former peaks.
QCoro::Task<> AudioEditPage::show(QString path) {
    pausePreview();
    SoundEngine& engine = preview_.engine();
    preview_.release();
    // The read starts on its worker here and goes on while the engine loads the same file.
    auto reading = guarded(this, SoundWav::read(path));
    auto loading = engine.load(path);
    const SoundEngine::Handle source = co_await loading;
    engine.activatePitchFilter(source);
    SoundWav wav;
    try {
        wav = co_await reading;
    } catch (...) {
        // Also when the page went while the file was read: the engine keeps the sound otherwise.
        engine.free(source);
        throw;
    }
    // At least 1, so that a sound without samples still gives a view with some width.
    const qint64 l = std::max<qint64>(wav.lengthMs, 1);
    // From here the preview owns the handle and its release() frees it; before this line it had to
    // be freed by hand.
    preview_.take(source);
    // Must come before wav_ is replaced, as it compares the view with the old length. A view of
    // the whole sound stays whole; a zoomed one is kept while it fits: 2000 to 4000 survives a cut
    // to 8000 ms, but a cut to 3000 ms shows 0 to 3000.
    const bool whole = !wav_ || (view_.start == 0 && view_.end >= wav_->lengthMs);
    wav_ = std::move(wav);
    if (whole || view_.end > l) view_ = {0, l};
    playLine_ = std::clamp<qint64>(playLine_, 0, l);
    if (selection_) {
        // What is left under 20 ms is dropped: 2990 to 5000 in a sound now 3000 ms long would keep
        // 10 ms, so nothing stays selected.
        MsRange held{std::clamp<qint64>(selection_->start, 0, l), std::clamp<qint64>(selection_->end, 0, l)};
        selection_ = held.length() < 20 ? std::nullopt : std::optional(held);
    }
    redraw();
}

void AudioEditPage::step(const QString& label, SoundPieces pieces, StepOptions options) {
    runner_.run(label, [this, pieces = std::move(pieces), options = std::move(options)] { return renderStep(pieces, options); });
}

// Asks for twice the size of the current WAV: a file of 50 MB needs 100 MB free. A volume Qt
// cannot read reports -1 and is refused too. `freeBytes`, when set, replaces the question to the
// system.
void AudioEditPage::ensureRoom() const {
    const qint64 free = freeBytes ? freeBytes(work_.folder()) : QStorageInfo(work_.folder()).bytesAvailable();
    if (free < 2 * QFileInfo(currentWav()).size())
        throw CameraMediaException(QStringLiteral("There is not enough free space on this computer for this edit."));
}

// Renders into a new file and adds it to the history only once that succeeded, so a failed or
// cancelled render leaves the current state in place. The arguments are taken by value because
// they are read again after the waits.
QCoro::Task<> AudioEditPage::renderStep(SoundPieces pieces, StepOptions options) {
    ensureRoom();
    const QString out = work_.fresh(QStringLiteral("step"));
    QStringList inputs{currentWav()};
    if (options.other) inputs << *options.other;
    const QString layout = options.layout.value_or(channels() == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
    // length() is still that of the sound before the edit, which is what the times in the pieces
    // refer to. The current WAV must stay the first input and the other sound the second.
    auto rendering = guarded(this, runAudioGraph(inputs, soundGraph(pieces, layout, length()), out, runner_.cancelToken()));
    co_await rendering;
    work_.push(out);
    // Set before show(), which holds both to the new sound's length.
    selection_ = options.select;
    if (options.moveTo) playLine_ = *options.moveTo;
    auto showing = guarded(this, show(out));
    co_await showing;
    keepDraft();
}

// Saves the current state's file, the clip and the output settings, but not the list of states. It
// runs after show() has succeeded, so the draft names a file that could be opened.
void AudioEditPage::keepDraft() {
    if (work_.current() < 0) return;
    Json draft{{"work", currentWav().toStdString()}};
    if (work_.clip()) draft["clip"] = work_.clip()->toStdString();
    draft["volume"] = output_.volume;
    draft["speed"] = output_.speed;
    draft["keepPitch"] = output_.keepPitch;
    draft["semitones"] = output_.semitones;
    MediaDrafts::instance().save(draftKind, setup_.path, std::move(draft));
}

void AudioEditPage::setSelection(std::optional<MsRange> selection) {
    selection_ = selection;
    redraw();
}

// Takes the range as it comes, without holding it to the sound; whoever calls it must send one
// that lies inside.
void AudioEditPage::setView(MsRange view) {
    view_ = view;
    redraw();
}

void AudioEditPage::moveTo(qint64 ms) {
    playLine_ = ms;
    preview_.seek(ms);
    redraw();
}

void AudioEditPage::zoom(double factor) {
    if (!wav_) return;
    view_ = zoomedView(view_, factor, length());
    redraw();
}

// The checks repeat what the button's state says because the keyboard shortcut comes here as well.
void AudioEditPage::undo() {
    if (runner_.busy() || !work_.canUndo()) return;
    runner_.run(QStringLiteral("Undoing…"), [this]() -> QCoro::Task<> {
        const int target = work_.current() - 1;
        // The older state is shown first and the history moves after it: if its file cannot be
        // opened, the history and the draft still point at the state before the undo.
        auto showing = guarded(this, show(work_.states()[target]));
        co_await showing;
        work_.moveTo(target);
        keepDraft();
    });
}

void AudioEditPage::redo() {
    if (runner_.busy() || !work_.canRedo()) return;
    runner_.run(QStringLiteral("Redoing…"), [this]() -> QCoro::Task<> {
        // Same order as in undo(), for the same reason.
        const int target = work_.current() + 1;
        auto showing = guarded(this, show(work_.states()[target]));
        co_await showing;
        work_.moveTo(target);
        keepDraft();
    });
}

// Decides whether Done has to render. keepPitch alone does not count, since at speed 1 there is no
// shift in pitch to prevent.
bool AudioEditPage::changed() const {
    if (work_.moved()) return true;
    return output_.volume != 1 || output_.speed != 1 || output_.semitones != 0;
}

void AudioEditPage::done() {
    if (!wav_ || runner_.busy()) return;
    if (preview_.playing()) {
        runner_.setError(QStringLiteral("Stop the sound you are playing first, then tap Done."));
        redraw();
        return;
    }
    if (changed()) {
        runner_.run(QStringLiteral("Saving…"), [this]() -> QCoro::Task<> {
            // Spans the whole sound, as cuts are already part of the current WAV; what remains to
            // be rendered is the output settings.
            AudioEdit edit{.path = currentWav(),
                           .start = std::chrono::milliseconds(0),
                           .end = std::chrono::milliseconds(length()),
                           .keepPitch = output_.keepPitch,
                           .semitones = output_.semitones,
                           .speed = output_.speed,
                           .volume = output_.volume};
            auto saving = guarded(this, editAudio(edit, runner_.cancelToken()));
            const QString result = co_await saving;
            // Only after the result exists: if saving fails, the draft and the work folder are
            // still there for another try.
            auto finishing = guarded(this, finish());
            co_await finishing;
            runner_.closeAfter(result);
        });
        return;
    }
    // Nothing to render, so the recording's own path is the answer and no new file is made.
    startOwnedTask(this, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> {
        auto finishing = guarded(this, finish());
        co_await finishing;
        Navigator::close(this, setup_.path);
    });
}

// The draft goes before the files, so a failure in clearing it leaves both, and no draft is left
// naming removed files. The preview lets go of its sound before the folder is removed.
QCoro::Task<> AudioEditPage::finish() {
    auto clearing = guarded(this, MediaDrafts::instance().clear(draftKind, setup_.path));
    co_await clearing;
    preview_.release();
    work_.remove();
}

void AudioEditPage::playPause() {
    if (!preview_.loaded() || runner_.busy()) return;
    if (preview_.playing() && preview_.voice()) {
        pausePreview();
        return;
    }
    qint64 from = playLine_;
    // A play line outside the selection starts at the selection: with 2000 to 5000 selected, a
    // line at 6000 plays from 2000, one at 3000 from where it is. In the last 10 ms of the sound
    // it starts over from 0.
    if (selection_ && (playLine_ < selection_->start || playLine_ >= selection_->end)) from = selection_->start;
    if (from >= length() - 10) from = 0;
    // The play line moves only when the engine did start, so a failure leaves the page as it was.
    if (!preview_.play(from, output_, [this] { tick(); }, this)) return;
    playLine_ = from;
    redraw();
}

void AudioEditPage::pausePreview() {
    if (preview_.pause()) redraw();
}

// Follows the voice. Before the end of the selection, or of the sound, the play line moves along;
// past it the preview pauses and the line returns to the start of that range. A voice that is gone
// only pauses, and the line stays where the last tick put it.
void AudioEditPage::tick() {
    if (!preview_.voice()) return;
    if (const std::optional<qint64> position = preview_.position()) {
        if (*position < (selection_ ? selection_->end : length())) {
            playLine_ = *position;
            if (playLine_ < view_.start || playLine_ > view_.end) {
                const qint64 span = view_.length();
                // The view turns like a page, with the position at its left edge: 0 to 5000 of
                // 12000 ms becomes 5020 to 10020 when the voice is at 5020, and the next turn
                // stops at 7000 to 12000. The inner max keeps the clamp's upper bound from falling
                // below 0.
                const qint64 start = std::clamp<qint64>(*position, 0, std::max<qint64>(length() - span, 0));
                view_ = {start, start + span};
            }
        } else {
            preview_.pause();
            playLine_ = selection_ ? selection_->start : 0;
        }
    } else {
        preview_.pause();
    }
    redraw();
}

// Sends the stored settings to the preview. setOutput() only stores and redraws, so a change is
// heard when setOutput() comes first and one of these two after it.
void AudioEditPage::applyAll() { preview_.apply(output_); }

void AudioEditPage::applyPitch() { preview_.applyPitch(output_); }

void AudioEditPage::setOutput(OutputSettings output) {
    output_ = output;
    redraw();
}

// Brings every widget in line with the page's state; whatever changes that state calls it
// afterwards. Without a loaded sound it stops early, because everything further down reads wav_.
void AudioEditPage::redraw() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    const bool ready = wav_.has_value();
    const bool busy = runner_.busy();
    undo_->setEnabled(ready && !busy && work_.canUndo());
    redo_->setEnabled(ready && !busy && work_.canRedo());
    done_->button()->setEnabled(ready && !busy);
    if (!ready) {
        // An error shows here only once opening has ended; until then the spinner stays.
        states_->setCurrentIndex(opened_ && runner_.error() ? 1 : 0);
        openError_->setText(runner_.error().value_or(QString()));
        return;
    }
    states_->setCurrentWidget(content_);
    const SoundShown shown{.peaks = wav_->peaks, .lengthMs = length(), .view = view_, .position = playLine_, .selection = selection_};
    waveform_->setShown(shown);
    overview_->setShown(shown);

    const QString playLabel = preview_.playing() ? QStringLiteral("Pause")
                                       : (selection_ ? QStringLiteral("Play the selection") : QStringLiteral("Play"));
    setIconLabel(play_, preview_.playing() ? QStringLiteral("pause") : QStringLiteral("play_arrow"), playLabel, s.onPrimary, 32);
    play_->setEnabled(!busy);
    timeLine_->setText(editTime(double(playLine_)) + QStringLiteral(" of ") + editTime(double(length())));
    selectionLine_->setText(selection_ ? QStringLiteral("Selected ") + editTime(double(selection_->start)) +
                                             QStringLiteral(" – ") + editTime(double(selection_->end)) +
                                             QStringLiteral(" (") + editTime(double(selection_->length())) +
                                             QStringLiteral(")")
                                       : QStringLiteral("Drag across the waveform to select"));
    setIconLabel(selectButton_, selection_ ? QStringLiteral("deselect") : QStringLiteral("select_all"),
                 selection_ ? QStringLiteral("Select none") : QStringLiteral("Select all"), s.onSurface, 24);

    runner_.redraw();
    tools_->redraw();
    outputCard_->redraw();
}

}  // namespace velto
