#include "account/src/ui/social_link_button.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/social_button.h"
#include "api_client/src/api_exception.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QLayoutItem>
#include <QVBoxLayout>
#include <stdexcept>

namespace velto {

QString SocialLinkButton::linkLabel(const SocialProvider& provider, bool another) {
    const QString what = provider.id == QLatin1String("apple") ? QStringLiteral("Apple ID") : provider.name + " account";
    return (another ? QStringLiteral("Link another ") : QStringLiteral("Link your ")) + what;
}

SocialLinkButton::SocialLinkButton(VeltoAccount& account, SocialProvider provider, QWidget* parent)
    : QWidget(parent), account_(account), provider_(std::move(provider)), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Theme::of(parent).metrics.spacing.s);
    rebuild();
    if (!token().isEmpty()) startOwnedTask(this, QStringLiteral("social links"), [this] { return load(); });
}

QString SocialLinkButton::token() const {
    return account_.deviceToken();
}

void SocialLinkButton::rebuild() {
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    if (token().isEmpty()) return;
    const QString& name = provider_.name;
    for (const LinkedSocial& linked : links_) {
        const QString email = linked.email.value_or(QString());
        auto* button = new VeltoButton(VeltoButton::Kind::outlined,
                                       email.isEmpty() ? name + " linked · Unlink" : name + ": " + email + " · Unlink",
                                       {}, this);
        button->setIcon(QIcon(VeltoIcons::pixmap("check_circle", 18, FixedRoles::status.passed)));
        button->setEnabled(!busy_);
        connect(button, &QPushButton::clicked, this, [this, linked] {
            startOwnedTask(this, QStringLiteral("unlink social"), [this, linked] { return unlink(linked); });
        });
        column_->addWidget(button);
    }
    std::function<void()> onLink;
    if (!busy_) onLink = [this] { startOwnedTask(this, QStringLiteral("link social"), [this] { return link(); }); };
    column_->addWidget(new SocialButton(provider_, linkLabel(provider_, !links_.empty()), onLink, this));
}

void SocialLinkButton::setBusy(bool busy) {
    busy_ = busy;
    rebuild();
}

QCoro::Task<> SocialLinkButton::load() {
    try {
        auto reading = guarded(this, account_.service().socialLogins(token()));
        const QList<SocialLogin> logins = co_await reading;
        links_.clear();
        for (const SocialLogin& login : logins) {
            if (login.provider == provider_.id) links_.push_back({login.email, login.id});
        }
    } catch (const std::exception&) {
        co_return;  // a failed load offers "Link your …"
    }
    rebuild();
}

QCoro::Task<> SocialLinkButton::link() {
    if (token().isEmpty()) co_return;
    setBusy(true);
    const QString& name = provider_.name;
    std::optional<QString> failure;
    try {
        auto asking = guarded(this, provider_.getToken());
        const std::optional<QString> providerToken = co_await asking;
        if (providerToken) {
            auto linking = guarded(this, account_.service().linkSocial(token(), provider_.id, *providerToken));
            const LinkedSocial made = co_await linking;
            const QString email = made.email.value_or(QString());
            NotificationBar::show(this, email.isEmpty()
                                            ? name + " linked: Continue with " + name + " now logs you in"
                                            : "Linked to " + email + ": Continue with " + name + " now logs you in");
            if (made.id) std::erase_if(links_, [&](const LinkedSocial& known) { return known.id == made.id; });
            links_.push_back(made);
            startOwnedTask(this, QStringLiteral("social links"), [this] { return load(); });
        }
    } catch (const ApiException& error) {
        failure = error.status == 409 ? "That " + name + " account is linked to another Velto One account. Unlink it there first."
                  : error.status == 503 ? name + QStringLiteral(" sign-in isn’t switched on yet.")
                                        : error.message;
        // The provider's cached sign-in goes with a refused link.
        if (provider_.forget) startTask(QStringLiteral("forget social sign-in"), provider_.forget());
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) NotificationBar::show(this, *failure);
    setBusy(false);
}

QCoro::Task<> SocialLinkButton::unlink(LinkedSocial chosen) {
    if (token().isEmpty()) co_return;
    const QString& name = provider_.name;
    const QString email = chosen.email.value_or(QString());
    const QString who = email.isEmpty() ? "this " + name + " account" : email;
    auto asking = guarded(this, veltoConfirm(this, "Unlink " + name + "?",
                                             {.words = "Continue with " + name + " as " + who +
                                                       " will no longer log in to this account. Your login number, handle and "
                                                       "password still work.",
                                              .confirmLabel = QStringLiteral("Unlink")}));
    const bool sure = co_await asking;
    if (!sure) co_return;
    setBusy(true);
    try {
        auto unlinking = guarded(this, account_.service().unlinkSocial(token(), provider_.id, chosen.id));
        co_await unlinking;
        if (provider_.forget) {
            auto forgetting = guarded(this, provider_.forget());
            co_await forgetting;
        }
        // Without an id the service removed every link of the provider.
        std::erase_if(links_, [&](const LinkedSocial& known) { return !chosen.id || known.id == chosen.id; });
        NotificationBar::show(this, name + " unlinked");
    } catch (const ApiException& error) {
        NotificationBar::show(this, error.message);
    } catch (const std::exception&) {
        setBusy(false);
        throw;  // reported by the task's own debug line
    }
    setBusy(false);
}

}  // namespace velto
