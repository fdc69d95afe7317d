#include "video_editor_advanced/src/ui/media_edit_page.h"

#include "video_editor_advanced/src/edit_clock.h"
#include "video_editor_advanced/src/media_download.h"
#include "video_editor_advanced/src/ui/crop_overlay.h"
#include "video_editor_advanced/src/ui/edit_busy_layer.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"
#include "video_editor_advanced/src/ui/edit_transport.h"
#include "video_editor_advanced/src/ui/edit_zoom_row.h"
#include "video_editor_advanced/src/ui/media_edit_colours.h"
#include "video_editor_advanced/src/ui/media_edit_preview.h"
#include "video_editor_advanced/src/ui/photo_length_dialog.h"
#include "video_editor_advanced/src/ui/selection_bar.h"
#include "video_editor_advanced/src/ui/track_edit_sheet.h"
#include "media/src/camera_media_exception.h"
#include "media/src/media_drafts.h"
#include "media/src/media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_form_controls.h"
#include "ui/src/velto_icons.h"
#include "ui/src/velto_menu_sheet.h"
#include "ui/src/velto_text_dialog.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace velto {

namespace {

const FileTypeGroup& videoFiles() {
    static const FileTypeGroup group{QStringLiteral("Videos"),
                                     {QStringLiteral("video/*")},
                                     {QStringLiteral("public.movie")},
                                     {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                      QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("3gp"),
                                      QStringLiteral("avi")}};
    return group;
}

const FileTypeGroup& soundFiles() {
    static const FileTypeGroup group{QStringLiteral("Sounds"),
                                     {QStringLiteral("audio/*")},
                                     {QStringLiteral("public.audio")},
                                     {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                      QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("flac"),
                                      QStringLiteral("opus"), QStringLiteral("wma")}};
    return group;
}

const FileTypeGroup& photoFiles() {
    static const FileTypeGroup group{QStringLiteral("Photos"),
                                     {QStringLiteral("image/*")},
                                     {QStringLiteral("public.image")},
                                     {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                      QStringLiteral("heic")}};
    return group;
}

QString nameOf(const QString& path) {
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString trackLabel(const EditTrack& track) {
    return track.kind == TrackKind::video ? QStringLiteral("The video") : QLatin1Char('"') + track.name + QLatin1Char('"');
}

}  // namespace

QString MediaEditPage::time(double seconds) { return editClock(seconds); }

bool MediaEditPage::isImage(const QString& name) {
    static const QRegularExpression images(QStringLiteral("\\.(jpe?g|png|webp|bmp|gif|heic)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return images.match(name).hasMatch();
}

MediaEditPage::MediaEditPage(QString path, QWidget* parent) : PageFrame({}, parent) {
    setFillsHeight(true);
    const Theme& theme = Theme::of(parent);
    auto* column = new QWidget(body());
    QVBoxLayout* layout = flushColumn(column);
    preview_ = new MediaEditPreview(
        project_, [this] { return playback_.playhead(); },
        {.changed = [this](EditCrop edit) { change([&] { cropEdit_ = edit; }); },
         .reset =
             [this] {
                 change([&] {
                     cropEdit_ = EditCrop{};
                     project_.crop.reset();
                 });
             },
         .done =
             [this] {
                 change([&] {
                     project_.crop = crop::isWhole(cropEdit_) ? std::nullopt : std::optional<EditCrop>(cropEdit_);
                     unsaved_ = true;
                     cropping_ = false;
                 });
             }},
        column);
    preview_->setFixedHeight(MediaEditPreview::shortHeight);
    layout->addWidget(preview_);
    transport_ = new EditTransport(playback_, project_, column);
    connect(transport_, &EditTransport::toggled, this, &MediaEditPage::redraw);
    layout->addWidget(transport_);

    timeline_ = new EditTimeline(
        project_,
        {.hold = [this] { hold(); },
         .release = [this] { release(); },
         .moved = [this] { redraw(); },
         .selectTrack =
             [this](int id) {
                 change([&] {
                     selected_ = id;
                     selectedCut_.reset();
                 });
             },
         .selectCut =
             [this](size_t cut, bool keepTrack) {
                 change([&] {
                     selectedCut_ = cut;
                     if (!keepTrack) selected_.reset();
                 });
             },
         .seek = [this](double time) { playback_.seek(time); },
         // Delete does what the selection bar's remove button does, and only when it may.
         .remove = [this] { selectionBar_->remove(selectedCut_.has_value()); }},
        nullptr);
    zoomRow_ = new EditZoomRow(*timeline_, project_, column);
    connect(zoomRow_, &EditZoomRow::zoomed, this, &MediaEditPage::redraw);
    scroller_ = new QScrollArea(column);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidget(timeline_);
    scroller_->setWidgetResizable(false);
    scroller_->setFocusPolicy(Qt::NoFocus);  // Tab goes straight to the timeline's items
    scroller_->viewport()->installEventFilter(this);
    layout->addWidget(zoomRow_);
    empty_ = new QWidget(column);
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
    layout->addWidget(empty_, 1);
    layout->addWidget(scroller_, 1);
    layout->addWidget(buildSelection(column));
    layout->addWidget(buildTools(column));
    bodyLayout()->addWidget(column, 1);
    busyLayer_ = new EditBusyLayer(body());
    connect(busyLayer_, &EditBusyLayer::stopPressed, this, [this] {
        if (export_) export_->cancel();
    });

    connect(&playback_, &EditPlayback::changed, this, [this] {
        timeline_->setPlayhead(playback_.playhead());
        redraw();
    });
    rebuildBar();
    redraw();
    // The baseline and the opening file come once the page has been drawn.
    QMetaObject::invokeMethod(
        this, [this, path] { run(QStringLiteral("media edit: open"), [this, path] { return open(path); }); },
        Qt::QueuedConnection);
}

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
    connect(selectionBar_, &SelectionBar::volumeMoved, this, [this](double volume) {
        EditTrack* sound = selected_ ? trackWithId(*selected_) : nullptr;
        if (!sound || sound->kind != TrackKind::audio) return;
        change([&] {
            sound->volume = volume;
            if (MediaPlayer* player = playback_.playerOf(sound->id)) player->setVolume(std::clamp(sound->volume, 0.0, 1.0));
        });
    });
    connect(selectionBar_, &SelectionBar::separatePressed, this, [this] {
        EditTrack* sound = selected_ ? trackWithId(*selected_) : nullptr;
        if (sound) change([&] { sound->linked = false; });
    });
    connect(selectionBar_, &SelectionBar::editPressed, this, [this] {
        if (!selected_ || busy_) return;
        const int id = *selected_;
        run(QStringLiteral("media edit: track"), [this, id] { return editTrack(id); });
    });
    connect(selectionBar_, &SelectionBar::removeCutPressed, this, [this] {
        if (!selectedCut_ || *selectedCut_ >= project_.cuts.size()) return;
        change([&] {
            project_.cuts.erase(project_.cuts.begin() + std::ptrdiff_t(*selectedCut_));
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
    auto tool = [&](const QString& icon, const QString& label, std::function<void()> action) {
        auto* button = new QToolButton(row);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(VeltoIcons::pixmap(icon, 24, theme.scheme.onSurface));
        button->setIconSize(QSize(24, 24));
        button->setText(label);
        button->setAccessibleName(label);
        button->setAutoRaise(true);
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
         [this] { run(QStringLiteral("media edit: video"), [this] { return pick(videoFiles()); }); });
    tool(QStringLiteral("library_music"), QStringLiteral("Add sound"),
         [this] { run(QStringLiteral("media edit: sound"), [this] { return pick(soundFiles()); }); });
    tool(QStringLiteral("attach_file"), QStringLiteral("Link"),
         [this] { run(QStringLiteral("media edit: link"), [this] { return askLink(); }); });
    tool(QStringLiteral("add_photo_alternate"), QStringLiteral("Add photo"),
         [this] { run(QStringLiteral("media edit: photos"), [this] { return pickPhotos(); }); });
    cropTool_ = tool(QStringLiteral("crop"), QStringLiteral("Crop"), [this] { toggleCrop(); });
    trimTool_ = tool(QStringLiteral("content_cut"), QStringLiteral("Trim"), [this] { addTrim(); });
    return row;
}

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
    return PageFrame::eventFilter(watched, event);
}

EditTrack* MediaEditPage::trackWithId(int id) {
    if (project_.video && project_.video->id == id) return &*project_.video;
    for (auto* list : {&project_.overlays, &project_.audio}) {
        for (EditTrack& track : *list) {
            if (track.id == id) return &track;
        }
    }
    return nullptr;
}

void MediaEditPage::change(const std::function<void()>& apply) {
    apply();
    redraw();
    keepDraft();
}

void MediaEditPage::keepDraft() {
    if (!draftsOn_ || holding_) return;
    const QString text = QString::fromUtf8(json::dump(project_.toJson()));
    if (text == lastDraft_) return;
    lastDraft_ = text;
    if (project_.isEmpty()) {
        clearDraft();
    } else {
        MediaDrafts::instance().save(draftKind, draftKey, project_.toJson());
    }
}

void MediaEditPage::clearDraft() {
    startTask(QStringLiteral("media edit: clear draft"), MediaDrafts::instance().clear(draftKind, draftKey));
}

void MediaEditPage::hold() { holding_ = true; }

void MediaEditPage::release() {
    change([&] { holding_ = false; });
}

void MediaEditPage::say(const QString& text) {
    if (StillShown(this)) NotificationBar::show(this, text);
}

void MediaEditPage::setBusy(std::optional<QString> text, std::optional<double> progress) {
    const bool changed = busy_.has_value() != text.has_value();
    busy_ = std::move(text);
    progress_ = progress;
    if (changed) rebuildBar();
    redraw();
}

QCoro::Task<> MediaEditPage::open(QString path) {
    StillShown shown(this);
    lastDraft_ = QString::fromUtf8(json::dump(project_.toJson()));
    draftsOn_ = true;
    redraw();
    if (!shown) co_return;
    auto adding = addPath(path, nameOf(path));
    co_await adding;
}

QCoro::Task<> MediaEditPage::addPath(QString path, QString name) {
    if (isImage(name)) {
        auto adding = addPhotos({{name, path}});
        co_await adding;
        co_return;
    }
    StillShown shown(this);
    setBusy(QStringLiteral("Reading ") + name + QStringLiteral("…"));
    auto probing = guarded(this, probeMedia(path));
    const std::optional<MediaProbe> probe = co_await probing;
    if (!shown) co_return;
    setBusy(std::nullopt);
    if (!probe) {
        say(QStringLiteral("That is not a video or sound this editor can read."));
        co_return;
    }
    auto placing = place(path, name, *probe);
    co_await placing;
}

QCoro::Task<> MediaEditPage::place(QString path, QString name, MediaProbe probe) {
    StillShown shown(this);
    const double start = project_.isEmpty() ? 0 : project_.origin();
    if (probe.hasVideo) {
        if (project_.video) {
            auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Replace the video?"),
                                                     {.words = QStringLiteral("This editor holds one video. The new one "
                                                                              "takes its place, and its sound.")}));
            const bool replace = co_await asking;
            if (!shown || !replace) co_return;
        }
        dropVideo();
        EditTrack video;
        video.id = project_.nextId();
        video.kind = TrackKind::video;
        video.path = path;
        video.name = name;
        video.length = probe.duration;
        video.start = start;
        project_.video = video;
        unsaved_ = true;
        if (probe.hasAudio) project_.addVideoSound(*project_.video);
        redraw();
        auto loading = loadVideo(video);
        co_await loading;
        if (!shown) co_return;
        change([&] {
            selected_ = video.id;
            selectedCut_.reset();
        });
        playback_.seek(project_.origin());
        for (const EditTrack& sound : project_.audio) {
            if (sound.linked || !project_.lengthMismatch(sound)) continue;
            auto askingLength = askLength(sound.id);
            co_await askingLength;
            break;
        }
    } else {
        EditTrack sound;
        sound.id = project_.nextId();
        sound.kind = TrackKind::audio;
        sound.path = path;
        sound.name = name;
        sound.length = probe.duration;
        sound.start = start;
        project_.audio.push_back(sound);
        unsaved_ = true;
        change([&] {
            selected_ = sound.id;
            selectedCut_.reset();
        });
        if (project_.lengthMismatch(project_.audio.back())) {
            auto asking = askLength(sound.id);
            co_await asking;
        }
    }
    if (shown) redraw();
}

QCoro::Task<> MediaEditPage::askLength(int soundId) {
    StillShown shown(this);
    EditTrack* sound = trackWithId(soundId);
    const auto pair = sound ? project_.lengthMismatch(*sound) : std::nullopt;
    if (!pair) co_return;
    const EditTrack longer = *pair->first;
    const EditTrack shorter = *pair->second;
    const QString words = trackLabel(longer) + QStringLiteral(" runs ") + time(longer.playLength()) + QStringLiteral(", ") +
                          trackLabel(shorter).toLower() + QStringLiteral(" runs ") + time(shorter.playLength()) +
                          QLatin1Char('.');
    const QString extend = shorter.kind == TrackKind::video ? QStringLiteral("Extend the video (hold the last frame)")
                                                            : QStringLiteral("Extend the sound (repeat it)");
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = QStringLiteral("straighten")};
    parts.title = QStringLiteral("The lengths differ");
    parts.content = [words](QWidget* parent) {
        auto* label = new QLabel(words, parent);
        label->setWordWrap(true);
        return label;
    };
    parts.actions = {DialogAction::closing(QStringLiteral("Leave them"), DialogButtonKind::text, QVariant()),
                     DialogAction::closing(QStringLiteral("Trim ") + trackLabel(longer).toLower(), DialogButtonKind::text,
                                           int(LengthFix::trimLonger)),
                     DialogAction::closing(extend, DialogButtonKind::filled, int(LengthFix::extendShorter))};
    auto asking = guarded(this, veltoDialog(this, std::move(parts)));
    const std::optional<QVariant> answer = co_await asking;
    if (!shown || !answer || !answer->isValid()) co_return;
    sound = trackWithId(soundId);
    const auto now = sound ? project_.lengthMismatch(*sound) : std::nullopt;
    if (!now) co_return;
    change([&] { EditProject::fixLength(*now, LengthFix(answer->toInt())); });
}

QCoro::Task<> MediaEditPage::addPhotos(std::vector<std::pair<QString, QString>> photos) {
    if (photos.empty()) co_return;
    StillShown shown(this);
    const int count = int(photos.size());
    std::optional<double> length;
    if (project_.video || !project_.audio.empty()) {
        auto asking = guarded(this, askPhotoLength(this, count, project_.video ? QStringLiteral("the video")
                                                                               : QStringLiteral("the sound")));
        length = co_await asking;
    } else {
        auto asking = guarded(this, askNumber(this, photoLength::shortest,
                                              count == 1 ? QStringLiteral("How long does the photo show?")
                                                         : QStringLiteral("How long does each photo show?"),
                                              QStringLiteral("seconds"),
                                              {.decimals = true, .initial = 5, .max = photoLength::longest,
                                               .okLabel = QStringLiteral("Next")}));
        length = co_await asking;
    }
    if (!shown || !length) co_return;

    if (project_.video) {
        auto choosing = askPhotoLayer();
        const std::optional<int> chosen = co_await choosing;
        if (!shown || !chosen) co_return;
        const int layer = *chosen == 0 ? project_.newLayer() : *chosen;
        // A new layer starts at the playhead; a chosen one goes on after its last photo.
        double at = playback_.playhead();
        if (*chosen != 0) {
            const std::vector<EditTrack> there = project_.onLayer(*chosen);
            if (!there.empty()) at = there.front().end();
            for (const EditTrack& photo : there) at = std::max(at, photo.end());
        }
        const double each = *length > 0 ? *length : std::max((project_.video->end() - at) / count, 0.5);
        int last = 0;
        for (const auto& [name, path] : photos) {
            EditTrack photo;
            photo.id = project_.nextId();
            photo.kind = TrackKind::video;
            photo.isStill = true;
            photo.path = path;
            photo.name = name;
            photo.length = each;
            photo.layer = layer;
            photo.start = at;
            at += each;
            project_.overlays.push_back(photo);
            last = photo.id;
        }
        unsaved_ = true;
        change([&] {
            selected_ = last;
            selectedCut_.reset();
        });
        co_return;
    }

    const double span = project_.span();
    const double each = *length > 0 ? *length : (!project_.audio.empty() && span > 0.5 ? span / count : 5.0);
    if (count == 1) {
        EditTrack still;
        still.id = project_.nextId();
        still.kind = TrackKind::video;
        still.isStill = true;
        still.path = photos.front().second;
        still.name = photos.front().first;
        still.length = each;
        still.start = project_.isEmpty() ? 0 : project_.origin();
        project_.video = still;
        unsaved_ = true;
        change([&] {
            selected_ = still.id;
            selectedCut_.reset();
        });
        playback_.seek(project_.origin());
        co_return;
    }
    setBusy(QStringLiteral("Creating slideshow…"));
    std::vector<std::pair<QString, double>> slides;
    for (const auto& [name, path] : photos) slides.emplace_back(path, each);
    QString slideshow;
    std::exception_ptr failure;
    try {
        auto making = guarded(this, makeSlideshow(slides));
        slideshow = co_await making;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return;
    setBusy(std::nullopt);
    if (failure) {
        say(errorText(failure));
        co_return;
    }
    auto probing = guarded(this, probeMedia(slideshow));
    const std::optional<MediaProbe> probe = co_await probing;
    if (!shown) co_return;
    if (!probe) {
        say(QStringLiteral("Could not read the slideshow."));
        co_return;
    }
    auto placing = place(slideshow, QStringLiteral("%1 photos").arg(count), *probe);
    co_await placing;
}

QCoro::Task<std::optional<int>> MediaEditPage::askPhotoLayer() {
    const std::vector<int> used = project_.layers();
    if (used.empty()) co_return 0;
    const double origin = project_.origin();
    const Theme& theme = Theme::of(this);
    std::vector<VeltoMenuItem> rows;
    for (auto layer = used.rbegin(); layer != used.rend(); ++layer) {
        const std::vector<EditTrack> photos = project_.onLayer(*layer);
        double end = origin;
        for (const EditTrack& photo : photos) end = std::max(end, photo.end());
        const QString badge = QStringLiteral("#%1").arg(*layer);
        rows.push_back({.leading =
                            [badge](QWidget* parent) -> QWidget* {
                                const Theme& look = Theme::of(parent);
                                auto* round = new QLabel(badge, parent);
                                const int across = look.metrics.spacing.xl + look.metrics.spacing.s;
                                round->setFixedSize(across, across);
                                round->setAlignment(Qt::AlignCenter);
                                round->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                                                         .arg(look.scheme.primaryContainer.value_or(look.scheme.primary).name(),
                                                              look.scheme.onPrimaryContainer.value_or(look.scheme.onPrimary).name())
                                                         .arg(across / 2));
                                return round;
                            },
                        .title = QStringLiteral("After the photos on layer #%1").arg(*layer),
                        .subtitle = QStringLiteral("%1 there, ending at %2").arg(photos.size()).arg(time(end - origin)),
                        .value = *layer});
    }
    rows.push_back({.icon = QStringLiteral("photo_library"),
                    .colour = theme.scheme.primary,
                    .title = QStringLiteral("A new photo layer"),
                    .subtitle = QStringLiteral("#%1, on top, from the playhead").arg(project_.newLayer()),
                    .value = 0});
    auto asking = guarded(this, showVeltoMenuSheet<int>(this, {.items = rows, .title = QStringLiteral("Where do they go?")}));
    co_return co_await asking;
}

QCoro::Task<> MediaEditPage::pick(FileTypeGroup types) {
    StillShown shown(this);
    auto choosing = guarded(this, OpenFileDialog::chooseOne(types, QStringLiteral("Add")));
    const std::optional<QString> chosen = co_await choosing;
    if (!shown || !chosen || chosen->isEmpty()) co_return;
    auto adding = addPath(*chosen, nameOf(*chosen));
    co_await adding;
}

QCoro::Task<> MediaEditPage::pickPhotos() {
    StillShown shown(this);
    auto choosing = guarded(this, OpenFileDialog::chooseSeveral(photoFiles(), QStringLiteral("Add")));
    const std::optional<QStringList> chosen = co_await choosing;
    if (!shown || !chosen) co_return;
    std::vector<std::pair<QString, QString>> photos;
    for (const QString& path : *chosen) {
        if (!path.isEmpty()) photos.emplace_back(nameOf(path), path);
    }
    auto adding = addPhotos(std::move(photos));
    co_await adding;
}

void MediaEditPage::toggleCrop() {
    if (!project_.video) return;
    change([&] {
        cropping_ = !cropping_;
        if (cropping_) cropEdit_ = project_.crop.value_or(EditCrop{});
    });
}

bool MediaEditPage::offersEditor(const EditTrack& track) const {
    if (track.isStill) return bool(hooks.editPhoto);
    if (track.kind == TrackKind::audio) return bool(hooks.editAudioRecording);
    return bool(hooks.editVideo);
}

QCoro::Task<> MediaEditPage::editTrack(int id) {
    StillShown shown(this);
    playback_.stop();
    redraw();
    const EditTrack* track = trackWithId(id);
    if (!track) co_return;
    const double origin = project_.origin();
    const bool sound = track->kind == TrackKind::audio;
    TrackSheetHost host{.moveLayer = guardedCallback(this, [this](int layer, bool up) {
                            change([&] { project_.moveLayer(layer, up); });
                        }),
                        .offersEditor = offersEditor(*track)};
    auto asking = guarded(this, editTrackSheet(this, *track, origin, project_.layers(), std::move(host)));
    const std::optional<TrackSheetAnswer> answer = co_await asking;
    if (!shown || !answer) co_return;
    EditTrack* edited = trackWithId(id);
    if (!edited) co_return;
    change([&] {
        if (answer->start) {
            const double start = origin + std::clamp(*answer->start, -3600.0, 86400.0);
            if (project_.video && project_.video->id == id) {
                project_.moveVideo(start);
            } else {
                edited->start = start;
            }
        }
        if (answer->length) edited->setPlayLength(std::clamp(*answer->length, 0.2, 86400.0));
        if (sound) {
            edited->volume = answer->level;
            if (MediaPlayer* player = playback_.playerOf(id)) player->setVolume(std::clamp(answer->level, 0.0, 1.0));
        } else {
            edited->opacity = answer->level;
        }
        unsaved_ = true;
    });
    if (answer->result == QLatin1String("editor")) {
        auto opening = openOwnEditor(id);
        co_await opening;
    }
}

QCoro::Task<> MediaEditPage::openOwnEditor(int id) {
    StillShown shown(this);
    const EditTrack* found = trackWithId(id);
    if (!found) co_return;
    const EditTrack track = *found;
    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        if (track.isStill) {
            QFile file(track.path);
            if (!file.open(QIODevice::ReadOnly)) throw CameraMediaException(QStringLiteral("Could not read the photo."));
            auto editing = guarded(this, hooks.editPhoto(this, file.readAll()));
            const std::optional<QByteArray> bytes = co_await editing;
            if (bytes && shown) {
                const QString named = QStringLiteral("layer_%1.png")
                                          .arg(std::chrono::duration_cast<std::chrono::microseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count());
                const QString written = QDir(QDir::tempPath()).filePath(named);
                QFile out(written);
                if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.flush()) {
                    throw CameraMediaException(QStringLiteral("Could not keep the edited photo."));
                }
                path = written;
            }
        } else if (track.kind == TrackKind::audio) {
            auto editing = guarded(this, hooks.editAudioRecording(this, track.path));
            path = co_await editing;
        } else {
            auto editing = guarded(this, hooks.editVideo(this, track.path));
            path = co_await editing;
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return;
    if (failure) {
        say(errorText(failure));
        co_return;
    }
    if (!path || *path == track.path) co_return;
    if (track.isStill) {
        change([&] {
            if (EditTrack* still = trackWithId(id)) still->path = *path;
            unsaved_ = true;
        });
        co_return;
    }
    auto probing = guarded(this, probeMedia(*path));
    const std::optional<MediaProbe> probe = co_await probing;
    if (!shown) co_return;
    if (!probe) {
        say(QStringLiteral("The edited file could not be read."));
        co_return;
    }
    EditTrack* edited = trackWithId(id);
    if (!edited) co_return;
    const bool isVideo = project_.video && project_.video->id == id;
    change([&] {
        edited->path = *path;
        edited->length = probe->duration;
        edited->trimmedTo.reset();
        edited->extendedTo.reset();
        if (edited->kind == TrackKind::audio) edited->linked = false;
        if (isVideo) {
            for (EditTrack& sound : project_.audio) {
                if (!sound.linked || sound.path != track.path) continue;
                sound.path = *path;
                sound.length = probe->duration;
                sound.trimmedTo.reset();
                sound.extendedTo.reset();
                playback_.dropPlayer(sound.id);
            }
        }
        unsaved_ = true;
    });
    playback_.dropPlayer(id);
    if (isVideo) {
        auto loading = loadVideo(*project_.video);
        co_await loading;
    }
}

QCoro::Task<> MediaEditPage::askLink() {
    StillShown shown(this);
    auto asking = guarded(this, askText(this, QStringLiteral("Paste a link"),
                                        {.hint = QStringLiteral("https://…/clip.mp4"),
                                         .okLabel = QStringLiteral("Add"),
                                         .kind = VeltoTextKind::url,
                                         .below = [](QWidget* parent) {
                                             auto* note = new QLabel(QStringLiteral(
                                                                         "A direct link to a video or sound file. Pages on "
                                                                         "YouTube and other video sites are not files and "
                                                                         "cannot be downloaded here."),
                                                                     parent);
                                             note->setWordWrap(true);
                                             Theme::of(parent).text.bodySmall.withColour(Theme::of(parent).mutedText()).applyTo(note);
                                             return note;
                                         }}));
    const std::optional<QString> answer = co_await asking;
    if (!shown || !answer || answer->trimmed().isEmpty()) co_return;
    setBusy(QStringLiteral("Downloading…"));
    const QUrl link(answer->trimmed());
    QString file;
    std::exception_ptr failure;
    try {
        auto downloading = guarded(this, downloadMedia(link, guardedCallback(this, [this](std::optional<double> share) {
                                                           if (busy_) setBusy(busy_, share);
                                                       })));
        file = co_await downloading;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return;
    setBusy(std::nullopt);
    if (failure) {
        say(errorText(failure));
        co_return;
    }
    const QString last = link.path().section(QLatin1Char('/'), -1);
    auto adding = addPath(file, last.isEmpty() ? QStringLiteral("Link") : last);
    co_await adding;
}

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
    auto handle = std::make_shared<MediaExport>();
    export_ = handle;
    setBusy(QStringLiteral("Making the video…"), 0.0);
    busyLayer_->stopButton()->setFocus();
    ExportOptions options;
    options.name = answer->isEmpty() ? QStringLiteral("video") : *answer;
    options.progress = guardedCallback(this, [this](double share) {
        if (busy_) setBusy(busy_, share);
    });
    QString file;
    std::exception_ptr failure;
    try {
        auto exporting = guarded(this, exportProject(project_, handle, std::move(options)));
        file = co_await exporting;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return false;
    export_.reset();
    setBusy(std::nullopt);
    if (failure) {
        if (!handle->cancelled()) say(errorText(failure));
        co_return false;
    }
    unsaved_ = false;
    draftsOn_ = false;
    auto clearing = guarded(this, MediaDrafts::instance().clear(draftKind, draftKey));
    co_await clearing;
    if (shown) Navigator::close(this, file);
    co_return true;
}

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
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()),
                     DialogAction::closing(QStringLiteral("Discard"), DialogButtonKind::text, QStringLiteral("discard")),
                     DialogAction::closing(QStringLiteral("Save"), DialogButtonKind::filled, QStringLiteral("save"))};
    auto asking = guarded(this, veltoDialog(this, std::move(parts)));
    const std::optional<QVariant> answer = co_await asking;
    if (!shown || !answer || busy_) co_return;
    if (answer->toString() == QLatin1String("discard")) {
        unsaved_ = false;
        draftsOn_ = false;
        auto clearing = guarded(this, MediaDrafts::instance().clear(draftKind, draftKey));
        co_await clearing;
        if (shown) Navigator::close(this);
    } else if (answer->toString() == QLatin1String("save")) {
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
    playback_.seek(0);
}

QCoro::Task<> MediaEditPage::loadVideo(EditTrack track) {
    StillShown shown(this);
    playback_.setVideoPlayer(nullptr);
    videoPlayer_.reset();
    preview_->setPlayer(nullptr);
    if (track.isStill) co_return;
    videoPlayer_ = MediaPlayer::create();
    MediaPlayer* opening = videoPlayer_.get();
    std::exception_ptr failure;
    try {
        auto waiting = guarded(this, opening->open(MediaSource::of(track.path)));
        co_await waiting;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown || videoPlayer_.get() != opening) co_return;
    if (failure) {
        debugLine(QStringLiteral("media edit preview: ") + errorText(failure));
        videoPlayer_.reset();
        redraw();
        co_return;
    }
    opening->setVolume(0);
    connect(opening, &MediaPlayer::changed, preview_, qOverload<>(&QWidget::update));
    preview_->setPlayer(opening);
    playback_.setVideoPlayer(opening);
    redraw();
}

void MediaEditPage::dropVideo() {
    if (!project_.video) return;
    const int id = project_.video->id;
    std::erase_if(project_.audio, [&](const EditTrack& sound) {
        if (sound.linked) playback_.dropPlayer(sound.id);
        return sound.linked;
    });
    project_.video.reset();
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
        selectedCut_ = project_.cuts.size() - 1;
        selected_.reset();
    });
}

void MediaEditPage::removeSelected() {
    EditTrack* track = selected_ ? trackWithId(*selected_) : nullptr;
    if (!track) return;
    const int id = track->id;
    change([&] {
        if (project_.video && project_.video->id == id) {
            dropVideo();
        } else if (track->isPhotoLayer()) {
            std::erase_if(project_.overlays, [&](const EditTrack& layer) { return layer.id == id; });
            project_.tidyLayers();
        } else {
            std::erase_if(project_.audio, [&](const EditTrack& sound) { return sound.id == id; });
            playback_.dropPlayer(id);
        }
        selected_.reset();
    });
}

void MediaEditPage::redraw() {
    const bool empty = project_.isEmpty();
    if (barOffersNew_ == empty) rebuildBar();
    transport_->redraw();
    zoomRow_->setVisible(!empty);
    zoomRow_->redraw();
    empty_->setVisible(empty);
    scroller_->setVisible(!empty);
    if (selectedCut_ && *selectedCut_ >= project_.cuts.size()) selectedCut_.reset();
    if (selected_ && !trackWithId(*selected_)) selected_.reset();
    timeline_->setSelection(selected_, selectedCut_);
    timeline_->setPlayhead(playback_.playhead());
    timeline_->refresh();
    preview_->setFixedHeight(cropping_ ? MediaEditPreview::tallHeight : MediaEditPreview::shortHeight);
    preview_->showCrop(cropping_, cropEdit_);
    preview_->update();
    cropTool_->setEnabled(project_.video.has_value());
    trimTool_->setEnabled(!empty);
    selectionBar_->showSelection(project_, selected_ ? trackWithId(*selected_) : nullptr, selectedCut_);
    busyLayer_->showBusy(busy_, progress_, export_ != nullptr);
}

QCoro::Task<std::optional<QString>> editVideoAdvanced(QWidget* context, QString path) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of([path] { return new MediaEditPage(path); });
    // The page answers back itself: it asks first when there is unsaved work.
    route->setRefusesBack(true);
    co_return co_await navigator->push<QString>(std::move(route));
}

}  // namespace velto
