/*
 * Draws the screen light and the control that sets it. WhiteBarsView covers its area with the
 * light's colour except for an elliptical window, and LightSlider offers a level and, when a tone
 * callback is given, a tone. A moved slider is only reported through the callbacks: the stored
 * level and tone change through setLight, which also brings sliders, icon and texts into line. The
 * owner therefore has to answer a callback with setLight for the control to follow.
 */
#include "camera/src/ui/camera_light.h"

#include "camera/src/selfie_light.h"
#include "camera/src/ui/camera_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

// QSlider counts in whole numbers, so levels and tones travel as thousandths: a tone of -0.55 is
// position -550.
constexpr int kSteps = 1000;
constexpr int kIconSide = 22;
constexpr int kToneRowHeight = 40;
// A tone this close to white is white.
constexpr double kWhiteBand = 0.05;
// The crossed light's icon while the light is off.
constexpr double kUnlitIcon = 0.54;

// The sign is dropped, since the caller's words already say warm or cool: -0.55 gives 55%.
QString percent(double value) { return QString::number(std::lround(std::abs(value) * 100)) + QStringLiteral("%"); }

QSlider* makeSlider(int from, int to, const QString& name, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(from, to);
    slider->setAccessibleName(name);
    return slider;
}

// The sub-page is the stretch before the handle, so the track colour fills the slider up to its
// thumb and the rest stays dim.
QString sliderStyle(const QColor& track, const QColor& thumb) {
    return QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                          "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                          "QSlider::handle:horizontal { background: %3; width: 12px; border-radius: 2px; }")
        .arg(QColor(cameraColours::trackRest).name(QColor::HexArgb), track.name(QColor::HexArgb), thumb.name(QColor::HexArgb));
}

}  // namespace

void paintCameraPill(QPainter& painter, const QRectF& box, bool lit, double radius) {
    // The caller's pen, brush and hints come back with restore, so the pill can be drawn in the
    // middle of other painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(lit ? cameraColours::pillLit : cameraColours::pillDark));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

WhiteBarsView::WhiteBarsView(QWidget* parent) : QWidget(parent) {
    // The view lies over other parts of the page, and clicks have to reach those.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName("whiteBars");
}

void WhiteBarsView::setLight(QSizeF shown, double level, QColor colour) {
    shown_ = shown;
    level_ = level;
    colour_ = colour;
    place();
}

void WhiteBarsView::resizeEvent(QResizeEvent*) { place(); }

// Serves a new light and a resize alike, as the window depends on both. The "painted" property has
// no value until the first call, so that call repaints even if the window equals the initial one.
void WhiteBarsView::place() {
    const QRectF window = WhiteBars::hole(size(), shown_, level_);
    // Only a moved window or a new colour repaints.
    if (window == window_ && !property("painted").isNull() && property("painted").value<QColor>() == colour_) return;
    window_ = window;
    setProperty("painted", colour_);
    update();
}

void WhiteBarsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath white;
    // Inside the ellipse a point is covered twice, by the rectangle and by the ellipse, and
    // odd-even filling leaves it clear. Where the ellipse reaches past the widget it is covered
    // once, but that part is clipped away.
    white.setFillRule(Qt::OddEvenFill);
    white.addRect(rect());
    white.addEllipse(window_);
    painter.fillPath(white, colour_);
}

LightSlider::LightSlider(double level, std::function<void(double)> onLevel, double tone,
                         std::function<void(double)> onTone, QWidget* parent)
    : QWidget(parent), level_(level), tone_(tone), onLevel_(std::move(onLevel)), onTone_(std::move(onTone)) {
    setObjectName("lightSlider");
    const StyleMetrics& metrics = Theme::of(this).metrics;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(metrics.spacing.s, 0, metrics.spacing.s, 0);
    column->setSpacing(0);

    toneRow_ = new QWidget(this);
    toneRow_->setFixedHeight(kToneRowHeight);
    auto* toneLine = new QHBoxLayout(toneRow_);
    toneLine->setContentsMargins(0, 0, 0, 0);
    toneLine->addWidget(new VeltoIcon(QStringLiteral("wb_incandescent"), kIconSide, QColor(SelfieLight::warm), toneRow_));
    toneSlider_ = makeSlider(-kSteps, kSteps, QStringLiteral("Light tone"), toneRow_);
    toneLine->addWidget(toneSlider_, 1);
    toneLine->addWidget(new VeltoIcon(QStringLiteral("ac_unit"), kIconSide, QColor(SelfieLight::cool), toneRow_));
    column->addWidget(toneRow_);

    auto* levelRow = new QWidget(this);
    levelRow->setFixedHeight(kToneRowHeight);
    auto* levelLine = new QHBoxLayout(levelRow);
    levelLine->setContentsMargins(0, 0, 0, 0);
    offIcon_ = new VeltoIcon(QStringLiteral("flash_off"), kIconSide, FixedRoles::media.ink, levelRow);
    levelLine->addWidget(offIcon_);
    levelSlider_ = makeSlider(0, kSteps, QStringLiteral("Selfie light"), levelRow);
    levelLine->addWidget(levelSlider_, 1);
    levelLine->addWidget(new VeltoIcon(QStringLiteral("flash_on"), kIconSide, FixedRoles::media.ink, levelRow));
    column->addWidget(levelRow);

    connect(levelSlider_, &QSlider::valueChanged, this, &LightSlider::levelMoved);
    // The state at the press is kept for the whole drag, so a one-step light is judged by how the
    // drag began and not by what it has switched since. Moves without a press, as from the
    // keyboard, find wasOn_ empty and use the current level.
    connect(levelSlider_, &QSlider::sliderPressed, this, [this] { wasOn_ = level_ > 0; });
    connect(levelSlider_, &QSlider::sliderReleased, this, [this] { wasOn_.reset(); });
    connect(toneSlider_, &QSlider::valueChanged, this, [this](int value) {
        double tone = double(value) / kSteps;
        // Position 49 is reported as 0 and position 50 as 0.05, so plain white has a small stretch
        // around the middle and is easy to hit.
        if (std::abs(tone) < kWhiteBand) tone = 0;
        if (onTone_) onTone_(tone);
    });
    // Comes last because it touches both sliders, the icon and the tone row, which must exist by
    // then.
    setLight(level, tone);
}

// A count below 1 is taken as one step. The slider gets at most 100 positions, while levelText
// goes on counting in the full number of steps.
void LightSlider::setFlashlight(int steps) {
    flashlight_ = true;
    steps_ = std::max(1, steps);
    levelSlider_->setAccessibleName(QStringLiteral("Flashlight"));
    // A flashlight of several steps moves between them; a switch's slider still moves freely.
    levelSlider_->setRange(0, steps_ > 1 ? std::min(steps_, 100) : kSteps);
    // A position means another level in the new range, so it is set again from level_: with 10
    // steps, 0.5 belongs at 5 and no longer at 500.
    setLight(level_, tone_);
}

void LightSlider::levelMoved(int value) {
    // Divided by the slider's own maximum, which differs by mode: position 3 of a five-step
    // flashlight is 0.6.
    const double moved = double(value) / levelSlider_->maximum();
    if (!flashlight_ || steps_ > 1) {
        if (onLevel_) onLevel_(moved);
        return;
    }
    // One step: a light that was off comes fully on at any value above 0; one that was on stays
    // on only at the end of the track.
    const bool on = wasOn_.value_or(level_ > 0);
    // Begun off, a drag to 10 of 1000 gives 1, and back to 0 gives 0. Begun on, a drag to 990
    // gives 0, and only 1000 gives 1 again.
    const double level = on ? (value == levelSlider_->maximum() ? 1.0 : 0.0) : (value > 0 ? 1.0 : 0.0);
    // A drag passes many positions that mean the same level; those equal to the stored one are not
    // reported.
    if (level != level_ && onLevel_) onLevel_(level);
}

void LightSlider::setLight(double level, double tone) {
    level_ = level;
    tone_ = tone;
    // Values set from here must not come back through valueChanged as if the member had moved the
    // slider. The blockers hold until the method ends.
    const QSignalBlocker levelQuiet(levelSlider_);
    const QSignalBlocker toneQuiet(toneSlider_);
    levelSlider_->setValue(int(std::lround(std::clamp(level, 0.0, 1.0) * levelSlider_->maximum())));
    toneSlider_->setValue(int(std::lround(std::clamp(tone, -1.0, 1.0) * kSteps)));
    // A tone means nothing for a light that is off, and without a tone callback the row stays
    // hidden at any level.
    toneRow_->setVisible(bool(onTone_) && level > 0);
    restyle();
    update();
}

void LightSlider::restyle() {
    QColor offInk = FixedRoles::media.ink;
    if (level_ <= 0) offInk.setAlphaF(kUnlitIcon);
    offIcon_->setColour(offInk);
    levelSlider_->setStyleSheet(sliderStyle(QColor(cameraColours::amber), FixedRoles::media.ink));
    // The tone slider wears the colour it stands for, the same one that SelfieLight gives for that
    // tone.
    const QColor tint = SelfieLight::colour(tone_);
    toneSlider_->setStyleSheet(sliderStyle(tint, tint));
    levelSlider_->setAccessibleDescription(levelText(level_, flashlight_, steps_));
    toneSlider_->setAccessibleDescription(toneText(tone_));
}

QString LightSlider::levelText(double level, bool flashlight, int steps) {
    if (!flashlight) return level <= 0 ? QStringLiteral("Selfie light off") : QStringLiteral("Selfie light ") + percent(level);
    if (level <= 0) return QStringLiteral("Flashlight off");
    if (steps < 2) return QStringLiteral("Flashlight on");
    // The level is turned back into a step: 0.6 with 5 steps reads "Flashlight 3 of 5".
    return QStringLiteral("Flashlight %1 of %2").arg(std::lround(level * steps)).arg(steps);
}

QString LightSlider::toneText(double tone) {
    // The same band as the slider's, so the text says white exactly where the reported tone is 0.
    if (std::abs(tone) < kWhiteBand) return QStringLiteral("Light tone white");
    return (tone > 0 ? QStringLiteral("Light tone cool ") : QStringLiteral("Light tone warm ")) + percent(tone);
}

void LightSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCameraPill(painter, rect(), level_ > 0);
}

}  // namespace velto
