/*
 * Builds the shared form controls from Qt widgets and the theme. The confirm button and the
 * dropdown fix their content in the constructor; the dropdown redraws its style when it is enabled
 * or disabled, and the password eye rebuilds its whole field on each flip. Actions come in as
 * functions, and a missing one leaves its control disabled.
 */
#include "ui/src/controls/velto_form_controls.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/style_sheet_colour.h"
#include "ui/src/velto_icons.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QStylePainter>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int iconSize = 18;
constexpr int minHeight = 40;
constexpr int dropdownMenuRadius = 16;

// Qt draws a style-sheeted box's text unelided, so a choice wider than a narrow box was cut off
// mid-letter; this one ends it with an ellipsis. It draws its own arrow too: the platform's
// arrow button sat square inside the rounded field, its edge cutting the field's line.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void setArrowColour(const QColor& colour) {
        arrowColour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The frame goes first, then the arrow and the label on top of it; the other way round the
        // field's fill would cover them.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        // Cuts the arrow's area to a centred square as wide as itself: 32 by 40 loses 4 at the top
        // and 4 at the bottom.
        VeltoIcons::paint(painter, QRectF(arrow).adjusted(0, (arrow.height() - arrow.width()) / 2.0, 0,
                                                          -(arrow.height() - arrow.width()) / 2.0),
                          QStringLiteral("expand_more"), arrowColour_);
        // Shortens the text in the style option alone, so the box's item keeps its whole label.
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    QColor arrowColour_;
};

}  // namespace

VeltoBarConfirm::VeltoBarConfirm(BarConfirmParts parts, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QColor fill = parts.pulsing ? QColor::fromRgba(pulsingGreen) : s.primary;
    const QColor ink = parts.pulsing ? FixedRoles::actions.ink : s.onPrimary;
    const QMargins pad = parts.pulsing ? QMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l, theme.metrics.spacing.s) : theme.metrics.padding.button;
    // Made without a parent; the end of the constructor hands it to the outer layout or to the
    // pulse.
    button_ = new QPushButton;
    button_->setMinimumHeight(minHeight);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setAccessibleName(parts.label);
    QColor faded = s.onSurface;
    faded.setAlphaF(0.12f);
    // A radius of half the minimum height, 20 for 40, gives round ends.
    button_->setStyleSheet(QString("QPushButton{border:none;border-radius:%1px;background:%2;}"
                                   "QPushButton:disabled{background:%3;}")
                               .arg(minHeight / 2)
                               .arg(cssColour(fill), cssColour(faded)));
    auto* row = new QHBoxLayout(button_);
    row->setContentsMargins(pad.left(), pad.top(), pad.right(), pad.bottom());
    row->setSpacing(theme.metrics.spacing.s);
    icon_ = new QLabel(button_);
    icon_->setPixmap(VeltoIcons::pixmap(parts.icon, iconSize, ink));
    row->addWidget(icon_);
    if (parts.busy) {
        // While busy the spinner stands in for the text and label_ stays null; the accessible name
        // set above still tells what the button is.
        spinner_ = veltoBusyDot(iconSize, ink, button_);
        row->addWidget(spinner_);
    } else {
        label_ = new QLabel(parts.label, button_);
        label_->setWordWrap(false);
        const TextStyle style = parts.pulsing ? theme.text.titleMedium.withWeight(700) : theme.text.labelLarge;
        style.withColour(ink).applyTo(label_);
        row->addWidget(label_);
    }
    // Lets a press on the icon, spinner or text reach the button beneath. It must come after they
    // have all been added, as it covers the children present now.
    for (QWidget* child : button_->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button is as large as the icon and label laid inside it.
    button_->setMinimumSize(row->totalSizeHint().expandedTo(QSize(0, minHeight)));
    // A busy button is disabled even when it has an action.
    button_->setEnabled(!parts.busy && bool(parts.onPressed));
    if (parts.onPressed) connect(button_, &QPushButton::clicked, this, parts.onPressed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(parts.padding);
    if (parts.pulsing) outer->addWidget(new VeltoPulse(button_, std::chrono::milliseconds(pulsePeriodMs), this));
    else outer->addWidget(button_);
}

bool VeltoBarConfirm::showsSpinner() const { return spinner_ != nullptr; }

bool VeltoBarConfirm::showsIcon() const { return icon_ && !icon_->pixmap().isNull(); }

// The action holds a pointer to an object still being built, which works because it runs on a
// click and not during construction.
VeltoSheetOk::VeltoSheetOk(QWidget* parent)
    : VeltoBarConfirm({.onPressed = [this] { Navigator::close(this); }, .label = "OK", .icon = "check"}, parent) {}

VeltoDropdown::VeltoDropdown(std::optional<QVariant> value, std::vector<DropdownEntry> entries,
                             std::function<void(const QVariant&)> onChanged, std::optional<QString> hint,
                             QWidget* parent)
    : QWidget(parent), box_(new ElidingComboBox(this)), changeable_(bool(onChanged)) {
    const Theme& theme = Theme::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const DropdownEntry& entry : entries) box_->addItem(entry.label, entry.value);
    if (hint) box_->setPlaceholderText(*hint);
    // Comes after the items, since Qt makes the first item added to an empty box current. No
    // value, or a value that no entry holds, gives -1: nothing chosen.
    box_->setCurrentIndex(value ? box_->findData(*value) : -1);
    drawLine();
    box_->setFont(theme.text.bodyLarge.fontFor(parent));
    box_->setEnabled(changeable_);
    box_->setAccessibleName(hint.value_or(QStringLiteral("Choice")));
    // The activated signal comes from the user's choice, so setting the index in code does not
    // call onChanged. Choosing the current entry again does call it.
    if (changeable_)
        connect(box_, &QComboBox::activated, this, [this, onChanged](int index) { onChanged(box_->itemData(index)); });
    layout->addWidget(box_);
}

void VeltoDropdown::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt also sends this event when an ancestor is disabled, so the look follows the page without
    // a call from it.
    if (event->type() == QEvent::EnabledChange) drawLine();
}

// Restyles the box from the theme and the present state. Both the change action and the widget's
// own enabled flag must be there for the active look.
void VeltoDropdown::drawLine() {
    const Theme& theme = Theme::of(this);
    const ComponentDefaults& c = theme.components;
    const BorderLine line = AppTheme::fieldLine(theme, changeable_ && isEnabled(), false, false);
    // The text takes the scheme's colour: a style sheet on the box leaves it to the platform's
    // palette otherwise, which is dim on a dark scheme.
    QColor text = theme.scheme.onSurface;
    if (!(changeable_ && isEnabled())) text.setAlphaF(0.38f);
    // Values fill the placeholders by number, not by their place in the text: %5 is the list's
    // radius, %6 and %7 the padding, %8 the text colour and %9 the arrow's width. Keep the calls
    // below in that order.
    box_->setStyleSheet(QString("QComboBox{border:%1px solid %2;border-radius:%3px;padding:%6px %7px;background:%4;color:%8;}"
                                "QComboBox::drop-down{border:none;width:%9px;}QComboBox::down-arrow{image:none;}"
                                "QComboBox QAbstractItemView{border-radius:%5px;}")
                            .arg(line.width)
                            .arg(cssColour(line.colour))
                            .arg(c.fieldRadius)
                            .arg(cssColour(c.fieldFill))
                            .arg(dropdownMenuRadius)
                            .arg(theme.metrics.spacing.s)
                            .arg(theme.metrics.spacing.m)
                            .arg(cssColour(text))
                            .arg(theme.metrics.spacing.xl));
    // The cast holds because the constructor makes box_ an ElidingComboBox. The sheet above hides
    // Qt's arrow, so the painted one needs the text's colour, faded or not.
    static_cast<ElidingComboBox*>(box_)->setArrowColour(text);
}

PasswordEye::PasswordEye(Builder builder, QWidget* parent) : QWidget(parent), builder_(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void PasswordEye::flip() {
    masked_ = !masked_;
    build();
}

// Replaces the field and its eye together, so pointers from eye() should not be kept across a
// flip. The old field is deleted later, from the event loop.
void PasswordEye::build() {
    const Theme& theme = Theme::of(this);
    if (field_) field_->deleteLater();
    eye_ = new QToolButton;
    eye_->setAutoRaise(true);
    const QString tip = masked_ ? "Show password" : "Hide password";
    eye_->setIcon(QIcon(VeltoIcons::pixmap(masked_ ? "visibility" : "visibility_off", 22,
                                           theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface))));
    eye_->setToolTip(tip);
    eye_->setAccessibleName(tip);
    // Queued, so that flip runs after the click has been handled: it replaces the very button that
    // sent the signal.
    connect(eye_, &QToolButton::clicked, this, &PasswordEye::flip, Qt::QueuedConnection);
    field_ = builder_(this, masked_, eye_);
    layout()->addWidget(field_);
}

}  // namespace velto
