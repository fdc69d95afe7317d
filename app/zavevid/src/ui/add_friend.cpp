/*
 * Runs the add-by-PIN conversation and the showing of the member's own QR code as coroutines over
 * VeltoPins and VeltoZavevid. Both load the member's pins first when none are held, and both keep
 * the asking widget in a QPointer, because it can be destroyed during an await. The overloads
 * without services pass in the shared instances.
 */
#include "zavevid/src/ui/add_friend.h"

#include "account/src/services/velto_pins.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "words/src/public_pin_text.h"

#include <QPointer>
#include <QWidget>

namespace velto {

QCoro::Task<PinOutcome> askAddFriendByPin(QWidget* context, VeltoPins& pins, VeltoZavevid& friends, QString text,
                                          bool confirm) {
    QPointer<QWidget> page(context);
    const QString pin = PublicPinText::normalize(text);
    // The pins must be there before isMine is asked, or the member's own PIN could pass as someone
    // else's.
    if (pins.pins().isEmpty()) {
        auto refreshing = pins.refresh();
        co_await refreshing;
    }
    if (!page) co_return PinOutcome{};
    // A text that is no PIN is not stopped here; it goes on to addByPinTo, and the banner shows
    // what that answers.
    if (PublicPinText::isPin(pin) && pins.isMine(pin)) {
        NotificationBar::show(page, pin + QStringLiteral(" is your own public pin."));
        co_return PinOutcome{};
    }
    if (confirm) {
        VeltoConfirmParts parts;
        parts.words = QStringLiteral("Send ") + pin + QStringLiteral(" a friend request. They show as your friend once they say yes.");
        parts.icon = QStringLiteral("person_add");
        parts.confirmLabel = QStringLiteral("Send request");
        parts.cancelLabel = QStringLiteral("Not now");
        auto asking = veltoConfirm(page, QStringLiteral("Add ") + pin + QStringLiteral(" as a friend?"), parts);
        const bool yes = co_await asking;
        // The page is tested again after the dialog: a yes from a screen that has gone sends
        // nothing.
        if (!yes || !page) co_return PinOutcome{};
    }
    auto adding = friends.addByPinTo(pin);
    const PinOutcome outcome = co_await adding;
    // Once the request has been made, the outcome is returned even if the page has gone; just the
    // banner is skipped.
    if (page) NotificationBar::show(page, outcome.said);
    co_return outcome;
}

QCoro::Task<PinOutcome> askAddFriendByPin(QWidget* context, QString text, bool confirm) {
    auto asking = askAddFriendByPin(context, VeltoPins::instance(), VeltoZavevid::instance(), std::move(text), confirm);
    const PinOutcome outcome = co_await asking;
    co_return outcome;
}

QCoro::Task<> showMyPinQr(QWidget* context, VeltoPins& pins) {
    QPointer<QWidget> page(context);
    if (pins.pins().isEmpty()) {
        auto refreshing = pins.refresh();
        co_await refreshing;
    }
    if (!page) co_return;
    if (const auto pin = pins.first()) {
        auto showing = showPinQr(page, *pin);
        co_await showing;
        co_return;
    }
    // Reached when the refresh brought no PIN: the error of the pins is shown if they have one,
    // else the general sentence.
    NotificationBar::show(page, pins.error().value_or(QStringLiteral("Your public pin has not come yet.")));
}

QCoro::Task<> showMyPinQr(QWidget* context) {
    auto showing = showMyPinQr(context, VeltoPins::instance());
    co_await showing;
}

}  // namespace velto
