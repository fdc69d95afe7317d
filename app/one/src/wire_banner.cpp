// The in-app banner's slots: the account's sticky banner and the login practice reminder, shown
// on the root navigator's overlay (nothing is shown while there is none).
#include "account/src/services/login_practice.h"
#include "account/src/services/velto_account.h"
#include "one/src/service_wiring.h"
#include "toolkit/src/navigator.h"
#include "ui/src/bars/notification_bar.h"

namespace velto {

namespace {

bool showSticky(const QString& text, std::optional<VeltoAccount::BannerAction> action) {
    Navigator* root = Navigator::root();
    if (!root) return false;
    BannerOptions options;
    options.dismissible = false;
    options.sticky = true;
    if (action) options.action = BannerAction{action->label, action->run};
    NotificationBar::show(root, text, options);
    return true;
}

void showPassing(const QString& text) {
    if (Navigator* root = Navigator::root()) NotificationBar::show(root, text);
}

}  // namespace

SubsystemWiring bannerWiring() {
    using wiring::set;
    return {QStringLiteral("in-app banner"),
            {
                set(VELTO_SLOT(VeltoAccount::hooks.showBanner), showSticky),
                set(VELTO_SLOT(LoginPractice::hooks.bannerShowing), &NotificationBar::showing),
                set(VELTO_SLOT(LoginPractice::hooks.hideBanner), &NotificationBar::hide),
                set(VELTO_SLOT(LoginPractice::hooks.showNotice), showPassing),
            }};
}

}  // namespace velto
