/*
 * Keeps a table of member ids, each with a charging flag, and moves it between the service, memory
 * and a JSON text in the preferences. load() replaces the whole table with the service's, set()
 * changes one entry ahead of the service's answer, and both write the preferences copy through
 * keep() after a successful request. answerFor() goes past the object: it takes that copy through
 * stored() and joins it to a battery reading.
 */
#include "battery/src/battery_shares.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "battery/src/battery_state.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

const QString kSharesKey = QStringLiteral("velto_battery.shares");

}  // namespace

BatteryShares::BatteryShares(VeltoAccount& account, Preferences& prefs, std::unique_ptr<ApiClient> api)
    : account_(account), prefs_(prefs), api_(std::move(api)) {}

BatteryShares::~BatteryShares() = default;

BatteryShares& BatteryShares::instance() {
    // Created at the first call and never deleted, so its references to the account and the
    // preferences are not used in a destructor at program exit.
    static BatteryShares* shared =
        new BatteryShares(VeltoAccount::instance(), Preferences::instance(), std::make_unique<ApiClient>());
    return *shared;
}

QString BatteryShares::token() const { return account_.deviceToken(); }

QList<qint64> BatteryShares::userIds() const {
    QList<qint64> ids = shares_.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QCoro::Task<> BatteryShares::load() {
    if (!account_.signedIn()) co_return;
    // The object may be destroyed while the request is out. The pointer is null then, so no member
    // may be touched after the co_await before it has been checked.
    QPointer<BatteryShares> self(this);
    try {
        ApiClient::GetOptions options;
        options.token = token();
        const Json answer = co_await api_->get(QStringLiteral("/api/battery/shares"), options);
        if (!self) co_return;
        // Filled apart from shares_, so an exception halfway through the answer leaves the known
        // table whole. An entry without a whole-number id is passed over, and of two entries with
        // the same id the later one counts.
        Shares loaded;
        const Json entries = json::list(answer, "shares").value_or(Json::array());
        for (const Json& entry : entries) {
            const Json* userId = entry.is_object() ? json::member(entry, "userId") : nullptr;
            const std::optional<qint64> id = userId ? json::wholeNumber(*userId) : std::nullopt;
            if (!id) continue;
            const Json* charging = json::member(entry, "charging");
            // A missing field or one that is not a boolean counts as charging not shared.
            loaded.insert(*id, charging && charging->is_boolean() && charging->get<bool>());
        }
        shares_ = std::move(loaded);
        emit changed();
        keep();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("battery shares: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> BatteryShares::set(qint64 userId, bool share, bool charging) {
    QPointer<BatteryShares> self(this);
    // Three cases in one value: empty for not shared, false for the level alone, true for charging
    // as well. It must be taken before the table changes below, or there would be nothing to go
    // back to.
    const std::optional<bool> previous =
        shares_.contains(userId) ? std::optional<bool>(shares_.value(userId)) : std::nullopt;
    if (share)
        shares_.insert(userId, charging);
    else
        shares_.remove(userId);
    emit changed();
    try {
        ApiClient::SendOptions options;
        options.allowEmpty = true;
        const Json body{{"userId", userId}, {"share", share}, {"charging", share && charging}};
        co_await api_->send(QStringLiteral("PUT"), QStringLiteral("/api/battery/shares"), body, token(), options);
        if (self) keep();
        co_return true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("battery share: ") + QString::fromUtf8(error.what()));
    }
    if (!self) co_return false;
    // A later change of the same member has already replaced this one; putting the earlier
    // entry back would leave the switches where the service never was.
    const std::optional<bool> now =
        shares_.contains(userId) ? std::optional<bool>(shares_.value(userId)) : std::nullopt;
    // If set(7, true, false) is refused after set(7, true, true) has run, the table holds true
    // where this call left false, so the later entry stays and no notice goes out.
    if (now != (share ? std::optional<bool>(charging) : std::nullopt)) co_return false;
    if (previous)
        shares_.insert(userId, *previous);
    else
        shares_.remove(userId);
    emit changed();
    co_return false;
}

void BatteryShares::keep() {
    Json kept = Json::object();
    // JSON object keys are text, so id 7 with charging shared is written as "7": true; stored()
    // turns the key back into a number.
    for (const qint64 id : userIds()) kept[std::to_string(id)] = shares_.value(id);
    prefs_.setText(kSharesKey, QString::fromUtf8(json::dump(kept)));
}

BatteryShares::Shares BatteryShares::stored(const Preferences& prefs) {
    Shares shares;
    const std::optional<QString> text = prefs.getText(kSharesKey);
    if (!text) return shares;
    const std::optional<Json> kept = json::parse(text->toUtf8());
    if (!kept || !kept->is_object()) return shares;
    // A key that is no number is dropped alone and the rest still load; a value that is not a
    // boolean reads as false.
    for (auto it = kept->begin(); it != kept->end(); ++it) {
        bool number = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&number);
        if (number) shares.insert(id, it.value().is_boolean() && it.value().get<bool>());
    }
    return shares;
}

Json BatteryShares::answerFor(qint64 userId, const Preferences& prefs, const BatteryState& battery) {
    const Shares shares = stored(prefs);
    if (!shares.contains(userId)) return Json::object();
    const std::optional<BatteryReading> reading = battery.read();
    // A known level with an unknown state is held back too, so the answer is then empty even for a
    // member it is shared with.
    if (!reading || reading->state == PowerState::unknown) return Json::object();
    Json answer{{"percent", std::clamp(reading->level, 0, 100)}};
    // The key is left out, not sent as false, when this member may not see it. A full battery is
    // reported as charging.
    if (shares.value(userId)) answer["charging"] = reading->charging();
    answer["at"] = Clock::nowUtc().toUtc().toString(Qt::ISODateWithMs).toStdString();
    return Json{{"battery", answer}};
}

Json BatteryShares::answerFor(qint64 userId) {
    return answerFor(userId, Preferences::instance(), BatteryState::instance());
}

}  // namespace velto
