/*
 * Keeps one VideoEdit, edit_, and holds the preview, the panel and the stored draft in step with
 * it. Signals from the widgets reach handlers that change edit_, usually followed by keepDraft()
 * and by redraw(), which pushes the whole state back into the widgets. Questions, opening,
 * transcription and saving run as coroutines started through run(), and they check StillShown
 * after a wait because the page may be gone by then. The video counts as open once edit_.range is
 * set; playing, trimming, saving and draft keeping do nothing before that.
 */
#include "video_editor_minimal/src/ui/video_edit_page.h"

#include "media/src/media_drafts.h"
#include "media/src/media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/video_controls.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/overlays/overlay_text_sheet.h"
#include "video_editor_minimal/src/ui/crop_page.h"
#include "video_editor_minimal/src/ui/edit_preview.h"
#include "video_editor_minimal/src/ui/shape_dialog.h"
#include "video_editor_minimal/src/ui/video_edit_panel.h"
#include "video_editor_minimal/src/ui/wrapped_label.h"
#include "video_editor_minimal/src/video_edit_passes.h"

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace velto {

namespace {

using std::chrono::microseconds;

// The largest share of the page's height the tool panel may take. Beyond it the panel scrolls, and
// the preview, the stretching item of the column, gets the rest.
constexpr double panelShare = 0.45;

// Whole division drops anything below a millisecond: 1999 microseconds become 1 ms, and atMs()
// turns that back into 1000.
qint64 msOf(microseconds time) { return time.count() / 1000; }
microseconds atMs(qint64 ms) { return microseconds(ms * 1000); }

const FileTypeGroup& songFiles() {
    static const FileTypeGroup group{QStringLiteral("Songs"),
                                     {QStringLiteral("audio/*")},
                                     {QStringLiteral("public.audio")},
                                     {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                      QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("flac"),
                                      QStringLiteral("opus")}};
    return group;
}

// Carries over what the text sheet can change. The caption's position is left out, which is why
// changeWords() writes the fields back one by one instead of replacing the caption.
TextChoice choiceOf(const VideoEdit::Caption& caption) {
    return TextChoice{caption.text, QColor::fromRgba(caption.colour), caption.boxed, caption.size};
}

}  // namespace

VideoEditPage::VideoEditPage(QString path, QWidget* parent)
    : PageFrame({}, parent), path_(std::move(path)), player_(MediaPlayer::create()) {
    setFillsHeight(true);
    // The bar comes first because redraw() needs confirm_. The redraw() at the end of the
    // constructor needs every widget built here, and opening the video starts only after it.
    rebuildBar();
    states_ = new QStackedWidget(body());
    auto* loading = new QWidget(states_);
    auto* centre = new QVBoxLayout(loading);
    centre->addWidget(new BusySpinner(40, 4, Theme::of(parent).scheme.primary, loading), 0, Qt::AlignCenter);
    states_->addWidget(loading);
    openingError_ = wrappedLabel({}, Theme::of(parent).text.bodyLarge.withColour(Theme::of(parent).scheme.error), states_);
    openingError_->setAlignment(Qt::AlignCenter);
    const int wide = Theme::of(parent).metrics.spacing.xl;
    openingError_->setContentsMargins(wide, wide, wide, wide);
    states_->addWidget(openingError_);
    // Third page of the stack, after the spinner and the error text. redraw() switches to it by
    // its index 2, so the order of these addWidget calls matters.
    states_->addWidget(buildEditor(states_));
    bodyLayout()->addWidget(states_, 1);
    connect(player_.get(), &MediaPlayer::changed, this, &VideoEditPage::tick);
    redraw();
    run(QStringLiteral("video edit: open"), [this] { return openVideo(); });
}

VideoEditPage::~VideoEditPage() {
    // Cuts the player off before pausing it, so that a change it reports on the way cannot call
    // tick() on a page that is being torn down.
    player_->disconnect(this);
    player_->pause();
    if (songPlayer_) songPlayer_->pause();
}

// The functions passed in only call a member coroutine. Values they capture, such as a caption's
// index, go in as by-value arguments and so live in that coroutine's own frame across its waits.
void VideoEditPage::run(const QString& area, std::function<QCoro::Task<>()> work) {
    startOwnedTask(this, area, std::move(work));
}

void VideoEditPage::rebuildBar() {
    // Busy is handed to the button when it is built, so a change of busy_ builds a new bar. The
    // first call comes from the constructor, before states_ and the other widgets exist, and must
    // not redraw.
    const bool had = confirm_ != nullptr;
    confirm_ = new VeltoBarConfirm({.onPressed = [this] { run(QStringLiteral("video edit: save"), [this] { return save(); }); },
                                    .label = QStringLiteral("Done"),
                                    .busy = busy_},
                                   this);
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Edit video"), .actions = {confirm_}}, this));
    if (had) redraw();
}

QWidget* VideoEditPage::buildPanel(QWidget* parent) {
    panelContent_ = new VideoEditPanel(parent);
    connect(panelContent_, &VideoEditPanel::trimMoved, this, &VideoEditPage::trimMoved);
    connect(panelContent_, &VideoEditPanel::trimReleased, this, &VideoEditPage::keepDraft);
    connect(panelContent_, &VideoEditPanel::addWordsPressed, this,
            [this] { run(QStringLiteral("video edit: words"), [this] { return addWords(); }); });
    connect(panelContent_, &VideoEditPanel::songPressed, this,
            [this] { run(QStringLiteral("video edit: song"), [this] { return pickSong(); }); });
    connect(panelContent_, &VideoEditPanel::captionsPressed, this,
            [this] { run(QStringLiteral("video edit: captions"), [this] { return transcribe(); }); });
    connect(panelContent_, &VideoEditPanel::mirrorPressed, this, [this] {
        run(QStringLiteral("video edit: mirror"), [this] { return askShapeChange(ShapeQuestion::mirror); });
    });
    connect(panelContent_, &VideoEditPanel::rotatePressed, this, [this] {
        run(QStringLiteral("video edit: rotate"), [this] { return askShapeChange(ShapeQuestion::turn); });
    });
    connect(panelContent_, &VideoEditPanel::cropPressed, this,
            [this] { run(QStringLiteral("video edit: crop"), [this] { return askCrop(); }); });
    connect(panelContent_, &VideoEditPanel::noCaptionsPressed, this, [this] {
        edit_.spoken.reset();
        keepDraft();
        redraw();
    });
    connect(panelContent_, &VideoEditPanel::removeSongPressed, this, [this] {
        // The song player itself stays, together with songOpened_, so choosing the same file again
        // can play it without opening it anew.
        stopSong();
        edit_.song.reset();
        edit_.songName.clear();
        keepDraft();
        redraw();
    });
    // Each slider step is heard at once in a playing song, but the draft is written only by
    // songVolumeReleased, not for every step on the way.
    connect(panelContent_, &VideoEditPanel::songVolumeMoved, this, [this](double volume) {
        edit_.songVolume = volume;
        if (songPlayer_) songPlayer_->setVolume(edit_.songVolume);
    });
    connect(panelContent_, &VideoEditPanel::songVolumeReleased, this, &VideoEditPage::keepDraft);
    connect(panelContent_, &VideoEditPanel::keepSoundToggled, this, [this](bool on) {
        edit_.keepSound = on;
        keepDraft();
        redraw();
    });
    connect(panelContent_, &VideoEditPanel::muteToggled, this, [this](bool on) {
        edit_.mute = on;
        keepDraft();
        redraw();
    });
    return panelContent_;
}

QWidget* VideoEditPage::buildEditor(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* editor = new QWidget(parent);
    QVBoxLayout* column = flushColumn(editor);
    preview_ = new EditPreview(player_.get(), editor);
    connect(preview_, &EditPreview::toggled, this, &VideoEditPage::togglePlay);
    connect(preview_->words(), &WordsLayer::tapped, this,
            [this](int index) { run(QStringLiteral("video edit: words"), [this, index] { return changeWords(index); }); });
    connect(preview_->words(), &WordsLayer::moved, this, [this](int index, QPointF to) {
        // The index comes from the words layer and is checked against the list before use. The
        // position follows the drag without a draft being written; the released signal writes it.
        if (busy_ || index >= int(edit_.captions.size())) return;
        edit_.captions[size_t(index)].x = to.x();
        edit_.captions[size_t(index)].y = to.y();
        preview_->showEdit(edit_);
    });
    connect(preview_->words(), &WordsLayer::released, this, [this] { keepDraft(); });
    column->addWidget(preview_, 1);
    scrubber_ = new VideoScrubber(player_.get(), true, true, editor);
    column->addWidget(scrubber_);
    saving_ = new LinearProgress(std::nullopt, editor);
    saving_->setBarHeight(2);
    column->addWidget(saving_);
    errorLabel_ = wrappedLabel({}, theme.text.bodyMedium.withColour(theme.scheme.error), editor);
    errorLabel_->setObjectName(QStringLiteral("videoEditError"));
    errorLabel_->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.xs, theme.metrics.spacing.l,
                                    theme.metrics.spacing.xs);
    column->addWidget(errorLabel_);
    panel_ = new QScrollArea(editor);
    panel_->setWidgetResizable(true);
    panel_->setFrameShape(QFrame::NoFrame);
    panel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel_->setWidget(buildPanel(panel_));
    column->addWidget(panel_);
    return editor;
}

QCoro::Task<> VideoEditPage::openVideo() {
    StillShown shown(this);
    // A failed opening is turned into a value here, so the coroutine can go on and show the reason
    // on the error page.
    auto opening = attempt([&] { return guarded(this, player_->open(MediaSource::of(path_))); });
    const std::exception_ptr failure = (co_await opening).failure();
    if (!shown) co_return;
    if (failure) {
        openingError_->setText(QStringLiteral("Could not open the video: ") + velto::errorText(failure));
        states_->setCurrentWidget(openingError_);
        co_return;
    }
    // The editor appears with the untouched edit as soon as the length is known, without waiting
    // for the draft to load.
    edit_ = VideoEdit::opened(msOf(player_->length()));
    redraw();
    auto loading = guarded(this, MediaDrafts::instance().load(VideoEdit::draftKind, path_));
    const std::optional<Json> draft = co_await loading;
    if (!shown) co_return;
    // The draft replaces the whole edit, not single fields, and is read against the length of the
    // video just opened.
    if (draft) edit_ = VideoEdit::fromDraft(*draft, edit_.length);
    redraw();
}

void VideoEditPage::tick() {
    // Plays only the trimmed part. With a range of 2000 to 5000 ms, the first report at 5000 or
    // later pauses both players and puts the video back at 2000, ready for the next tap.
    if (edit_.range && player_->isPlaying() && msOf(player_->position()) >= qint64(edit_.range->end)) {
        pauseAll();
        player_->seek(atMs(edit_.startMs()));
    }
    scrubber_->redraw();
}

void VideoEditPage::togglePlay() {
    if (!edit_.range) return;
    if (player_->isPlaying()) {
        pauseAll();
        return;
    }
    qint64 position = msOf(player_->position());
    // A position outside the trimmed part starts from its beginning. The end itself counts as
    // outside, since tick() would stop playback there at once.
    if (double(position) < edit_.range->start || double(position) >= edit_.range->end) {
        position = edit_.startMs();
        player_->seek(atMs(position));
    }
    // Set at each start, so the sound choices made in the panel since the last playback count now.
    player_->setVolume(edit_.videoSoundOn() ? 1 : 0);
    player_->play();
    if (edit_.song) run(QStringLiteral("video edit: song preview"), [this, position] { return playSongFrom(position); });
}

QCoro::Task<> VideoEditPage::playSongFrom(qint64 position) {
    const QString song = *edit_.song;
    // The song player is made on first use and made anew when another file was chosen. Later plays
    // of the same file skip the opening and only seek.
    if (!songPlayer_ || songOpened_ != song) {
        songPlayer_ = MediaPlayer::create();
        songOpened_ = song;
        MediaPlayer* opening = songPlayer_.get();
        const MediaSource source = MediaSource::of(song);
        auto waiting = guarded(this, opening->open(source));
        co_await waiting;
        // While this file was opening, another call may have put a different player in place. That
        // call then does the playing, and this pointer must no longer be used.
        if (songPlayer_.get() != opening) co_return;
    }
    // The song begins where the trimmed video begins.
    songPlayer_->setVolume(edit_.songVolume);
    // With the trim starting at 3000 ms and the video at 5000, the song is sought to 2000. The
    // lower bound of 0 covers a position before the trim's start.
    songPlayer_->seek(atMs(std::max<qint64>(0, position - edit_.startMs())));
    // Opening takes time, and the video may have been paused meanwhile; the song must not start
    // alone.
    if (player_->isPlaying()) songPlayer_->play();
}

void VideoEditPage::pauseAll() {
    player_->pause();
    if (songPlayer_) songPlayer_->pause();
}

void VideoEditPage::stopSong() {
    if (!songPlayer_) return;
    songPlayer_->pause();
    songPlayer_->seek(microseconds(0));
}

void VideoEditPage::trimMoved(double start, double end) {
    if (!edit_.range || busy_) return;
    // A move that would leave less than the shortest range is dropped whole. The page keeps its
    // last valid range instead of adjusting the new one.
    if (end - start < VideoEdit::shortestRange) return;
    const bool startMoved = start != edit_.range->start;
    edit_.range = VideoEdit::Range{start, end};
    // Shows the frame at the handle being moved: the start if that value differs from the stored
    // one, otherwise the end. The comparison has to be made before the range is overwritten.
    player_->seek(atMs(std::llround(startMoved ? start : end)));
    redraw();
}

// Writes the whole edit under the video's path, so callers change edit_ first. Without a range
// there is nothing worth keeping yet, and a stored draft must not be overwritten.
void VideoEditPage::keepDraft() {
    if (!edit_.range) return;
    MediaDrafts::instance().save(VideoEdit::draftKind, path_, edit_.toDraft());
}

QCoro::Task<> VideoEditPage::addWords() {
    StillShown shown(this);
    const std::optional<TextChoice> blank;
    auto asking = guarded(this, askForText(this, blank));
    const std::optional<TextChoice> choice = co_await asking;
    // Closing the sheet and confirming empty text both add nothing. In changeWords() the two
    // differ: closing changes nothing, while empty text removes the caption.
    if (!shown || !choice || choice->text.isEmpty()) co_return;
    edit_.captions.push_back({choice->text, choice->colour.rgba(), choice->boxed, choice->size, 0.5, 0.3});
    keepDraft();
    redraw();
}

QCoro::Task<> VideoEditPage::changeWords(int index) {
    if (busy_ || index >= int(edit_.captions.size())) co_return;
    StillShown shown(this);
    const std::optional<TextChoice> start = choiceOf(edit_.captions[size_t(index)]);
    auto asking = guarded(this, askForText(this, start));
    const std::optional<TextChoice> choice = co_await asking;
    // The list may have become shorter while the sheet was open, so the index is checked a second
    // time before it is used.
    if (!shown || !choice || index >= int(edit_.captions.size())) co_return;
    if (choice->text.isEmpty()) {
        edit_.captions.erase(edit_.captions.begin() + index);
    } else {
        VideoEdit::Caption& caption = edit_.captions[size_t(index)];
        caption.text = choice->text;
        caption.colour = choice->colour.rgba();
        caption.boxed = choice->boxed;
        caption.size = choice->size;
    }
    keepDraft();
    redraw();
}

QCoro::Task<> VideoEditPage::pickSong() {
    StillShown shown(this);
    const QString confirm = QStringLiteral("Choose");
    auto picking = guarded(this, OpenFileDialog::chooseOne(songFiles(), confirm));
    const std::optional<QString> picked = co_await picking;
    if (!shown || !picked) co_return;
    // Stops the old song before the new name is stored. The player still holds the old file;
    // playSongFrom() notices the difference at the next play and replaces it.
    stopSong();
    edit_.song = *picked;
    edit_.songName = QFileInfo(*picked).fileName();
    keepDraft();
    redraw();
}

QCoro::Task<> VideoEditPage::askShapeChange(ShapeQuestion question) {
    player_->pause();
    StillShown shown(this);
    const ShapeChoice current{edit_.mirror, edit_.turns};
    auto asking = guarded(this, askShape(this, player_.get(), question, current));
    const std::optional<ShapeChoice> choice = co_await asking;
    if (!shown || !choice) co_return;
    // Each question answers its own part of the shape.
    const bool mirrorAsked = question == ShapeQuestion::mirror;
    // Only a real change drops the crop. Answering the mirror question with the mirror already in
    // use keeps it, and a turn in that answer is ignored.
    if (mirrorAsked ? choice->mirror != edit_.mirror : choice->turns != edit_.turns) {
        if (mirrorAsked) edit_.mirror = choice->mirror;
        else edit_.turns = choice->turns;
        // The crop was set on the old picture.
        edit_.crop.reset();
    }
    keepDraft();
    redraw();
}

QCoro::Task<> VideoEditPage::askCrop() {
    pauseAll();
    StillShown shown(this);
    const VideoShape shape{edit_.mirror, edit_.turns};
    auto asking = guarded(this, CropPage::open(this, player_.get(), shape, edit_.crop));
    const std::optional<CropResult> result = co_await asking;
    // No result means the crop page was left, and the old crop stays. Any result replaces it with
    // the rectangle it holds.
    if (!shown || !result) co_return;
    edit_.crop = result->rect;
    keepDraft();
    redraw();
}

QCoro::Task<> VideoEditPage::transcribe() {
    if (transcribing_ || !hooks.transcriber) co_return;
    // A copy of its own, so the functions being waited on stay alive in this coroutine even if the
    // hook is set to something else meanwhile.
    const VideoEditTranscriber transcriber = *hooks.transcriber;
    StillShown shown(this);
    auto asking = guarded(this, transcriber.problem());
    const std::optional<QString> problem = co_await asking;
    if (!shown) co_return;
    if (problem) {
        setError(QStringLiteral("The transcriber is not ready: ") + *problem +
                 QStringLiteral(" Set it up under \u201CTranscriber\u201D in the settings."));
        co_return;
    }
    pauseAll();
    progress_ = 0;
    transcribing_ = true;
    setError(std::nullopt);
    std::function<void(int)> onProgress = guardedCallback(this, [this](int percent) {
        // Repeated percentages are dropped, which spares a redraw and a screen reader announcement
        // for each. The announcement follows redraw() because the label must already hold the new
        // text.
        if (percent == progress_) return;
        progress_ = percent;
        emit progressChanged(percent);
        redraw();
        QAccessibleEvent changed(panelContent_->transcribingText(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
    // Errors come back as a value, so failure, no words and success all reach the line that clears
    // transcribing_. Otherwise Done and the captions button would stay disabled.
    auto writing = attempt([&] { return guarded(this, transcriber.transcribeTimed(path_, onProgress)); });
    Attempt<std::vector<TimedWords>> cues = co_await writing;
    if (!shown) co_return;
    if (!cues) {
        setError(QStringLiteral("Could not write it down: ") + velto::errorText(cues.failure()));
    } else if (cues->empty()) {
        setError(QStringLiteral("The transcriber heard no words in this video."));
    } else {
        edit_.spoken = std::move(*cues);
        keepDraft();
    }
    transcribing_ = false;
    redraw();
}

std::optional<QByteArray> VideoEditPage::wordsPicture() const {
    WordsLayer* layer = preview_->words();
    if (edit_.captions.empty() || !layer->isVisible() || layer->width() <= 0 || layer->height() <= 0) return std::nullopt;
    // Draws the words larger than on screen, so that the longer side reaches 1920 pixels: a layer
    // of 400 by 600 gets the factor 3.2. A layer already larger keeps the factor 1 and is not
    // reduced.
    const double ratio = std::max(1.0, 1920.0 / std::max(layer->width(), layer->height()));
    return wordsPictureOf(layer->picture(ratio));
}

QCoro::Task<> VideoEditPage::save() {
    if (!edit_.range || busy_ || transcribing_) co_return;
    // Nothing to make: the draft is cleared without waiting for it, and the page answers the path
    // it was given.
    if (!edit_.changed()) {
        startTask(QStringLiteral("video edit: clear draft"), MediaDrafts::instance().clear(VideoEdit::draftKind, path_));
        Navigator::close(this, path_);
        co_return;
    }
    pauseAll();
    setError(std::nullopt);
    setBusy(true);
    StillShown shown(this);
    auto making = attempt([&] { return guarded(this, makeEditedVideo(path_, edit_, wordsPicture())); });
    const Attempt<QString> result = co_await making;
    if (!shown) co_return;
    if (!result) {
        // After a failure the page is usable again and the draft is still there, since it is
        // cleared only once the edited copy exists.
        setBusy(false);
        setError(velto::errorText(result.failure()));
        co_return;
    }
    auto clearing = guarded(this, MediaDrafts::instance().clear(VideoEdit::draftKind, path_));
    co_await clearing;
    if (shown) Navigator::close(this, *result);
}

void VideoEditPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    // On a page 800 high the panel may take 360. On one 200 high the share would be 90, so the
    // floor of 120 applies.
    panel_->setMaximumHeight(std::max(120, int(panelShare * height())));
}

void VideoEditPage::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    rebuildBar();
    redraw();
}

void VideoEditPage::setError(std::optional<QString> text) {
    error_ = text.value_or(QString());
    redraw();
}

// Brings every widget in line with the page's fields. It is called after nearly every change and
// may run at any time once the constructor has built the widgets.
void VideoEditPage::redraw() {
    const bool open = edit_.range.has_value();
    // The error page is final: once it is shown, later redraws do not switch away from it.
    if (open && states_->currentWidget() != openingError_) states_->setCurrentIndex(2);
    confirm_->button()->setEnabled(open && !transcribing_ && !busy_);
    preview_->showEdit(edit_);
    preview_->words()->setEnabled(!busy_);
    saving_->setVisible(busy_);
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());

    panelContent_->showEdit(edit_, {.busy = busy_,
                                    .transcribing = transcribing_,
                                    .progress = progress_,
                                    .captions = hooks.transcriber.has_value(),
                                    .nameRoom = std::max(40, panel_->viewport()->width() - 80)});
}

QCoro::Task<std::optional<QString>> editVideo(QWidget* context, QString path) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator there is nowhere to show the page, and the caller gets the same answer
    // as when the page was left.
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of([path] { return new VideoEditPage(path); });
    co_return co_await navigator->push<QString>(std::move(route));
}

}  // namespace velto
