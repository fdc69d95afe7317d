/*
 * Shows the outcome of a practice attempt as an icon, a sentence and a button. The constructor
 * builds the row with no sentence in it, and setValue then fills in the icon, its colour and the
 * text together and makes the card visible. The button only calls the function it was given, so
 * hiding the card or clearing the attempt is up to the owner.
 */
#include "account/src/ui/practised_card.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

PractisedCard::PractisedCard(std::function<void()> tryAgain, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    QHBoxLayout* row = flushRow(this, theme.metrics.spacing.s);
    icon_ = new VeltoIcon("check_circle", 24, FixedRoles::status.passed, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    text_ = new QLabel(this);
    text_->setObjectName("practisedText");
    text_->setWordWrap(true);
    theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(text_);
    row->addWidget(text_, 1);
    row->addWidget(new VeltoDialogButton(
        {.label = QStringLiteral("Try again"), .kind = DialogButtonKind::text,
         .onPressed = [tryAgain = std::move(tryAgain)](QWidget*) { tryAgain(); }},
        this));
}

// Each case sets name, colour and text, so nothing from an earlier answer is left when the card is
// used again.
void PractisedCard::setValue(Practised value) {
    const ColorScheme& s = Theme::of(this).scheme;
    switch (value) {
    case Practised::works:
        icon_->setName("check_circle");
        icon_->setColour(FixedRoles::status.passed);
        text_->setText(QStringLiteral("You've got it: that would log you in."));
        break;
    case Practised::wrongPassword:
        icon_->setName("error_outline");
        icon_->setColour(s.error);
        text_->setText(QStringLiteral("That's not the right password."));
        break;
    case Practised::otherAccount:
        icon_->setName("error_outline");
        icon_->setColour(s.error);
        text_->setText(QStringLiteral("That's a different account."));
        break;
    }
    // Comes last so that a hidden card appears with its new answer already in place.
    show();
}

QString PractisedCard::text() const { return text_->text(); }

}  // namespace velto
