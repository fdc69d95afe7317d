#pragma once
// The Map tab: friends' live locations, the member's own live shares and the posts with a
// place, as pins on one map, with the overlay that searches them (and places by name), filters
// them, switches their labels and lists them with a switch per pin. While in sight it keeps
// the friends' locations fresh (every 20 s) and lets its age labels advance (every 5 s); the
// map's refresh button asks every location at once and says how that went. A live pin opens
// the live sheet (live_location_sheet.h).
#include "broadcast/src/map/friends_map_data.h"
#include "map/src/map_pin.h"
#include "places/src/place_search.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class Broadcasts;
class MapController;
class Preferences;
class TextController;
class VeltoChat;
class VeltoMapView;
class VeltoSearchField;

// What the tab reads; app() gives the app's services.
struct FriendsMapSources {
    VeltoChat* chat = nullptr;
    Broadcasts* posts = nullptr;  // none: no posts on the map
    const FriendsMapReads* reads = nullptr;  // none: nobody signed in, no names, never in sight of a friend
    Preferences* prefs = nullptr;

    static FriendsMapSources app();
};

class ZavevidMapTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString showSpeedKey = QStringLiteral("velto_broadcast.map.show_speed");
    static inline const QString showStaleKey = QStringLiteral("velto_broadcast.map.show_stale");
    static constexpr std::chrono::seconds sightEvery{5};
    static constexpr std::chrono::seconds freshEvery{20};
    static constexpr std::chrono::milliseconds focusAfter{400};

    struct Hooks {
        // The direct links' refresh of the live locations they carry.
        std::function<void()> liveLinkRefresh;
        VELTO_HOOK_FIELDS(liveLinkRefresh)
    };
    static inline Hooks hooks;

    // A point to move to, set by whoever opens the Map tab; `markFocus` marks it too.
    static ValueNotifier<std::optional<QPointF>>& focus();
    static inline bool markFocus = false;

    explicit ZavevidMapTab(FriendsMapSources sources, QWidget* parent = nullptr);
    explicit ZavevidMapTab(QWidget* parent = nullptr);
    ~ZavevidMapTab() override;

    VeltoMapView* map() const { return map_; }
    // What the tab shows now, as the last redraw derived it.
    const std::vector<LiveEntry>& shownLive() const { return shownLive_; }
    const QList<Broadcast>& shownPosts() const { return shownPosts_; }
    const std::optional<FoundPlace>& mark() const { return mark_; }
    bool hidden(const QString& pinId) const { return hidden_.contains(pinId); }

    // The map's refresh button.
    QCoro::Task<> refresh();
    bool inSight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MapNames names() const;
    void laterRedraw();
    void redraw();
    std::vector<MapPin> pins(const MapNames& n, Timestamp now);
    QWidget* buildOverlayBody(QWidget* parent, const std::vector<LiveEntry>& allLive, const QList<Broadcast>& allPosts);
    QWidget* filterChips(QWidget* body);
    QWidget* labelSwitches(QWidget* body);
    QWidget* summaryCard(QWidget* body, const std::vector<LiveEntry>& allLive, const QList<Broadcast>& allPosts, bool searched);
    QWidget* resultList(QWidget* parent);
    void placeOverlay();
    bool noteSight();
    QCoro::Task<> freshen();
    void follow();
    void searchPlaces();
    void goToPlace(const FoundPlace& place);
    // The address sheet's "New post here" button for `point`, and for the found place's pin its
    // "Remove this mark".
    QWidget* newPostHere(QWidget* sheet, MapPoint point, std::optional<QString> placeName);
    QWidget* removeMark(QWidget* sheet);
    void moveTo(QPointF point, double zoom);
    void setSwitch(bool& value, const QString& key, bool on);

    FriendsMapSources sources_;
    MapController* controller_ = nullptr;
    VeltoMapView* map_ = nullptr;
    QWidget* overlay_ = nullptr;
    VeltoSearchField* searchField_ = nullptr;
    TextController* searchText_ = nullptr;
    QWidget* overlayBody_ = nullptr;
    bool redrawQueued_ = false;
    bool freshened_ = false;

    bool showSpeed_ = true;
    bool showStale_ = true;
    MapShow show_ = MapShow::all;
    bool listOpen_ = false;
    QSet<QString> hidden_;
    std::optional<std::vector<FoundPlace>> places_;
    bool searching_ = false;
    QString searchedFor_;
    std::optional<FoundPlace> mark_;

    std::vector<LiveEntry> allLive_;
    std::vector<LiveEntry> shownLive_;
    QList<Broadcast> shownPosts_;
    Timer sight_;
    Timer fresh_;
    Timer focusing_;
};

}  // namespace velto
