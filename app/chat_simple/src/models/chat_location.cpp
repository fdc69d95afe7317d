/*
 * Stores a place as JSON, merges the service's view into the one a line already has, and words the
 * state of a live share. The merge keeps apart two things: where the place is, which the line may
 * know better than the service, and how long it is shared, which is taken from the service. The
 * methods return changed copies and leave the object as it was. The time to judge by is passed in,
 * so one call uses one moment throughout.
 */
#include "chat_simple/src/models/chat_location.h"

#include "api_client/src/server_time.h"
#include "chat_simple/src/models/chat_json.h"

#include <cmath>

namespace velto {

using namespace chatjson;

namespace {
constexpr qint64 stoppedHorizonSeconds = 315360000;  // ten years ahead counts as "until stopped"
}

Json ChatLocation::toJson() const {
    Json out = Json::object();
    putFlagIf(out, "withheld", withheld);
    out["latitude"] = latitude;
    out["longitude"] = longitude;
    if (accuracy) out["accuracy"] = *accuracy;
    putDate(out, "updatedAt", updatedAt);
    putDate(out, "liveUntil", liveUntil);
    putFlagIf(out, "live", live);
    if (liveMinutes != 0) out["liveMinutes"] = liveMinutes;
    if (speed) out["speed"] = *speed;
    if (avgSpeed) out["avgSpeed"] = *avgSpeed;
    return out;
}

std::optional<ChatLocation> ChatLocation::fromJson(const Json& value) {
    const auto latitude = json::number(value, "latitude");
    const auto longitude = json::number(value, "longitude");
    if (!latitude || !longitude) return std::nullopt;
    std::optional<qint64> accuracy;
    // The checks come before the rounding because llround gives no defined result for NaN,
    // infinity or a value beyond 64 bits. An accuracy that fails them is dropped while the place
    // is kept; 12.5 becomes 13.
    if (const auto raw = json::number(value, "accuracy"); raw && std::isfinite(*raw) && std::fabs(*raw) < 9e18) {
        accuracy = std::llround(*raw);
    }
    return ChatLocation{.withheld = json::flag(value, "withheld"),
                        .latitude = *latitude,
                        .longitude = *longitude,
                        .accuracy = accuracy,
                        .updatedAt = serverDate(value, "updatedAt"),
                        .liveUntil = serverDate(value, "liveUntil"),
                        .live = json::flag(value, "live"),
                        .liveMinutes = json::integerOr(value, "liveMinutes"),
                        .speed = json::number(value, "speed"),
                        .avgSpeed = json::number(value, "avgSpeed")};
}

// Starting from a withheld place lets withServer settle both cases: an open part fills in the
// coordinates and clears the flag, a withheld one leaves the flag set. In the second case latitude
// and longitude are still 0 and name no real place.
ChatLocation ChatLocation::fromServer(const MessageLocation& part) {
    return ChatLocation{.withheld = true}.withServer(part);
}

ChatLocation ChatLocation::withServer(const MessageLocation& part, bool keepPlace) const {
    // The line keeps its own coordinates when the part brings none, or when the caller asks for it
    // and the line has a place to keep. If the line's own place is withheld, keepPlace has no
    // effect and an open part is taken over.
    const bool ownPlace = part.withheld || (keepPlace && !withheld);
    ChatLocation merged = *this;
    if (!ownPlace) {
        merged.latitude = part.latitude;
        merged.longitude = part.longitude;
        merged.accuracy = part.accuracy;
    }
    if (!(keepPlace && !withheld)) merged.updatedAt = part.updatedAt;
    merged.liveUntil = part.liveUntil;
    merged.live = part.live;
    // A withheld part does not hide a place the line already knows: its flag stays false. An open
    // part clears the flag in any case.
    merged.withheld = part.withheld ? withheld : false;
    if (part.withheld) {
        merged.speed.reset();
        merged.avgSpeed.reset();
    } else if (!ownPlace) {
        merged.speed = part.speed;
        merged.avgSpeed = part.avgSpeed;
    }
    return merged;
}

// The end itself is no longer live: a share until 15:00 is over at 15:00 sharp.
bool ChatLocation::isLive(Timestamp at) const { return live && liveUntil && *liveUntil > at; }

// A share built by fromServer has liveMinutes 0, so only an end more than ten years ahead marks it
// as open-ended. Whether the share still runs is not checked here; liveText asks isLive first.
bool ChatLocation::untilStopped(Timestamp now) const {
    if (liveMinutes == -1) return true;
    return liveUntil && *liveUntil > now.plusSeconds(stoppedHorizonSeconds);
}

std::optional<QString> ChatLocation::liveText(Timestamp now) const {
    if (liveMinutes == 0 && !liveUntil) return std::nullopt;
    if (!isLive(now)) return QStringLiteral("Sharing ended");
    if (untilStopped(now)) return QStringLiteral("Live until stopped");
    // isLive returned true above, so liveUntil is present. The dates are compared in local time,
    // because "today" depends on the user's time zone.
    const QDateTime until = liveUntil->toLocal();
    const QDateTime localNow = now.toLocal();
    if (until.date() == localNow.date()) return QStringLiteral("Live until ") + clock12(until);
    return QStringLiteral("Live until ") + dayAndClock12(until, localNow);
}

ChatLocation ChatLocation::ended(Timestamp at) const {
    ChatLocation copy = *this;
    copy.live = false;
    copy.speed.reset();
    copy.avgSpeed.reset();
    // The end is only ever moved earlier: a share until 15:00 that is ended at 14:20 gets 14:20,
    // but ended at 15:10 it keeps 15:00.
    if (liveUntil && at < *liveUntil) copy.liveUntil = at;
    return copy;
}

}  // namespace velto
