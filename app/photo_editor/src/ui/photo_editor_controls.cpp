/*
 * Builds the buttons and sliders for painting, cropping and tuning, and turns taps and drags into
 * signals without touching the picture. The paint panel keeps its settings itself: a control
 * writes the setting, redraw() moves the highlights, and changed() tells listeners to read
 * settings() again. The crop panel mostly forwards requests and is told the outcome through
 * show(). The tune panel keeps a value for each adjustment and shares one slider among them.
 * QSlider holds whole numbers only, so each panel scales its values, and positions set from code
 * must not come back as the member's input.
 */
#include "photo_editor/src/ui/photo_editor_controls.h"

#include "photo_editor/src/photo_tune.h"
#include "photo_editor/src/ui/editor_button.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace velto {

namespace {

// The paint slider's resolution whatever its range: over a width of 1 to 40 one step is 39 / 200 =
// 0.195 pixels, over an opacity of 0.05 to 1 it is 0.00475.
constexpr int sliderSteps = 200;

QString modeIcon(PaintMode mode) {
    switch (mode) {
        case PaintMode::pen: return QStringLiteral("edit");
        case PaintMode::highlighter: return QStringLiteral("border_color");
        case PaintMode::eraser: return QStringLiteral("auto_fix_normal");
        case PaintMode::moveZoom: return QStringLiteral("pan_tool");
    }
    // Reached only by a value outside the cases above. With no default branch, a compiler that
    // checks switches can point out a mode that has no icon yet.
    return {};
}

QString tuneIcon(TuneKind kind) {
    switch (kind) {
        case TuneKind::brightness: return QStringLiteral("brightness_6");
        case TuneKind::contrast: return QStringLiteral("contrast");
        case TuneKind::saturation: return QStringLiteral("water_drop");
        case TuneKind::exposure: return QStringLiteral("exposure");
        case TuneKind::hue: return QStringLiteral("palette");
        case TuneKind::temperature: return QStringLiteral("thermostat");
        case TuneKind::fade: return QStringLiteral("gradient");
        case TuneKind::tint: return QStringLiteral("colorize");
    }
    return {};
}

QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // HexArgb keeps the ink's alpha; the plain name() would drop it and make a translucent ink
    // solid.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(FixedRoles::media.ink.name(QColor::HexArgb)));
    return label;
}

QSlider* darkSlider(QWidget* parent) {
    // The margin works out as (18 - 4) / 2 = 7, written as -7px, which centres the handle on the
    // groove; without it the handle would be squeezed into the groove's 4 pixels. The radius of 9
    // is half of 18 and makes the handle round. Change the sizes in the style text and in the sum
    // together.
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The handle stands out over the groove by half its height less the groove's.
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { background: %1; height: 4px; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: %2; width: 18px; height: 18px; margin: -%3px 0; border-radius: 9px; }")
                              .arg(FixedRoles::media.disabledInk.name(QColor::HexArgb), FixedRoles::media.ink.name(QColor::HexArgb))
                              .arg((18 - 4) / 2));
    return slider;
}

// A row that scrolls sideways when it is wider than the editor.
QScrollArea* sideways(QWidget* row, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    // The scroll area takes ownership of the row here. The row needs its layout before this call.
    scroll->setWidget(row);
    // Lets the row grow to the full width when there is room, so its stretches work; once the
    // row's minimum width exceeds the view, it scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the row itself, two levels down through the viewport, which
    // would otherwise paint its own background over the dark editor.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The height is measured once, so the row must already hold its buttons when it is passed in.
    // Anything taller added later would be cut off.
    scroll->setFixedHeight(row->sizeHint().height());
    return scroll;
}

}  // namespace

// The order matters: the constructor makes one swatch button for each entry, and redraw() matches
// buttons to colours by index. The list is built on the first call and lives until the program
// ends, so the reference stays valid.
const std::vector<std::pair<QColor, QString>>& PaintControls::swatches() {
    static const std::vector<std::pair<QColor, QString>> offered{
        {QColor(0xFF, 0xFF, 0xFF), QStringLiteral("White")},  {QColor(0x00, 0x00, 0x00), QStringLiteral("Black")},
        {QColor(0xF4, 0x43, 0x36), QStringLiteral("Red")},    {QColor(0xFF, 0x98, 0x00), QStringLiteral("Orange")},
        {QColor(0xFF, 0xEB, 0x3B), QStringLiteral("Yellow")}, {QColor(0x4C, 0xAF, 0x50), QStringLiteral("Green")},
        {QColor(0x21, 0x96, 0xF3), QStringLiteral("Blue")},   {QColor(0x9C, 0x27, 0xB0), QStringLiteral("Purple")},
    };
    return offered;
}

// The configuration is kept by reference and read again when a slider button is tapped, so it must
// outlive this widget. The starting settings are written straight into the fields, because
// setMode() and setColour() call redraw(), which needs the fill button that is created further
// down.
PaintControls::PaintControls(const PaintEditorConfigs& configs, QWidget* parent)
    : QWidget(parent), configs_(configs) {
    settings_.mode = configs.start;
    settings_.colour = configs.startColour;
    settings_.width = configs.startWidth;
    auto* column = new QVBoxLayout(this);
    const Theme& theme = Theme::of(parent);
    const int s = theme.metrics.spacing.s, xs = theme.metrics.spacing.xs;
    column->setContentsMargins(s, xs, s, xs);
    column->setSpacing(xs);

    column->addWidget(buildSliderRow(s));

    auto* colours = new QWidget(this);
    QHBoxLayout* colourRow = flushRow(colours);
    for (const auto& [colour, name] : swatches()) {
        auto* swatch = new VeltoColourSwatch(
            {.label = name, .colour = colour, .chosen = false, .onTap = [this, c = colour] { setColour(c); }, .size = 36},
            colours);
        swatches_.push_back(swatch);
        colourRow->addWidget(swatch);
    }
    colourRow->addStretch();
    column->addWidget(sideways(colours, this));

    auto* tools = new QWidget(this);
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    for (PaintMode mode : configs.modes) {
        auto* button = new EditorButton(modeIcon(mode), configs.labelOf(mode), [this, mode] { setMode(mode); }, tools);
        modes_.emplace_back(mode, button);
        toolRow->addWidget(button);
    }
    toolRow->addStretch();
    // The setter handed over here is what ties the shared slider to the width; the opacity button
    // below does the same with its own range.
    toolRow->addWidget(new EditorButton(QStringLiteral("line_weight"), configs.lineWidth, [this] {
        showSlider(configs_.strokeWidth, settings_.width, 1, 40, [this](double v) { settings_.width = v; });
    }, tools));
    fill_ = new EditorButton(QStringLiteral("format_color_fill"), configs.fill, [this] {
        settings_.fill = !settings_.fill;
        redraw();
        emit changed();
    }, tools);
    fill_->setToolTip(configs.toggleFill);
    toolRow->addWidget(fill_);
    auto* opacity = new EditorButton(QStringLiteral("opacity"), configs.opacity, [this] {
        // The low end of 0.05 keeps this slider from making the paint fully clear.
        showSlider(configs_.opacity, settings_.opacity, 0.05, 1, [this](double v) { settings_.opacity = v; });
    }, tools);
    opacity->setToolTip(configs.changeOpacity);
    toolRow->addWidget(opacity);
    toolRow->addWidget(new EditorButton(QStringLiteral("palette"), configs.colour, [this] { pickAnyColour(); }, tools));
    column->addWidget(sideways(tools, this));
    // Runs last, since it touches the mode buttons, the swatches and the fill button; it shows the
    // starting settings without emitting changed().
    redraw();
}

// The one slider, hidden until the width or the opacity is picked.
QWidget* PaintControls::buildSliderRow(int margin) {
    sliderRow_ = new QWidget(this);
    auto* sliderLayout = new QHBoxLayout(sliderRow_);
    sliderLayout->setContentsMargins(margin, 0, margin, 0);
    sliderTitle_ = whiteLabel(QString(), sliderRow_);
    sliderLayout->addWidget(sliderTitle_);
    slider_ = darkSlider(sliderRow_);
    slider_->setRange(0, sliderSteps);
    sliderLayout->addWidget(slider_, 1);
    // Maps the position back to the setting's range: 100 of 200 over 1 to 40 gives 1 + 39 * 100 /
    // 200 = 20.5. The sum starts from doubles, so no fraction is lost. While showSlider()
    // positions the handle the setter is empty, and nothing is stored.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (sliderSet_) sliderSet_(sliderLow_ + (sliderHigh_ - sliderLow_) * value / sliderSteps);
        redraw();
        emit changed();
    });
    sliderRow_->hide();
    return sliderRow_;
}

void PaintControls::pickAnyColour() {
    // Any colour through the kit's sliders, which follow what is picked.
    auto pick = guardedCallback(this, [this](const QColor& colour) { setColour(colour); });
    SheetBuilder builder = [pick, start = settings_.colour](QWidget* parent) -> QWidget* {
        auto* body = new QWidget(parent);
        auto* layout = new QVBoxLayout(body);
        const int m = Theme::of(parent).metrics.spacing.l;
        layout->setContentsMargins(m, m, m, m);
        // The callback needs the sliders' pointer before the sliders exist, so it shares this
        // holder, which is filled right after they are made. The QPointer turns null when they are
        // destroyed, and the callback tests it before use.
        auto holder = std::make_shared<QPointer<VeltoColourSliders>>();
        auto* sliders = new VeltoColourSliders(HslColour::of(start), [pick, holder](HslColour colour) mutable {
            if (*holder) (*holder)->setColour(colour);
            pick(colour.toColor());
        }, body);
        *holder = sliders;
        layout->addWidget(sliders);
        return body;
    };
    // The lambda captures nothing on purpose: the closure is a temporary that is gone after this
    // statement, whereas parameters are kept in the coroutine's frame until it ends. Captures
    // would dangle after the first suspension.
    startTask(QStringLiteral("paint colour"), [](const QWidget* context, SheetBuilder b) -> QCoro::Task<> {
        auto opening = veltoSheet(context, std::move(b));
        co_await opening;
    }(this, std::move(builder)));
}

// The setting is stored before the signal goes out, so a listener that reads settings() sees the
// new mode. The signal is also sent when the mode is the same as before.
void PaintControls::setMode(PaintMode mode) {
    settings_.mode = mode;
    redraw();
    emit changed();
}

// Shared by the swatches and the any-colour sheet; a colour that matches no swatch leaves them all
// unhighlighted.
void PaintControls::setColour(QColor colour) {
    settings_.colour = colour;
    redraw();
    emit changed();
}

// Lends the one slider to a setting. Tapping the same button again hides the row, and tapping the
// other one switches it over; the title tells the two apart, so each setting needs its own. high
// must differ from low, as their difference is a divisor below.
void PaintControls::showSlider(const QString& title, double value, double low, double high,
                               std::function<void(double)> set) {
    if (sliderRow_->isVisible() && sliderTitle_->text() == title) {
        sliderRow_->hide();
        return;
    }
    sliderTitle_->setText(title);
    slider_->setAccessibleName(title);
    sliderLow_ = low;
    sliderHigh_ = high;
    // setValue() runs the valueChanged handler at once, so the former setter must be gone by then.
    // Otherwise, going from width to opacity at 1 would move the handle to 200, which maps to 1 in
    // the new range, and store that as the width.
    sliderSet_ = {};
    // A width of 6 gives 5 / 39 * 200 = 25.6, so position 26. That position reads back as 6.07,
    // but with no setter in place the stored 6 stays exact until the member moves the handle.
    slider_->setValue(qRound((value - low) / (high - low) * sliderSteps));
    sliderSet_ = std::move(set);
    sliderRow_->show();
}

void PaintControls::redraw() {
    for (auto& [mode, button] : modes_) button->setChosen(mode == settings_.mode);
    // QColor's comparison includes the colour model and the alpha, so a swatch lights up only for
    // an RGB colour equal in every channel.
    for (size_t i = 0; i < swatches_.size(); ++i) swatches_[i]->setChosen(swatches()[i].first == settings_.colour);
    fill_->setChosen(settings_.fill);
}

// Keeps a reference to the configuration for the ratio menu and the ratio label, so it must
// outlive this widget. The buttons appear in the order of cropTools.
CropControls::CropControls(const PhotoEditorConfigs& configs, QWidget* parent)
    : QWidget(parent), configs_(configs) {
    auto* column = new QVBoxLayout(this);
    const Theme& theme = Theme::of(parent);
    const int s = theme.metrics.spacing.s, xs = theme.metrics.spacing.xs;
    column->setContentsMargins(s, xs, s, xs);
    tiltRow_ = new QWidget(this);
    auto* tiltLayout = new QHBoxLayout(tiltRow_);
    tiltLayout->setContentsMargins(s, 0, s, 0);
    tiltLayout->addWidget(whiteLabel(configs.texts.tilt, tiltRow_));
    tilt_ = darkSlider(tiltRow_);
    // Positions are tenths of a degree: 4.5 degrees sits at 45, and the handler divides by 10.0 to
    // get 4.5 back. The range is set before the handler is connected, so setting it up emits no
    // tiltMoved().
    tilt_->setRange(qRound(configs.tiltMin * 10), qRound(configs.tiltMax * 10));
    tilt_->setAccessibleName(configs.texts.tilt);
    connect(tilt_, &QSlider::valueChanged, this, [this](int value) {
        emit tiltMoved(value / 10.0);
    });
    tiltLayout->addWidget(tilt_, 1);
    tiltRow_->hide();
    column->addWidget(tiltRow_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (CropTool tool : configs.cropTools) {
        switch (tool) {
            case CropTool::rotate:
                row->addWidget(new EditorButton(QStringLiteral("rotate_left"), configs.texts.rotate, [this] { emit rotateAsked(); }, this));
                break;
            case CropTool::flip:
                row->addWidget(new EditorButton(QStringLiteral("flip"), configs.texts.flip, [this] { emit flipAsked(); }, this));
                break;
            case CropTool::tilt:
                row->addWidget(new EditorButton(QStringLiteral("straighten"), configs.texts.tilt,
                                                [this] { tiltRow_->setVisible(!tiltRow_->isVisible()); }, this));
                break;
            case CropTool::ratio:
                row->addWidget(new EditorButton(QStringLiteral("aspect_ratio"), configs.texts.ratio, [this] {
                    ShowMenuSheet menu;
                    menu.title = configs_.texts.ratio;
                    for (int i = 0; i < int(configs_.ratios.size()); ++i)
                        menu.items.push_back({.title = configs_.ratios[size_t(i)].label, .value = i});
                    // The panel and the menu are passed as parameters so that they live in the
                    // coroutine's frame while the sheet is open. Closing the sheet without a
                    // choice gives no value, and nothing is emitted.
                    startTask(QStringLiteral("crop ratio"), [](CropControls* self, ShowMenuSheet m) -> QCoro::Task<> {
                        auto asking = guarded(self, showVeltoMenuSheet<int>(self, std::move(m)));
                        const std::optional<int> picked = co_await asking;
                        if (picked) emit self->ratioPicked(*picked);
                    }(this, std::move(menu)));
                }, this));
                break;
            case CropTool::reset:
                row->addWidget(new EditorButton(QStringLiteral("restart_alt"), configs.texts.reset, [this] { emit resetAsked(); }, this));
                break;
        }
    }
    row->addStretch();
    column->addLayout(row);
    ratioLabel_ = whiteLabel(QString(), this);
    ratioLabel_->setAlignment(Qt::AlignHCenter);
    column->addWidget(ratioLabel_);
}

// Brings the controls in line with the given geometry. This overload hides QWidget::show(), so a
// plain show() on a CropControls does not compile; use setVisible(true).
void CropControls::show(const PhotoGeometry& geometry) {
    // Without the blocker, setting the handle would emit tiltMoved() as if the member had dragged
    // it.
    const QSignalBlocker quiet(tilt_);
    tilt_->setValue(qRound(geometry.tilt * 10));
    // An index outside the list, such as -1, leaves the label as it was.
    if (geometry.ratio >= 0 && geometry.ratio < int(configs_.ratios.size()))
        ratioLabel_->setText(configs_.ratios[size_t(geometry.ratio)].label);
}

TuneControls::TuneControls(const PhotoEditorConfigs& configs, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    const Theme& theme = Theme::of(parent);
    column->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s,
                               theme.metrics.spacing.xs);
    auto* sliderRow = new QHBoxLayout;
    title_ = whiteLabel(QString(), this);
    sliderRow->addWidget(title_);
    slider_ = darkSlider(this);
    slider_->setRange(-100, 100);
    sliderRow->addWidget(slider_, 1);
    column->addLayout(sliderRow);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The slider works in hundredths, so 30 is stored as 0.3. The value is kept for each kind,
        // which lets choose() restore it when the member comes back to that adjustment.
        values_[size_t(chosen_)] = value / 100.0;
        // During a drag the values go out as changing(), and the release below sends the final one
        // as settled(). A key or wheel step has no release, so it counts as settled right away.
        if (slider_->isSliderDown())
            emit changing(chosen_, value / 100.0);
        else
            emit settled(chosen_, value / 100.0);
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        emit settled(chosen_, slider_->value() / 100.0);
    });
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (TuneKind kind : configs.tune) {
        auto* button = new EditorButton(tuneIcon(kind), PhotoEditorConfigs::labelOf(kind), [this, kind] { choose(kind); }, buttons);
        buttons_.emplace_back(kind, button);
        row->addWidget(button);
    }
    column->addWidget(sideways(buttons, this));
    // Selects the first configured adjustment, or brightness when none is configured. It comes
    // last because choose() uses the title, the slider and the buttons.
    choose(configs.tune.empty() ? TuneKind::brightness : configs.tune.front());
}

// Replaces the values of all adjustments and keeps the current choice; choosing it again moves the
// slider to its new value without a signal.
void TuneControls::show(const TuneValues& values) {
    values_ = values;
    choose(chosen_);
}

void TuneControls::choose(TuneKind kind) {
    chosen_ = kind;
    for (auto& [k, button] : buttons_) button->setChosen(k == kind);
    title_->setText(PhotoEditorConfigs::labelOf(kind));
    slider_->setAccessibleName(PhotoEditorConfigs::labelOf(kind));
    const auto [low, high] = tuneRange(kind);
    // Must come before setRange(), which clamps the old position and would signal it. With 80 left
    // over and a new range ending at 50, the handler would store 0.5 for the newly chosen kind,
    // overwriting the value read two lines below.
    const QSignalBlocker quiet(slider_);
    // The range goes first, because setValue() clamps to whatever range is in force.
    slider_->setRange(qRound(low * 100), qRound(high * 100));
    slider_->setValue(qRound(values_[size_t(kind)] * 100));
}

}  // namespace velto
