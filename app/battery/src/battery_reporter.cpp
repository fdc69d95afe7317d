/*
 * Brings the start, the timer, battery and share changes and the return to the foreground together
 * in report(), which alone decides whether anything is sent. The last report the service took is
 * kept in last_ and is what the next reading is compared with. Work runs as tasks owned by this
 * object, and a failed send is only logged.
 */
#include "battery/src/battery_reporter.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "battery/src/battery_shares.h"
#include "battery/src/battery_state.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"

#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

constexpr auto kEvery = std::chrono::seconds(300);
constexpr qint64 kStaleAfterSeconds = 600;

}  // namespace

BatteryReporter::BatteryReporter(Services services, std::unique_ptr<ApiClient> api)
    : services_(services), api_(std::move(api)) {}

BatteryReporter::~BatteryReporter() = default;

BatteryReporter& BatteryReporter::instance() {
    // Never deleted, so no destructor runs at exit, when the services it refers to may already be
    // gone.
    static BatteryReporter* shared = new BatteryReporter(
        Services{VeltoAccount::instance(), BatteryShares::instance(), BatteryState::instance(), Preferences::instance(),
                 AppLifecycle::instance()},
        std::make_unique<ApiClient>());
    return *shared;
}

QString BatteryReporter::token() const {
    return services_.account.deviceToken();
}

void BatteryReporter::start() {
    // A second pass would add every listener and connection again.
    if (started_) return;
    started_ = true;
    // Read only here, so a changed setting counts from the next process; a missing one means off.
    shareWithSelf_ = services_.prefs.getBool(QStringLiteral("velto_battery.share_with_self")).value_or(false);
    emit changed();
    // Needs no loaded shares, because report() goes ahead on shareWithSelf_ alone.
    if (shareWithSelf_) reportLater(true);
    services_.lifecycle.addListener(this, [this](AppLifecycleState state) { lifecycleChanged(state); });
    // The first friend to see it gets a reading at once, even an unchanged one.
    connect(&services_.shares, &BatteryShares::changed, this, [this] {
        if (services_.shares.any() && !last_) reportLater(true);
    });
    connect(&services_.battery, &BatteryState::changed, this, [this] { reportLater(false); });
    every_ = std::make_unique<Timer>(Timer::periodic(kEvery, [this] { reportLater(false); }, this));
    startOwnedTask(this, QStringLiteral("battery report"), [this] { return loadThenReport(); });
}

void BatteryReporter::lifecycleChanged(AppLifecycleState state) {
    if (state != AppLifecycleState::resumed) return;
    startOwnedTask(this, QStringLiteral("battery report"), [this] { return loadThenReport(); });
}

void BatteryReporter::reportLater(bool force) {
    startOwnedTask(this, QStringLiteral("battery report"), [this, force] { return report(force); });
}

QCoro::Task<> BatteryReporter::loadThenReport() {
    auto loading = services_.shares.load();
    co_await guarded(this, std::move(loading));
    // Comes after the load because report() ends without a word while no share is known and
    // shareWithSelf_ is off.
    auto reporting = report();
    co_await reporting;
}

QCoro::Task<> BatteryReporter::report(bool force) {
    if (!services_.account.signedIn()) co_return;
    if (!services_.shares.any() && !shareWithSelf_) co_return;
    const std::optional<BatteryReading> reading = services_.battery.read();
    if (!reading) {
        if (!toldNoReading_) debugLine(QStringLiteral("battery report: the battery gives no reading"));
        toldNoReading_ = true;
        co_return;
    }
    toldNoReading_ = false;
    const int percent = std::clamp(reading->level, 0, 100);
    const bool charging = reading->charging();
    const Timestamp now = Clock::nowUtc();
    // The comparison is strict: a report exactly 600 s old is not yet stale.
    const bool stale = !last_ || last_->at.plusSeconds(kStaleAfterSeconds) < now;
    // An unchanged reading goes out only when forced or stale; a new percentage or charging state
    // goes at once.
    if (!force && !stale && last_->percent == percent && last_->charging == charging) co_return;
    // The reporter may be destroyed while the send is awaited, so no member is touched afterwards
    // until this is checked. The catch block uses none.
    QPointer<BatteryReporter> self(this);
    try {
        ApiClient::SendOptions options;
        options.allowEmpty = true;
        const Json body{{"percent", percent}, {"charging", charging}, {"self", shareWithSelf_}};
        co_await api_->send(QStringLiteral("PUT"), QStringLiteral("/api/battery"), body, token(), options);
        if (!self) co_return;
        // Set only after the service took the report: after a failure the old value stays, so an
        // unsent change still differs at the next trigger.
        last_ = Report{percent, charging, Clock::nowUtc()};
        emit changed();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("battery report: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace velto
