/*
 * Shows the playback controls and the time readout, and turns clicks into calls on the shared
 * EditPlayback. The constructor builds the row without text in the readout; redraw() fills it and
 * sets the button states from the playback and the project. The row keeps references to both, so
 * they must outlive it.
 */
#include "video_editor_advanced/src/ui/edit_transport.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include "video_editor_advanced/src/edit_clock.h"
#include "video_editor_advanced/src/edit_playback.h"
#include "video_editor_advanced/src/ui/edit_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

EditTransport::EditTransport(EditPlayback& playback, const EditProject& project, QWidget* parent)
    : QWidget(parent), playback_(playback), project_(project) {
    const Theme& theme = Theme::of(parent);
    auto* line = new QHBoxLayout(this);
    const Spacing& space = theme.metrics.spacing;
    line->setContentsMargins(space.xs, space.xs, space.xs, 0);
    line->setSpacing(0);
    back5_ = editIconButton(QStringLiteral("replay_5"), QStringLiteral("−5 s"), this);
    // The playhead is read at the click, so repeated presses add up: from 20 two presses ask for
    // 15, then 10.
    connect(back5_, &QToolButton::clicked, this, [this] { playback_.seek(playback_.playhead() - 5); });
    play_ = editIconButton(QStringLiteral("play_arrow"), QStringLiteral("Play"), this);
    connect(play_, &QToolButton::clicked, this, [this] {
        if (playback_.playing()) {
            playback_.stop();
        } else {
            playback_.play();
        }
        // Comes after the playback call, so a listener that redraws already reads the new
        // playing() state.
        emit toggled();
    });
    forward5_ = editIconButton(QStringLiteral("forward_5"), QStringLiteral("+5 s"), this);
    connect(forward5_, &QToolButton::clicked, this, [this] { playback_.seek(playback_.playhead() + 5); });
    readout_ = new QLabel(this);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(readout_);
    for (QToolButton* button : {back5_, play_, forward5_}) line->addWidget(button);
    line->addSpacing(space.xs);
    line->addWidget(readout_, 1);
}

// Both times are taken from the origin: with the origin at 2, the playhead at 5 and the end at 12,
// the readout shows 3 over 10 in clock form.
void EditTransport::redraw() {
    const bool empty = project_.isEmpty();
    const double origin = project_.origin();
    readout_->setText(editClock(playback_.playhead() - origin) + QStringLiteral(" / ") + editClock(project_.endTime() - origin));
    for (QToolButton* button : {back5_, play_, forward5_}) button->setEnabled(!empty);
    const bool playing = playback_.playing();
    // The icon names what a press will do, not the current state, so it shows pause while playing.
    play_->setIcon(VeltoIcons::pixmap(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), 22,
                                      Theme::of(this).scheme.onSurface));
    play_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // Set again on each redraw because the button's meaning flips; otherwise a screen reader would
    // keep announcing the old action.
    play_->setAccessibleName(play_->toolTip());
}

}  // namespace velto
