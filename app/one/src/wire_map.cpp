// The map's slots: the still map that the chat's location cards show, and the Map place with
// its page, which chats and the who-can-see page open on a point.
#include "broadcast/src/map/live_location_sheet.h"
#include "broadcast/src/map/velto_map_page.h"
#include "broadcast/src/map/zavevid_map_tab.h"
#include "chat_advanced/src/addons/location/live_location_flows.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "map/src/ui/velto_map_preview.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/ui/location_share_tile.h"

namespace velto {

namespace {

const QString kMapPlace = QStringLiteral("map");

// Switches the home to the Map place, first asking it to move to `at` (and mark it).
void openFriendsMap(QWidget* context, std::optional<QPointF> at, bool mark) {
    if (at) {
        ZavevidMapTab::markFocus = mark;
        ZavevidMapTab::focus().setValue(at);
    }
    QWidget* window = context ? context->window() : nullptr;
    if (ZavevidHome* home = window ? window->findChild<ZavevidHome*>() : nullptr) home->goTo(kMapPlace);
}

// The friend's live location when the map can show it, else the map as it is.
void openFriendOnMap(QWidget* context, qint64 userId) {
    std::optional<QPointF> at;
    if (const Conversation* chat = VeltoChat::instance().conversation(Conversation::keyFor(userId)))
        if (const ChatLine* line = chat->theirLiveLocation(Clock::nowUtc()); line && !line->location->withheld)
            at = QPointF(line->location->latitude, line->location->longitude);
    openFriendsMap(context, at, false);
}

void registerMapPlace() {
    RouteRegistry::add(VeltoOne::pageName(kMapPlace), [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        const QList<QWidget*> actions = settings.arguments.toMap().value(QStringLiteral("actions")).value<QList<QWidget*>>();
        return new VeltoMapPage(actions, parent);
    });
}

}  // namespace

SubsystemWiring mapWiring() {
    using wiring::set;
    return {QStringLiteral("map"),
            {
                set(VELTO_SLOT(VeltoChatHooks::hooks.mapPreview),
                    [](QWidget* parent, QPointF position, std::optional<double> accuracy) -> QWidget* {
                        // A rough fix shows more around it.
                        return new VeltoMapPreview(position, accuracy, VeltoChatHooks::mapZoomFor(accuracy), parent);
                    }),
                wiring::step(QStringLiteral("RouteRegistry::mapPlace"), registerMapPlace,
                             [] { return RouteRegistry::has(VeltoOne::pageName(kMapPlace)); }),
                set(VELTO_SLOT(VeltoChatHooks::hooks.openZavevidMap), openFriendsMap),
                set(VELTO_SLOT(LocationShareTile::hooks.openLocation), openFriendOnMap),
                set(VELTO_SLOT(LiveLocationSheet::hooks.share),
                    [](QWidget* context, QSet<qint64> already) {
                        return liveflows::shareLiveLocationWith(context, std::move(already), VeltoChat::instance());
                    }),
                set(VELTO_SLOT(LiveLocationSheet::hooks.stopSharing),
                    [](QWidget* context, qint64 userId) {
                        return liveflows::stopLiveLocationWith(context, userId, VeltoChat::instance());
                    }),
            }};
}

}  // namespace velto
