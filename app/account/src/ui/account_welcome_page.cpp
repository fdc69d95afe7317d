/*
 * Builds the welcome column once and ties its two buttons to tasks that open other pages. opener
 * wraps a registered page name and its arguments in a PageTask, and bindBusy joins that task to a
 * button. showAccount copies the account's present state into the refusal line and the sign-up
 * binding. The constructor calls it once and connects to no signal of the account, so it has to be
 * called again for a later change to show.
 */
#include "account/src/ui/account_welcome_page.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/friendly_error.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

AccountWelcomePage::AccountWelcomePage(VeltoAccount& account, Texts texts, QWidget* parent)
    : PageFrame({}, parent), account_(account) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const StyleMetrics& m = theme.metrics;
    setReadableWidth(true);
    setCentredVertically(true);
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(m.spacing.s);

    column->addWidget(new NeonIcon(texts.icon, 72, body()), 0, Qt::AlignHCenter);
    column->addSpacing(m.spacing.s);
    auto* title = new QLabel(texts.title, body());
    title->setObjectName("welcomeTitle");
    theme.text.headlineSmall.withWeight(700).withColour(s.onSurface).applyTo(title);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* line = new QLabel(texts.line, body());
    line->setObjectName("welcomeLine");
    line->setWordWrap(true);
    theme.text.bodyLarge.withColour(theme.mutedText()).applyTo(line);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    refusal_ = new QLabel(body());
    refusal_->setObjectName("welcomeRefusal");
    refusal_->setWordWrap(true);
    theme.text.bodySmall.withColour(s.error).applyTo(refusal_);
    refusal_->setAlignment(Qt::AlignHCenter);
    column->addWidget(refusal_);
    column->addSpacing(m.spacing.xl);

    signUp_ = new VeltoButton(VeltoButton::Kind::filled, "Sign up", "person_add", body());
    logIn_ = new VeltoButton(VeltoButton::Kind::outlined, "Log in", "login", body());
    column->addWidget(signUp_);
    column->addWidget(logIn_);
    // This binding is kept because showAccount allows or forbids sign-up through it; logging in is
    // not gated here, so its binding is not stored.
    signUpBinding_ = bindBusy(signUp_, opener("sign up", accountPages::signUp, {}));
    bindBusy(logIn_, opener("log in", accountPages::signIn, QVariantMap{{accountPages::practiceKey, false}}));
    // Comes last because it uses refusal_ and signUpBinding_, which must both be set by now.
    showAccount();
}

// No notice and an empty notice are treated alike: the label is hidden and takes no room in the
// column.
void AccountWelcomePage::showAccount() {
    const QString refusal = account_.signInNotice().value_or(QString());
    refusal_->setText(refusal);
    refusal_->setVisible(!refusal.isEmpty());
    signUpBinding_->setAllowed(!account_.ownerLoggedOut());
}

// The page name and arguments are captured by value, since the task's function runs long after
// this call has returned.
PageTask* AccountWelcomePage::opener(const QString& area, const QString& page, QVariant arguments) {
    return new PageTask(this, area, [this, page, arguments]() -> QCoro::Task<> {
        // Looked up on each run and not when the button is built, so a page registered after this
        // one was created is still found.
        if (!RouteRegistry::has(page)) {
            NotificationBar::show(this, friendly_error::pageMissing);
            co_return;
        }
        auto opening = guarded(this, RouteRegistry::push(Navigator::of(this), page, arguments));
        co_await opening;
    });
}

}  // namespace velto
