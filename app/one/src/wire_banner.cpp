// The in-app banner's slots: the account's sticky banner and the login practice reminder, shown
// on the root navigator's overlay (nothing is shown while there is none).
#include "account/src/services/velto_account.h"
#include "one/src/service_wiring.h"
#include "toolkit/src/navigator.h"
#include "ui/src/bars/notification_bar.h"

namespace velto {

namespace {

class RootBanner final : public VeltoAccount::Banner {
public:
    bool showSticky(const QString& text, std::optional<VeltoAccount::BannerAction> action) override {
        Navigator* root = Navigator::root();
        if (!root) return false;
        BannerOptions options;
        options.dismissible = false;
        options.sticky = true;
        if (action) options.action = BannerAction{action->label, action->run};
        NotificationBar::show(root, text, options);
        return true;
    }
    bool showing(const QString& text) const override { return NotificationBar::showing(text); }
    void hide(const QString& text) override { NotificationBar::hide(text); }
    void showPassing(const QString& text) override {
        if (Navigator* root = Navigator::root()) NotificationBar::show(root, text);
    }
};

RootBanner rootBanner;

}  // namespace

SubsystemWiring bannerWiring() {
    using wiring::set;
    return {QStringLiteral("in-app banner"),
            {
                set(VELTO_SLOT(VeltoAccount::hooks.banner), &rootBanner),
            }};
}

}  // namespace velto
