/*
 * Edits a private copy of a face look and passes on changes as they happen. Chips, swatches and
 * slider all end in apply, which stores the new look, has refresh bring the controls into line,
 * and then calls onChanged_. Unlike the tray, the sheet doesn't wait for its owner to hand the
 * look back. The slider works in whole steps while the look holds a fraction, and comparing the
 * two as rounded steps keeps refresh from setting off a second report.
 */
#include "face_filters/src/ui/makeup_sheet.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_colours.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <cmath>

namespace velto {

namespace {

constexpr int swatchSide = 40;
// The ring covers the outer 2 pixels and the disc begins at 3, leaving a 1-pixel gap between them
// and a disc 34 pixels across.
constexpr int swatchInset = 3;
constexpr int swatchRing = 2;
constexpr int strengthSteps = 100;

// One lipstick colour: a disc inside a ring in the on-surface colour while chosen.
class LipSwatch : public QAbstractButton {
public:
    LipSwatch(QColor colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
        setAccessibleName(QStringLiteral("Lipstick colour"));
        setAccessibleDescription(colour.name(QColor::HexRgb));
        setToolTip(colour.name(QColor::HexRgb));
        setCheckable(true);
        setFixedSize(swatchSide, swatchSide);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QColor colour() const { return colour_; }
    // The sheet decides the chosen state.
    void nextCheckState() override {}

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF whole(rect());
        if (isChecked()) {
            painter.setPen(QPen(theme.scheme.onSurface, swatchRing));
            painter.setBrush(Qt::NoBrush);
            // Moved in by half the pen's width, so the ring isn't cut off at the widget's edge.
            painter.drawEllipse(whole.adjusted(swatchRing / 2.0, swatchRing / 2.0, -swatchRing / 2.0, -swatchRing / 2.0));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        painter.drawEllipse(whole.adjusted(swatchInset, swatchInset, -swatchInset, -swatchInset));
        if (hasFocus()) {
            painter.setPen(QPen(theme.scheme.primary, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(whole.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    QColor colour_;
};

QLabel* styled(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    return label;
}

}  // namespace

MakeupSheet::MakeupSheet(FaceLook look, Changed onChanged, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), onChanged_(std::move(onChanged)) {
    const Theme& theme = Theme::of(parent);
    const int gap = theme.metrics.spacing.s;

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(styled(QStringLiteral("Make-up"), VeltoText::title(parent), header), 1);
    headerRow->addWidget(new VeltoSheetOk(header));

    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(chips, gap, gap);
    // Chips are added in the order of filtersOf, which refresh uses to match chip i with filter i.
    for (FaceFilter filter : filtersOf(FaceFilterGroup::makeup)) {
        // Not the chip's own selecting, which would add a check mark: the sheet sets the state.
        auto* chip = new Chip(label(filter), false, chips);
        connect(chip, &Chip::tapped, this, [this, filter] { apply(look_.toggled(filter)); });
        chipFlow->addWidget(chip);
        chips_.append(chip);
    }

    auto* swatches = new QWidget;
    auto* swatchFlow = new FlowLayout(swatches, gap, gap);
    for (const QColor& colour : lipstickColours()) {
        auto* swatch = new LipSwatch(colour, swatches);
        connect(swatch, &QAbstractButton::clicked, this, [this, colour] {
            // Picking a colour also puts lipstick on, since the colour alone wouldn't show.
            // Lipstick already worn is left alone, because toggling would take it off. Both steps
            // go out as one change.
            const FaceLook worn = look_.has(FaceFilter::lipstick) ? look_ : look_.toggled(FaceFilter::lipstick);
            apply(worn.withLipColour(colour));
        });
        swatchFlow->addWidget(swatch);
        swatches_.append(swatch);
    }

    strength_ = new QSlider(Qt::Horizontal);
    strength_->setRange(0, strengthSteps);
    strength_->setAccessibleName(QStringLiteral("Strength"));
    // Set before the signal is connected, so opening the sheet reports nothing. Rounding matters:
    // 0.29 * 100 comes out just under 29 in floating point, and cutting it off would give 28.
    strength_->setValue(int(std::lround(look_.strength() * strengthSteps)));
    connect(strength_, &QSlider::valueChanged, this, [this](int value) {
        // Ignores the signal when the look already rounds to this step, as it does when refresh
        // moves the slider. A strength of 0.333 shows as step 33 and isn't overwritten with 0.33
        // until the user moves the slider.
        if (value != int(std::lround(look_.strength() * strengthSteps))) apply(look_.withStrength(double(value) / strengthSteps));
    });

    auto* ends = new QWidget;
    auto* endsRow = new QHBoxLayout(ends);
    endsRow->setContentsMargins(0, 0, 0, 0);
    const TextStyle caption = VeltoText::captionOf(parent);
    endsRow->addWidget(styled(QStringLiteral("Natural"), caption, ends));
    endsRow->addStretch();
    endsRow->addWidget(styled(QStringLiteral("Bold"), caption, ends));

    // Hides the label function from here on, so the chips above must be named before this line.
    const TextStyle label = VeltoText::label(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new VeltoPinnedSheet(header,
                                           {chips, styled(QStringLiteral("Lipstick colour"), label, nullptr), swatches,
                                            styled(QStringLiteral("Strength"), label, nullptr), strength_, ends},
                                           theme.metrics.padding.page, Qt::Alignment(), this));
    refresh();
}

// The look is stored before refresh because the slider's handler compares against it; with the old
// look still in place, moving the slider would report again. The callback comes last, when the
// sheet already shows the new state.
void MakeupSheet::apply(const FaceLook& look) {
    look_ = look;
    refresh();
    if (onChanged_) onChanged_(look_);
}

void MakeupSheet::refresh() {
    const QList<FaceFilter> makeup = filtersOf(FaceFilterGroup::makeup);
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(look_.has(makeup[i]));
    // Compared as 8-bit channels, since QColor's own equality also looks at the colour model and
    // finer precision. The cast holds because the constructor puts nothing but LipSwatch objects
    // in this list. A colour outside the list leaves all swatches unmarked, and the mark shows
    // even while lipstick is off.
    for (QAbstractButton* swatch : swatches_) swatch->setChecked(static_cast<LipSwatch*>(swatch)->colour().rgba() == look_.lip().rgba());
    const int steps = int(std::lround(look_.strength() * strengthSteps));
    if (strength_->value() != steps) strength_->setValue(steps);
    strength_->setAccessibleDescription(QString::number(steps) + QStringLiteral(" percent"));
}

// Returns no look: the caller learns of changes through onChanged alone. The look and callback are
// copied into the builder, so it doesn't depend on the caller's variables.
QCoro::Task<> showMakeupSheet(const QWidget* context, FaceLook look, MakeupSheet::Changed onChanged) {
    auto showing = veltoSheet(
        context, [look, onChanged](QWidget* parent) -> QWidget* { return new MakeupSheet(look, onChanged, parent); },
        {.dragHandle = true});
    co_await showing;
}

}  // namespace velto
