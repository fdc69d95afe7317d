#include "account/src/ui/sign_up_pages.h"

#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/passwords_page.h"
#include "account/src/ui/sign_up_page.h"
#include "toolkit/src/route_registry.h"

#include <QVariantMap>

namespace velto {

namespace {

// The social sign-up the sign-in page hands over, its provider found among those offered (by its
// id alone when it is no longer offered).
std::optional<SocialSignUp> socialOf(const QVariant& arguments) {
    const QVariant given = arguments.toMap().value(accountPages::socialSignUpKey);
    if (!given.isValid()) return std::nullopt;
    const QVariantMap social = given.toMap();
    const QString id = social.value(QStringLiteral("provider")).toString();
    SocialProvider provider;
    provider.id = id;
    provider.name = id;
    for (const SocialProvider& offered : SocialProvider::available())
        if (offered.id == id) provider = offered;
    return SocialSignUp{social.value(QStringLiteral("email")).toString(), std::move(provider),
                        social.value(QStringLiteral("token")).toString()};
}

}  // namespace

void registerSignUpPages() {
    RouteRegistry::add(accountPages::signUp, [](const RouteSettings& settings, QWidget* parent) {
        return new SignUpPage(VeltoAccount::instance(), VeltoPins::instance(), LoginPractice::instance(),
                              socialOf(settings.arguments), parent);
    });
    RouteRegistry::add(accountPages::passwords, [](const RouteSettings&, QWidget* parent) {
        return new PasswordsPage(VeltoAccount::instance(), std::nullopt, parent);
    });
}

}  // namespace velto
