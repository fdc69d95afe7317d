/*
 * Draws the member's pins as one fold card and builds that card anew on each change, instead of
 * updating its parts. The card keeps no copy of the pins: rebuild reads them, the loading flag,
 * the error and the number of requests left from VeltoPins, and the remembered open states from
 * VeltoFolds. Button presses lead either to copyPin, which is done at once, or to a task owned by
 * the card for the QR page, sharing or a pin request. requestPin only reports its result in the
 * banner; the redraw comes through the changed signal.
 */
#include "profile/src/ui/velto_profile_pins_card.h"

#include "account/src/services/velto_pins.h"
#include "api_client/src/api_exception.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "pin_qr/src/ui/share_profile_link.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velto {

namespace {

QLabel* smallText(const QString& text, QColor colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    Theme::of(parent).text.bodySmall.withColour(colour).applyTo(label);
    return label;
}

VeltoButton* smallButton(const QString& label, const QString& icon, QWidget* parent) {
    auto* button = new VeltoButton(VeltoButton::Kind::outlined, label, icon, parent);
    // The height is fixed while the width follows the label, so a button isn't stretched upwards
    // by its layout.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

// The request button's long label fits a narrow window on tighter sides.
void tighten(VeltoButton* button) {
    // The padding rule is appended to the style sheet the button already has, so the rest of its
    // look stays. Setting the style sheet again later would drop the tighter sides.
    const int side = Theme::of(button).metrics.spacing.m;
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton{padding:0px %1px 0px %1px;}").arg(side));
}

}  // namespace

void copyPin(QWidget* context, const QString& pin) {
    if (QClipboard* board = QGuiApplication::clipboard()) board->setText(pin);
    NotificationBar::show(context, pin + QStringLiteral(" copied"));
}

VeltoProfilePinsCard::VeltoProfilePinsCard(VeltoPins& pins, VeltoFolds& folds, QWidget* parent)
    : QWidget(parent), pins_(pins), folds_(folds) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The signal only tells of later changes, so the constructor also calls rebuild itself;
    // otherwise nothing would show until the pins next change.
    connect(&pins_, &VeltoPins::changed, this, &VeltoProfilePinsCard::rebuild);
    rebuild();
}

QString VeltoProfilePinsCard::subtitleFor(const QStringList& pins) {
    if (pins.isEmpty()) return {};
    // A single pin stands alone, which keeps "and 0 more" from ever being shown.
    if (pins.size() == 1) return pins.first();
    return pins.first() + QStringLiteral(" and %1 more").arg(pins.size() - 1);
}

QString VeltoProfilePinsCard::moreLabel(int others) {
    // The first part ends in a space to join the noun. rebuild calls this only with two pins or
    // more, so the number is at least 1.
    return QStringLiteral("Show %1 more ").arg(others) + (others == 1 ? QStringLiteral("pin") : QStringLiteral("pins"));
}

void VeltoProfilePinsCard::rebuild() {
    const Theme& theme = Theme::of(this);
    // The old card goes at once, along with its buttons, so rebuild must not be called straight
    // from a click on one of them. On the first call card_ is null and the delete does nothing.
    delete card_;
    auto* content = new QWidget(this);
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.s);
    column->addWidget(smallText(QStringLiteral("Give this out so friends can add you."), theme.scheme.onSurface, content));
    const QList<PublicPin>& pins = pins_.pins();
    // The bar shows only while there is no pin to show; a later reload leaves the known pins in
    // view without it. A range of 0 to 0 makes Qt draw a busy bar with no percentage.
    if (pins_.loading() && pins.isEmpty()) {
        auto* bar = new QProgressBar(content);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        bar->setAccessibleName(QStringLiteral("Loading your pins"));
        column->addWidget(bar);
    }
    // The error is added above the pins and doesn't replace them, so pins already read stay usable
    // after a failure.
    if (pins_.error()) column->addWidget(smallText(*pins_.error(), theme.scheme.error, content));
    if (!pins.isEmpty()) column->addWidget(pinTile(pins.first().pin, pins.first().requested, content));
    // Closed unless the member has opened it. This key is separate from kFoldKey, so folding the
    // whole card doesn't change whether the other pins are shown.
    const bool more = folds_.isOpen(kMoreKey, false);
    if (pins.size() >= 2) {
        auto* toggle = new VeltoButton(VeltoButton::Kind::outlined,
                                       more ? QStringLiteral("Show fewer") : moreLabel(int(pins.size()) - 1),
                                       more ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"), content);
        // Redrawn once the press is over: the redraw replaces the pressed button.
        connect(toggle, &QPushButton::clicked, this, [this, more] {
            // The lambda holds the state the button was drawn with, so a press does what its label
            // said.
            folds_.set(kMoreKey, !more);
            QMetaObject::invokeMethod(this, &VeltoProfilePinsCard::rebuild, Qt::QueuedConnection);
        });
        column->addWidget(toggle, 0, Qt::AlignLeft);
    }
    // With three pins and the toggle closed, the card has the first tile and "Show 2 more pins";
    // opened, it has all three tiles and the request button. With one pin or none there is no
    // toggle, so the request button shows whatever was remembered. The loop starts at 1 because
    // the first pin is already drawn.
    if (more || pins.size() <= 1) {
        for (qsizetype at = 1; at < pins.size(); ++at) column->addWidget(pinTile(pins[at].pin, pins[at].requested, content));
        const int left = pins_.requestedLeft();
        auto* request = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Request another pin (%1 left)").arg(left),
                                        QStringLiteral("add"), content);
        // At zero the button stays visible but disabled, so its label still tells that none are
        // left.
        request->setEnabled(left > 0);
        tighten(request);
        connect(request, &QPushButton::clicked, this,
                [this] { startOwnedTask(this, QStringLiteral("request pin"), [this] { return requestPin(); }); });
        column->addWidget(request, 0, Qt::AlignLeft);
    }
    // The subtitle counts all pins, including those hidden behind the toggle.
    QStringList all;
    for (const PublicPin& pin : pins) all.append(pin.pin);
    VeltoPanelContent panel{.icon = QStringLiteral("tag"), .title = QStringLiteral("Your public pins"),
                            .subtitle = subtitleFor(all), .body = content};
    card_ = new VeltoFoldCard(folds_, kFoldKey, panel, std::nullopt, false, this);
    layout()->addWidget(card_);
}

// Each lambda takes its own copy of the pin, because it runs long after this method has returned
// and its argument is gone.
QWidget* VeltoProfilePinsCard::pinTile(const QString& pin, bool requested, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* tile = new QWidget(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    column->setSpacing(theme.metrics.spacing.xs);
    column->addWidget(new VeltoNameText(pin, std::nullopt, theme.text.titleMedium, tile));
    if (requested) column->addWidget(smallText(QStringLiteral("Asked for"), theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface), tile));
    // The three buttons wrap under each other rather than widen a narrow window.
    auto* buttons = new QWidget(tile);
    auto* flow = new FlowLayout(buttons, theme.metrics.spacing.s, theme.metrics.spacing.s);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* qr = smallButton(QStringLiteral("QR code"), QStringLiteral("qr_code"), buttons);
    // The task is owned by the card and not by the tile, since a rebuild deletes the tile while
    // the task may still be running.
    connect(qr, &QPushButton::clicked, this,
            [this, pin] { startOwnedTask(this, QStringLiteral("pin qr"), [this, pin] { return showPinQr(this, pin); }); });
    auto* copy = smallButton(QStringLiteral("Copy"), QStringLiteral("content_copy"), buttons);
    connect(copy, &QPushButton::clicked, this, [this, pin] { copyPin(this, pin); });
    auto* share = smallButton(QStringLiteral("Share"), QStringLiteral("share"), buttons);
    connect(share, &QPushButton::clicked, this, [this, pin] {
        startOwnedTask(this, QStringLiteral("share pin"), [this, pin] {
            return shareProfileLink(this, QStringLiteral("My Velto Rorid pin: ") + pin, QStringLiteral("Share your pin"));
        });
    });
    for (VeltoButton* button : {qr, copy, share}) {
        // Each tile has the same three labels, so the pin is added for screen readers: "Copy T1"
        // and "Copy T2" can be told apart.
        button->setAccessibleName(button->text() + QStringLiteral(" ") + pin);
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    return tile;
}

QCoro::Task<> VeltoProfilePinsCard::requestPin() {
    try {
        auto requesting = guarded(this, pins_.request());
        const QString pin = co_await requesting;
        NotificationBar::show(this, QStringLiteral("Your new pin is ") + pin);
    } catch (const ApiException& refusal) {
        NotificationBar::show(this, refusal.message);
    }
}

}  // namespace velto
