/*
 * Lets the member write a text and choose its colour, box and size, and answers with a TextChoice.
 * The controls write straight into colour_, boxed_ and size_, while the words live in the text
 * controller bound to the field. After such a change redraw() brings the preview up to date, so
 * preview and answer come from the same fields. The buttons end in finish(), which closes the
 * sheet with an answer or with none, and askForText() awaits that for its caller.
 */
#include "ui/src/overlays/overlay_text_sheet.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/sheet_route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/overlays/velto_colour_sliders.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int dotSize = 34;
constexpr int sizeSteps = 100;  // slider steps per unit of size

// One colour circle of the row.
class ColourDot : public QWidget {
public:
    ColourDot(QColor colour, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), colour_(colour), onTap_(std::move(onTap)) {
        setFixedSize(dotSize, dotSize);
        KitAccessible::markButton(this);
        setAccessibleName("Colour " + VeltoColourSliders::hex(colour));
        setCursor(Qt::PointingHandCursor);
    }
    QColor colour() const { return colour_; }
    void setChosen(bool chosen) {
        chosen_ = chosen;
        // The ring alone tells a screen reader nothing, so the state goes into the description
        // too.
        setAccessibleDescription(chosen ? "chosen" : "");
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = Theme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double line = chosen_ ? 3 : 1;
        p.setPen(QPen(chosen_ ? s.primary : s.outline, line));
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }

private:
    QColor colour_;
    std::function<void()> onTap_;
    bool chosen_ = false;
};

}  // namespace

// Exactly half gets white. The palette's 0xFFFDD835 comes to about 0.70 and takes black letters,
// while 0xFFFB8C00 comes to about 0.39 and takes white.
QColor TextChoice::onColor(const QColor& colour) {
    return relativeLuminance(colour) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

const std::vector<QRgb>& TextEntrySheet::colours() {
    static const std::vector<QRgb> all = {0xFFFFFFFF, 0xFF000000, 0xFFE53935, 0xFFFB8C00, 0xFFFDD835,
                                          0xFF43A047, 0xFF1E88E5, 0xFF8E24AA, 0xFFEC407A};
    return all;
}

// A start value means a text is being changed: that picks the title, adds the Remove button and
// lets OK answer with empty text. Without one the sheet begins empty, white, unboxed and at size
// 1.
TextEntrySheet::TextEntrySheet(std::optional<TextChoice> start, QWidget* parent)
    : QWidget(parent), changing_(start.has_value()), text_(new TextController(start ? start->text : QString(), this)),
      colour_(start ? start->colour : QColor(Qt::white)), boxed_(start && start->boxed), size_(start ? start->size : 1.0) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    baseSize_ = theme.text.titleLarge.size > 0 ? theme.text.titleLarge.size : 22;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.page.left(), 0, theme.metrics.padding.page.right(), 0);
    column->setSpacing(theme.metrics.spacing.m);

    auto* title = new QLabel(changing_ ? "Change the text" : "Add text", this);
    theme.text.titleLarge.withWeight(700).withColour(s.onSurface).applyTo(title);
    column->addWidget(title);

    panel_ = new QWidget(this);
    panel_->setObjectName("textPreview");
    // The id selector keeps this style on the panel; without it the field inside would get the
    // grey and the corners as well.
    panel_->setStyleSheet("#textPreview { background: #424242; border-radius: 16px; }");
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l);
    field_ = new QPlainTextEdit(panel_);
    field_->setAccessibleName("Text");
    field_->setFrameShape(QFrame::NoFrame);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setFormatters({emojiFormatter()});
    PlainTextBinding::bind(text_, field_);
    connect(text_, &TextController::changed, this, &TextEntrySheet::redraw);
    panelLayout->addWidget(field_);
    column->addWidget(panel_);

    column->addWidget(colourRow());

    addControls(column);
    // Runs once the field, the controller and the dots from colourRow() exist, and gives the
    // starting colour its ring.
    redraw();
    // Queued, so focus is asked for when the event loop next runs, after the constructor has
    // returned. The field is the context object, so the call is dropped if the field is destroyed
    // first.
    QMetaObject::invokeMethod(field_, [field = field_] { field->setFocus(); }, Qt::QueuedConnection);
}

// The box switch, the size slider and the buttons.
void TextEntrySheet::addControls(QVBoxLayout* column) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    auto* boxedRow = new QHBoxLayout;
    auto* boxedLabel = new QLabel("On a box of that colour", this);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(boxedLabel);
    boxedRow->addWidget(boxedLabel, 1);
    boxedSwitch_ = new ToggleSwitch(boxed_, this);
    boxedSwitch_->setAccessibleName("On a box of that colour");
    connect(boxedSwitch_, &ToggleSwitch::toggled, this, [this](bool on) {
        boxed_ = on;
        redraw();
    });
    boxedRow->addWidget(boxedSwitch_);
    column->addLayout(boxedRow);

    auto* sizeRow = new QHBoxLayout;
    auto* sizeIcon = new QLabel(this);
    sizeIcon->setPixmap(VeltoIcons::pixmap("format_size", 24, s.onSurfaceVariant.value_or(s.onSurface)));
    sizeRow->addWidget(sizeIcon);
    sizeSlider_ = new QSlider(Qt::Horizontal, this);
    sizeSlider_->setRange(qRound(0.5 * sizeSteps), 3 * sizeSteps);
    // Set before the connection below, so building the sheet never overwrites size_. A start size
    // of 4 puts the slider at its end, 300, yet size_ stays 4 until the slider moves.
    sizeSlider_->setValue(qRound(size_ * sizeSteps));
    sizeSlider_->setAccessibleName("Size");
    connect(sizeSlider_, &QSlider::valueChanged, this, [this](int value) {
        size_ = double(value) / sizeSteps;
        redraw();
    });
    sizeRow->addWidget(sizeSlider_, 1);
    column->addLayout(sizeRow);

    auto* buttons = new QHBoxLayout;
    if (changing_) {
        auto* remove = new VeltoButton(VeltoButton::Kind::outlined, "Remove", "delete", this);
        connect(remove, &QPushButton::clicked, this, [this] { finish(TextChoice{QString(), colour_, false, 1.0}); });
        buttons->addWidget(remove);
    }
    buttons->addStretch();
    auto* cancel = new VeltoButton(VeltoButton::Kind::outlined, "Cancel", {}, this);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    buttons->addWidget(cancel);
    auto* ok = new VeltoButton(VeltoButton::Kind::filled, "OK", {}, this);
    connect(ok, &QPushButton::clicked, this, [this] {
        const TextChoice choice = current();
        // Spaces alone count as empty, since current() trims. For a new text that means none, the
        // same as Cancel; for a changed one the empty text goes back to the caller, who can tell
        // it from a cancel.
        finish(choice.text.isEmpty() && !changing_ ? std::nullopt : std::optional<TextChoice>(choice));
    });
    buttons->addWidget(ok);
    column->addLayout(buttons);
}

QWidget* TextEntrySheet::colourRow() {
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QRgb rgb : colours()) {
        auto* dot = new ColourDot(QColor::fromRgba(rgb), [this, rgb] {
            colour_ = QColor::fromRgba(rgb);
            redraw();
        }, row);
        flow->addWidget(dot);
        // dots_ holds plain QWidget pointers that redraw() casts back to ColourDot, so nothing
        // else may be added to it.
        dots_.push_back(dot);
    }
    return row;
}

// With a base of 22, size 3 previews at 22 x 1.6 = 35.2 and size 0.5 at 22 x 0.7 = 15.4, while
// size_ itself is left alone.
double TextEntrySheet::previewSize() const { return baseSize_ * std::clamp(size_, previewMin, previewMax); }

TextChoice TextEntrySheet::current() const { return {text_->text().trimmed(), colour_, boxed_, size_}; }

void TextEntrySheet::redraw() {
    const QColor ink = current().ink();
    QFont font = field_->font();
    font.setPixelSize(qMax(1, qRound(previewSize())));
    font.setWeight(QFont::DemiBold);
    field_->setFont(font);
    QColor hintColour = ink;
    hintColour.setAlphaF(0.5);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::PlaceholderText, hintColour);
    // Without a box the field is see-through and the panel's grey shows behind the letters.
    palette.setColor(QPalette::Base, boxed_ ? colour_ : QColor(Qt::transparent));
    field_->setPalette(palette);
    field_->setPlaceholderText("Type here");
    field_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // From one line to five, as the text grows.
    const int lines = std::clamp(int(field_->document()->documentLayout()->documentSize().height()), 1, 5);
    // A plain text document reports its height in lines, not pixels, hence the product: 3 lines at
    // a spacing of 26 give 78 + 12 = 90. The font is set earlier because it decides where long
    // lines wrap.
    field_->setFixedHeight(qRound(QFontMetricsF(font).lineSpacing() * lines) + 12);
    for (QWidget* dot : dots_) {
        auto* d = static_cast<ColourDot*>(dot);
        // Compared as 8-bit ARGB values. A start colour outside colours() leaves no dot chosen.
        d->setChosen(d->colour().rgba() == colour_.rgba());
    }
}

void TextEntrySheet::finish(std::optional<TextChoice> answer) {
    Navigator::close(this, answer ? QVariant::fromValue(*answer) : QVariant());
}

QCoro::Task<std::optional<TextChoice>> askForText(QWidget* context, std::optional<TextChoice> start) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // The lambda keeps its own copy of start, so the sheet can be built whenever the route asks
    // for it.
    std::unique_ptr<Route> sheet = SheetRoute::make([start] { return new TextEntrySheet(start); }, 0.9);
    co_return co_await navigator->push<TextChoice>(std::move(sheet));
}

}  // namespace velto
