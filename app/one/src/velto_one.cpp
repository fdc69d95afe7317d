/*
 * Keeps the process-wide list of home places and changes it in place. Start-up first drops the
 * places that cannot be shown and then adds the create place, so a dropped feed also means no
 * create place.
 */
#include "one/src/velto_one.h"

#include "one/src/home/camera_share.h"
#include "toolkit/src/route_registry.h"

#include <algorithm>

namespace velto {

std::vector<VeltoOnePlace> builtInPlaces() {
    return {
        {QStringLiteral("chat"), QStringLiteral("chat_bubble_outline"), QStringLiteral("Chat"), QStringLiteral("forum"), {}},
        {QStringLiteral("broadcast"), QStringLiteral("campaign"), QStringLiteral("Feed"), std::nullopt, {}},
        {QStringLiteral("map"), QStringLiteral("map"), QStringLiteral("Map"), std::nullopt, {}},
        {QStringLiteral("camera"), QStringLiteral("photo_camera"), QStringLiteral("Camera"), std::nullopt, {}},
    };
}

std::vector<VeltoOnePlace>& VeltoOne::places() {
    static std::vector<VeltoOnePlace> places = builtInPlaces();
    return places;
}

// Returns a copy, so changing the result leaves the list as it is.
std::optional<VeltoOnePlace> VeltoOne::placeOf(const QString& id) {
    for (const VeltoOnePlace& place : places()) {
        if (place.id == id) return place;
    }
    return std::nullopt;
}

void VeltoOne::addPlace(VeltoOnePlace place, const QString& beforeId) {
    auto& list = places();
    // With no match this is end(), and the insert appends. Before "map" in the built-in list, the
    // new place lands third, after "broadcast".
    auto before = std::find_if(list.begin(), list.end(), [&](const VeltoOnePlace& p) { return p.id == beforeId; });
    list.insert(before, std::move(place));
}

bool VeltoOne::canShow(const VeltoOnePlace& place) {
    if (place.builder) return true;
    if (place.id == QLatin1String("camera")) return bool(CameraShare::hooks.capture);
    return RouteRegistry::has(pageName(place.id));
}

void VeltoOne::keepPlacesThatShow() {
    auto& list = places();
    // remove_if keeps the order of the places that stay.
    list.erase(std::remove_if(list.begin(), list.end(), [](const VeltoOnePlace& place) { return !canShow(place); }),
               list.end());
}

void addCreatePlace() {
    if (!VeltoOne::hasFeed() || VeltoOne::placeOf(QStringLiteral("create"))) return;
    VeltoOnePlace create{QStringLiteral("create"), QStringLiteral("auto_awesome"), QStringLiteral("Create"), std::nullopt, {}};
    if (!VeltoOne::canShow(create)) return;
    auto& list = VeltoOne::places();
    auto feed = std::find_if(list.begin(), list.end(), [](const VeltoOnePlace& p) { return p.id == QLatin1String("broadcast"); });
    // hasFeed above guarantees a match, so stepping past it is valid: chat, broadcast, map becomes
    // chat, broadcast, create, map.
    list.insert(std::next(feed), std::move(create));
}

}  // namespace velto
