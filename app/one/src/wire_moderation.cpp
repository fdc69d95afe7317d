// The staff tools' start-up: the moderation console's card joins the settings page's staff
// cards; it shows itself only to moderators.
#include "moderation/src/moderation_service.h"
#include "moderation/src/ui/moderation_card.h"
#include "one/src/home/settings_page.h"
#include "one/src/service_wiring.h"
#include "profile/src/velto_profile.h"

namespace velto {

SubsystemWiring moderationWiring() {
    return {QStringLiteral("moderation"),
            {
                wiring::addTo(VELTO_SLOT(SettingsPage::hooks.staffCards), [] {
                    SettingsPage::hooks.staffCards.push_back([](QWidget* parent) -> QWidget* {
                        return new ModerationCard(VeltoProfile::instance(), ModerationService::instance(), parent);
                    });
                }),
            }};
}

}  // namespace velto
