/*
 * Keeps the outcome of a practice log-in and closes the page some seconds after one that worked.
 * show stores the outcome and starts the countdown; changed tells the page to redraw, and the page
 * calls refresh here in return. Both buttons stop the countdown before they do anything else.
 */
#include "account/src/ui/sign_in_practice.h"

#include "account/src/ui/account_pages.h"
#include "account/src/ui/busy_label.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/friendly_error.h"

#include <QVBoxLayout>

namespace velto {

SignInPractice::SignInPractice(QWidget* page) : QObject(page), page_(page), countdown_(new WidgetTimer(page)) {}

PractisedCard* SignInPractice::buildCard(QWidget* parent) {
    card_ = new PractisedCard(
        [this] {
            reset();
            emit triedAgain();
        },
        parent);
    return card_;
}

void SignInPractice::buildButtons(QVBoxLayout* column, QWidget* parent) {
    continue_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Continue"), {}, parent);
    connect(continue_, &QPushButton::clicked, this, [this] {
        stopClosing();
        Navigator::close(page_);
    });
    column->addWidget(continue_);
    addPassword_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add another password"), "add", parent);
    bindBusy(addPassword_, new PageTask(page_, QStringLiteral("add another password"),
                                        [this] { return addAnotherPassword(); }));
    column->addWidget(addPassword_);
}

void SignInPractice::show(Practised outcome) {
    practised_ = outcome;
    emit changed();
    if (closing()) startClosing();
}

// Emits nothing itself: the card's callback follows it with triedAgain, on which the page clears
// its fields and redraws.
void SignInPractice::reset() {
    countdown_->cancel();
    secondsLeft_ = 0;
    practised_.reset();
}

void SignInPractice::refresh() {
    if (practised_) {
        card_->setValue(*practised_);
    } else {
        card_->hide();
    }
    // The buttons are built only for a practice, but refresh also runs on an ordinary log-in page,
    // where these pointers are null.
    if (!continue_) return;
    continue_->setVisible(closing());
    const QString words = secondsLeft_ == 0 ? QStringLiteral("Continue") : QString("Continue (%1)").arg(secondsLeft_);
    continue_->setText(words);
    continue_->setAccessibleName(words);
    addPassword_->setVisible(closing());
}

void SignInPractice::startClosing() {
    countdown_->cancel();
    secondsLeft_ = kClosesAfterSeconds;
    emit changed();
    // Counting from 3, the first two ticks show 2 and 1 and the third closes the page, so a
    // running countdown never shows 0.
    countdown_->startPeriodic(1000, [this] {
        if (secondsLeft_ > 1) {
            --secondsLeft_;
            emit changed();
            return;
        }
        countdown_->cancel();
        Navigator::close(page_);
    });
}

void SignInPractice::stopClosing() {
    countdown_->cancel();
    // Already at zero there is nothing to redraw, so no signal is sent.
    if (secondsLeft_ == 0) return;
    secondsLeft_ = 0;
    emit changed();
}

QCoro::Task<> SignInPractice::addAnotherPassword() {
    // Must come before the other page opens, or the countdown would go on and close this page
    // meanwhile.
    stopClosing();
    if (!RouteRegistry::has(accountPages::passwords)) {
        NotificationBar::show(page_, friendly_error::pageMissing);
        co_return;
    }
    auto opening = guarded(page_, RouteRegistry::push(Navigator::of(page_), accountPages::passwords));
    co_await opening;
}

}  // namespace velto
