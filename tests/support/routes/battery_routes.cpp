// Battery sharing, in the store "battery": by the sharer's user id, "shares" (member id as text
// to whether charging is shown), "last" (the last report) and "asks" (how often others asked
// for a fresh reading). Tests may read and write it.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

// Finds or creates the member's record and returns a reference into the store, so changes made
// through it are kept. The type checks replace a missing or misshapen value with an empty one.
Json& batteryOf(TestService& service, qint64 userId) {
    Json& all = service.store("battery");
    if (!all.is_object()) all = Json::object();
    Json& mine = all[std::to_string(userId)];
    if (!mine.is_object()) mine = Json{{"shares", Json::object()}};
    return mine;
}

}  // namespace

void addBatteryRoutes(TestService& service) {
    service.addRoute("GET", "/api/battery/shares", [&service](ServiceRequest& request) {
        Json shares = Json::array();
        // Every key is a share, whatever its value; the value tells only whether charging is
        // shown. Keys must be decimal user ids, as stoll throws on other text.
        for (const auto& [id, charging] : batteryOf(service, request.device->userId)["shares"].items())
            shares.push_back(Json{{"userId", std::stoll(id)}, {"charging", charging}});
        return ServiceResponse::json(Json{{"shares", shares}});
    });
    service.addRoute("PUT", "/api/battery/shares", [&service](ServiceRequest& request) {
        const Json* userId = json::member(request.json, "userId");
        const Json* share = json::member(request.json, "share");
        // Both fields are checked by type before they are read, because get would throw on a
        // missing or wrong kind of value.
        if (!userId || !json::isInteger(*userId) || !share || !share->is_boolean())
            return ServiceResponse::error(400, "userId and share are required");
        const qint64 other = userId->get<qint64>();
        const std::shared_ptr<AccountBook> accounts = AccountBook::of(service);
        // Sharing with oneself, with an unknown member or without an account book all end in the
        // same 404.
        if (other == request.device->userId || !accounts || !accounts->byId(other))
            return ServiceResponse::error(404, "no such member");
        Json& shares = batteryOf(service, request.device->userId)["shares"];
        // Sharing without charging still keeps the key: share true with charging false stores "7":
        // false, while share false removes "7" altogether.
        if (share->get<bool>())
            shares[std::to_string(other)] = json::flag(request.json, "charging");
        else
            shares.erase(std::to_string(other));
        return ServiceResponse::empty(204);
    });
    service.addRoute("PUT", "/api/battery", [&service](ServiceRequest& request) {
        // Both ends count as valid, so 0 and 100 are accepted; a missing or non-numeric percent is
        // refused like one out of range.
        const std::optional<double> percent = json::number(request.json, "percent");
        if (!percent || *percent < 0 || *percent > 100) return ServiceResponse::error(400, "percent must be 0 to 100");
        // Each report replaces the one before as a whole, so no field of an older report lingers.
        // sharedBattery reads percent, charging and at from here.
        batteryOf(service, request.device->userId)["last"] =
            Json{{"percent", *percent}, {"charging", json::flag(request.json, "charging")},
                 {"self", json::flag(request.json, "self")},
                 {"at", Clock::nowUtc().toUtc().toString(Qt::ISODateWithMs).toStdString()}};
        return ServiceResponse::empty(204);
    });

    // Asking a member's phones for a fresh reading: refused unless they share with the asker,
    // and with 409 while none of their phones has ever reported.
    service.addRoute("POST", "/api/battery/ask", [&service](ServiceRequest& request) {
        const std::optional<qint64> other = json::integer(request.json, "userId");
        if (!other) return ServiceResponse::error(400, "userId is required");
        // Creates an empty record even for a number without an account, so an unknown member gets
        // the same 404 as one who does not share.
        Json& theirs = batteryOf(service, *other);
        if (!theirs["shares"].contains(std::to_string(request.device->userId)))
            return ServiceResponse::error(404, "their battery is not shared with you");
        if (!theirs.contains("last")) return ServiceResponse::error(409, "none of their phones can be asked");
        // Counting is the only effect; no new reading is made, and "last" stays as it was.
        theirs["asks"] = json::integerOr(theirs, "asks") + 1;
        return ServiceResponse::json(Json{{"ok", true}});
    });
}

// Gives the member's last reading as the viewer may see it, or null if it is not shared or nothing
// was reported. It looks fields up through json::member rather than batteryOf, so asking adds no
// record for the member.
Json sharedBattery(TestService& service, qint64 member, qint64 viewer) {
    const Json& all = service.store("battery");
    const Json* theirs = all.is_object() ? json::member(all, std::to_string(member)) : nullptr;
    if (!theirs || !theirs->is_object()) return Json();
    const Json* shares = json::member(*theirs, "shares");
    const Json* shown = shares ? json::member(*shares, std::to_string(viewer)) : nullptr;
    const Json* last = json::member(*theirs, "last");
    if (!shown || !last || !last->is_object()) return Json();
    // Reads through a const pointer, where [] on a missing key is not allowed: a "last" written by
    // a test must hold percent and at, and charging too if that is shown.
    Json reading{{"percent", (*last)["percent"]}};
    // With "7": false in the shares, viewer 7 gets percent and at but no charging field.
    if (shown->is_boolean() && shown->get<bool>()) reading["charging"] = (*last)["charging"];
    reading["at"] = (*last)["at"];
    return reading;
}

}  // namespace velto
