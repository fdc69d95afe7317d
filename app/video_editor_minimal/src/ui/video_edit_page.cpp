#include "video_editor_minimal/src/ui/video_edit_page.h"

#include "video_editor_minimal/src/ui/crop_page.h"
#include "video_editor_minimal/src/ui/edit_preview.h"
#include "video_editor_minimal/src/ui/shape_dialog.h"
#include "video_editor_minimal/src/video_edit_passes.h"
#include "media/src/media_drafts.h"
#include "media/src/media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/video_controls.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/range_slider.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/overlays/overlay_text_sheet.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_form_controls.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QAccessible>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace velto {

namespace {

using std::chrono::microseconds;

constexpr int toolHeight = 64;
constexpr int gap = 8;
constexpr double panelShare = 0.45;
constexpr double trimStep = 100;  // the arrows move a trim handle by a tenth of a second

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

TextChoice choiceOf(const VideoEdit::Caption& caption) {
    return TextChoice{caption.text, QColor::fromRgba(caption.colour), caption.boxed, caption.size};
}

QLabel* wrapped(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

QToolButton* closeButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), 20, Theme::of(parent).mutedText()));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

}  // namespace

QString mirrorToolLabel(VideoEdit::Mirror mirror) {
    switch (mirror) {
    case VideoEdit::Mirror::selfie: return QStringLiteral("Mirror: Selfie");
    case VideoEdit::Mirror::vertical: return QStringLiteral("Mirror: Vertical");
    case VideoEdit::Mirror::none: break;
    }
    return QStringLiteral("Mirror");
}

QString rotateToolLabel(int turns) {
    switch (turns & 3) {
    case 1: return QStringLiteral("Rotate: Right");
    case 2: return QStringLiteral("Rotate: 180°");
    case 3: return QStringLiteral("Rotate: Left");
    default: return QStringLiteral("Rotate");
    }
}

VideoEditPage::VideoEditPage(QString path, QWidget* parent)
    : PageFrame({}, parent), path_(std::move(path)), player_(MediaPlayer::create()) {
    setFillsHeight(true);
    rebuildBar();
    states_ = new QStackedWidget(body());
    auto* loading = new QWidget(states_);
    auto* centre = new QVBoxLayout(loading);
    centre->addWidget(new BusySpinner(40, 4, Theme::of(parent).scheme.primary, loading), 0, Qt::AlignCenter);
    states_->addWidget(loading);
    openingError_ = wrapped({}, Theme::of(parent).text.bodyLarge.withColour(Theme::of(parent).scheme.error), states_);
    openingError_->setAlignment(Qt::AlignCenter);
    const int wide = Theme::of(parent).metrics.spacing.xl;
    openingError_->setContentsMargins(wide, wide, wide, wide);
    states_->addWidget(openingError_);
    states_->addWidget(buildEditor(states_));
    bodyLayout()->addWidget(states_, 1);
    connect(player_.get(), &MediaPlayer::changed, this, &VideoEditPage::tick);
    redraw();
    run(QStringLiteral("video edit: open"), [this] { return openVideo(); });
}

VideoEditPage::~VideoEditPage() {
    player_->disconnect(this);
    player_->pause();
    if (songPlayer_) songPlayer_->pause();
}

void VideoEditPage::run(const QString& area, std::function<QCoro::Task<>()> work) {
    startOwnedTask(this, area, std::move(work));
}

void VideoEditPage::rebuildBar() {
    const bool had = confirm_ != nullptr;
    confirm_ = new VeltoBarConfirm({.onPressed = [this] { run(QStringLiteral("video edit: save"), [this] { return save(); }); },
                                    .label = QStringLiteral("Done"),
                                    .busy = busy_},
                                   this);
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Edit video"), .actions = {confirm_}}, this));
    if (had) redraw();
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
    errorLabel_ = wrapped({}, theme.text.bodyMedium.withColour(theme.scheme.error), editor);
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

QToolButton* VideoEditPage::tool(const QString& icon, std::function<void()> onTap, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(VeltoIcons::pixmap(icon, 24, theme.scheme.primary));
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(toolHeight);
    // Three share a narrow row: the labels give way before the row does.
    button->setMinimumWidth(1);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setCursor(Qt::PointingHandCursor);
    QColor line = theme.scheme.outline;
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; padding: %4px; color: %2; }"
                                         "QToolButton:disabled { color: %3; border-color: %3; }")
                              .arg(line.name(), theme.scheme.onSurface.name(), theme.mutedText().name())
                              .arg(theme.metrics.spacing.s));
    theme.text.labelMedium.applyTo(button);
    connect(button, &QToolButton::clicked, this, std::move(onTap));
    return button;
}

QWidget* VideoEditPage::switchRow(ToggleSwitch*& toggle, std::function<void(bool)> onToggle, QLabel*& label,
                                  QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    label = wrapped({}, theme.text.bodyMedium.withColour(theme.scheme.onSurface), row);
    toggle = new ToggleSwitch(false, row);
    connect(toggle, &ToggleSwitch::toggled, this, std::move(onToggle));
    // The words switch it too, as a member expects of a switch's label.
    label->installEventFilter(this);
    switchLabels_[label] = toggle;
    line->addWidget(label, 1);
    line->addWidget(toggle);
    return row;
}

QWidget* VideoEditPage::buildPanel(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const TextStyle body = theme.text.bodyMedium.withColour(theme.scheme.onSurface);
    const TextStyle small = theme.text.bodySmall.withColour(theme.mutedText());
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    const Spacing& space = theme.metrics.spacing;
    column->setContentsMargins(space.l, space.s, space.l, space.l);
    column->setSpacing(gap);

    auto* trimRow = new QHBoxLayout;
    trimRow->addWidget(wrapped(QStringLiteral("Trim"), theme.text.titleSmall.withColour(theme.scheme.onSurface), panel));
    trimTimes_ = wrapped({}, body, panel);
    trimTimes_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trimRow->addWidget(trimTimes_, 1);
    column->addLayout(trimRow);
    trim_ = new RangeSlider({.step = trimStep, .label = [](double ms) { return editTime(ms); }}, panel);
    connect(trim_, &RangeSlider::moved, this, &VideoEditPage::trimMoved);
    connect(trim_, &RangeSlider::released, this, [this] { keepDraft(); });
    column->addWidget(trim_);

    auto* first = new QHBoxLayout;
    first->setSpacing(gap);
    addText_ = tool(QStringLiteral("text_fields"),
                    [this] { run(QStringLiteral("video edit: words"), [this] { return addWords(); }); }, panel);
    songTool_ = tool(QStringLiteral("music_note"),
                     [this] { run(QStringLiteral("video edit: song"), [this] { return pickSong(); }); }, panel);
    captionsTool_ = tool(QStringLiteral("closed_caption"),
                         [this] { run(QStringLiteral("video edit: captions"), [this] { return transcribe(); }); }, panel);
    for (QToolButton* button : {addText_, songTool_, captionsTool_}) first->addWidget(button, 1);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(gap);
    mirrorTool_ = tool(QStringLiteral("flip"),
                       [this] { run(QStringLiteral("video edit: mirror"), [this] { return askShapeChange(ShapeQuestion::mirror); }); }, panel);
    rotateTool_ = tool(QStringLiteral("rotate_right"),
                       [this] { run(QStringLiteral("video edit: rotate"), [this] { return askShapeChange(ShapeQuestion::turn); }); }, panel);
    cropTool_ = tool(QStringLiteral("crop"),
                     [this] { run(QStringLiteral("video edit: crop"), [this] { return askCrop(); }); }, panel);
    for (QToolButton* button : {mirrorTool_, rotateTool_, cropTool_}) second->addWidget(button, 1);
    column->addLayout(second);

    spokenRow_ = new QWidget(panel);
    auto* spoken = new QHBoxLayout(spokenRow_);
    spoken->setContentsMargins(0, 0, 0, 0);
    spokenText_ = wrapped({}, body, spokenRow_);
    noCaptions_ = closeButton(QStringLiteral("No captions"), spokenRow_);
    connect(noCaptions_, &QToolButton::clicked, this, [this] {
        edit_.spoken.reset();
        keepDraft();
        redraw();
    });
    spoken->addWidget(spokenText_, 1);
    spoken->addWidget(noCaptions_);
    column->addWidget(spokenRow_);

    transcribingRow_ = new QWidget(panel);
    auto* writing = new QVBoxLayout(transcribingRow_);
    writing->setContentsMargins(0, 0, 0, 0);
    transcribingText_ = wrapped({}, body, transcribingRow_);
    transcribingBar_ = new LinearProgress(std::nullopt, transcribingRow_);
    writing->addWidget(transcribingText_);
    writing->addWidget(transcribingBar_);
    column->addWidget(transcribingRow_);

    wordsHint_ = wrapped(QStringLiteral("Drag the words to move them; tap them to change or remove them."), small, panel);
    column->addWidget(wordsHint_);

    songRows_ = new QWidget(panel);
    auto* song = new QVBoxLayout(songRows_);
    song->setContentsMargins(0, 0, 0, 0);
    auto* nameRow = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    songName_ = new QLabel(songRows_);
    body.applyTo(songName_);
    songName_->setMinimumWidth(40);
    names->addWidget(songName_);
    names->addWidget(wrapped(QStringLiteral("Plays from its start, cut where the video ends"), small, songRows_));
    nameRow->addLayout(names, 1);
    removeSong_ = closeButton(QStringLiteral("Remove the song"), songRows_);
    connect(removeSong_, &QToolButton::clicked, this, [this] {
        stopSong();
        edit_.song.reset();
        edit_.songName.clear();
        keepDraft();
        redraw();
    });
    nameRow->addWidget(removeSong_);
    song->addLayout(nameRow);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(wrapped(QStringLiteral("Song volume"), body, songRows_));
    volume_ = new QSlider(Qt::Horizontal, songRows_);
    volume_->setRange(10, 100);
    volume_->setAccessibleName(QStringLiteral("Song volume"));
    connect(volume_, &QSlider::valueChanged, this, [this](int value) {
        edit_.songVolume = value / 100.0;
        if (songPlayer_) songPlayer_->setVolume(edit_.songVolume);
    });
    connect(volume_, &QSlider::sliderReleased, this, [this] { keepDraft(); });
    volumeRow->addWidget(volume_, 1);
    song->addLayout(volumeRow);
    keepSoundRow_ = switchRow(
        keepSound_,
        [this](bool on) {
            edit_.keepSound = on;
            keepDraft();
            redraw();
        },
        keepSoundLabel_, songRows_);
    keepSoundLabel_->setText(QStringLiteral("Keep the video's own sound under the song"));
    song->addWidget(keepSoundRow_);
    column->addWidget(songRows_);

    column->addWidget(switchRow(
        mute_,
        [this](bool on) {
            edit_.mute = on;
            keepDraft();
            redraw();
        },
        muteLabel_, panel));
    column->addStretch();
    return panel;
}

QCoro::Task<> VideoEditPage::openVideo() {
    StillShown shown(this);
    std::exception_ptr failure;
    try {
        const MediaSource source = MediaSource::of(path_);
        auto opening = guarded(this, player_->open(source));
        co_await opening;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return;
    if (failure) {
        openingError_->setText(QStringLiteral("Could not open the video: ") + velto::errorText(failure));
        states_->setCurrentWidget(openingError_);
        co_return;
    }
    edit_ = VideoEdit::opened(msOf(player_->length()));
    redraw();
    auto loading = guarded(this, MediaDrafts::instance().load(VideoEdit::draftKind, path_));
    const std::optional<Json> draft = co_await loading;
    if (!shown) co_return;
    if (draft) edit_ = VideoEdit::fromDraft(*draft, edit_.length);
    redraw();
}

void VideoEditPage::tick() {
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
    if (double(position) < edit_.range->start || double(position) >= edit_.range->end) {
        position = edit_.startMs();
        player_->seek(atMs(position));
    }
    player_->setVolume(edit_.videoSoundOn() ? 1 : 0);
    player_->play();
    if (edit_.song) run(QStringLiteral("video edit: song preview"), [this, position] { return playSongFrom(position); });
}

QCoro::Task<> VideoEditPage::playSongFrom(qint64 position) {
    const QString song = *edit_.song;
    if (!songPlayer_ || songOpened_ != song) {
        songPlayer_ = MediaPlayer::create();
        songOpened_ = song;
        MediaPlayer* opening = songPlayer_.get();
        const MediaSource source = MediaSource::of(song);
        auto waiting = guarded(this, opening->open(source));
        co_await waiting;
        if (songPlayer_.get() != opening) co_return;
    }
    // The song begins where the trimmed video begins.
    songPlayer_->setVolume(edit_.songVolume);
    songPlayer_->seek(atMs(std::max<qint64>(0, position - edit_.startMs())));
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
    if (end - start < VideoEdit::shortestRange) return;
    const bool startMoved = start != edit_.range->start;
    edit_.range = VideoEdit::Range{start, end};
    player_->seek(atMs(std::llround(startMoved ? start : end)));
    redraw();
}

void VideoEditPage::keepDraft() {
    if (!edit_.range) return;
    MediaDrafts::instance().save(VideoEdit::draftKind, path_, edit_.toDraft());
}

QCoro::Task<> VideoEditPage::addWords() {
    StillShown shown(this);
    const std::optional<TextChoice> blank;
    auto asking = guarded(this, askForText(this, blank));
    const std::optional<TextChoice> choice = co_await asking;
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
    if (!shown || !result) co_return;
    edit_.crop = result->rect;
    keepDraft();
    redraw();
}

QCoro::Task<> VideoEditPage::transcribe() {
    if (transcribing_ || !hooks.transcriber) co_return;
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
        if (percent == progress_) return;
        progress_ = percent;
        emit progressChanged(percent);
        redraw();
        QAccessibleEvent changed(transcribingText_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
    std::vector<TimedWords> cues;
    std::exception_ptr failure;
    try {
        auto writing = guarded(this, transcriber.transcribeTimed(path_, onProgress));
        cues = co_await writing;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return;
    if (failure) {
        setError(QStringLiteral("Could not write it down: ") + velto::errorText(failure));
    } else if (cues.empty()) {
        setError(QStringLiteral("The transcriber heard no words in this video."));
    } else {
        edit_.spoken = std::move(cues);
        keepDraft();
    }
    transcribing_ = false;
    redraw();
}

std::optional<QByteArray> VideoEditPage::wordsPicture() const {
    WordsLayer* layer = preview_->words();
    if (edit_.captions.empty() || !layer->isVisible() || layer->width() <= 0 || layer->height() <= 0) return std::nullopt;
    const double ratio = std::max(1.0, 1920.0 / std::max(layer->width(), layer->height()));
    return wordsPictureOf(layer->picture(ratio));
}

QCoro::Task<> VideoEditPage::save() {
    if (!edit_.range || busy_ || transcribing_) co_return;
    if (!edit_.changed()) {
        startTask(QStringLiteral("video edit: clear draft"), MediaDrafts::instance().clear(VideoEdit::draftKind, path_));
        Navigator::close(this, path_);
        co_return;
    }
    pauseAll();
    setError(std::nullopt);
    setBusy(true);
    StillShown shown(this);
    QString result;
    std::exception_ptr failure;
    try {
        const std::optional<QByteArray> picture = wordsPicture();
        auto making = guarded(this, makeEditedVideo(path_, edit_, picture));
        result = co_await making;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) co_return;
    if (failure) {
        setBusy(false);
        setError(velto::errorText(failure));
        co_return;
    }
    auto clearing = guarded(this, MediaDrafts::instance().clear(VideoEdit::draftKind, path_));
    co_await clearing;
    if (shown) Navigator::close(this, result);
}

bool VideoEditPage::eventFilter(QObject* watched, QEvent* event) {
    const auto found = switchLabels_.find(watched);
    if (found != switchLabels_.end() && event->type() == QEvent::MouseButtonRelease && found->second->isEnabled()) {
        ToggleSwitch* toggle = found->second;
        toggle->setOn(!toggle->isOn());
        emit toggle->toggled(toggle->isOn());
        return true;
    }
    return PageFrame::eventFilter(watched, event);
}

void VideoEditPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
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

void VideoEditPage::redraw() {
    const bool open = edit_.range.has_value();
    if (open && states_->currentWidget() != openingError_) states_->setCurrentIndex(2);
    confirm_->button()->setEnabled(open && !transcribing_ && !busy_);
    preview_->showEdit(edit_);
    preview_->words()->setEnabled(!busy_);
    saving_->setVisible(busy_);
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());

    const VideoEdit::Range range = edit_.range.value_or(VideoEdit::Range{});
    trimTimes_->setText(editTime(range.start) + QStringLiteral(" – ") + editTime(range.end));
    trim_->setScale(0, double(open ? edit_.length : 0));
    trim_->setValues(range.start, range.end);
    trim_->setEnabled(!busy_);

    addText_->setText(QStringLiteral("Add text"));
    songTool_->setText(edit_.song ? QStringLiteral("Change song") : QStringLiteral("Add a song"));
    captionsTool_->setVisible(hooks.transcriber.has_value());
    captionsTool_->setText(edit_.spoken ? QStringLiteral("Captions added") : QStringLiteral("Add captions"));
    mirrorTool_->setText(mirrorToolLabel(edit_.mirror));
    rotateTool_->setText(rotateToolLabel(edit_.turns));
    cropTool_->setText(edit_.crop ? QStringLiteral("Crop: change") : QStringLiteral("Crop"));
    for (QToolButton* button : {addText_, songTool_, captionsTool_, mirrorTool_, rotateTool_, cropTool_}) {
        button->setAccessibleName(button->text());
        button->setEnabled(!busy_ && open);
    }
    captionsTool_->setEnabled(!busy_ && open && !edit_.spoken && !transcribing_);

    spokenRow_->setVisible(edit_.spoken.has_value());
    if (edit_.spoken) {
        const size_t lines = edit_.spoken->size();
        spokenText_->setText(QStringLiteral("Captions go on when you tap Done (%1 %2).")
                                 .arg(lines)
                                 .arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines")));
    }
    noCaptions_->setEnabled(!busy_);
    transcribingRow_->setVisible(transcribing_);
    if (progress_ < 1) {
        transcribingText_->setText(QStringLiteral("Writing down what is said…"));
        transcribingBar_->setValue(std::nullopt);
    } else {
        transcribingText_->setText(QStringLiteral("Writing down what is said… %1%").arg(progress_));
        transcribingBar_->setValue(progress_ / 100.0);
    }
    wordsHint_->setVisible(!edit_.captions.empty());

    songRows_->setVisible(edit_.song.has_value());
    songName_->setText(songName_->fontMetrics().elidedText(edit_.songName, Qt::ElideRight,
                                                           std::max(40, panel_->viewport()->width() - 80)));
    songName_->setToolTip(edit_.songName);
    removeSong_->setEnabled(!busy_);
    {
        const QSignalBlocker quiet(volume_);
        volume_->setValue(int(std::lround(std::clamp(edit_.songVolume, 0.1, 1.0) * 100)));
    }
    volume_->setEnabled(!busy_);
    keepSoundRow_->setVisible(!edit_.mute);
    keepSound_->setOn(edit_.keepSound);
    keepSound_->setEnabled(!busy_);
    muteLabel_->setText(edit_.song ? QStringLiteral("Remove the video's own sound") : QStringLiteral("Remove the sound"));
    mute_->setOn(edit_.mute);
    mute_->setEnabled(!busy_);
    for (auto [toggle, label] : {std::pair{keepSound_, keepSoundLabel_}, std::pair{mute_, muteLabel_}}) {
        toggle->setAccessibleName(label->text());
        toggle->setAccessibleDescription(toggle->isOn() ? QStringLiteral("On") : QStringLiteral("Off"));
    }
}

QCoro::Task<std::optional<QString>> editVideo(QWidget* context, QString path) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of([path] { return new VideoEditPage(path); });
    co_return co_await navigator->push<QString>(std::move(route));
}

}  // namespace velto
