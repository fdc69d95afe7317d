/*
 * Edits one media project on a page: preview, transport, timeline, selection bar and tools sit
 * over a shared EditProject and EditPlayback. Child widgets report what the user did by signals;
 * edits mostly go through change(), which applies them, redraws and passes the project to the
 * draft. redraw() pushes the page's state into the widgets, while playback ticks take a shorter
 * path. Slow work runs as coroutines started by run(), which check after a wait that the page is
 * still shown. A successful save() closes the page with the finished file, which
 * editVideoAdvanced() returns to its caller.
 */
#include "video_editor_advanced/src/ui/media_edit_page.h"

#include "media/src/camera_media_exception.h"
#include "media/src/media_player.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"
#include "video_editor_advanced/src/edit_clock.h"
#include "video_editor_advanced/src/ui/edit_busy_layer.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"
#include "video_editor_advanced/src/ui/edit_transport.h"
#include "video_editor_advanced/src/ui/edit_zoom_row.h"
#include "video_editor_advanced/src/ui/media_edit_preview.h"
#include "video_editor_advanced/src/ui/media_intake.h"
#include "video_editor_advanced/src/ui/selection_bar.h"
#include "video_editor_advanced/src/ui/track_edit_sheet.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace velto {

QString MediaEditPage::time(double seconds) { return editClock(seconds); }

bool MediaEditPage::isImage(const QString& name) { return MediaIntake::isImage(name); }

MediaEditPage::MediaEditPage(QString path, QWidget* parent) : PageFrame({}, parent) {
    setFillsHeight(true);
    const Theme& theme = Theme::of(parent);
    auto* column = new QWidget(body());
    QVBoxLayout* layout = flushColumn(column);
    buildPreview(column);
    preview_->setFixedHeight(MediaEditPreview::shortHeight);
    layout->addWidget(preview_);
    transport_ = new EditTransport(playback_, project_, column);
    connect(transport_, &EditTransport::toggled, this, &MediaEditPage::redraw);
    layout->addWidget(transport_);

    // The zoom row below takes the timeline by reference, so the timeline has to exist first.
    buildTimeline();
    zoomRow_ = new EditZoomRow(*timeline_, project_, column);
    connect(zoomRow_, &EditZoomRow::zoomed, this, &MediaEditPage::redraw);
    scroller_ = new QScrollArea(column);
    scroller_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership here, which is why the timeline is created without a parent.
    scroller_->setWidget(timeline_);
    scroller_->setWidgetResizable(false);
    scroller_->setFocusPolicy(Qt::NoFocus);  // Tab goes straight to the timeline's items
    // The timeline learns its visible size from the viewport's resize events, which eventFilter()
    // catches.
    scroller_->viewport()->installEventFilter(this);
    layout->addWidget(zoomRow_);
    buildEmpty(theme, column);
    layout->addWidget(empty_, 1);
    layout->addWidget(scroller_, 1);
    layout->addWidget(buildSelection(column));
    layout->addWidget(buildTools(column));
    bodyLayout()->addWidget(column, 1);
    // Created after the column, so it stacks above it. It is in no layout; resizeEvent() gives it
    // its size.
    busyLayer_ = new EditBusyLayer(body());
    connect(busyLayer_, &EditBusyLayer::stopPressed, this, [this] {
        // The handle is set only while save() is exporting, so at other times the press does
        // nothing.
        if (export_) export_->cancel();
    });

    // Playing moves the playhead alone: the timeline repaints the strips it leaves and enters,
    // and only the transport and the preview show it besides.
    connect(&playback_, &EditPlayback::changed, this, [this] {
        timeline_->setPlayhead(playback_.playhead());
        transport_->redraw();
        preview_->update();
    });
    rebuildBar();
    // Touches nearly every widget built above, so it cannot run earlier.
    redraw();
    // The baseline and the opening file come once the page has been drawn.
    QMetaObject::invokeMethod(
        this, [this, path] { run(QStringLiteral("media edit: open"), [this, path] { return open(path); }); },
        Qt::QueuedConnection);
}

// Wires the crop editor. Dragging changes the working copy in cropEdit_, and the project gets it
// when the user is done; a reset clears both at once.
void MediaEditPage::buildPreview(QWidget* parent) {
    preview_ = new MediaEditPreview(project_, [this] { return playback_.playhead(); }, parent);
    connect(preview_, &MediaEditPreview::cropChanged, this, [this](EditCrop edit) { change([&] { cropEdit_ = edit; }); });
    connect(preview_, &MediaEditPreview::cropReset, this, [this] {
        change([&] {
            cropEdit_ = EditCrop{};
            project_.crop.reset();
        });
    });
    connect(preview_, &MediaEditPreview::cropDone, this, [this] {
        change([&] {
            // A crop that covers the whole picture is stored as no crop, so the project has one
            // form for an uncropped video.
            project_.crop = crop::isWhole(cropEdit_) ? std::nullopt : std::optional<EditCrop>(cropEdit_);
            unsaved_ = true;
            cropping_ = false;
        });
    });
}

// Connects the timeline's gestures to the page. A drag is bracketed by held and letGo; its moves
// in between only redraw, and release() passes the result to the draft.
void MediaEditPage::buildTimeline() {
    timeline_ = new EditTimeline(project_, nullptr);
    connect(timeline_, &EditTimeline::held, this, [this] { hold(); });
    connect(timeline_, &EditTimeline::letGo, this, [this] { release(); });
    connect(timeline_, &EditTimeline::dragMoved, this, [this] { redraw(); });
    connect(timeline_, &EditTimeline::trackSelected, this, [this](int id) { change([&] { select(id); }); });
    connect(timeline_, &EditTimeline::cutSelected, this, [this](size_t cut, bool keepTrack) {
        change([&] {
            selectedCut_ = cut;
            // A cut normally replaces the track selection, but with keepTrack both stay selected.
            if (!keepTrack) selected_.reset();
        });
    });
    connect(timeline_, &EditTimeline::seekAsked, this, [this](double time) { playback_.seek(time); });
    // Delete does what the selection bar's remove button does, and only when it may.
    connect(timeline_, &EditTimeline::removeAsked, this, [this] { selectionBar_->remove(selectedCut_.has_value()); });
}

void MediaEditPage::buildEmpty(const Theme& theme, QWidget* parent) {
    empty_ = new QWidget(parent);
    auto* emptyColumn = new QVBoxLayout(empty_);
    const Spacing& space = theme.metrics.spacing;
    emptyColumn->setContentsMargins(space.xl, space.xl, space.xl, space.xl);
    emptyColumn->setSpacing(space.s);
    emptyColumn->addStretch();
    auto* emptyTitle = new QLabel(QStringLiteral("Add a video or a sound to start"), empty_);
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(emptyTitle);
    auto* emptyWords = new QLabel(QStringLiteral("A video's sound becomes a track you can move, mute or save on its own. "
                                                 "Add as many more sounds as you like."),
                                  empty_);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(emptyWords);
    for (QLabel* label : {emptyTitle, emptyWords}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch();
}

// Playback lets go of the video player here, before the members are destroyed, so their order does
// not matter. A running export is cancelled because the page can no longer take its result.
MediaEditPage::~MediaEditPage() {
    if (export_) export_->cancel();
    playback_.stop();
    playback_.setVideoPlayer(nullptr);
    playback_.dropPlayers();
}

void MediaEditPage::run(const QString& area, std::function<QCoro::Task<>()> work) {
    startOwnedTask(this, area, std::move(work));
}

QWidget* MediaEditPage::buildSelection(QWidget* parent) {
    selectionBar_ = new SelectionBar(parent);
    connect(selectionBar_, &SelectionBar::volumeHeld, this, &MediaEditPage::hold);
    connect(selectionBar_, &SelectionBar::volumeReleased, this, &MediaEditPage::release);
    // The track is looked up by id on each move instead of being kept as a pointer, since edits to
    // the project's lists can move or remove it.
    connect(selectionBar_, &SelectionBar::volumeMoved, this, [this](double volume) {
        EditTrack* sound = selected_ ? project_.trackWithId(*selected_) : nullptr;
        if (!sound || sound->kind != TrackKind::audio) return;
        change([&] {
            sound->volume = volume;
            // The track keeps the full volume while the live player is limited to 0 to 1: at 1.5
            // the project stores 1.5 and the player gets 1.0.
            if (MediaPlayer* player = playback_.playerOf(sound->id)) player->setVolume(std::clamp(sound->volume, 0.0, 1.0));
        });
    });
    connect(selectionBar_, &SelectionBar::separatePressed, this, [this] {
        EditTrack* sound = selected_ ? project_.trackWithId(*selected_) : nullptr;
        // Once unlinked, the sound no longer goes away with the video in dropVideo().
        if (sound) change([&] { sound->linked = false; });
    });
    connect(selectionBar_, &SelectionBar::editPressed, this, [this] {
        if (!selected_ || busy_) return;
        // Copied now, because the selection may change before or during the task.
        const int id = *selected_;
        run(QStringLiteral("media edit: track"), [this, id] { return tracks_.edit(id); });
    });
    connect(selectionBar_, &SelectionBar::removeCutPressed, this, [this] {
        if (!selectedCut_ || *selectedCut_ >= project_.cuts.size()) return;
        change([&] {
            project_.cuts.erase(project_.cuts.begin() + std::ptrdiff_t(*selectedCut_));
            // Erasing moves later cuts down, so the old index would name another one: after
            // removing cut 1 of three, index 1 is the former cut 2.
            selectedCut_.reset();
        });
    });
    connect(selectionBar_, &SelectionBar::removeTrackPressed, this, &MediaEditPage::removeSelected);
    return selectionBar_;
}

QWidget* MediaEditPage::buildTools(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* line = flushRow(row);
    // Builds one button and adds it to the row. The button is returned for the crop and trim
    // tools, which redraw() enables and disables; the others stay enabled and are stopped by the
    // busy check at the press.
    auto tool = [&](const QString& icon, const QString& label, std::function<void()> action) {
        auto* button = new QToolButton(row);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(VeltoIcons::pixmap(icon, 24, theme.scheme.onSurface));
        button->setIconSize(QSize(24, 24));
        button->setText(label);
        button->setAccessibleName(label);
        button->setAutoRaise(true);
        // Lets the row shrink below the width of its labels, so they do not set a minimum width
        // for the page; equal stretch shares the space out.
        button->setMinimumWidth(1);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        theme.text.bodySmall.withColour(theme.scheme.onSurface).applyTo(button);
        connect(button, &QToolButton::clicked, this, [this, action] {
            if (!busy_) action();
        });
        line->addWidget(button, 1);
        return button;
    };
    tool(QStringLiteral("movie"), QStringLiteral("Video"),
         [this] { run(QStringLiteral("media edit: video"), [this] { return intake_.pickVideo(); }); });
    tool(QStringLiteral("library_music"), QStringLiteral("Add sound"),
         [this] { run(QStringLiteral("media edit: sound"), [this] { return intake_.pickSound(); }); });
    tool(QStringLiteral("attach_file"), QStringLiteral("Link"),
         [this] { run(QStringLiteral("media edit: link"), [this] { return intake_.askLink(); }); });
    tool(QStringLiteral("add_photo_alternate"), QStringLiteral("Add photo"),
         [this] { run(QStringLiteral("media edit: photos"), [this] { return intake_.pickPhotos(); }); });
    cropTool_ = tool(QStringLiteral("crop"), QStringLiteral("Crop"), [this] { toggleCrop(); });
    trimTool_ = tool(QStringLiteral("content_cut"), QStringLiteral("Trim"), [this] { addTrim(); });
    return row;
}

// Makes a new title bar instead of updating the old one, so it must be called when the project
// turns empty or filled, or busy starts or ends.
void MediaEditPage::rebuildBar() {
    std::vector<QWidget*> actions;
    if (!project_.isEmpty()) {
        auto* fresh = new BarAction(QStringLiteral("add_circle_outline"), QStringLiteral("New project"), [this] {
            if (!busy_) run(QStringLiteral("media edit: new project"), [this] { return newProject(); });
        });
        fresh->setEnabled(!busy_);
        actions.push_back(fresh);
    }
    auto* saving = new VeltoBarConfirm({.onPressed =
                                            [this] {
                                                if (busy_) return;
                                                // save() answers a bool but run() takes a task
                                                // without a result, so this coroutine awaits it and
                                                // drops the answer.
                                                run(QStringLiteral("media edit: save"), [this]() -> QCoro::Task<> {
                                                    auto saving = save();
                                                    co_await saving;
                                                });
                                            },
                                        .label = QStringLiteral("Save"),
                                        .icon = QStringLiteral("save"),
                                        .padding = QMargins(0, 0, Theme::of(this).metrics.spacing.s, 0)},
                                       this);
    saving->button()->setEnabled(!busy_);
    actions.push_back(saving);
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Edit video"), .actions = actions, .backOverride = [this] { leave(); }},
                                this));
    // Remembers what this bar was built for; redraw() compares it with the project to tell when a
    // new bar is due.
    barOffersNew_ = !project_.isEmpty();
}

void MediaEditPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    busyLayer_->setGeometry(body()->rect());
}

bool MediaEditPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroller_->viewport() && event->type() == QEvent::Resize) {
        timeline_->setViewSize(scroller_->viewport()->size());
    }
    // The event is passed on in either case, so the viewport still handles its own resize.
    return PageFrame::eventFilter(watched, event);
}

// The common path for edits. The redraw comes before the draft and also drops selections the edit
// has made stale. It runs the edit at once, so callers may capture locals by reference.
void MediaEditPage::change(const std::function<void()>& apply) {
    apply();
    redraw();
    keepDraft();
}

// Selecting a track clears the cut, so the two are selected together only through the timeline's
// keepTrack.
void MediaEditPage::select(int trackId) {
    selected_ = trackId;
    selectedCut_.reset();
}

void MediaEditPage::markUnsaved() { unsaved_ = true; }

void MediaEditPage::keepDraft() { draft_.keep(project_); }

void MediaEditPage::hold() { draft_.hold(); }

void MediaEditPage::release() {
    // The hold is lifted first, then change() redraws and passes the final state of the drag to
    // the draft.
    change([&] { draft_.release(); });
}

void MediaEditPage::say(const QString& text) {
    // Coroutines may get here after a wait, when the page is no longer on show.
    if (StillShown(this)) NotificationBar::show(this, text);
}

// Export progress comes through here often, so the bar is rebuilt only when busy starts or ends;
// going from 0.10 to 0.11 just redraws.
void MediaEditPage::setBusy(std::optional<QString> text, std::optional<double> progress) {
    const bool changed = busy_.has_value() != text.has_value();
    busy_ = std::move(text);
    progress_ = progress;
    if (changed) rebuildBar();
    redraw();
}

// The draft is started on the project before the opening file is added. The path is taken by value
// because the coroutine outlives the caller's string.
QCoro::Task<> MediaEditPage::open(QString path) {
    StillShown shown(this);
    draft_.start(project_);
    redraw();
    if (!shown) co_return;
    auto adding = intake_.addFile(path);
    co_await adding;
}

void MediaEditPage::toggleCrop() {
    if (!project_.video) return;
    change([&] {
        cropping_ = !cropping_;
        // Editing starts from the saved crop, or from a default one if there is none. Leaving the
        // mode with this button does not store cropEdit_, so the project keeps its earlier crop.
        if (cropping_) cropEdit_ = project_.crop.value_or(EditCrop{});
    });
}

// Checks the project, asks for a name, exports, clears the draft and closes the page. True means
// the file was made; an empty or faulty project, a dismissed question, a failure and a cancelled
// export give false and leave the page open.
QCoro::Task<bool> MediaEditPage::save() {
    StillShown shown(this);
    if (project_.isEmpty()) {
        say(QStringLiteral("Add a video or a sound first."));
        co_return false;
    }
    playback_.stop();
    if (const std::optional<QString> problem = project_.problem()) {
        say(*problem);
        co_return false;
    }
    auto asking = guarded(this, askText(this, QStringLiteral("Name this MP4"),
                                        {.label = QStringLiteral(".mp4"),
                                         .hint = QStringLiteral("video"),
                                         .initial = QStringLiteral("video"),
                                         .okLabel = QStringLiteral("Save"),
                                         .kind = VeltoTextKind::plain,
                                         .allowEmpty = true}));
    const std::optional<QString> answer = co_await asking;
    if (!shown || !answer) co_return false;
    // Held here as well as in export_, so cancelled() can still be asked after export_ has been
    // reset.
    auto handle = std::make_shared<MediaExport>();
    export_ = handle;
    // Follows the assignment of export_, because the redraw inside tells the busy layer whether an
    // export is running. The stop button gets the focus after the layer is up.
    setBusy(QStringLiteral("Making the video…"), 0.0);
    busyLayer_->stopButton()->setFocus();
    ExportOptions options;
    // The dialog accepts an empty name, which differs from no answer: empty becomes "video", no
    // answer has already ended the save.
    options.name = answer->isEmpty() ? QStringLiteral("video") : *answer;
    options.progress = guardedCallback(this, [this](double share) {
        // The check keeps late progress from bringing the busy layer back after the export. The
        // text is passed by value, so moving it into busy_ again does no harm.
        if (busy_) setBusy(busy_, share);
    });
    auto exporting = attempt([&] { return guarded(this, exportProject(project_, handle, std::move(options))); });
    const Attempt<QString> file = co_await exporting;
    if (!shown) co_return false;
    // Cleared before setBusy(), so that its redraw no longer reports an export.
    export_.reset();
    setBusy(std::nullopt);
    if (!file) {
        // A cancelled export also ends without a file, but the user asked for that, so no message
        // is shown.
        if (!handle->cancelled()) say(errorText(file.failure()));
        co_return false;
    }
    unsaved_ = false;
    // The draft is stopped before the wait for its removal, during which the page can still
    // receive events.
    draft_.stop();
    auto clearing = guarded(this, MediaEditDraft::clear());
    co_await clearing;
    if (shown) Navigator::close(this, *file);
    co_return true;
}

// With nothing unsaved the page closes at once; otherwise the user is asked. Leaving is refused
// while busy.
void MediaEditPage::leave() {
    if (busy_) return;
    if (!unsaved_) {
        Navigator::close(this);
        return;
    }
    run(QStringLiteral("media edit: leave"), [this] { return confirmLeave(); });
}

QCoro::Task<> MediaEditPage::confirmLeave() {
    StillShown shown(this);
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = QStringLiteral("save")};
    parts.title = QStringLiteral("Save your work?");
    parts.content = [](QWidget* parent) {
        auto* label = new QLabel(
            QStringLiteral("You have unsaved work in the Media Editor. Save it before you leave, or discard it."), parent);
        label->setWordWrap(true);
        return label;
    };
    // Cancel closes with an empty variant, whose text matches neither branch below, so the page
    // just stays.
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()),
                     DialogAction::closing(QStringLiteral("Discard"), DialogButtonKind::text, QStringLiteral("discard")),
                     DialogAction::closing(QStringLiteral("Save"), DialogButtonKind::filled, QStringLiteral("save"))};
    auto asking = guarded(this, veltoDialog(this, std::move(parts)));
    const std::optional<QVariant> answer = co_await asking;
    // Busy is checked again because other work may have begun while the dialog was open.
    if (!shown || !answer || busy_) co_return;
    if (answer->toString() == QLatin1String("discard")) {
        unsaved_ = false;
        draft_.stop();
        auto clearing = guarded(this, MediaEditDraft::clear());
        co_await clearing;
        if (shown) Navigator::close(this);
    } else if (answer->toString() == QLatin1String("save")) {
        // save() closes the page itself when it succeeds; after a failure the page stays with its
        // work still marked unsaved.
        auto saving = save();
        co_await saving;
    }
}

QCoro::Task<> MediaEditPage::newProject() {
    StillShown shown(this);
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Start a new project?"),
                                             {.words = QStringLiteral("Your current work will be discarded.")}));
    const bool confirmed = co_await asking;
    if (!shown || !confirmed) co_return;
    playback_.stop();
    playback_.dropPlayers();
    // Runs outside change() because it neither redraws nor touches the draft itself; the change
    // that follows does both once for the whole reset.
    dropVideo();
    change([&] {
        project_.audio.clear();
        project_.overlays.clear();
        project_.cuts.clear();
        project_.crop.reset();
        cropEdit_ = EditCrop{};
        selected_.reset();
        selectedCut_.reset();
        unsaved_ = false;
    });
    // Comes after the lists are emptied, so the playhead is not left at a time from the old
    // project.
    playback_.seek(0);
}

// Replaces the preview's player. Opening takes time, so the old player is detached first and the
// new one is handed out only after it has opened.
QCoro::Task<> MediaEditPage::loadVideo(EditTrack track) {
    StillShown shown(this);
    playback_.setVideoPlayer(nullptr);
    videoPlayer_.reset();
    preview_->setPlayer(nullptr);
    // A still has no player to open.
    if (track.isStill) co_return;
    videoPlayer_ = MediaPlayer::create();
    MediaPlayer* opening = videoPlayer_.get();
    auto waiting = attempt([&] { return guarded(this, opening->open(MediaSource::of(track.path))); });
    const std::exception_ptr failure = (co_await waiting).failure();
    // If another load or dropVideo() ran during the wait, videoPlayer_ no longer matches and this
    // load ends without touching its successor. The pointer is only compared here, since its
    // player may be gone.
    if (!shown || videoPlayer_.get() != opening) co_return;
    if (failure) {
        // A failed preview is logged and not shown to the user; the track stays in the project and
        // can still be edited.
        debugLine(QStringLiteral("media edit preview: ") + errorText(failure));
        videoPlayer_.reset();
        redraw();
        co_return;
    }
    // The video's sound plays from its own track, so the picture's player is silent to avoid
    // hearing it twice.
    opening->setVolume(0);
    connect(opening, &MediaPlayer::changed, preview_, qOverload<>(&QWidget::update));
    preview_->setPlayer(opening);
    playback_.setVideoPlayer(opening);
    redraw();
}

// Removes the video together with the sounds still linked to it; separated sounds stay. It does
// not redraw, so callers wrap it in change() or follow it with one.
void MediaEditPage::dropVideo() {
    if (!project_.video) return;
    const int id = project_.video->id;
    std::erase_if(project_.audio, [&](const EditTrack& sound) {
        if (sound.linked) playback_.dropPlayer(sound.id);
        return sound.linked;
    });
    project_.video.reset();
    // Playback and preview give up their pointers before the player itself is destroyed.
    playback_.setVideoPlayer(nullptr);
    preview_->setPlayer(nullptr);
    videoPlayer_.reset();
    playback_.stop();
    // Crop works on a video only; without one its button could not end the mode.
    cropping_ = false;
    if (selected_ == id) selected_.reset();
}

void MediaEditPage::addTrim() {
    if (project_.isEmpty()) return;
    change([&] {
        project_.addCut(playback_.playhead());
        // Takes the last index, so it relies on addCut() putting the new cut at the end.
        selectedCut_ = project_.cuts.size() - 1;
        selected_.reset();
    });
}

void MediaEditPage::removeSelected() {
    EditTrack* track = selected_ ? project_.trackWithId(*selected_) : nullptr;
    if (!track) return;
    // Copied because the removal below destroys or moves the element that the track pointer refers
    // to.
    const int id = track->id;
    change([&] {
        if (project_.video && project_.video->id == id) {
            dropVideo();
        } else if (track->isPhotoLayer()) {
            std::erase_if(project_.overlays, [&](const EditTrack& layer) { return layer.id == id; });
            // The remaining layers are tidied after the erase, so the removed one no longer
            // counts.
            project_.tidyLayers();
        } else {
            std::erase_if(project_.audio, [&](const EditTrack& sound) { return sound.id == id; });
            playback_.dropPlayer(id);
        }
        selected_.reset();
    });
}

// Brings the widgets in line with the page's state and may be called at any time after
// construction. It leaves the project itself alone but corrects the title bar and stale selections
// on the way.
void MediaEditPage::redraw() {
    const bool empty = project_.isEmpty();
    // Equal values mean the bar is out of date: it offers a new project though there is nothing to
    // discard, or lacks the offer though there is.
    if (barOffersNew_ == empty) rebuildBar();
    transport_->redraw();
    zoomRow_->setVisible(!empty);
    zoomRow_->redraw();
    empty_->setVisible(empty);
    scroller_->setVisible(!empty);
    // Stale selections are dropped before the timeline and the selection bar see them: with two
    // cuts left, index 2 is cleared.
    if (selectedCut_ && *selectedCut_ >= project_.cuts.size()) selectedCut_.reset();
    if (selected_ && !project_.trackWithId(*selected_)) selected_.reset();
    timeline_->setSelection(selected_, selectedCut_);
    timeline_->setPlayhead(playback_.playhead());
    timeline_->refresh();
    preview_->setFixedHeight(cropping_ ? MediaEditPreview::tallHeight : MediaEditPreview::shortHeight);
    preview_->showCrop(cropping_, cropEdit_);
    preview_->update();
    cropTool_->setEnabled(project_.video.has_value());
    trimTool_->setEnabled(!empty);
    selectionBar_->showSelection(project_, selected_ ? project_.trackWithId(*selected_) : nullptr, selectedCut_);
    // The last argument says whether an export is running, the one job the stop button can cancel.
    busyLayer_->showBusy(busy_, progress_, export_ != nullptr);
}

// Opens the page and waits for it to close. The answer is the file that save() made, or none when
// the page closes without one or the context has no navigator.
QCoro::Task<std::optional<QString>> editVideoAdvanced(QWidget* context, QString path) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of([path] { return new MediaEditPage(path); });
    // The page answers back itself: it asks first when there is unsaved work.
    route->setRefusesBack(true);
    co_return co_await navigator->push<QString>(std::move(route));
}

}  // namespace velto
