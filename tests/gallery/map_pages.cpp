// The map over the test service's tiles: friends' pins with accuracy circles, the map turned
// with its needle, the address sheet of a tapped point, a location line's card with its still
// preview and its dialog with the address, and the spot picker at its start, with a pin and with
// search results.
#include "gallery.h"
#include "gallery_helpers.h"
#include "sample_chats.h"

#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/chat_location_dialog.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "map/src/tile_cache.h"
#include "map/src/ui/place_address.h"
#include "map/src/ui/spot_picker.h"
#include "map/src/ui/velto_map_preview.h"
#include "map/src/ui/velto_map_view.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QLineEdit>
#include <QPainter>

using namespace velto;

namespace {

// The tile server and geocoder of the gallery: the test service's, for the whole run.
TestService& mapService() {
    static TestService* service = [] {
        auto* made = new TestService();
        made->start();
        qputenv("VELTO_TILE_URL", (made->baseUrl() + "/tiles").toUtf8());
        qputenv("VELTO_GEOCODER_URL", (made->baseUrl() + "/geocoder").toUtf8());
        return made;
    }();
    return *service;
}

// The gallery's clock stands still: each look-up moves it past the pacing of the one before.
void passPacing() {
    if (VirtualTime* time = VirtualTime::current()) time->advance(PlaceSearch::pacing);
}

// A friend's round initial, as the friends map draws its people.
class Initial : public QWidget {
public:
    Initial(QString letter, QColor colour, QWidget* parent) : QWidget(parent), letter_(std::move(letter)), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(colour_);
        painter.drawEllipse(box);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(int(box.height() / 2));
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, letter_);
    }

private:
    QString letter_;
    QColor colour_;
};

MapPin friendPin(const QString& id, const QString& name, double latitude, double longitude, std::optional<double> accuracy,
                 QColor colour) {
    MapPin pin;
    pin.id = id;
    pin.name = name;
    pin.latitude = latitude;
    pin.longitude = longitude;
    pin.accuracy = accuracy;
    pin.size = 44;
    pin.onTap = [] {};
    pin.child = [letter = name.left(1), colour](QWidget* parent) { return new Initial(letter, colour, parent); };
    return pin;
}

MapViewSettings friendsMap() {
    mapService();
    MapViewSettings settings;
    settings.pins = {
        friendPin("ann", "Ann Lee", 51.3811, -2.3590, 180, QColor(0xFF5E35B1)),
        friendPin("ben", "Ben Ito", 51.3866, -2.3691, 40, QColor(0xFF00897B)),
        friendPin("cat", "Cat Moss", 51.3772, -2.3571, 12, QColor(0xFFE53935)),
    };
    settings.onRefresh = []() -> QCoro::Task<> { co_return; };
    settings.refreshTooltip = QStringLiteral("Refresh live locations");
    return settings;
}

QWidget* mapWithPins(QWidget* host) { return new VeltoMapView(friendsMap(), host); }

void turnTheMap(QWidget* page) {
    auto* view = static_cast<VeltoMapView*>(page);
    view->controller().rotateTo(35);
    gallery::waitForMapTiles();
}

void tapTheMap(QWidget* page) {
    auto* view = static_cast<VeltoMapView*>(page);
    gallery::waitForMapTiles();
    passPacing();
    view->tap(view->pointAt(QPointF(view->width() * 0.4, view->height() * 0.55)));
    gallery::spinUntil([page] {
        const PlaceAddress* address = page->window()->findChild<PlaceAddress*>();
        return address && address->place();
    });
}

ChatLine locationLine(std::optional<double> accuracy = 60) {
    ChatLine line;
    line.id = QStringLiteral("l1");
    line.fromUserId = 5;
    line.serverId = 4100;
    line.at = Clock::nowUtc().plusMillis(-25 * 60 * 1000);
    ChatLocation spot;
    spot.latitude = 51.3811;
    spot.longitude = -2.3590;
    spot.accuracy = accuracy;
    line.location = spot;
    return line;
}

ChatLine helloLine() {
    ChatLine hello;
    hello.id = QStringLiteral("t1");
    hello.fromUserId = 5;
    hello.serverId = 4000;
    hello.text = QStringLiteral("I’m by the abbey, come find me");
    hello.at = Clock::nowUtc().plusMillis(-26 * 60 * 1000);
    return hello;
}

VeltoChat& chatWithALocation() {
    static VeltoChat* chat = gallery::engineWithAna(QStringLiteral("map-location"), {helloLine(), locationLine()});
    return *chat;
}

// A fix good to two kilometres only: its preview shows the town rather than the street.
VeltoChat& chatWithARoughLocation() {
    static VeltoChat* chat = gallery::engineWithAna(QStringLiteral("map-rough-location"), {helloLine(), locationLine(2000)});
    return *chat;
}

QWidget* locationCardOf(QWidget* host, VeltoChat& chat) {
    mapService();
    // As the app wires it: the zoom follows the fix's accuracy.
    VeltoChatHooks::hooks.mapPreview = [](QWidget* parent, QPointF at, std::optional<double> accuracy) -> QWidget* {
        return new VeltoMapPreview(at, accuracy, VeltoChatHooks::mapZoomFor(accuracy), parent);
    };
    return new ChatLineList(chat, QStringLiteral("u5"), host);
}

QWidget* locationCard(QWidget* host) { return locationCardOf(host, chatWithALocation()); }

QWidget* roughLocationCard(QWidget* host) { return locationCardOf(host, chatWithARoughLocation()); }

void openTheDialog(QWidget* page) {
    gallery::waitForMapTiles();
    passPacing();
    startTask(QStringLiteral("gallery location"), openChatLocation(page, locationLine(), chatWithALocation()));
    gallery::spinUntil([page] {
        const PlaceAddress* address = page->window()->findChild<PlaceAddress*>();
        return address && address->place();
    });
}

QWidget* spotPicker(QWidget* host) {
    mapService();
    return new SpotPickerPage(MapSpot{51.3811, -2.3590, QString()}, host);
}

// Before anything is found: no fix came, so the world with no pin.
QWidget* spotPickerAtStart(QWidget* host) {
    mapService();
    return new SpotPickerPage(std::nullopt, host);
}

void searchBath(QWidget* page) {
    auto* picker = static_cast<SpotPickerPage*>(page);
    picker->searchField()->setText(QStringLiteral("Bath"));
    passPacing();
    picker->search();
    gallery::spinUntil([picker] { return picker->results().has_value(); });
    gallery::waitForMapTiles();
}

[[maybe_unused]] const bool mapPages = gallery::addPages("map", {
    {"pins-and-circles", mapWithPins, gallery::windowHeight, [](QWidget*) { gallery::waitForMapTiles(); }},
    {"turned-with-needle", mapWithPins, gallery::windowHeight, turnTheMap},
    {"address-sheet", mapWithPins, gallery::windowHeight, tapTheMap},
    {"location-card", locationCard, gallery::windowHeight, [](QWidget*) { gallery::waitForMapTiles(); }},
    {"location-card-rough-fix", roughLocationCard, gallery::windowHeight, [](QWidget*) { gallery::waitForMapTiles(); }},
    {"location-dialog", locationCard, gallery::windowHeight, openTheDialog},
    {"spot-picker-start", spotPickerAtStart, gallery::windowHeight, [](QWidget*) { gallery::waitForMapTiles(); }},
    {"spot-picker-pin", spotPicker, gallery::windowHeight, [](QWidget*) { gallery::waitForMapTiles(); }},
    {"spot-picker-results", spotPicker, gallery::windowHeight, searchBath},
});

}  // namespace
