/*
 * Builds a row of play button, spinner and slider above a line of text, and redraws all of it from
 * one Shown value. Presses and slider moves leave through the two callbacks without changing the
 * play button here; the new state comes back with the next show(). seekable_ is read both when a
 * seek is passed on and when show() enables the slider, so a call to setSeekable() becomes visible
 * at the show() that follows it.
 */
#include "media/src/ui/audio_bar.h"

#include "media/src/player_texts.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/elided_text.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int buttonSize = 40;
constexpr int iconSize = 28;
// How far the slider's round handle reaches above and below its groove.
constexpr int handleOverhang = 4;

// The colours are written as HexArgb so that the 30% alpha of the unplayed part survives into the
// style sheet. The handle is the 4 px groove plus 4 px above and below, 12 px in all, which
// matches its width and makes the 6 px radius a full circle.
QString sliderStyle(const QColor& colour) {
    QColor rest = colour;
    rest.setAlphaF(0.3f);
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %2; }"
               "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %1; }"
               "QSlider::handle:horizontal { width: 12px; margin: -%3px 0; border-radius: 6px; background: %1; }"
               "QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background: %2; }")
        .arg(colour.name(QColor::HexArgb), rest.name(QColor::HexArgb), QString::number(handleOverhang));
}

}  // namespace

AudioBar::AudioBar(std::function<void()> onToggle, std::function<void(std::chrono::milliseconds)> onSeek,
                   std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), onSeek_(std::move(onSeek)) {
    const Theme& theme = Theme::of(parent);
    colour_ = colour.value_or(theme.scheme.onSurface);
    errorColour_ = theme.scheme.error;
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.xxs);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.xs);
    column->addLayout(row);

    play_ = new QToolButton(this);
    play_->setAutoRaise(true);
    play_->setFixedSize(buttonSize, buttonSize);
    play_->setIconSize(QSize(iconSize, iconSize));
    play_->setCursor(Qt::PointingHandCursor);
    connect(play_, &QToolButton::clicked, this, [onToggle = std::move(onToggle)] { onToggle(); });
    row->addWidget(play_);
    spinner_ = new BusySpinner(buttonSize - 12, 2.5, colour_, this);
    // Takes the same square as the button it replaces, so the slider keeps its place when loading
    // starts or ends.
    spinner_->setFixedSize(buttonSize, buttonSize);
    spinner_->hide();
    row->addWidget(spinner_);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setAccessibleName(QStringLiteral("Playback position"));
    slider_->setStyleSheet(sliderStyle(colour_));
    slider_->setRange(0, 1);
    slider_->setEnabled(false);
    // actionTriggered comes from the user's drags, clicks and keys and not from setValue(), so the
    // updates in show() don't turn into seeks. At this signal sliderPosition() already holds the
    // new place while value() may still hold the old one.
    connect(slider_, &QSlider::actionTriggered, this, [this](int) {
        if (onSeek_ && seekable_) onSeek_(std::chrono::milliseconds(slider_->sliderPosition()));
    });
    row->addWidget(slider_, 1);

    line_ = new ElidedText(QString(), 2, this);
    line_->setColour(colour_);
    theme.text.bodySmall.applyTo(line_);
    line_->hide();
    column->addWidget(line_);
    show(Shown{});
}

void AudioBar::setSeekable(bool seekable) { seekable_ = seekable; }

void AudioBar::setTrailing(QWidget* trailing) {
    // Relies on the button row being the first item of the column, as the constructor adds it.
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())->addWidget(trailing);
}

void AudioBar::show(const Shown& shown) {
    play_->setVisible(!shown.loading);
    spinner_->setVisible(shown.loading);
    // The icon is made again only when the state flips. An empty tool tip marks the first call,
    // where playingShown_ is already false and would otherwise match a paused state.
    if (playingShown_ != shown.playing || play_->toolTip().isEmpty()) {
        playingShown_ = shown.playing;
        const QString name = shown.playing ? QStringLiteral("Pause") : QStringLiteral("Play");
        play_->setIcon(QIcon(VeltoIcons::pixmap(shown.playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                                                iconSize, colour_)));
        play_->setToolTip(name);
        play_->setAccessibleName(name);
    }

    const qint64 lengthMs = std::chrono::duration_cast<std::chrono::milliseconds>(shown.length).count();
    const qint64 positionMs = std::chrono::duration_cast<std::chrono::milliseconds>(shown.position).count();
    // While the user holds the handle, range and value stay untouched, or playback updates would
    // pull it away.
    if (!slider_->isSliderDown()) {
        if (lengthMs <= 0) {
            slider_->setRange(0, 1);
            slider_->setValue(0);
        } else {
            slider_->setRange(0, int(lengthMs));
            // Keeps the handle within the track: position 60,200 with length 60,000 gives 60,000.
            slider_->setValue(int(std::clamp<qint64>(positionMs, 0, lengthMs)));
        }
    }
    slider_->setEnabled(lengthMs > 0 && seekable_);

    const std::optional<QString> text = audioBarText(shown.error, shown.label, shown.position, shown.length);
    line_->setVisible(text.has_value());
    line_->setText(text.value_or(QString()));
    line_->setColour(shown.error ? errorColour_ : colour_);
}

// isVisible() is also false while a parent is hidden, so the answer is empty until the bar is on
// screen.
QString AudioBar::text() const { return line_->isVisible() ? line_->text() : QString(); }

}  // namespace velto
