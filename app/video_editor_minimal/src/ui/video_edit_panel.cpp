/*
 * Builds the tools under the preview and shows in them the edit and state it is given. The panel
 * keeps no edit of its own: presses and moves go out as signals, the page changes its VideoEdit,
 * and showEdit() then sets every text, value and visibility anew. The constructor therefore leaves
 * texts that depend on the edit empty, and the page has to call showEdit() before the panel is
 * complete. The switch labels act as part of their switches through an event filter.
 */
#include "video_editor_minimal/src/ui/video_edit_panel.h"

#include "media/src/player_texts.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/range_slider.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/velto_icons.h"
#include "video_editor_minimal/src/ui/wrapped_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int toolHeight = 64;
constexpr int gap = 8;
constexpr double trimStep = 100;  // the arrows move a trim handle by a tenth of a second

// The button has only an icon, so the name serves both as tooltip and as what a screen reader
// says.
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
    // The mask keeps the last two bits, so whole rounds drop out: 5 turns read as 1, and -1 reads
    // as 3, a turn to the left.
    switch (turns & 3) {
    case 1: return QStringLiteral("Rotate: Right");
    case 2: return QStringLiteral("Rotate: 180°");
    case 3: return QStringLiteral("Rotate: Left");
    default: return QStringLiteral("Rotate");
    }
}

VideoEditPanel::VideoEditPanel(QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const TextStyle body = theme.text.bodyMedium.withColour(theme.scheme.onSurface);
    const TextStyle small = theme.text.bodySmall.withColour(theme.mutedText());
    QWidget* panel = this;
    auto* column = new QVBoxLayout(panel);
    const Spacing& space = theme.metrics.spacing;
    column->setContentsMargins(space.l, space.s, space.l, space.l);
    column->setSpacing(gap);

    auto* trimRow = new QHBoxLayout;
    trimRow->addWidget(wrappedLabel(QStringLiteral("Trim"), theme.text.titleSmall.withColour(theme.scheme.onSurface), panel));
    trimTimes_ = wrappedLabel({}, body, panel);
    trimTimes_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trimRow->addWidget(trimTimes_, 1);
    column->addLayout(trimRow);
    trim_ = new RangeSlider({.step = trimStep, .label = [](double ms) { return editTime(ms); }}, panel);
    // Signals are passed straight on. The page uses the moves to show the frame at the handle, and
    // the release to write the draft.
    connect(trim_, &RangeSlider::moved, this, &VideoEditPanel::trimMoved);
    connect(trim_, &RangeSlider::released, this, &VideoEditPanel::trimReleased);
    column->addWidget(trim_);

    auto* first = new QHBoxLayout;
    first->setSpacing(gap);
    addText_ = tool(QStringLiteral("text_fields"), &VideoEditPanel::addWordsPressed);
    songTool_ = tool(QStringLiteral("music_note"), &VideoEditPanel::songPressed);
    captionsTool_ = tool(QStringLiteral("closed_caption"), &VideoEditPanel::captionsPressed);
    for (QToolButton* button : {addText_, songTool_, captionsTool_}) first->addWidget(button, 1);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(gap);
    mirrorTool_ = tool(QStringLiteral("flip"), &VideoEditPanel::mirrorPressed);
    rotateTool_ = tool(QStringLiteral("rotate_right"), &VideoEditPanel::rotatePressed);
    cropTool_ = tool(QStringLiteral("crop"), &VideoEditPanel::cropPressed);
    for (QToolButton* button : {mirrorTool_, rotateTool_, cropTool_}) second->addWidget(button, 1);
    column->addLayout(second);

    buildCaptionRows(body, column);
    wordsHint_ = wrappedLabel(QStringLiteral("Drag the words to move them; tap them to change or remove them."), small, panel);
    column->addWidget(wordsHint_);
    column->addWidget(buildSongRows(body, small));
    // The switch and its label are created inside switchRow() and handed back through mute_ and
    // muteLabel_. The label stays empty here because its words depend on whether there is a song.
    column->addWidget(switchRow(
        mute_,
        [this](bool on) { emit muteToggled(on); },
        muteLabel_, panel));
    column->addStretch();
}

void VideoEditPanel::buildCaptionRows(const TextStyle& body, QVBoxLayout* column) {
    QWidget* panel = this;
    // Two separate rows, one for finished captions and one for the transcription under way.
    // showEdit() decides on each by itself, from edit.spoken and from state.transcribing.
    spokenRow_ = new QWidget(panel);
    auto* spoken = new QHBoxLayout(spokenRow_);
    spoken->setContentsMargins(0, 0, 0, 0);
    spokenText_ = wrappedLabel({}, body, spokenRow_);
    noCaptions_ = closeButton(QStringLiteral("No captions"), spokenRow_);
    connect(noCaptions_, &QToolButton::clicked, this, &VideoEditPanel::noCaptionsPressed);
    spoken->addWidget(spokenText_, 1);
    spoken->addWidget(noCaptions_);
    column->addWidget(spokenRow_);

    transcribingRow_ = new QWidget(panel);
    auto* writing = new QVBoxLayout(transcribingRow_);
    writing->setContentsMargins(0, 0, 0, 0);
    transcribingText_ = wrappedLabel({}, body, transcribingRow_);
    transcribingBar_ = new LinearProgress(std::nullopt, transcribingRow_);
    writing->addWidget(transcribingText_);
    writing->addWidget(transcribingBar_);
    column->addWidget(transcribingRow_);
}

QWidget* VideoEditPanel::buildSongRows(const TextStyle& body, const TextStyle& small) {
    songRows_ = new QWidget(this);
    auto* song = new QVBoxLayout(songRows_);
    song->setContentsMargins(0, 0, 0, 0);
    auto* nameRow = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    songName_ = new QLabel(songRows_);
    body.applyTo(songName_);
    // A plain label would ask for the width of its whole text. This low minimum, with the
    // shortening in showEdit(), keeps a long file name from widening the panel.
    songName_->setMinimumWidth(40);
    names->addWidget(songName_);
    names->addWidget(wrappedLabel(QStringLiteral("Plays from its start, cut where the video ends"), small, songRows_));
    nameRow->addLayout(names, 1);
    removeSong_ = closeButton(QStringLiteral("Remove the song"), songRows_);
    connect(removeSong_, &QToolButton::clicked, this, &VideoEditPanel::removeSongPressed);
    nameRow->addWidget(removeSong_);
    song->addLayout(nameRow);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(wrappedLabel(QStringLiteral("Song volume"), body, songRows_));
    volume_ = new QSlider(Qt::Horizontal, songRows_);
    // Starts at 10, so a song cannot be turned down to silence here. The signal carries the value
    // divided by 100, from 0.1 to 1.0, and showEdit() clamps to the same bounds.
    volume_->setRange(10, 100);
    volume_->setAccessibleName(QStringLiteral("Song volume"));
    connect(volume_, &QSlider::valueChanged, this, [this](int value) { emit songVolumeMoved(value / 100.0); });
    connect(volume_, &QSlider::sliderReleased, this, &VideoEditPanel::songVolumeReleased);
    volumeRow->addWidget(volume_, 1);
    song->addLayout(volumeRow);
    keepSoundRow_ = switchRow(
        keepSound_,
        [this](bool on) { emit keepSoundToggled(on); },
        keepSoundLabel_, songRows_);
    keepSoundLabel_->setText(QStringLiteral("Keep the video's own sound under the song"));
    song->addWidget(keepSoundRow_);
    return songRows_;
}

// Takes the signal to send as a member pointer, so a click is passed on without a handler in
// between. Icon and look are fixed here; the text comes from showEdit().
QToolButton* VideoEditPanel::tool(const QString& icon, void (VideoEditPanel::*pressed)()) {
    const Theme& theme = Theme::of(this);
    auto* button = new QToolButton(this);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(VeltoIcons::pixmap(icon, 24, theme.scheme.primary));
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(toolHeight);
    // Three share a narrow row: the labels give way before the row does.
    button->setMinimumWidth(1);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setCursor(Qt::PointingHandCursor);
    QColor line = theme.scheme.outline;
    // The first arg() call fills %1 to %3 with the colours in one go. The second then fills the
    // lowest marker left, %4, with the padding.
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; padding: %4px; color: %2; }"
                                         "QToolButton:disabled { color: %3; border-color: %3; }")
                              .arg(line.name(), theme.scheme.onSurface.name(), theme.mutedText().name())
                              .arg(theme.metrics.spacing.s));
    theme.text.labelMedium.applyTo(button);
    connect(button, &QToolButton::clicked, this, pressed);
    return button;
}

// Both pointers are references to the caller's fields and are set here, so a caller may use them
// only after this call. The map entry made here is what eventFilter() looks up later.
QWidget* VideoEditPanel::switchRow(ToggleSwitch*& toggle, std::function<void(bool)> onToggle, QLabel*& label,
                                  QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    label = wrappedLabel({}, theme.text.bodyMedium.withColour(theme.scheme.onSurface), row);
    toggle = new ToggleSwitch(false, row);
    connect(toggle, &ToggleSwitch::toggled, this, std::move(onToggle));
    // The words switch it too, as a member expects of a switch's label.
    label->installEventFilter(this);
    switchLabels_[label] = toggle;
    line->addWidget(label, 1);
    line->addWidget(toggle);
    return row;
}

void VideoEditPanel::showEdit(const VideoEdit& edit, const PanelState& state) {
    // Before the video is open there is no range: the scale shrinks to 0 to 0 and the tools are
    // disabled. The page ignores trim moves in that state too.
    const bool open = edit.range.has_value();
    const VideoEdit::Range range = edit.range.value_or(VideoEdit::Range{});
    trimTimes_->setText(editTime(range.start) + QStringLiteral(" – ") + editTime(range.end));
    trim_->setScale(0, double(open ? edit.length : 0));
    trim_->setValues(range.start, range.end);
    trim_->setEnabled(!state.busy);

    addText_->setText(QStringLiteral("Add text"));
    songTool_->setText(edit.song ? QStringLiteral("Change song") : QStringLiteral("Add a song"));
    captionsTool_->setVisible(state.captions);
    captionsTool_->setText(edit.spoken ? QStringLiteral("Captions added") : QStringLiteral("Add captions"));
    mirrorTool_->setText(mirrorToolLabel(edit.mirror));
    rotateTool_->setText(rotateToolLabel(edit.turns));
    cropTool_->setText(edit.crop ? QStringLiteral("Crop: change") : QStringLiteral("Crop"));
    // The spoken name of each tool follows its visible text, which carries the current choice, so
    // this has to come after the texts are set.
    for (QToolButton* button : {addText_, songTool_, captionsTool_, mirrorTool_, rotateTool_, cropTool_}) {
        button->setAccessibleName(button->text());
        button->setEnabled(!state.busy && open);
    }
    // Stricter than the loop above and therefore after it: captions can be asked for only when
    // there are none yet and no transcription is running.
    captionsTool_->setEnabled(!state.busy && open && !edit.spoken && !state.transcribing);

    spokenRow_->setVisible(edit.spoken.has_value());
    if (edit.spoken) {
        const size_t lines = edit.spoken->size();
        spokenText_->setText(QStringLiteral("Captions go on when you tap Done (%1 %2).")
                                 .arg(lines)
                                 .arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines")));
    }
    noCaptions_->setEnabled(!state.busy);
    transcribingRow_->setVisible(state.transcribing);
    // Below one percent no number is shown and the bar gets no value. At 42 the text ends in 42%
    // and the bar stands at 0.42; the second percent sign in the pattern is plain text.
    if (state.progress < 1) {
        transcribingText_->setText(QStringLiteral("Writing down what is said…"));
        transcribingBar_->setValue(std::nullopt);
    } else {
        transcribingText_->setText(QStringLiteral("Writing down what is said… %1%").arg(state.progress));
        transcribingBar_->setValue(state.progress / 100.0);
    }
    wordsHint_->setVisible(!edit.captions.empty());

    songRows_->setVisible(edit.song.has_value());
    // Shortened at the right to the room the page measured, while the tooltip keeps the full name.
    songName_->setText(songName_->fontMetrics().elidedText(edit.songName, Qt::ElideRight,
                                                           state.nameRoom));
    songName_->setToolTip(edit.songName);
    removeSong_->setEnabled(!state.busy);
    {
        // Without the blocker, setting the value would send songVolumeMoved back to the page, as
        // if the member had moved the slider.
        const QSignalBlocker quiet(volume_);
        // Rounded, not cut: 0.29 times 100 comes out slightly below 29 in floating point and would
        // become 28. A stored volume of 0.05 is shown as 10, the slider's lowest value.
        volume_->setValue(int(std::lround(std::clamp(edit.songVolume, 0.1, 1.0) * 100)));
    }
    volume_->setEnabled(!state.busy);
    // Once the video's own sound is removed, there is none left to keep under the song, so the
    // question disappears.
    keepSoundRow_->setVisible(!edit.mute);
    keepSound_->setOn(edit.keepSound);
    keepSound_->setEnabled(!state.busy);
    muteLabel_->setText(edit.song ? QStringLiteral("Remove the video's own sound") : QStringLiteral("Remove the sound"));
    mute_->setOn(edit.mute);
    mute_->setEnabled(!state.busy);
    // Runs last, because it reads the label text and the switch position that were set just above.
    for (auto [toggle, label] : {std::pair{keepSound_, keepSoundLabel_}, std::pair{mute_, muteLabel_}}) {
        toggle->setAccessibleName(label->text());
        toggle->setAccessibleDescription(toggle->isOn() ? QStringLiteral("On") : QStringLiteral("Off"));
    }
}

bool VideoEditPanel::eventFilter(QObject* watched, QEvent* event) {
    const auto found = switchLabels_.find(watched);
    // The watched object is looked up among the switch labels, and anything else goes to the base
    // class. A disabled switch does not react to its label either.
    if (found != switchLabels_.end() && event->type() == QEvent::MouseButtonRelease && found->second->isEnabled()) {
        ToggleSwitch* toggle = found->second;
        toggle->setOn(!toggle->isOn());
        // Sent by hand after setOn(), so a tap on the words reaches the same handler as a tap on
        // the switch. Returning true ends the handling of this release.
        emit toggle->toggled(toggle->isOn());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velto
