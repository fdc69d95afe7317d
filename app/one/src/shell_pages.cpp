#include "one/src/shell_pages.h"

#include "account/src/services/login_practice.h"
#include "account/src/ui/account_pages.h"
#include "one/src/signed_in_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"

#include <QVariantMap>

namespace velto::shellPages {

void registerPages() {
    RouteRegistry::add(home, [](const RouteSettings&, QWidget* parent) { return new SignedInPage(parent); });
}

void fillPageHooks() {
    if (RouteRegistry::has(accountPages::signIn)) {
        LoginPractice::openPracticePage = []() -> QCoro::Task<bool> {
            Navigator* root = Navigator::root();
            if (!root) co_return false;
            auto closed = RouteRegistry::push(root, accountPages::signIn, QVariantMap{{accountPages::practiceKey, true}});
            co_await closed;
            co_return true;
        };
    }
}

}  // namespace velto::shellPages
