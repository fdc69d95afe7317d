#include "members/src/member_batteries.h"

#include "api_client/src/server_time.h"

#include <cmath>

namespace velto {

std::optional<MemberBattery> MemberBattery::fromJson(const Json& value) {
    const std::optional<double> percent = value.is_object() ? json::number(value, "percent") : std::nullopt;
    if (!percent || !std::isfinite(*percent)) return std::nullopt;
    MemberBattery battery;
    battery.percent = int(std::clamp(std::round(*percent), 0.0, 100.0));
    const Json* charging = json::member(value, "charging");
    if (charging && charging->is_boolean()) battery.charging = charging->get<bool>();
    if (const Json* at = json::member(value, "at")) battery.at = serverTime(*at);
    return battery;
}

MemberBatteries& MemberBatteries::instance() {
    static MemberBatteries* shared = new MemberBatteries();
    return *shared;
}

std::optional<MemberBattery> MemberBatteries::of(qint64 userId) const {
    const auto it = readings_.constFind(userId);
    if (it == readings_.constEnd()) return std::nullopt;
    return *it;
}

void MemberBatteries::update(const Changes& readings) {
    bool changed = false;
    for (auto it = readings.begin(); it != readings.end(); ++it) {
        if (!it.value()) {
            changed = readings_.remove(it.key()) || changed;
            continue;
        }
        const auto known = readings_.constFind(it.key());
        if (known != readings_.constEnd()) {
            if (known->at && it.value()->at && *it.value()->at < *known->at) continue;
            if (*known == *it.value()) continue;
        }
        readings_.insert(it.key(), *it.value());
        changed = true;
    }
    if (changed) emit this->changed();
}

void MemberBatteries::set(qint64 userId, std::optional<MemberBattery> battery) {
    update(Changes{{userId, battery}});
}

}  // namespace velto
