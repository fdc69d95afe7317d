/*
 * Lays out the quick look's controls and refreshes them from the values handed to present,
 * remembering only whether it last showed playing. Button taps and slider moves leave as signals,
 * and what they lead to is up to the listener. The slider counts whole tenths of a second, so
 * seconds are multiplied by ten on the way in and divided on the way out.
 */
#include "create/src/ui/create_studio_play_row.h"

#include "create/src/create_helpers.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {
constexpr int iconSize = 24;
constexpr int tenthsPerSecond = 10;
}  // namespace

CreateStudioPlayRow::CreateStudioPlayRow(QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.s, 0, theme.metrics.spacing.s, 0);
    row->setSpacing(theme.metrics.spacing.s);
    button_ = new QToolButton(this);
    button_->setAutoRaise(true);
    button_->setIconSize(QSize(iconSize, iconSize));
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QToolButton::clicked, this, &CreateStudioPlayRow::toggleTapped);
    row->addWidget(button_);
    time_ = new QLabel(this);
    theme.text.labelMedium.withColour(theme.scheme.onSurface).applyTo(time_);
    row->addWidget(time_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setAccessibleName(QStringLiteral("Play head"));
    // The arrows move it by a tenth of a second.
    slider_->setSingleStep(1);
    slider_->setPageStep(tenthsPerSecond);
    // Only changes that did not come from present are sent on; otherwise each redraw during play
    // would pass for a move by the member. A value of 37 goes out as 3.7 seconds.
    connect(slider_, &QSlider::valueChanged, this, [this](int tenths) {
        if (!presenting_) emit moved(double(tenths) / tenthsPerSecond);
    });
    row->addWidget(slider_, 1);
    length_ = new QLabel(this);
    theme.text.labelMedium.withColour(theme.mutedText()).applyTo(length_);
    row->addWidget(length_);
    present(0, 0, false, false);
}

void CreateStudioPlayRow::present(double playHead, double total, bool playing, bool hasClips) {
    presenting_ = true;
    const Theme& theme = Theme::of(this);
    // The icon and names are made anew only when the state flips, since present runs on each tick.
    // The null icon lets the constructor's first call through, where playing already equals
    // playing_.
    if (playing != playing_ || button_->icon().isNull()) {
        playing_ = playing;
        const QString label = playing ? QStringLiteral("Pause") : QStringLiteral("Quick look");
        button_->setIcon(QIcon(VeltoIcons::pixmap(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), iconSize,
                                                  theme.scheme.onSurface)));
        button_->setToolTip(label);
        button_->setAccessibleName(label);
    }
    button_->setEnabled(hasClips);
    time_->setText(createTime(playHead, true));
    const int most = int(std::lround(std::max(total, 0.01) * tenthsPerSecond));
    // setRange can itself change the value and send valueChanged, so presenting_ must be set by
    // now. A total of 12.34 gives 0 to 123; a total of 0 rounds to 0 and is raised to 1.
    slider_->setRange(0, std::max(most, 1));
    slider_->setValue(std::clamp(int(std::lround(playHead * tenthsPerSecond)), 0, slider_->maximum()));
    slider_->setEnabled(total > 0);
    length_->setText(createTime(total));
    presenting_ = false;
}

QString CreateStudioPlayRow::timeText() const { return time_->text(); }
QString CreateStudioPlayRow::lengthText() const { return length_->text(); }

}  // namespace velto
