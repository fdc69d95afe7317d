// Live locations: the location sheet with its lengths and as the share-back sheet, the pace card
// of the chat settings, and the Map place with friends' and the
// member's own live pins and their labels, its search overlay with the result list open, and
// the live sheet of the member's own pin, and the mark of a shared place it was opened on.
#include "gallery.h"
#include "gallery_helpers.h"

#include "broadcast/src/map/live_location_sheet.h"
#include "broadcast/src/map/velto_map_page.h"
#include "broadcast/src/map/zavevid_map_tab.h"
#include "chat_advanced/src/addons/location/live_location_flows.h"
#include "chat_advanced/src/addons/ui/live_location_pace_card.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "map/src/tile_cache.h"
#include "platform/src/preferences.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_search_field.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

// The tiles of the gallery's map pages: the test service's, for the whole run.
void serveTiles() {
    // The static's initialiser runs on the first call only; later calls find the service already
    // made. It is not deleted here, so the addresses put in the environment stay served from one
    // page to the next.
    static TestService* service = [] {
        auto* made = new TestService();
        made->start();
        qputenv("VELTO_TILE_URL", (made->baseUrl() + "/tiles").toUtf8());
        qputenv("VELTO_GEOCODER_URL", (made->baseUrl() + "/geocoder").toUtf8());
        return made;
    }();
    (void)service;
}

ChatLine liveLine(const QString& id, bool fromMe, double latitude, double longitude, std::optional<double> speed,
                  qint64 minutesAgo) {
    // Read once, so that all the times of the line are counted from the same moment.
    const Timestamp now = Clock::nowUtc();
    ChatLine line;
    line.id = id;
    line.fromMe = fromMe;
    // The remainder lies between 0 and 999, so the number lies between 100 and 1099.
    line.serverId = 100 + qHash(id) % 1000;
    // The line is ten minutes older than its last update. With minutesAgo 3 it was sent 180 + 600
    // = 780 seconds ago, 13 minutes, and updated 3 minutes ago.
    line.at = now.plusSeconds(-minutesAgo * 60 - 600);
    ChatLocation place;
    place.latitude = latitude;
    place.longitude = longitude;
    place.accuracy = 12;
    place.live = true;
    place.liveMinutes = 60;
    // Counted from now and not from the sending, so the share is still running whatever minutesAgo
    // is.
    place.liveUntil = now.plusSeconds(3600);
    place.updatedAt = now.plusSeconds(-minutesAgo * 60);
    place.speed = speed;
    place.avgSpeed = speed;
    line.location = place;
    return line;
}

// Ana and Ben share with the member, who shares with Ana and Chloe.
VeltoChat* sharingEngine() {
    // Built on first use and then shared by the map pages, so a change made to it on one page is
    // still there on the next.
    static VeltoChat* engine = [] {
        // Static because the engine keeps using the path after this lambda returns; a local
        // QTemporaryDir would delete its folder at that point.
        static QTemporaryDir folder;
        VeltoChat::Setup setup;
        // The 7 has to agree with GalleryMapReads::me(), so that the chats and the map speak of
        // the same member.
        setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
        setup.storePath = QDir(folder.path()).filePath(QStringLiteral("live_location.json"));
        auto* made = new VeltoChat(std::move(setup));
        // Each pair is a friend's id and the lines of that chat. Chat 5 has a share in both
        // directions, 6 only an incoming one and 8 only an outgoing one. The member's own two
        // lines have the same coordinates but different ages, 0 and 2 minutes.
        const std::pair<qint64, std::vector<ChatLine>> chats[] = {
            {5, {liveLine("a1", false, 51.5033, -0.1196, 1.4, 1), liveLine("a2", true, 51.5007, -0.1246, std::nullopt, 0)}},
            {6, {liveLine("b1", false, 51.5081, -0.0759, 13.0, 3)}},
            {8, {liveLine("c1", true, 51.5007, -0.1246, std::nullopt, 2)}},
        };
        for (const auto& [userId, lines] : chats) {
            made->conversationWith(userId);
            // The conversation arrives as const, so the update returns a copy with the changes
            // applied.
            made->updateConversation(Conversation::keyFor(userId), [&](const Conversation& conversation) {
                ConversationChanges changes;
                changes.historyDone = true;
                changes.lines = ChatLines(lines);
                return conversation.copyWith(changes);
            });
        }
        return made;
    }();
    return engine;
}

// Knows the three ids used in sharingEngine; another id still gets a readable name, such as
// "Member 9" for 9.
QString galleryName(qint64 userId) {
    switch (userId) {
    case 5: return QStringLiteral("Ana");
    case 6: return QStringLiteral("Ben");
    case 8: return QStringLiteral("Chloe");
    default: return QStringLiteral("Member %1").arg(userId);
    }
}

// Sam (7) with the gallery's friends, the app in front.
struct GalleryMapReads final : FriendsMapReads {
    qint64 me() const override { return 7; }
    QString myName() const override { return QStringLiteral("Sam"); }
    QString label(qint64 userId) const override { return galleryName(userId); }
    std::optional<QString> pin(qint64) const override { return std::nullopt; }
    bool hidesFrom(qint64) const override { return false; }
    std::optional<bool> inFront() const override { return true; }
};
// At namespace scope because gallerySources and the live sheet pass on its address, which must
// stay valid while a page is in use.
const GalleryMapReads galleryReads;

FriendsMapSources gallerySources() {
    FriendsMapSources sources;
    sources.chat = sharingEngine();
    sources.reads = &galleryReads;
    return sources;
}

QWidget* mapPage(QWidget* host) {
    // Comes before the page is made, so the tile and geocoder addresses are already in the
    // environment when the map needs them.
    serveTiles();
    // The hooks are static, not part of one page. These replacements answer false at once, so a
    // tap on the sheet's buttons shares and stops nothing.
    LiveLocationSheet::hooks.share = [](QWidget*, QSet<qint64>) -> QCoro::Task<bool> { co_return false; };
    LiveLocationSheet::hooks.stopSharing = [](QWidget*, qint64) -> QCoro::Task<bool> { co_return false; };
    auto* page = new VeltoMapPage({}, gallerySources(), host);
    return page;
}

// Takes a page it does not need, so that it can stand in the page list as a step.
void settleMap(QWidget* page) {
    gallery::waitForMapTiles();
    (void)page;
}

// A place shared in a chat, opened on the Map: marked once the tab has moved to it.
QWidget* mapWithSharedPlace(QWidget* host) {
    // Both statics are set before mapPage builds the tab, so the tab can find them from its start.
    // The point holds latitude as x and longitude as y.
    ZavevidMapTab::markFocus = true;
    ZavevidMapTab::focus().setValue(QPointF(51.5055, -0.0754));
    return mapPage(host);
}

void showSharedPlace(QWidget* page) {
    // Under virtual time the wait before the move would not pass by itself, so the clock is pushed
    // on by exactly that wait. Without virtual time current() is null and the loop below simply
    // waits.
    if (VirtualTime* time = VirtualTime::current()) time->advance(ZavevidMapTab::focusAfter);
    // The tab is looked up anew on each round, and a missing tab counts as not ready. The tiles
    // are awaited only after the mark is set, because the move changes which ones are needed.
    gallery::spinUntil([page] {
        const ZavevidMapTab* tab = page->findChild<ZavevidMapTab*>();
        return tab && tab->mark().has_value();
    });
    settleMap(page);
}

QWidget* paceCard(QWidget* host) {
    // The four statics build on one another in this order: the folder holds the file, the
    // preferences read it, and the pace and the folds use the preferences.
    static QTemporaryDir folder;
    static Preferences* prefs = new Preferences(QDir(folder.path()).filePath(QStringLiteral("pace.json")));
    static LiveLocationPace* pace = new LiveLocationPace(prefs);
    static VeltoFolds* folds = new VeltoFolds(*prefs);
    // Set on every build, not only the first, because the folds and the pace outlive the page and
    // could hold another state by then.
    folds->set(liveLocationPaceFold, true);
    pace->choose(std::chrono::seconds(30));
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->addWidget(liveLocationPaceCard(page, *pace, *folds));
    column->addStretch();
    return page;
}

// An empty page under the location sheet: its lengths, or only the length of the friend's share
// when sharing back to see theirs.
void openLengths(QWidget* page, std::optional<qint64> inUse, bool liveOnly) {
    // The values come in as parameters, not captures. A coroutine copies its parameters into its
    // own frame, whereas captures live in the lambda object, which is gone at the end of this
    // statement while the sheet is still open.
    startTask(QStringLiteral("gallery"), [](QWidget* page, std::optional<qint64> inUse, bool liveOnly) -> QCoro::Task<> {
        auto choosing = liveflows::chooseLength(page, inUse, false, liveOnly);
        co_await choosing;
    }(page, inUse, liveOnly));
    // Lets events that are already queued run before the step returns.
    QCoreApplication::processEvents();
}

// The builders make the page and the optional fourth item then works on it. Three map entries
// share mapPage and differ only in that step; "pace-card" has none.
[[maybe_unused]] const bool liveLocationPages = gallery::addPages(
    "live_location",
    {
        {"pace-card", paceCard, 0},
        {"location-sheet", gallery::blankPage, gallery::windowHeight, [](QWidget* page) { openLengths(page, std::nullopt, false); }},
        {"share-back-sheet", gallery::blankPage, gallery::windowHeight, [](QWidget* page) { openLengths(page, 480, true); }},
        {"share-back-tries-dialog", gallery::blankPage, gallery::windowHeight,
         [](QWidget* page) {
             gallery::opening(liveflows::tellShareBack(
                 page, "Your location could not be shared",
                 "Location is turned off on this device. Turn it on, then try again.\n\nIf your device does not support "
                 "locations, you must attempt 3 times to see their location. Tries left: 2 of 3."));
         }},
        {"map-pins", mapPage, gallery::windowHeight, settleMap},
        {"map-shared-location-mark", mapWithSharedPlace, gallery::windowHeight, showSharedPlace},
        {"map-search-list", mapPage, gallery::windowHeight,
         [](QWidget* page) {
             auto* tab = page->findChild<ZavevidMapTab*>();
             // Among the sample names, Ana and Sam contain this letter, Ben and Chloe do not.
             tab->findChild<VeltoSearchField*>()->input()->setText(QStringLiteral("a"));
             QCoreApplication::processEvents();
             // The summary is looked up only after the events of the new text have run, and
             // clicked to open the list. If there is no such button, the page is shown without the
             // list opened.
             if (auto* summary = tab->findChild<QToolButton*>(QStringLiteral("mapSummary"))) summary->click();
             QCoreApplication::processEvents();
             settleMap(page);
         }},
        {"live-sheet", mapPage, gallery::windowHeight,
         [](QWidget* page) {
             auto* tab = page->findChild<ZavevidMapTab*>();
             // Has to come before shownLive() is read, so that the map has settled and its live
             // entries are there.
             settleMap(page);
             // Relies on the member's own entry being the last one and on the list not being
             // empty. It is a copy, so later changes to the tab's list do not touch it.
             const LiveEntry own = tab->shownLive().back();
             startTask(QStringLiteral("gallery"),
                       openLiveSheet(tab, own, QStringLiteral("You"), MapNames{7, QStringLiteral("Sam"), &galleryReads}));
         }},
    });

}  // namespace
