/*
 * Shows a new member the public pin to give to friends, together with the rules on what to keep
 * secret. The constructor builds the card, then listens to the pin service, shows what it already
 * holds and asks for a refresh only when it holds nothing. The refresh result is not read here;
 * the page updates through the changed signal, which runs showPins again. route wraps the page so
 * that a navigator can open it.
 */
#include "account/src/ui/after_sign_up_page.h"

#include "account/src/services/velto_pins.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {


AfterSignUpPage::AfterSignUpPage(VeltoPins& pins, QWidget* parent)
    : PageFrame(QStringLiteral("You’re signed up"), parent), pins_(pins) {
    const Theme& theme = Theme::of(parent);
    setReadableWidth(true);
    bodyLayout()->setSpacing(theme.metrics.spacing.l);
    // buildCard also creates pinLabel_ and pin_, so the card has to exist before showPins is first
    // called.
    bodyLayout()->addWidget(new VeltoCard(buildCard(body()), theme.metrics.padding.card, {0, 0, 0, 0}, body()));
    start_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Start using Velto One"), {}, body());
    connect(start_, &QPushButton::clicked, this, [this] { Navigator::close(this); });
    bodyLayout()->addWidget(start_);
    // Connected before the refresh starts, so a pin that arrives during it reaches the page.
    connect(&pins_, &VeltoPins::changed, this, &AfterSignUpPage::showPins);
    showPins();
    if (pins_.pins().isEmpty()) {
        startOwnedTask(this, QStringLiteral("after sign-up pins"), [this]() -> QCoro::Task<> {
            auto refreshing = guarded(this, pins_.refresh());
            co_await refreshing;
        });
    }
}

// Both lambdas hold the pins by reference, so the service must outlive the route and the pages it
// builds.
std::unique_ptr<PageRoute> AfterSignUpPage::route(VeltoPins& pins) {
    return PageRoute::of([&pins] {
        return RouteRegistry::wrap([&pins](QWidget* parent) { return new AfterSignUpPage(pins, parent); });
    });
}

// Tests visibility relative to the page, so the answer does not depend on whether the page itself
// is on screen.
QString AfterSignUpPage::shownPin() const { return pin_->isVisibleTo(this) ? pin_->text() : QString(); }

QWidget* AfterSignUpPage::buildCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* card = new QWidget(parent);
    QVBoxLayout* column = flushColumn(card, theme.metrics.spacing.m);
    auto* header = new QHBoxLayout;
    header->setSpacing(theme.metrics.spacing.s);
    header->addWidget(new NeonIcon(QStringLiteral("group_add"), 24, card));
    auto* title = new QLabel(QStringLiteral("Invite your friends"), card);
    theme.text.titleMedium.withWeight(700).withColour(s.onSurface).applyTo(title);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* how = new QLabel(QStringLiteral("Zavevid add you with your pin or QR code."), card);
    how->setWordWrap(true);
    theme.text.bodyMedium.withColour(s.onSurface).applyTo(how);
    column->addWidget(how);

    pinLabel_ = new QLabel(QStringLiteral("Your public pin"), card);
    pinLabel_->setAlignment(Qt::AlignHCenter);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(pinLabel_);
    column->addWidget(pinLabel_);
    pin_ = new QLabel(card);
    pin_->setObjectName(QStringLiteral("afterSignUpPin"));
    pin_->setAlignment(Qt::AlignHCenter);
    // Lets the member select the pin with mouse or keyboard to copy it, which a plain label does
    // not allow.
    pin_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    theme.text.headlineMedium.withWeight(800).withColour(s.primary).applyTo(pin_);
    column->addWidget(pin_);

    // Decided once, when the card is built: filling the hook later does not add the button to an
    // open page.
    if (hooks.showMyPinQr) {
        auto* qr = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Show my QR code"), QStringLiteral("qr_code"), card);
        connect(qr, &QPushButton::clicked, this, [this] {
            // Tested again because the hook is shared and could have been emptied since the card
            // was built; calling an empty std::function throws.
            if (hooks.showMyPinQr) hooks.showMyPinQr(this);
        });
        column->addWidget(qr);
    }
    for (const QString& rule : rules) {
        auto* line = new QHBoxLayout;
        line->setSpacing(theme.metrics.spacing.s);
        auto* shield = new QLabel(card);
        shield->setPixmap(VeltoIcons::pixmap(QStringLiteral("shield"), 16, s.primary));
        // Aligned to the top so the shield stays beside the first line when a long rule wraps.
        line->addWidget(shield, 0, Qt::AlignTop);
        auto* text = new QLabel(rule, card);
        text->setWordWrap(true);
        theme.text.bodyMedium.withColour(s.onSurface).applyTo(text);
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    return card;
}

// Shows only the first pin, even when the account has several. Without one, the caption is hidden
// along with the pin, so no heading stands over an empty space.
void AfterSignUpPage::showPins() {
    const std::optional<QString> first = pins_.first();
    pin_->setText(first.value_or(QString()));
    pin_->setVisible(first.has_value());
    pinLabel_->setVisible(first.has_value());
}

}  // namespace velto
