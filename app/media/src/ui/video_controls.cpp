/*
 * Drives a seek bar from a player and draws a button row that its owner feeds. The scrubber
 * redraws on the player's changed signal and sends seeks back, while a drag keeps a value of its
 * own so that reported positions don't pull the handle away. The button row knows no player: taps
 * leave as signals, and state and times come in through show(). Height and placement both ask
 * videoControlsLayout with the same full-screen flag, so that they agree on one row or two.
 */
#include "media/src/ui/video_controls.h"

#include "media/src/media_player.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

constexpr int buttonWidth = 40;
constexpr int controlIconSize = 24;
constexpr int timesHeight = 18;
// How far the slider's round handle reaches above and below its thin groove.
constexpr int seekHandleOverhang = 5;
// The least time between two seeks while the handle is dragged; letting go seeks regardless.
constexpr std::chrono::milliseconds seekEvery{150};

qint64 millisOf(std::chrono::microseconds value) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
}

// Colours are written with their alpha, so a translucent track stays translucent. The negative
// margin lets the handle outgrow the groove: 3px plus 5px above and below makes it 13px high.
QString sliderStyle(const QColor& played, const QColor& track, const QColor& handle) {
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 3px; border-radius: 1px; background: %2; }"
               "QSlider::sub-page:horizontal { height: 3px; border-radius: 1px; background: %1; }"
               "QSlider::handle:horizontal { width: 12px; margin: -%4px 0; border-radius: 6px; background: %3; }")
        .arg(played.name(QColor::HexArgb), track.name(QColor::HexArgb), handle.name(QColor::HexArgb), QString::number(seekHandleOverhang));
}

}  // namespace

VideoScrubber::VideoScrubber(MediaPlayer* player, bool showTimes, bool themed, QWidget* parent)
    : QWidget(parent), player_(player), showTimes_(showTimes) {
    const Theme& theme = Theme::of(parent);
    QColor played = FixedRoles::media.played;
    QColor track = FixedRoles::media.track;
    QColor handle = FixedRoles::media.ink;
    if (themed) {
        played = theme.scheme.primary;
        // A scheme may have no outlineVariant; its outline then colours the track.
        track = theme.scheme.outlineVariant.value_or(theme.scheme.outline);
        handle = theme.scheme.primary;
    }
    QVBoxLayout* column = flushColumn(this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setAccessibleName(QStringLiteral("Playback position"));
    slider_->setStyleSheet(sliderStyle(played, track, handle));
    slider_->setFixedHeight(36);
    column->addWidget(slider_);
    progress_ = new LinearProgress(0.0, this);
    progress_->setColours(played, track);
    progress_->setBarHeight(3);
    // As high as the slider, so swapping one for the other in redraw() doesn't move what lies
    // below.
    progress_->setFixedHeight(36);
    progress_->hide();
    column->addWidget(progress_);
    if (showTimes_) {
        auto* row = new QHBoxLayout;
        start_ = new QLabel(this);
        end_ = new QLabel(this);
        for (QLabel* label : {start_, end_}) {
            theme.text.labelSmall.withColour(themed ? theme.scheme.onSurface : FixedRoles::media.ink).applyTo(label);
            row->addWidget(label);
        }
        // Index 1 lies between the two labels, so the stretch pushes them to opposite ends.
        row->insertStretch(1);
        column->addLayout(row);
    }

    connect(slider_, &QSlider::sliderPressed, this, [this] { dragValue_ = slider_->sliderPosition(); });
    connect(slider_, &QSlider::sliderMoved, this, [this](int value) {
        dragValue_ = value;
        // Compared in microseconds: 150 ms is 150000. Moves that come sooner only update
        // dragValue_, and the release makes up for them. lastSeek_ starts far in the past, so the
        // first drag seeks on its first move.
        if (Clock::nowUtc().micros() - lastSeek_.micros() > seekEvery.count() * 1000) seekTo(value);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        // Seek before the reset: if the player reports a change during the seek, redraw() still
        // finds the dragged value and the handle doesn't jump back.
        seekTo(slider_->sliderPosition());
        dragValue_.reset();
    });
    // A key press or a click on the track is a drag of one step: seek at once.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        // Qt emits actionTriggered once sliderPosition has moved but before value() follows, so
        // the position is what must be read. Drags are left to the handlers above.
        if (action != QAbstractSlider::SliderMove && !slider_->isSliderDown()) seekTo(slider_->sliderPosition());
    });
    if (player_) connect(player_, &MediaPlayer::changed, this, &VideoScrubber::redraw);
    redraw();
}

bool VideoScrubber::showsProgressBar() const { return progress_->isVisibleTo(this); }

void VideoScrubber::seekTo(int value) {
    if (!player_) return;
    player_->seek(std::chrono::milliseconds(value));
    lastSeek_ = Clock::nowUtc();
}

// Runs on each change of the player and once at construction. It doesn't run on a drag's moves, so
// the start label follows the finger when the player next reports a change.
void VideoScrubber::redraw() {
    if (!player_) return;
    // A player that isn't initialised yet keeps the slider, even without a length; the progress
    // bar is for one that is initialised and still has no length from playerLength.
    const bool unknown = !playerLength(player_->length()) && player_->isInitialised();
    slider_->setVisible(!unknown);
    progress_->setVisible(unknown);
    if (unknown) {
        progress_->setValue(player_->isPlaying() ? std::nullopt : std::optional<double>(0.0));
    }
    // The position can run past the reported length. With a length of 10000 ms and a position of
    // 10040, the range and the end time both become 10040 and the handle sits at the end.
    const qint64 m = std::max(millisOf(player_->length()), millisOf(player_->position()));
    // Keeps the range from collapsing to 0..0 when there is neither length nor position; the
    // slider is disabled then.
    const qint64 top = m > 0 ? m : 1;
    const qint64 value = dragValue_ ? qint64(std::llround(*dragValue_)) : millisOf(player_->position());
    slider_->setEnabled(m > 0);
    // While the handle is held, neither range nor value is touched, since setting them would move
    // it under the pointer.
    if (!slider_->isSliderDown()) {
        slider_->setRange(0, int(top));
        slider_->setValue(int(std::clamp<qint64>(value, 0, top)));
    }
    if (showTimes_) {
        start_->setText(videoClock(std::chrono::milliseconds(std::clamp<qint64>(value, 0, top))));
        end_->setText(videoClock(std::chrono::milliseconds(m)));
    }
}

VideoControls::VideoControls(bool fullScreenButton, QWidget* parent)
    : QWidget(parent), hasFullScreen_(fullScreenButton) {
    makeButton(VideoButton::back, &VideoControls::backTapped);
    makeButton(VideoButton::play, &VideoControls::toggleTapped);
    makeButton(VideoButton::forward, &VideoControls::forwardTapped);
    makeButton(VideoButton::mute, &VideoControls::muteTapped);
    // Without the flag this button never enters buttons_, so button(VideoButton::fullScreen)
    // throws std::out_of_range.
    if (hasFullScreen_) makeButton(VideoButton::fullScreen, &VideoControls::fullScreenTapped);
    times_ = new QLabel(this);
    QFont figures = Theme::of(parent).text.labelSmall.font();
    figures.setPixelSize(12);
    figures.setWeight(QFont::Normal);
    figures.setStyleHint(QFont::Monospace);
    times_->setFont(figures);
    times_->setStyleSheet(QStringLiteral("color: %1;").arg(FixedRoles::media.ink.name()));
    // Gives the buttons their first icons and names before the owner reports any state.
    show(false, false, QString());
}

// Forwards the click straight to the given signal. Being in buttons_ is what lets show() and
// place() reach the button.
QToolButton* VideoControls::makeButton(VideoButton which, void (VideoControls::*tapped)()) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFixedSize(buttonWidth, buttonWidth);
    button->setIconSize(QSize(controlIconSize, controlIconSize));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, tapped);
    buttons_[which] = button;
    return button;
}

// Hides QWidget::show() for callers that hold a VideoControls; it updates the look, not the
// visibility.
void VideoControls::show(bool playing, bool muted, const QString& times) {
    playing_ = playing;
    muted_ = muted;
    struct Look {
        QString icon, tip;
    };
    const std::map<VideoButton, Look> looks{
        {VideoButton::play, playing ? Look{"pause", "Pause"} : Look{"play_arrow", "Play"}},
        {VideoButton::back, {"replay_5", "Back 5 seconds"}},
        {VideoButton::forward, {"forward_5", "Forward 5 seconds"}},
        {VideoButton::mute, muted ? Look{"volume_off", "Sound on"} : Look{"volume_up", "Mute"}},
        {VideoButton::fullScreen, {"fullscreen", "Full screen"}},
    };
    for (auto& [which, button] : buttons_) {
        const Look& look = looks.at(which);
        // The tool tip doubles as the record of what is drawn, so an icon is rendered again only
        // when its state flips. Two looks of one button therefore need different tips. A new
        // button has an empty tip and is always drawn.
        if (button->toolTip() == look.tip) continue;
        button->setIcon(QIcon(VeltoIcons::pixmap(look.icon, controlIconSize, FixedRoles::media.ink)));
        button->setToolTip(look.tip);
        button->setAccessibleName(look.tip);
    }
    times_->setText(times);
}

QString VideoControls::times() const { return times_->text(); }

int VideoControls::heightForWidth(int width) const {
    // One row is 40 high; two rows are 40 + 18 = 58.
    return videoControlsLayout(width, hasFullScreen_).oneRow ? buttonWidth : buttonWidth + timesHeight;
}

QSize VideoControls::sizeHint() const { return QSize((hasFullScreen_ ? 5 : 4) * buttonWidth + 96, buttonWidth); }

void VideoControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void VideoControls::place() {
    layout_ = videoControlsLayout(width(), hasFullScreen_);
    // Hide all first: a button that fitted the last width may be missing from the new layout.
    for (auto& [which, button] : buttons_) button->hide();
    if (layout_.oneRow) {
        // back, play, forward, the times taking the free width, mute, full screen
        int x = 0;
        int timesAt = 0;
        for (VideoButton which : layout_.buttons) {
            // Mute starts the group held at the right edge. At width 400 with full screen, the
            // first three stand at 0, 40 and 80, mute jumps to 320 and full screen follows at 360;
            // the times get 192 pixels from x = 124.
            if (which == VideoButton::mute) {
                timesAt = x;
                x = width() - buttonWidth * (hasFullScreen_ ? 2 : 1);
            }
            buttons_[which]->move(x, 0);
            buttons_[which]->show();
            x += buttonWidth;
        }
        const int timesRight = width() - buttonWidth * (hasFullScreen_ ? 2 : 1);
        times_->setGeometry(timesAt + 4, 0, std::max(0, timesRight - timesAt - 8), buttonWidth);
        return;
    }
    times_->setGeometry(4, 0, std::max(0, width() - 8), timesHeight);
    const int count = int(layout_.buttons.size());
    // Equal gaps before, between and after the buttons: five in 240 pixels would get (240 - 200) /
    // 6 = 6 each. The division rounds down, so the left-over pixels end up at the right.
    const int gap = count > 0 ? (width() - count * buttonWidth) / (count + 1) : 0;
    int x = gap;
    for (VideoButton which : layout_.buttons) {
        buttons_[which]->move(x, timesHeight);
        buttons_[which]->show();
        x += buttonWidth + gap;
    }
}

}  // namespace velto
