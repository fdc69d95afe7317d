#include "account/src/ui/sign_up_pages.h"

#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/account_pages.h"
#include "account/src/ui/passwords_page.h"
#include "account/src/ui/sign_up_page.h"
#include "toolkit/src/route_registry.h"

namespace velto {

void registerSignUpPages() {
    RouteRegistry::add(accountPages::signUp, [](const RouteSettings&, QWidget* parent) {
        return new SignUpPage(VeltoAccount::instance(), VeltoPins::instance(), LoginPractice::instance(), parent);
    });
    RouteRegistry::add(accountPages::passwords, [](const RouteSettings&, QWidget* parent) {
        return new PasswordsPage(VeltoAccount::instance(), std::nullopt, parent);
    });
}

}  // namespace velto
