// Battery sharing's slots: what this device's answer to a friend's silent ping carries, the
// reports starting with the home screen, the row and first read of the own profile page, and
// whether the battery lets a transcript run.
#include "battery/src/battery_reporter.h"
#include "battery/src/battery_saver.h"
#include "battery/src/battery_shares.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "profile/src/ui/velto_profile_page.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "zavevid/src/ui/battery_shares_page.h"

namespace velto {

namespace {

// Reports start once, with the first home screen; the home tab stays the home's own choice.
bool startReports(QWidget*, const std::function<void(const QString&)>&) {
    BatteryReporter::instance().start();
    return false;
}

}  // namespace

SubsystemWiring batteryWiring() {
    using wiring::set;
    return {
        QStringLiteral("battery sharing"),
        {
            set(VELTO_SLOT(VeltoSecretPings::hooks.batteryAnswer),
                [](qint64 userId) { return BatteryShares::answerFor(userId); }),
            set(VELTO_SLOT(VeltoProfilePage::hooks.batteryRow),
                [](QWidget* parent) -> QWidget* { return new BatteryWhoRow(parent); }),
            set(VELTO_SLOT(VeltoProfilePage::hooks.loadBatteryShares), [] { return BatteryShares::instance().load(); }),
            set(VELTO_SLOT(SplitTranscripts::hooks.batteryCheck), BatteryCheck::allowsTranscribing),
            wiring::addTo(VELTO_SLOT(VeltoOne::hooks.homeStarted),
                          [] { VeltoOne::hooks.homeStarted.push_back(startReports); }),
        }};
}

}  // namespace velto
