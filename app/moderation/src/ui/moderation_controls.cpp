/*
 * Builds the themed buttons of the moderation screens. ChoiceChips holds one chosen key and
 * mirrors it in checkable buttons: a click runs through setChosen(), and chosenChanged goes out if
 * the key is a new one. CardButton hands size questions to whatever layout is put on it, and
 * ActionButton turns a look into fill, ink and border colours. Colours and fonts are read from the
 * theme once, in the constructors, and written into style sheets by css().
 */
#include "moderation/src/ui/moderation_controls.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "ui/src/velto_icons.h"

#include <QIcon>
#include <QLayout>

namespace velto {

namespace {

// Writes a colour as style sheet text, with its own opacity multiplied by alpha: opaque red at
// alpha 0.5 becomes rgba(255,0,0,0.5), and Qt::transparent keeps an opacity of 0.
QString css(const QColor& colour, double alpha = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alphaF() * alpha);
}

// Themes without a secondary container fall back to the plain secondary pair. The focus rule
// stands last because equally specific rules override earlier ones: a chip both checked and
// focused keeps the checked background but takes the focus border.
QString chipStyle(const Theme& theme) {
    const ColorScheme& s = theme.scheme;
    const StyleMetrics& m = theme.metrics;
    const QColor chosen = s.secondaryContainer.value_or(s.secondary);
    const QColor chosenInk = s.onSecondaryContainer.value_or(s.onSecondary);
    return QStringLiteral("QPushButton{border-radius:%1px;padding:%2px %3px;border:1px solid %4;background:transparent;color:%5;}"
                          "QPushButton:checked{border-color:%6;background:%6;color:%7;}"
                          "QPushButton:focus{outline:none;border:2px solid %8;}")
        .arg(m.radius.small * 2)
        .arg(m.spacing.xs)
        .arg(m.spacing.m)
        .arg(css(theme.components.chipSide), css(s.onSurface), css(chosen), css(chosenInk), css(s.primary));
}

}  // namespace

// buttons_ is filled in the order of chips_, so one index finds both a chip and its button;
// setChosen() and chip() rely on that.
ChoiceChips::ChoiceChips(std::vector<ChoiceChip> chips, QString chosen, QWidget* parent)
    : QWidget(parent), chips_(std::move(chips)), chosen_(std::move(chosen)) {
    const Theme& theme = Theme::of(parent);
    auto* row = new FlowLayout(this, theme.metrics.spacing.s, theme.metrics.spacing.s);
    row->setContentsMargins(0, 0, 0, 0);
    for (const ChoiceChip& chip : chips_) {
        auto* button = new QPushButton(chip.label, this);
        button->setCheckable(true);
        button->setChecked(chip.key == chosen_);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(chipStyle(theme));
        button->setFont(theme.text.labelLarge.fontFor(parent));
        button->setAccessibleName(chip.label);
        connect(button, &QPushButton::clicked, this, [this, key = chip.key] {
            // Compared before setChosen() overwrites chosen_; afterwards the two would always be
            // equal and no change would be reported.
            const bool changed = key != chosen_;
            setChosen(key);  // a chosen chip stays chosen when pressed again
            if (changed) emit chosenChanged(key);
        });
        row->addWidget(button);
        buttons_.push_back(button);
    }
}

// Emits nothing, so code can call it without setting off the handlers of chosenChanged. A key that
// no chip has is still stored and leaves every chip unchecked.
void ChoiceChips::setChosen(const QString& key) {
    chosen_ = key;
    for (size_t i = 0; i < chips_.size(); ++i) buttons_[i]->setChecked(chips_[i].key == key);
}

// Gives the first button whose chip has the key, or null when none has it.
QPushButton* ChoiceChips::chip(const QString& key) const {
    for (size_t i = 0; i < chips_.size(); ++i)
        if (chips_[i].key == key) return buttons_[i];
    return nullptr;
}

CardButton::CardButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool CardButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }

// The total sizes include the layout's margins. Before a layout is set, the button answers like a
// plain QPushButton, which measures its own label and icon and knows nothing of child widgets.
int CardButton::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
}

QSize CardButton::sizeHint() const { return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint(); }

QSize CardButton::minimumSizeHint() const {
    return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
}

ActionButton::ActionButton(ActionLook look, const QString& label, const QString& icon, QWidget* parent)
    : QPushButton(label, parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const StyleMetrics& m = theme.metrics;
    // The outlined look keeps this transparent fill and primary ink and changes the border alone;
    // the other two looks replace fill and ink and keep the border invisible.
    QColor fill = Qt::transparent, ink = s.primary, side = Qt::transparent;
    switch (look) {
    case ActionLook::danger:
        fill = s.error;
        ink = s.onError;
        break;
    case ActionLook::tonal:
        fill = s.secondaryContainer.value_or(s.secondary);
        ink = s.onSecondaryContainer.value_or(s.onSecondary);
        break;
    case ActionLook::outlined:
        side = s.outline;
        break;
    }
    const int height = m.height.button;
    setStyleSheet(QStringLiteral("QPushButton{border-radius:%1px;padding:0px %2px;background:%3;color:%4;border:1px solid %5;}"
                                 "QPushButton:focus{outline:none;border:2px solid %6;}")
                      .arg(height / 2)
                      .arg(m.spacing.l)
                      .arg(css(fill), css(ink), css(side), css(look == ActionLook::outlined ? s.primary : s.onSurface)));
    setFont(theme.text.labelLarge.fontFor(parent));
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    const int iconSide = m.spacing.l + m.spacing.xxs;
    // The icon is drawn in the ink colour here, since the style sheet's text colour does not tint
    // a pixmap.
    setIcon(QIcon(VeltoIcons::pixmap(icon, iconSide, ink)));
    setIconSize(QSize(iconSide, iconSide));
}

}  // namespace velto
