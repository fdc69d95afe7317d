/*
 * Shows posts and live locations as pins on one map, under an overlay for searching, filtering and
 * listing them. The fields are the single source of what is shown: an input changes a field and
 * asks for a redraw, which derives the shown lists anew, gives the map new settings and puts a
 * newly built body into the overlay. Place searches, refreshes and opened pages run as tasks owned
 * by the tab. Two periodic timers run beside this, one reporting which friends' locations are in
 * sight and one asking for newer ones.
 */
#include "broadcast/src/map/zavevid_map_tab.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/app_in_front.h"
#include "broadcast/src/map/live_location_sheet.h"
#include "broadcast/src/map/map_overlay.h"
#include "broadcast/src/map/map_pins.h"
#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_view_page.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "map/src/map_controller.h"
#include "map/src/ui/map_colours.h"
#include "map/src/ui/place_address.h"
#include "map/src/ui/velto_map_view.h"
#include "platform/src/preferences.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/velto_icons.h"
#include "words/src/speed_words.h"
#include "zavevid/src/velto_zavevid.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

using namespace friendsmap;

namespace {

constexpr int kEdge = 12;
constexpr int kRightClear = 72;
constexpr int kOverlayMaxWidth = 420;
constexpr double kMapZoom = 13;
constexpr double kFocusZoom = 16;
constexpr double kPlaceZoom = 14;
constexpr int kActionHeight = 44;

}  // namespace

// The app's account, profile, friends and presence.
class AppMapReads final : public FriendsMapReads {
public:
    // 0 stands for nobody signed in, the same value names(), noteSight() and refresh() use when
    // there are no reads.
    qint64 me() const override {
        const auto& account = VeltoAccount::instance().account();
        return account ? account->userId : qint64(0);
    }
    QString myName() const override { return VeltoProfile::instance().displayName(); }
    QString label(qint64 userId) const override { return VeltoZavevid::instance().labelOf(userId); }
    std::optional<QString> pin(qint64 userId) const override { return VeltoZavevid::instance().pinOf(userId); }
    bool hidesFrom(qint64 userId) const override { return AppearOffline::instance().hidesFrom(userId); }
    std::optional<bool> inFront() const override { return AppInFront::now(); }
};

FriendsMapSources FriendsMapSources::app() {
    // Static because the sources carry only a pointer to it, and tabs and the names they hand out
    // go on using that pointer after this call has returned.
    static const AppMapReads reads;
    FriendsMapSources sources;
    sources.chat = &VeltoChat::instance();
    sources.posts = &Broadcasts::instance();
    sources.reads = &reads;
    sources.prefs = &Preferences::instance();
    return sources;
}

ValueNotifier<std::optional<QPointF>>& ZavevidMapTab::focus() {
    // Allocated once and not deleted, so that it stays valid for tabs still being torn down while
    // the program's other statics are destroyed. All tabs share it.
    static auto* notifier = new ValueNotifier<std::optional<QPointF>>();
    return *notifier;
}

ZavevidMapTab::ZavevidMapTab(QWidget* parent) : ZavevidMapTab(FriendsMapSources::app(), parent) {}

// The map is created before the overlay, so that the overlay, a later sibling, lies on top of it.
// The closing redraw() needs both, as well as the search text and the stored switches, so it comes
// after they are set up.
ZavevidMapTab::ZavevidMapTab(FriendsMapSources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), controller_(new MapController(this)),
      searchText_(new TextController({}, this)) {
    setAccessibleName(QStringLiteral("Map"));
    if (sources_.prefs) {
        // A switch that was never stored counts as on, as it does when there are no preferences at
        // all.
        showSpeed_ = sources_.prefs->getBool(showSpeedKey).value_or(true);
        showStale_ = sources_.prefs->getBool(showStaleKey).value_or(true);
    }
    MapViewSettings settings;
    settings.zoom = kMapZoom;
    settings.controller = controller_;
    map_ = new VeltoMapView(settings, this);

    overlay_ = new QWidget(this);
    QVBoxLayout* column = flushColumn(overlay_, Theme::of(this).metrics.spacing.s);
    QFrame* searchCard = overlayCard(overlay_, 0.96, 24);
    auto* searchLine = new QVBoxLayout(searchCard);
    searchLine->setContentsMargins(0, 0, 0, 0);
    searchField_ = new VeltoSearchField(searchText_, QStringLiteral("Search"), searchCard);
    searchField_->setObjectName(QStringLiteral("friendsMapSearch"));
    searchLine->addWidget(searchField_);
    column->addWidget(searchCard);
    // An empty placeholder for the first redraw() to replace. The search card stays outside the
    // replaced part, so that the redraw after a keystroke leaves the field, its focus and its
    // cursor alone.
    overlayBody_ = new QWidget(overlay_);
    column->addWidget(overlayBody_);

    connect(searchText_, &TextController::changed, this, &ZavevidMapTab::laterRedraw);
    // Only this button drops the mark together with the found places. Editing the text merely
    // queues a redraw, so a mark outlives a search that is deleted by hand.
    connect(searchField_->clearButton(), &QToolButton::clicked, this, [this] {
        mark_.reset();
        places_.reset();
        laterRedraw();
    });
    // Enter looks for places only if the last redraw left no post or live location to show. Pins
    // switched off in the list still count as shown here, because hidden_ does not shorten these
    // two lists.
    connect(searchField_->input(), &QLineEdit::returnPressed, this, [this] {
        if (shownLive_.empty() && shownPosts_.isEmpty()) searchPlaces();
    });
    if (sources_.chat) connect(sources_.chat, &VeltoChat::changed, this, &ZavevidMapTab::laterRedraw);
    connect(&Broadcasts::news(), &Listenable::changed, this, &ZavevidMapTab::laterRedraw);
    connect(&focus(), &Listenable::changed, this, &ZavevidMapTab::follow);

    // Runs while the tab is hidden too: that tick is what withdraws the friends' locations from
    // the shown ones, since hiding the tab has no handler of its own. The redraw is left out when
    // nobody sees it or when the last-update labels are off.
    sight_ = Timer::periodic(
        sightEvery,
        [this] {
            noteSight();
            if (isVisible() && showStale_) redraw();
        },
        this);
    fresh_ = Timer::periodic(freshEvery, [this] { startOwnedTask(this, QStringLiteral("friends map"), [this] { return freshen(); }); }, this);
    redraw();
    // A point set before this tab existed sends it no signal, so it is picked up here.
    follow();
}

ZavevidMapTab::~ZavevidMapTab() {
    // The shown set is reported under this tab's address, so an empty set has to replace it before
    // the address becomes invalid.
    if (sources_.chat) sources_.chat->liveLocations().showing(this, {});
}

MapNames ZavevidMapTab::names() const {
    const FriendsMapReads* reads = sources_.reads;
    return MapNames{reads ? reads->me() : 0, reads ? reads->myName() : QString(), reads};
}

void ZavevidMapTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The live locations count as shown from the moment the map is, so that a live link of the
    // chat left for it goes on instead of ending before the map's next look.
    noteSight();
    if (freshened_) return;
    // Set before the work is queued, so that only the first show asks at once. Later shows leave
    // it to the periodic timer.
    freshened_ = true;
    // After the first frame.
    QMetaObject::invokeMethod(this, [this] { startOwnedTask(this, QStringLiteral("friends map"), [this] { return freshen(); }); },
                              Qt::QueuedConnection);
}

void ZavevidMapTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    map_->setGeometry(rect());
    placeOverlay();
}

void ZavevidMapTab::placeOverlay() {
    // The overlay starts kEdge from the left and leaves kRightClear free on the right. A tab 400
    // wide gives 400 - 12 - 72 = 316, one 600 wide would give 516 and is held at 420, and one 80
    // wide would give -4 and ends at 0.
    const int width = std::max(0, std::min(kOverlayMaxWidth, this->width() - kEdge - kRightClear));
    QLayout* column = overlay_->layout();
    // Applies pending layout changes first; otherwise the height could still be that of the body
    // redraw() has just taken out.
    column->activate();
    const int height = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
    overlay_->setGeometry(kEdge, kEdge, width, std::min(height, std::max(0, this->height() - kEdge)));
    overlay_->raise();
}

// Joins the requests of one turn of the event loop into one redraw: ten chat changes in a row
// queue a single call. It also lets the calling signal handler finish before the widgets it came
// from are replaced.
void ZavevidMapTab::laterRedraw() {
    if (redrawQueued_) return;
    redrawQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
}

void ZavevidMapTab::redraw() {
    // Cleared first, so that a change arriving while the redraw runs queues another one instead of
    // being lost.
    redrawQueued_ = false;
    const MapNames n = names();
    const Timestamp now = Clock::nowUtc();
    allLive_ = sources_.chat ? liveEntries(sources_.chat->conversations(), n.me, now) : std::vector<LiveEntry>{};
    const QList<Broadcast> allPosts = sources_.posts ? placedPosts(sources_.posts->feed(), sources_.posts->saved()) : QList<Broadcast>{};
    const QStringList words = searchWordsOf(searchText_->text());
    // Both lists start empty, so the kind that the filter excludes stays empty. Pins, counts and
    // result list all read these lists and need no check of show_ for it.
    shownLive_.clear();
    shownPosts_.clear();
    if (show_ != MapShow::broadcasts)
        for (const LiveEntry& entry : allLive_)
            if (matches(words, haystackOf(entry, n))) shownLive_.push_back(entry);
    if (show_ != MapShow::live)
        for (const Broadcast& post : allPosts)
            if (matches(words, haystackOf(post, n))) shownPosts_.append(post);

    MapViewSettings settings;
    // pins() reads shownLive_ and shownPosts_, so the settings can only be filled after the
    // filtering above.
    settings.pins = pins(n, now);
    settings.zoom = kMapZoom;
    settings.showMe = true;
    settings.refit = true;
    settings.controller = controller_;
    settings.lookUp = false;
    settings.refreshTooltip = QStringLiteral("Refresh live locations");
    settings.onRefresh = guardedWork(this, [this] { return refresh(); });
    // A tap on a bare spot of the map has no place name to pass on, unlike the found place's pin,
    // which hands over its own.
    settings.tapActions = [this](QWidget* sheet, MapPoint point) {
        return std::vector<QWidget*>{newPostHere(sheet, point, std::nullopt)};
    };
    map_->rebuild(std::move(settings));

    QWidget* body = buildOverlayBody(overlay_, allLive_, allPosts);
    // The new body takes the old one's slot in the column. The old one goes by deleteLater()
    // because redraw() may be running inside a signal of one of its own widgets, such as a toggle.
    // A child added to a visible parent stays hidden until show(), and the overlay is placed last
    // because its height depends on the new body.
    overlay_->layout()->replaceWidget(overlayBody_, body);
    overlayBody_->deleteLater();
    overlayBody_ = body;
    body->show();
    placeOverlay();
}

// The pins of the shown posts and live locations the member did not switch off, and the found place's.
std::vector<MapPin> ZavevidMapTab::pins(const MapNames& n, Timestamp now) {
    std::vector<MapPin> pins;
    const PinLabels labels{showSpeed_, showStale_};
    for (const Broadcast& post : shownPosts_) {
        // Switched-off pins are skipped only here. They stay in shownPosts_, so that the result
        // list still has a row to switch them on again.
        if (hidden_.contains(postPinId(post.id))) continue;
        const bool unseen = sources_.posts && sources_.posts->unseen(post);
        const QString name = n.nameOf(post.userId);
        MapPin pin = postPin(post, name, unseen, this, sources_.posts ? viewablesOf(post, *sources_.posts) : QList<ViewableMedia>());
        // Post and name are captured as copies: a redraw can refill shownPosts_ between the
        // drawing of the pin and the tap, or while the page is open.
        pin.onTap = guardedCallback(this, [this, post, name] {
            startOwnedTask(this, QStringLiteral("post page"), [this, post, name]() -> QCoro::Task<> {
                auto opening = guarded(this, BroadcastViewPage::open(this, post, name));
                co_await opening;
                // What the page changed (a reaction, a reply, a deletion) shows on the map too.
                if (sources_.posts) startTask(QStringLiteral("posts refresh"), sources_.posts->refresh());
            });
        });
        pins.push_back(std::move(pin));
    }
    for (const LiveEntry& entry : shownLive_) {
        if (hidden_.contains(entry.pinId())) continue;
        const QString name = n.nameOf(entry.userId);
        MapPin pin = livePin(entry, name, labels, now);
        pin.onTap = guardedCallback(this, [this, entry, name, n] {
            startOwnedTask(this, QStringLiteral("live sheet"), [this, entry, name, n] { return openLiveSheet(this, entry, name, n); });
        });
        pins.push_back(std::move(pin));
    }
    // The mark passes by the filter, the search words and hidden_; it stays until it is removed,
    // replaced or cleared with the search field.
    if (mark_) {
        MapPin pin = markPin(*mark_);
        pin.onTap = guardedCallback(this, [this, place = *mark_] {
            // A name of blanks only counts as none, so the composer gets no empty place. Any other
            // name is passed on untrimmed.
            const std::optional<QString> placeName = place.name.trimmed().isEmpty() ? std::nullopt
                                                                                    : std::optional<QString>(place.name);
            startOwnedTask(this, QStringLiteral("map address"), [this, place, placeName]() -> QCoro::Task<> {
                auto showing = guarded(this, showPlaceAddress(this, place.point, [this, place, placeName](QWidget* sheet) {
                    return std::vector<QWidget*>{newPostHere(sheet, place.point, placeName), removeMark(sheet)};
                }));
                co_await showing;
            });
        });
        pins.push_back(std::move(pin));
    }
    return pins;
}

QWidget* ZavevidMapTab::buildOverlayBody(QWidget* parent, const std::vector<LiveEntry>& allLive, const QList<Broadcast>& allPosts) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.s);
    const QString text = searchText_->text().trimmed();
    if (!text.isEmpty()) {
        // Results are handed over only while the field holds the text they were found for. After a
        // search for "bern", typing "berne" hides them, and going back to "bern" shows them again,
        // because typing does not reset places_.
        const PlaceSearchShown shown{text, searching_, searchedFor_ == text && places_ ? &*places_ : nullptr};
        column->addWidget(placeSearchPanel(body, shown, [this] { searchPlaces(); }, [this](const FoundPlace& place) { goToPlace(place); }));
    }
    column->addWidget(filterChips(body));
    column->addWidget(labelSwitches(body));
    column->addWidget(summaryCard(body, allLive, allPosts, !text.isEmpty()));
    return body;
}

// All, Posts and Live, in one row that scrolls sideways when the overlay is too narrow for every chip.
QWidget* ZavevidMapTab::filterChips(QWidget* body) {
    const Theme& theme = Theme::of(body);
    auto* chips = new QWidget(body);
    QHBoxLayout* chipRow = flushRow(chips, theme.metrics.spacing.s);
    const std::pair<MapShow, std::pair<QString, QString>> filters[] = {
        {MapShow::all, {QStringLiteral("All"), QStringLiteral("layers")}},
        {MapShow::broadcasts, {QStringLiteral("Posts"), QStringLiteral("campaign")}},
        {MapShow::live, {QStringLiteral("Live"), QStringLiteral("share_location")}}};
    for (const auto& [value, look] : filters) {
        auto* chip = new Chip(look.first, true, chips);
        chip->setLeading(VeltoIcons::glyph(look.second), VeltoIcons::font(18));
        chip->setSelected(show_ == value);
        // Kept whole: a row too narrow for every chip scrolls instead of cutting the last.
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(chip, &Chip::tapped, this, [this, value] {
            show_ = value;
            laterRedraw();
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    // With both scroll bars off the area has to be exactly as high as the chips, hence the fixed
    // height taken from their size hint below.
    auto* chipScroll = new QScrollArea(body);
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setAutoFillBackground(false);
    chipScroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns background filling on for the widget it is given, so this has
    // to come after it. Otherwise the chip row would cover the map with a solid strip.
    chips->setAutoFillBackground(false);
    chipScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    chipScroll->setFixedHeight(chips->sizeHint().height());
    return chipScroll;
}

// The switches of the pins' labels: speed and last update.
QWidget* ZavevidMapTab::labelSwitches(QWidget* body) {
    const Theme& theme = Theme::of(body);
    QFrame* switches = overlayCard(body, 0.95, 12);
    auto* switchRow = new QHBoxLayout(switches);
    switchRow->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m, theme.metrics.spacing.xs);
    switchRow->setSpacing(theme.metrics.spacing.m);
    // The pointers lead to fields of the tab, which is also the context of the connections below,
    // so a toggle's handler cannot run after the field is gone. The field's address also picks the
    // preference key.
    const std::pair<QString, bool*> labels[] = {{QStringLiteral("Speed"), &showSpeed_}, {QStringLiteral("Last update"), &showStale_}};
    for (const auto& [label, value] : labels) {
        switchRow->addWidget(smallText(label, switches));
        auto* toggle = new ToggleSwitch(*value, switches);
        toggle->setAccessibleName(label);
        const QString key = value == &showSpeed_ ? showSpeedKey : showStaleKey;
        connect(toggle, &ToggleSwitch::toggled, this, [this, value, key](bool on) { setSwitch(*value, key, on); });
        switchRow->addWidget(toggle);
    }
    switchRow->addStretch();
    return switches;
}

// How many of the pins are shown, as a row that opens the list of them.
QWidget* ZavevidMapTab::summaryCard(QWidget* body, const std::vector<LiveEntry>& allLive, const QList<Broadcast>& allPosts, bool searched) {
    const Theme& theme = Theme::of(body);
    QFrame* list = overlayCard(body, 0.95, 12);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    listColumn->setSpacing(0);
    // matched ignores both the mark and the switched-off pins, while drawn respects them. With 3
    // live locations and 4 posts shown, 2 of them switched off and a mark set, matched is 7 and
    // drawn is 1 + 7 - 2 = 6. A mark alone therefore leaves the row disabled, as the list would
    // have nothing to show.
    const int matched = int(shownLive_.size()) + int(shownPosts_.size());
    int drawn = mark_ ? 1 : 0;
    for (const LiveEntry& entry : shownLive_) drawn += !hidden_.contains(entry.pinId());
    for (const Broadcast& post : shownPosts_) drawn += !hidden_.contains(postPinId(post.id));
    const QString words = summary(int(allLive.size()), int(allPosts.size()), int(shownLive_.size()), int(shownPosts_.size()),
                                  searched || show_ != MapShow::all, drawn);
    auto* summaryRow = new QToolButton(list);
    summaryRow->setObjectName(QStringLiteral("mapSummary"));
    summaryRow->setText(words);
    summaryRow->setAccessibleName(words);
    summaryRow->setAutoRaise(true);
    summaryRow->setToolButtonStyle(matched > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    // Puts the arrow icon behind the text instead of in front of it.
    summaryRow->setLayoutDirection(Qt::RightToLeft);
    summaryRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    theme.text.bodySmall.withColour(theme.scheme.onSurface).applyTo(summaryRow);
    summaryRow->setEnabled(matched > 0);
    if (matched > 0) {
        summaryRow->setIcon(QIcon(VeltoIcons::pixmap(listOpen_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                                     theme.scheme.onSurface)));
        summaryRow->setCursor(Qt::PointingHandCursor);
        connect(summaryRow, &QToolButton::clicked, this, [this] {
            listOpen_ = !listOpen_;
            laterRedraw();
        });
    }
    listColumn->addWidget(summaryRow);
    // listOpen_ is kept while nothing matches, so an open list comes back by itself once a search
    // finds something again.
    if (listOpen_ && matched > 0) listColumn->addWidget(resultList(list));
    return list;
}

QWidget* ZavevidMapTab::resultList(QWidget* parent) {
    auto* list = new MapResultList(shownLive_, shownPosts_, hidden_, names(), parent);
    // Pins are remembered by id and not by row, so one stays switched off through redraws and
    // searches, and also if its post or location disappears for a while and returns.
    connect(list, &MapResultList::pinsHidden, this, [this](const QStringList& ids, bool hide) {
        for (const QString& id : ids) {
            if (hide) hidden_.insert(id);
            else hidden_.remove(id);
        }
        laterRedraw();
    });
    connect(list, &MapResultList::showAsked, this, [this](const QString& id, QPointF point) {
        // Switched on before the move, or the map would go to a spot without a pin. The redraw is
        // queued because the list sending this signal is itself part of the body being replaced.
        hidden_.remove(id);
        laterRedraw();
        moveTo(point, kFocusZoom);
    });
    return list;
}

void ZavevidMapTab::setSwitch(bool& value, const QString& key, bool on) {
    value = on;
    // The key belongs to the handler of the toggle whose body is replaced here. It is still valid
    // for setBool() only because redraw() deletes the old body later and not at once.
    redraw();
    if (sources_.prefs) sources_.prefs->setBool(key, on);
}

bool ZavevidMapTab::inSight() const {
    const std::optional<bool> front = sources_.reads ? sources_.reads->inFront() : std::nullopt;
    // Only a definite false counts as being in the background. If the state is unknown, or there
    // are no reads, visibility alone decides.
    return isVisible() && front != false;
}

// Refills allLive_ as well, which freshen() and refresh() rely on right after the call. The
// member's own shares are left out of the reported keys, and out of sight the set is empty, which
// withdraws what was reported before. The result is false without a chat too, so callers that go
// on may use sources_.chat unchecked.
bool ZavevidMapTab::noteSight() {
    if (!sources_.chat) return false;
    const qint64 me = sources_.reads ? sources_.reads->me() : 0;
    allLive_ = liveEntries(sources_.chat->conversations(), me, Clock::nowUtc());
    const bool sight = inSight();
    QSet<QString> keys;
    if (sight)
        for (const LiveEntry& entry : allLive_)
            if (entry.userId != me) keys.insert(entry.key);
    sources_.chat->liveLocations().showing(this, keys);
    return sight;
}

QCoro::Task<> ZavevidMapTab::freshen() {
    if (!noteSight()) co_return;
    // A copy, because each co_await lets other events run, and a redraw or a sight tick among them
    // refills allLive_ in the middle of the loop.
    const std::vector<LiveEntry> entries = allLive_;
    for (const LiveEntry& entry : entries) {
        auto asking = guarded(this, sources_.chat->voiceAndLocations().freshLocation(entry.key, entry.line));
        co_await asking;
    }
}

QCoro::Task<> ZavevidMapTab::refresh() {
    if (!noteSight()) co_return;
    const qint64 me = sources_.reads ? sources_.reads->me() : 0;
    const MapNames n = names();
    // Shared with the error callbacks, which may still run after this coroutine has ended and its
    // locals are gone.
    auto failed = std::make_shared<int>(0);
    int asked = 0;
    QStringList hiddenFrom;
    std::vector<QCoro::Task<std::optional<ChatLocation>>> asking;
    for (const LiveEntry& entry : allLive_) {
        // A friend the member hides from is not asked, only named in the banner. The member's own
        // shares are asked in any case.
        if (entry.userId != me && sources_.reads && sources_.reads->hidesFrom(entry.userId)) {
            hiddenFrom.append(n.nameOf(entry.userId));
            continue;
        }
        ++asked;
        asking.push_back(sources_.chat->voiceAndLocations().freshLocation(entry.key, entry.line, [failed](std::exception_ptr) { ++*failed; }));
    }
    // QCoro tasks start when they are created, so the requests already run side by side, and this
    // loop only waits for them. The banner comes after it because failed is not final before.
    for (auto& task : asking) {
        auto waiting = guarded(this, std::move(task));
        co_await waiting;
    }
    if (hooks.liveLinkRefresh) hooks.liveLinkRefresh();
    NotificationBar::show(this, refreshBanner(asked, *failed, hiddenFrom));
}

void ZavevidMapTab::follow() {
    const std::optional<QPointF> point = focus().value();
    if (!point) return;
    const bool marking = markFocus;
    // Taken and cleared at once, so that the wish to mark holds for one point only. Whoever sets a
    // point has to set markFocus before it, since the change of the point is what calls this.
    markFocus = false;
    focusing_ = Timer::singleShot(
        focusAfter,
        [this, point, marking] {
            // Another point may have been set during the delay, or another tab may have taken this
            // one; then there is nothing left to do here. Emptying the value keeps a tab built
            // later from jumping to the same point again.
            if (focus().value() != point) return;
            focus().setValue(std::nullopt);
            if (marking) {
                mark_ = FoundPlace{QStringLiteral("Shared location"), QString(), *point};
                redraw();
            }
            moveTo(*point, kFocusZoom);
        },
        this);
}

void ZavevidMapTab::searchPlaces() {
    const QString text = searchText_->text().trimmed();
    // One search at a time: a request made while another is running is dropped and not queued.
    if (text.isEmpty() || searching_) return;
    searchField_->input()->clearFocus();
    std::optional<MapPoint> near;
    // The middle of the map as it is now goes along with the search. Without a camera the search
    // runs without a position.
    if (const std::optional<MapCamera> camera = controller_->camera()) near = camera->center;
    searching_ = true;
    // Set before the redraw, so that the panel shows the running search and not the previous
    // results.
    searchedFor_ = text;
    places_.reset();
    redraw();
    startOwnedTask(this, QStringLiteral("friends map places"), [this, text, near]() -> QCoro::Task<> {
        auto finding = guarded(this, PlaceSearch::search(text, near));
        std::vector<FoundPlace> found = co_await finding;
        searching_ = false;
        places_ = std::move(found);
        redraw();
        if (places_->size() == 1) goToPlace(places_->front());
    });
}

void ZavevidMapTab::goToPlace(const FoundPlace& place) {
    mark_ = place;
    places_.reset();
    redraw();
    moveTo(place.point, kPlaceZoom);
}

QWidget* ZavevidMapTab::newPostHere(QWidget* sheet, MapPoint point, std::optional<QString> placeName) {
    auto* button = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("New post here"), QStringLiteral("campaign"), sheet);
    button->setMinimumHeight(kActionHeight);
    // A map point holds the latitude in x and the longitude in y: (46.9, 7.4) becomes latitude
    // 46.9 and longitude 7.4. Swapping them would put the post somewhere else without any error.
    const BroadcastPlace place{.latitude = point.x(), .longitude = point.y(), .place = std::move(placeName), .locationKm = 10};
    // The QPointer turns null if the sheet is destroyed first, so closing is skipped then. The
    // composer opens on the tab because the sheet is on its way out.
    connect(button, &QPushButton::clicked, this, [this, sheet = QPointer<QWidget>(sheet), place] {
        if (sheet) Navigator::close(sheet);
        startOwnedTask(this, QStringLiteral("post composer"), [this, place] {
            BroadcastComposeSheet input{.place = place};
            return sources_.posts ? showBroadcastComposer(this, std::move(input), *sources_.posts)
                                  : showBroadcastComposer(this, std::move(input));
        });
    });
    return button;
}

QWidget* ZavevidMapTab::removeMark(QWidget* sheet) {
    const Theme& theme = Theme::of(sheet);
    auto* button = new QToolButton(sheet);
    button->setText(QStringLiteral("Remove this mark"));
    button->setAccessibleName(button->text());
    button->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("location_off"), 20, theme.scheme.error)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(kActionHeight);
    theme.text.labelLarge.withColour(theme.scheme.error).applyTo(button);
    connect(button, &QToolButton::clicked, this, [this, sheet = QPointer<QWidget>(sheet)] {
        if (sheet) Navigator::close(sheet);
        mark_.reset();
        laterRedraw();
    });
    return button;
}

void ZavevidMapTab::moveTo(QPointF point, double zoom) { controller_->moveTo(point, zoom); }

}  // namespace velto
