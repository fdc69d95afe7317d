#include "account/src/ui/sign_in_routes.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/sign_in_page.h"
#include "toolkit/src/route_registry.h"

#include <QVariantMap>

namespace velto::accountPages {

void registerSignInPage() {
    RouteRegistry::add(signIn, [](const RouteSettings& settings, QWidget* parent) {
        const bool practice = settings.arguments.toMap().value(practiceKey).toBool();
        return new SignInPage(VeltoAccount::instance(), practice, parent);
    });
}

}  // namespace velto::accountPages
