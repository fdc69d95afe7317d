/*
 * Builds the controls that the sheets put together, and the hook that tells an open sheet about
 * project changes. The slider and the colour row work in two directions: a present call brings the
 * model's value in, and a callback carries the member's move out, with nothing written to a
 * project here. The slider turns values into whole ticks and back, and a flag keeps its own
 * updates from being reported as moves. The words field joins a text controller to a plain text
 * edit and sizes itself from the number of lines.
 */
#include "create/src/ui/create_sheet_parts.h"

#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/overlays/velto_colour_sliders.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// The label and the value text have fixed widths, so sliders stacked in a sheet line up and a
// track keeps its length while its value text changes.
constexpr int sliderLabelWidth = 92;
constexpr int sliderValueWidth = 64;
constexpr int colourRowHeight = 76;
constexpr int swatchSize = 36;
constexpr int swatchGap = 8;
constexpr int topGap = 8;
constexpr int fieldSlack = 4;  // the few pixels a plain text field draws beyond its lines
constexpr int bodySide = 16, bodyTop = 8, bodyBottom = 16;

}  // namespace

// Looks only among the direct children of the context, so an announcer deeper in the tree is not
// picked up. The sheet is the receiver of the connection, which therefore ends when the sheet is
// destroyed.
void followProjectChanges(const QWidget* context, QWidget* sheet, std::function<void()> follow) {
    if (!context) return;
    if (auto* changes = context->findChild<CreateProjectChanges*>(QString(), Qt::FindDirectChildrenOnly))
        QObject::connect(changes, &CreateProjectChanges::changed, sheet, std::move(follow));
}

CreateSheetTop::CreateSheetTop(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* name = new QLabel(title, this);
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(name);
    row->addWidget(name, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    row->addSpacing(topGap);
    row->addWidget(new VeltoSheetOk(this));
}

QWidget* createSheetBody(QWidget* parent, QWidget* top, std::vector<QWidget*> children) {
    return new VeltoPinnedSheet(top, std::move(children), QMargins(bodySide, bodyTop, bodySide, bodyBottom), Qt::Alignment(), parent);
}

CreateSlider::CreateSlider(CreateSliderParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), slider_(new QSlider(Qt::Horizontal, this)), valueText_(new QLabel(this)) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(parts_.label, this);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(label);
    label->setFixedWidth(sliderLabelWidth);
    row->addWidget(label);

    // The slider itself counts whole ticks from 0. With 30 steps it has the positions 0 to 30 and
    // an arrow press moves by 1; without steps it has 0 to 1000 and an arrow press moves by 10.
    const int ticks = parts_.steps.value_or(continuousTicks);
    slider_->setRange(0, ticks);
    // One arrow press moves one step, or a hundredth of the range; Home and End reach the ends.
    slider_->setSingleStep(parts_.steps ? 1 : continuousTicks / 100);
    slider_->setPageStep(std::max(1, ticks / 10));
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->setAccessibleName(parts_.label);
    row->addWidget(slider_, 1);

    theme.text.labelSmall.withColour(theme.scheme.onSurface).applyTo(valueText_);
    valueText_->setFixedWidth(sliderValueWidth);
    valueText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(valueText_);

    connect(slider_, &QSlider::valueChanged, this, [this](int tick) {
        if (presenting_ || !parts_.onChanged) return;
        parts_.onChanged(valueOf(tick));
    });
    present(parts_.value, parts_.valueText);
}

// Setting the slider emits valueChanged at once when the tick differs, and presenting_ holds the
// callback back for that moment. Without it the rounded and clamped value would go back to the
// model: with a range of 0 to 2, a stored 2.3 would be overwritten by 2 just by being shown.
void CreateSlider::present(double value, const QString& valueText) {
    presenting_ = true;
    slider_->setValue(tickOf(value));
    presenting_ = false;
    valueText_->setText(valueText);
    slider_->setAccessibleDescription(valueText);
}

QString CreateSlider::valueText() const { return valueText_->text(); }

double CreateSlider::shownValue() const { return valueOf(slider_->value()); }

int CreateSlider::tickOf(double value) const {
    const double span = parts_.maximum - parts_.minimum;
    if (span <= 0) return 0;
    const double share = (std::clamp(value, parts_.minimum, parts_.maximum) - parts_.minimum) / span;
    return int(std::lround(share * slider_->maximum()));
}

// The reverse of tickOf: tick 20 of 30 over 0 to 1.5 gives 1.0 again. The divisor is at least 1,
// so a slider with no steps at all yields its minimum.
double CreateSlider::valueOf(int tick) const {
    const double span = parts_.maximum - parts_.minimum;
    return parts_.minimum + span * double(tick) / double(std::max(1, slider_->maximum()));
}

CreateColourRow::CreateColourRow(quint32 colour, std::function<void(quint32)> onChanged, QWidget* parent)
    : QWidget(parent) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(swatchGap);
    for (const CreatePaletteColour& entry : createPalette()) {
        // Each swatch keeps its own copy of the callback and of its colour. A tap only reports the
        // colour here; present is what moves the mark.
        auto* swatch = new VeltoColourSwatch({.label = entry.name,
                                              .colour = QColor::fromRgba(entry.argb),
                                              .onTap = [onChanged, argb = entry.argb] { onChanged(argb); },
                                              .size = swatchSize},
                                             strip);
        row->addWidget(swatch);
        swatches_.push_back(swatch);
    }
    row->addStretch();
    scroll->setWidget(strip);
    // The row lies on the sheet's own surface.
    strip->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    // Room for the sideways scroll bar under the swatches, which a mouse needs to reach the rest.
    setFixedHeight(colourRowHeight + scroll->horizontalScrollBar()->sizeHint().height());
    present(colour);
}

// Relies on swatches_ having the order of the palette, as the constructor filled it. The
// comparison covers the alpha byte too, so 0x80FF0000 does not match 0xFFFF0000, and a colour
// outside the palette leaves no swatch chosen.
void CreateColourRow::present(quint32 colour) {
    const auto& palette = createPalette();
    for (size_t i = 0; i < swatches_.size(); ++i) swatches_[i]->setChosen(palette[i].argb == colour);
}

CreateWordsField::CreateWordsField(CreateWordsFieldParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), controller_(new TextController(parts_.text, this)),
      field_(new QPlainTextEdit(this)) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme.metrics.spacing.xs);
    auto* label = new QLabel(parts_.label, this);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(label);
    column->addWidget(label);

    // Without a maxLength there is neither a limit on the text nor a counter under it.
    std::vector<InputFormatter> formatters{emojiFormatter()};
    if (parts_.maxLength) formatters.push_back(InputFormatters::lengthLimit(*parts_.maxLength));
    controller_->setFormatters(std::move(formatters));
    field_->setAccessibleName(parts_.label);
    field_->setTabChangesFocus(true);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(field_);
    if (parts_.maxLines == 1) field_->setLineWrapMode(QPlainTextEdit::NoWrap);
    PlainTextBinding::bind(controller_, field_);
    // The field grows with its lines from the least to the most it shows, then scrolls.
    const auto fit = [this] {
        const int line = field_->fontMetrics().lineSpacing();
        // For a plain text edit the document's height is a count of lines, not pixels, so it can
        // be clamped against the line limits and then multiplied by the line spacing. Six lines
        // with a most of 4 and a spacing of 20 give 80 pixels plus the frame, and the remaining
        // lines are reached by scrolling.
        const int lines = std::clamp(int(field_->document()->size().height()), parts_.minLines, parts_.maxLines);
        const int frame = int(field_->document()->documentMargin() * 2) + field_->frameWidth() * 2 + fieldSlack;
        field_->setFixedHeight(lines * line + frame);
    };
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fit);
    // The signal comes only when the document's size changes, so the first height has to be set by
    // hand.
    fit();
    column->addWidget(field_);

    if (parts_.maxLength) {
        counter_ = new QLabel(this);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(counter_);
        counter_->setAlignment(Qt::AlignRight);
        column->addWidget(counter_);
        showCounter();
    }
    // Connected after the formatters and the binding are in place, so a change made while setting
    // those up is not reported as the member's typing.
    connect(controller_, &TextController::changed, this, [this] {
        showCounter();
        if (parts_.onChanged) parts_.onChanged(controller_->text());
    });
    // The focus is asked for once control is back in the event loop, as the field is still under
    // construction here. The field is the call's receiver, so the call is dropped if the field is
    // gone by then.
    if (parts_.text.isEmpty() && parts_.focusWhenEmpty) {
        QMetaObject::invokeMethod(field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

QString CreateWordsField::counterText() const { return counter_ ? counter_->text() : QString(); }

// The counter exists only with a maxLength, which makes reading the limit here valid. The size is
// in UTF-16 units, so an emoji outside the basic plane counts as two: one such emoji and two
// letters show 4.
void CreateWordsField::showCounter() {
    if (counter_) counter_->setText(QString::number(controller_->text().size()) + QLatin1Char('/') + QString::number(*parts_.maxLength));
}

QLabel* createFootnote(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(label);
    return label;
}

QLabel* createRowLabel(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    theme.text.labelLarge.withColour(theme.scheme.onSurface).applyTo(label);
    return label;
}

QToolButton* createIconButton(const QString& icon, const QString& name, const QColor& colour, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(VeltoIcons::pixmap(icon, createIconSize, colour));
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

}  // namespace velto
