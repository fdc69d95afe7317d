/*
 * Lets a colour be mixed on three painted strips or typed as a code, and draws single colours as
 * round swatches. A moved slider or an edited code builds a new colour and hands it to the owner's
 * callback without storing it; the strips and the field take it on when the owner calls setColour.
 * That refresh blocks the sliders' signals, so it does not report back. The swatch keeps the
 * wanted look apart from the drawn state, and a timer eases the second towards the first.
 */
#include "ui/src/overlays/velto_colour_sliders.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/widget_timer.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <cmath>

namespace velto {

namespace {

constexpr int labelColumn = 84;
constexpr int barInset = 20;
constexpr int barHeight = 14;
constexpr int thumbSize = 18;
// Strength and lightness run from 0 to 1 in steps of a thousandth, because QSlider holds whole
// numbers.
constexpr int stripSteps = 1000;

// The painted bar under a strip's slider: a gradient of the stops, set in at both ends.
class GradientBar : public QWidget {
public:
    GradientBar(std::function<QVector<QColor>()> stops, QWidget* parent) : QWidget(parent), stops_(std::move(stops)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Asked for again at each paint, so a strip whose stops depend on the current colour
        // follows it after a plain update.
        const QVector<QColor> stops = stops_();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar(barInset, (height() - barHeight) / 2.0, width() - 2 * barInset, barHeight);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        // Spreads the stops evenly: three land at 0, 0.5 and 1. A single stop goes to 0, which
        // avoids a division by zero.
        for (int i = 0; i < stops.size(); ++i) gradient.setColorAt(stops.size() > 1 ? double(i) / (stops.size() - 1) : 0, stops[i]);
        p.setPen(QPen(Theme::of(this).scheme.outline, 0.5));
        p.setBrush(gradient);
        p.drawRoundedRect(bar, barHeight / 2.0, barHeight / 2.0);
    }

private:
    std::function<QVector<QColor>()> stops_;
};

// Undoes the sRGB transfer curve for one channel from 0 to 1, straight near black and a power
// above it: 0.5 becomes about 0.214.
double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

QColor HslColour::toColor() const {
    // QColor::fromHslF wants its values within 0 and 1, so they are forced into range first. Hue
    // wraps upwards, 370 giving 10 and 360 giving 0, while a negative hue becomes 0 instead of
    // wrapping.
    return QColor::fromHslF(float(std::fmod(std::max(hue, 0.0), 360.0) / 360.0), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(lightness, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0)));
}

HslColour HslColour::of(const QColor& colour) {
    const QColor hsl = colour.toHsl();
    // Qt reports a hue of -1 for greys, which have none; they get hue 0 here.
    const double hue = hsl.hslHueF() < 0 ? 0 : hsl.hslHueF() * 360.0;
    return {hue, hsl.hslSaturationF(), hsl.lightnessF(), hsl.alphaF()};
}

double relativeLuminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QString VeltoColourSliders::hex(const QColor& colour) {
    // The mask drops alpha, and padding to six digits keeps leading zeros, so pure blue gives
    // 0000FF.
    return QString("%1").arg(colour.rgb() & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

std::optional<QColor> VeltoColourSliders::parseHex(const QString& text) {
    QString code = text.trimmed();
    if (code.startsWith('#')) code.remove(0, 1);
    // The short form doubles each digit: 1AF reads as 11AAFF. This must come before the length
    // check, which lets through six characters and nothing else.
    if (code.size() == 3) code = QString(code[0]) + code[0] + code[1] + code[1] + code[2] + code[2];
    if (code.size() != 6) return std::nullopt;
    bool ok = false;
    const uint value = code.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

VeltoColourSliders::VeltoColourSliders(HslColour colour, std::function<void(HslColour)> onChanged, QWidget* parent)
    : QWidget(parent), colour_(colour), onChanged_(std::move(onChanged)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnMinimumWidth(0, labelColumn);
    grid->setColumnStretch(1, 1);
    const Theme& theme = Theme::of(parent);
    auto addRow = [&](const QString& name, QWidget* control) {
        const int row = grid->rowCount();
        auto* label = new QLabel(name, this);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(label);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    };
    // The thirteen stops go round the colour circle, and the last wraps to hue 0, so both ends
    // show the same red. The slider counts tenths of a degree up to 3599, staying below 360, which
    // toColor would turn back into 0.
    hue_ = strip("Colour", [] {
        QVector<QColor> stops;
        for (int h = 0; h <= 360; h += 30) stops << HslColour{double(h % 360), 0.9, 0.55}.toColor();
        return stops;
    }, qRound(maxHue * 10));
    // strip returns the slider, but the row needs its holder, which carries the painted bar as
    // well.
    addRow("Colour", hue_->parentWidget());
    saturation_ = strip("Strength", [this] {
        // Both ends keep the current hue, lightness and alpha, so the bar shows what moving the
        // thumb would give.
        HslColour a = colour_, b = colour_;
        a.saturation = 0;
        b.saturation = 1;
        return QVector<QColor>{a.toColor(), b.toColor()};
    }, stripSteps);
    addRow("Strength", saturation_->parentWidget());
    lightness_ = strip("Lightness", [this] {
        QVector<QColor> stops;
        // The painted ends stop at 0.05 and 0.95, short of plain black and white, although the
        // slider itself covers 0 to 1.
        for (double l : {0.05, 0.5, 0.95}) {
            HslColour c = colour_;
            c.lightness = l;
            stops << c.toColor();
        }
        return stops;
    }, stripSteps);
    addRow("Lightness", lightness_->parentWidget());

    auto* codeRow = new QWidget(this);
    auto* codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(barInset, 0, 0, 0);
    auto* prefix = new QLabel("#", codeRow);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(prefix);
    codeLayout->addWidget(prefix);
    code_ = new QLineEdit(hex(colour_.toColor()), codeRow);
    // Seven characters leave room for a "#" and six digits. The validator limits the characters;
    // whether they make a colour is decided by parseHex.
    code_->setMaxLength(7);
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression("[#0-9a-fA-F]{0,7}"), code_));
    code_->setAccessibleName("Code");
    code_->setMaximumWidth(120);
    codeLayout->addWidget(code_);
    codeLayout->addStretch();
    addRow("Code", codeRow);
    // textEdited fires for the member's edits and not for setText, so the refresh in setColour
    // does not come back as a change. A half-typed code, such as one of four digits, parses to
    // nothing and is not reported. A code carries no alpha, so the reported colour has alpha 1.
    connect(code_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<QColor> parsed = parseHex(text); parsed && onChanged_) onChanged_(HslColour::of(*parsed));
    });
    showColour();
}

// Puts the bar and the slider into the same grid cell, with the slider created later and so in
// front. Groove and bar share their height and inset, which keeps the thumb's travel in line with
// the gradient. With a bar of 14 and a thumb of 18 the thumb gets a margin of -2 and a radius of
// 9, which makes it round.
QSlider* VeltoColourSliders::strip(const QString& name, std::function<QVector<QColor>()> stops, int steps) {
    auto* holder = new QWidget(this);
    holder->setMinimumHeight(36);
    auto* bar = new GradientBar(std::move(stops), holder);
    auto* slider = new QSlider(Qt::Horizontal, holder);
    slider->setRange(0, steps);
    slider->setAccessibleName(name);
    const QColor thumb = Theme::of(this).scheme.onSurface;
    // Only the thumb moves over the painted bar.
    // The thumb stands out of the groove by as much above as below.
    slider->setStyleSheet(QString("QSlider::groove:horizontal { background: transparent; height: %1px; margin: 0 %2px; }"
                                  "QSlider::handle:horizontal { background: %3; width: %4px; height: %4px;"
                                  " margin: -%5px 0; border-radius: %6px; }")
                              .arg(barHeight).arg(barInset).arg(thumb.name())
                              .arg(thumbSize).arg((thumbSize - barHeight) / 2).arg(thumbSize / 2));
    auto* layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar, 0, 0);
    layout->addWidget(slider, 0, 0);
    connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        HslColour next = colour_;
        // One handler serves all three strips and tells them apart by pointer. The two other parts
        // come from colour_, so a change the owner does not pass back through setColour is missing
        // from the next report. A hue value of 1234 means 123.4 degrees.
        if (slider == hue_) next.hue = value / 10.0;
        else if (slider == saturation_) next.saturation = double(value) / stripSteps;
        else next.lightness = double(value) / stripSteps;
        if (onChanged_) onChanged_(next);
    });
    return slider;
}

void VeltoColourSliders::setColour(HslColour colour) {
    colour_ = colour;
    const std::optional<QColor> typed = parseHex(code_->text());
    // Codes are compared in their normal form, so a typed abc stays as it is when the owner
    // answers with AABBCC. Rewriting the text each time would move the cursor while the member is
    // typing.
    if (!typed || hex(*typed) != hex(colour_.toColor())) {
        code_->setText(hex(colour_.toColor()));
        code_->setCursorPosition(int(code_->text().size()));
    }
    showColour();
}

void VeltoColourSliders::showColour() {
    // Without the blockers each setValue that changes a slider would report a colour rounded to
    // slider steps, as if the member had moved it. They must live until the values are set, hence
    // the named objects.
    const QSignalBlocker a(hue_), b(saturation_), c(lightness_);
    hue_->setValue(qRound(std::clamp(colour_.hue, 0.0, maxHue) * 10));
    saturation_->setValue(qRound(colour_.saturation * stripSteps));
    lightness_->setValue(qRound(colour_.lightness * stripSteps));
    // The holders are repainted even when no slider value changed, because the gradients depend on
    // the other parts of the colour too.
    for (QSlider* s : {hue_, saturation_, lightness_}) s->parentWidget()->update();
    update();
}

VeltoColourSwatch::VeltoColourSwatch(Look look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), timer_(new WidgetTimer(this)) {
    KitAccessible::markButton(this);
    setAccessibleName(look_.label);
    setAccessibleDescription(look_.chosen ? "chosen" : "");
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Starts in the finished state, so a new swatch appears without an animation.
    drawn_ = target();
}

VeltoColourSwatch::Drawn VeltoColourSwatch::target() const {
    const ColorScheme& s = Theme::of(this).scheme;
    return {look_.size, look_.colour.value_or(s.surfaceContainerHighest.value_or(s.surface)), look_.chosen ? 1.0 : 0.0};
}

void VeltoColourSwatch::setLook(Look look) {
    look_ = std::move(look);
    setAccessibleName(look_.label);
    setAccessibleDescription(look_.chosen ? "chosen" : "");
    // The widget takes its new size at once; what eases over time is the circle drawn inside it.
    setFixedSize(sizeHint());
    if (!Animations::enabled()) {
        timer_->cancel();
        drawn_ = target();
        update();
        return;
    }
    // Starts from what is on screen, not from the old target, so a change in the middle of an
    // animation goes on without a jump.
    from_ = drawn_;
    elapsedMs_ = 0;
    // 150 ms in frames of 16 ms, eased out.
    timer_->startPeriodic(16, [this] {
        // The tenth frame, at 160 ms, is the first to reach t = 1. At the fifth, 80 ms, t is about
        // 0.53 and the eased share already about 0.78.
        elapsedMs_ += 16;
        const double t = std::min(1.0, elapsedMs_ / 150.0);
        const double eased = 1 - (1 - t) * (1 - t);
        // Worked out anew in each frame, so a theme change during the animation moves the goal
        // with it.
        const Drawn to = target();
        auto mix = [eased](double a, double b) { return a + (b - a) * eased; };
        drawn_.size = mix(from_.size, to.size);
        drawn_.chosen = mix(from_.chosen, to.chosen);
        drawn_.fill = QColor::fromRgbF(float(mix(from_.fill.redF(), to.fill.redF())), float(mix(from_.fill.greenF(), to.fill.greenF())),
                                       float(mix(from_.fill.blueF(), to.fill.blueF())),
                                       float(mix(from_.fill.alphaF(), to.fill.alphaF())));
        if (t >= 1) {
            drawn_ = to;
            timer_->cancel();
        }
        update();
    });
}

void VeltoColourSwatch::setChosen(bool chosen) {
    // An unchanged state returns here, so that repeated calls do not restart the animation.
    if (chosen == look_.chosen) return;
    Look next = look_;
    next.chosen = chosen;
    setLook(std::move(next));
}

QSize VeltoColourSwatch::sizeHint() const {
    const int labelHeight = QFontMetrics(Theme::of(this).text.labelSmall.fontFor(this)).height();
    // The 10 is the 4 px above the circle plus the 6 px between circle and label in paintEvent, so
    // these must change together. A size of 44 gives a width of 60.
    return QSize(qCeil(look_.size) + 16, qCeil(look_.size) + 10 + labelHeight);
}

// Light begins at a luminance of about 0.337, as the root of 0.15 is about 0.387. A grey with
// channels of 0.5 has about 0.214 and counts as dark.
bool VeltoColourSwatch::isLight(const QColor& colour) {
    const double l = relativeLuminance(colour) + 0.05;
    return l * l > 0.15;
}

void VeltoColourSwatch::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double size = drawn_.size;
    const double chosen = drawn_.chosen;
    // Half the size difference is added at the top, so the circle grows about a fixed centre: on
    // the way from 44 to 52 it starts at 8 and ends at 4, with its centre at 30 throughout.
    const QRectF circle((width() - size) / 2, 4 + (look_.size - size) / 2, size, size);
    auto blend = [](QColor a, QColor b, double t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    QPen border;
    if (look_.colour && look_.ring) {
        border = QPen(*look_.ring, size / 9);
    } else {
        QColor line = s.outlineVariant.value_or(s.outline);
        if (look_.colour) line.setAlphaF(line.alphaF() * 0.5f);
        border = QPen(blend(line, s.onSurface, chosen), 1.5 + 1.5 * chosen);
    }
    p.setPen(border);
    p.setBrush(drawn_.fill);
    // A pen paints half its width on either side of the line, so the ellipse is drawn in by that
    // half to keep the border inside the circle.
    const double half = border.widthF() / 2;
    p.drawEllipse(circle.adjusted(half, half, -half, -half));
    if (chosen > 0 && look_.colour && look_.ring) {
        QColor ring = s.onSurface;
        ring.setAlphaF(ring.alphaF() * float(chosen));
        p.setPen(QPen(ring, 2.5));
        p.setBrush(Qt::NoBrush);
        // The outer ring leaves a gap of 2 px; the further 1.25 is half its own pen.
        p.drawEllipse(circle.adjusted(-2 - 1.25, -2 - 1.25, 2 + 1.25, 2 + 1.25));
    }
    if (chosen > 0) {
        QColor mark = s.onSurface;
        if (look_.colour) mark = isLight(*look_.colour) ? look_.ring.value_or(Qt::black) : QColor(Qt::white);
        mark.setAlphaF(mark.alphaF() * float(chosen));
        QPainterPath check;
        const QPointF c = circle.center();
        // The check mark is laid out for a circle of 44 and scales with the drawn size.
        const double u = size / 44;
        check.moveTo(c + QPointF(-9 * u, 0));
        check.lineTo(c + QPointF(-3 * u, 6 * u));
        check.lineTo(c + QPointF(9 * u, -6 * u));
        p.setPen(QPen(mark, 3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    }
    // The icon fades out by the same share by which the check mark fades in, so both show during
    // the change.
    if (chosen < 1 && !look_.colour) {
        QColor icon = s.onSurfaceVariant.value_or(s.onSurface);
        icon.setAlphaF(icon.alphaF() * float(1 - chosen));
        VeltoIcons::paint(p, QRectF(circle.center() - QPointF(9, 9), QSizeF(18, 18)), look_.icon, icon);
    }
    QFont font = theme.text.labelSmall.fontFor(this);
    // Set before the text is measured, so the label is shortened by its bold width when chosen.
    font.setBold(look_.chosen);
    p.setFont(font);
    p.setPen(s.onSurface);
    const double labelTop = 4 + look_.size + 6;
    const QRectF labelBox(0, labelTop, width(), height() - labelTop);
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetricsF(font).elidedText(look_.label, Qt::ElideRight, width()));
}

void VeltoColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // The release goes to the widget that was pressed, wherever the pointer is by then; letting go
    // outside the swatch therefore does not count as a tap.
    if (look_.onTap && rect().contains(event->position().toPoint())) look_.onTap();
}

}  // namespace velto
