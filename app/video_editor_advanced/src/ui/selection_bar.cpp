/*
 * Builds one row with the widgets for both kinds of selection, then shows or hides them as the
 * selection changes. showSelection() fills the row from the project and track it is given and
 * keeps neither, so it has to be called again after either changes. Presses and slider moves only
 * go out as signals. The constructor hides nothing, so the row is right only after the first
 * showSelection().
 */
#include "video_editor_advanced/src/ui/selection_bar.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include "video_editor_advanced/src/edit_clock.h"
#include "video_editor_advanced/src/edit_project.h"
#include "video_editor_advanced/src/ui/edit_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <cmath>

namespace velto {

SelectionBar::SelectionBar(QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    setAutoFillBackground(true);
    QPalette strip = palette();
    strip.setColor(QPalette::Window, theme.scheme.surfaceContainerLow.value_or(theme.scheme.surface));
    setPalette(strip);
    auto* line = new QHBoxLayout(this);
    const Spacing& space = theme.metrics.spacing;
    line->setContentsMargins(space.m, space.xs, space.xs, space.xs);
    text_ = new QLabel(this);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(text_);
    // Lets the label shrink below the width of a long name, which would otherwise set the least
    // width of the whole row.
    text_->setMinimumWidth(1);
    line->addWidget(text_, 3);
    // Icon and slider share one widget, so a single setVisible() hides both.
    soundLevel_ = new QWidget(this);
    auto* level = new QHBoxLayout(soundLevel_);
    level->setContentsMargins(0, 0, 0, 0);
    volumeIcon_ = new QLabel(soundLevel_);
    volume_ = new QSlider(Qt::Horizontal, soundLevel_);
    // Whole percent of the volume: 150 on the slider goes out as 1.5.
    volume_->setRange(0, 200);
    volume_->setMinimumWidth(1);
    connect(volume_, &QSlider::sliderPressed, this, &SelectionBar::volumeHeld);
    connect(volume_, &QSlider::sliderReleased, this, &SelectionBar::volumeReleased);
    connect(volume_, &QSlider::valueChanged, this, [this](int value) { emit volumeMoved(value / 100.0); });
    level->addWidget(volumeIcon_);
    level->addWidget(volume_, 1);
    line->addWidget(soundLevel_, 3);
    separate_ = new QPushButton(QStringLiteral("Separate"), this);
    separate_->setFlat(true);
    separate_->setIcon(VeltoIcons::pixmap(QStringLiteral("call_split"), 18, theme.scheme.primary));
    separate_->setAccessibleName(QStringLiteral("Separate"));
    connect(separate_, &QPushButton::clicked, this, &SelectionBar::separatePressed);
    line->addWidget(separate_);
    editTrack_ = editIconButton(QStringLiteral("edit"), QStringLiteral("Edit this layer"), this);
    connect(editTrack_, &QToolButton::clicked, this, &SelectionBar::editPressed);
    line->addWidget(editTrack_);
    removeCut_ = editIconButton(QStringLiteral("delete"), QStringLiteral("Remove this trim section"), this);
    connect(removeCut_, &QToolButton::clicked, this, &SelectionBar::removeCutPressed);
    line->addWidget(removeCut_);
    removeTrack_ = editIconButton(QStringLiteral("delete"), QStringLiteral("Remove this track"), this);
    connect(removeTrack_, &QToolButton::clicked, this, &SelectionBar::removeTrackPressed);
    line->addWidget(removeTrack_);
}

// Clicking the button takes the same path as a mouse press, and a disabled button ignores it.
// Which button is visible is not looked at, so `cut` has to match the selection last shown.
void SelectionBar::remove(bool cut) { (cut ? removeCut_ : removeTrack_)->click(); }

void SelectionBar::showSelection(const EditProject& project, const EditTrack* track, std::optional<size_t> cut) {
    const Theme& theme = Theme::of(this);
    // Times are shown counted from here: with an origin of 10, a section from 12 to 15 reads as 2
    // to 5.
    const double origin = project.origin();
    const bool some = cut || track;
    setAutoFillBackground(some);
    text_->setVisible(some);
    if (cut) {
        // The index is not checked, so it must fit project.cuts as they are now.
        const TrimSection& section = project.cuts[*cut];
        text_->setText(QStringLiteral("Trim section ") + editClock(section.start - origin) + QStringLiteral(" to ") +
                       editClock(section.end - origin) + QStringLiteral(" is cut out"));
    } else if (track) {
        const QString badge = track->isPhotoLayer() ? QStringLiteral("#%1  ").arg(track->layer) : QString();
        text_->setText(badge + track->name + QStringLiteral("  ·  ") + editClock(track->playLength()));
    }
    text_->setAccessibleName(text_->text());
    const bool sound = !cut && track && track->kind == TrackKind::audio;
    soundLevel_->setVisible(sound);
    if (sound) {
        volumeIcon_->setPixmap(VeltoIcons::pixmap(track->volume == 0 ? QStringLiteral("volume_off") : QStringLiteral("volume_up"),
                                                  18, theme.scheme.onSurface));
        // Without the blocker, setValue would emit volumeMoved as if the user had dragged. A
        // volume of 0.333 would then come back as 0.33 just from being shown.
        const QSignalBlocker quiet(volume_);
        volume_->setValue(int(std::lround(track->volume * 100)));
        volume_->setAccessibleName(QStringLiteral("Volume %1%").arg(std::lround(track->volume * 100)));
    }
    // `sound` already implies a track, so track is not read here when it is null.
    separate_->setVisible(sound && track->linked);
    removeCut_->setVisible(cut.has_value());
    editTrack_->setVisible(!cut && track);
    removeTrack_->setVisible(!cut && track);
    setMinimumHeight(some ? 0 : 4);
}

}  // namespace velto
