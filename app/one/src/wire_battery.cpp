// Battery sharing's slots: what this device's answer to a friend's silent ping carries, the
// reports starting with the home screen, a mutual friend's switches on their page, the row
// and first read of the own profile page, and whether the battery lets a transcript run.
#include "battery/src/battery_reporter.h"
#include "battery/src/battery_saver.h"
#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/velto_profile_page.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_card.h"
#include "zavevid/src/ui/battery_shares_page.h"

namespace velto {

namespace {

QWidget* batteryCard(QWidget* parent, qint64 userId, const QString& name) {
    auto* tile = new BatteryShareTile(userId, name);
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    return new VeltoCard(tile, QMargins(gap.m, gap.s, gap.m, gap.s), QMargins(0, 0, 0, gap.s), parent);
}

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
                std::function<Json(qint64)>([](qint64 userId) { return BatteryShares::answerFor(userId); })),
            set(VELTO_SLOT(MemberPageHooks::hooks.batteryCard), MemberPageHooks::CardFor(batteryCard)),
            set(VELTO_SLOT(VeltoProfilePage::hooks.batteryRow),
                VeltoProfilePage::CardBuilder([](QWidget* parent) -> QWidget* { return new BatteryWhoRow(parent); })),
            set(VELTO_SLOT(VeltoProfilePage::hooks.loadBatteryShares),
                std::function<QCoro::Task<>()>([] { return BatteryShares::instance().load(); })),
            set(VELTO_SLOT(SplitTranscripts::hooks.batteryCheck), std::function<QCoro::Task<bool>()>(BatteryCheck::allowsTranscribing)),
            wiring::addTo(VELTO_SLOT(VeltoOne::hooks.homeStarted), [] { VeltoOne::hooks.homeStarted.push_back(startReports); }),
        }};
}

}  // namespace velto
