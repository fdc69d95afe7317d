// Stand-ins for the map's outside services: a raster tile server whose "/tiles/{z}/{x}/{y}.png"
// is a square drawn in a colour of its own key (edged, so the tile grid shows), and a geocoder
// whose "/geocoder/search" and "/geocoder/reverse" answer in the "jsonv2" form. The request log
// keeps each path with its headers. Tests set the answers in the store "geocoder":
// {"search": [...]} for every search, {"reverse": {"<lat 5 decimals>,<lon 5 decimals>": {...}}}
// per point; without one a search looks in a small built-in list and a point gets a made-up
// street. Faults (503s) are injected on the routes as usual; "/tiles-served" lists the tiles
// asked for.
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

namespace velto {

namespace {

QByteArray tilePng(const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    // Light, map-like tones, so pins and text drawn over them stay readable.
    const QColor colour = QColor::fromHsv(quint8(hash[0]) * 360 / 256, 40 + quint8(hash[1]) % 40, 225);
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(colour);
    const QRgb edge = colour.darker(125).rgb();
    for (int i = 0; i < 256; ++i) {
        tile.setPixel(i, 0, edge);
        tile.setPixel(0, i, edge);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

Json place(const char* name, double lat, double lon, const char* displayName) {
    return Json{{"place_id", 1}, {"lat", QString::number(lat, 'f', 7).toStdString()},
                {"lon", QString::number(lon, 'f', 7).toStdString()}, {"name", name}, {"display_name", displayName}};
}

const Json& builtInPlaces() {
    static const Json places = Json::array({
        place("Bath Abbey", 51.3814, -2.3590, "Bath Abbey, Abbey Churchyard, Bath, England, United Kingdom"),
        place("Bath Spa", 51.3776, -2.3570, "Bath Spa, Dorchester Street, Bath, England, United Kingdom"),
        place("Royal Crescent", 51.3868, -2.3680, "Royal Crescent, Bath, England, United Kingdom"),
        place("Lisbon", 38.7078, -9.1366, "Lisbon, Portugal"),
        place("Tower Bridge", 51.5055, -0.0754, "Tower Bridge, London, England, United Kingdom"),
    });
    return places;
}

Json madeUpAddress(double lat, double lon) {
    const int number = 1 + int(std::abs(lat * 1000 + lon * 1000)) % 90;
    return Json{{"lat", QString::number(lat, 'f', 7).toStdString()},
                {"lon", QString::number(lon, 'f', 7).toStdString()},
                {"name", ""},
                {"display_name", "Sample place"},
                {"address", {{"house_number", std::to_string(number)}, {"road", "High Street"}, {"city", "Bath"},
                             {"state", "England"}, {"postcode", "BA1 1AA"}, {"country", "United Kingdom"}}}};
}

}  // namespace

void addMapRoutes(TestService& service) {
    service.addRoute("GET", "/tiles/:z/:x/:y", [](ServiceRequest& request) {
        QString y = request.params.value("y");
        if (!y.endsWith(QLatin1String(".png"))) return ServiceResponse::error(404, "no such tile");
        y.chop(4);
        ServiceResponse response;
        response.raw = tilePng(request.params.value("z") + '/' + request.params.value("x") + '/' + y);
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
        return response;
    }, RouteAuth::Open);

    // The tiles asked for so far, in order, for tests that run the service as a program.
    service.addRoute("GET", "/tiles-served", [&service](ServiceRequest&) {
        Json paths = Json::array();
        for (const LoggedRequest& logged : service.requests()) {
            if (logged.path.startsWith(QLatin1String("/tiles/"))) paths.push_back(logged.path.toStdString());
        }
        return ServiceResponse::json(Json{{"tiles", paths}});
    }, RouteAuth::Open);

    service.addRoute("GET", "/geocoder/search", [&service](ServiceRequest& request) {
        const Json& answers = service.store("geocoder");
        if (const Json* set = json::member(answers, "search")) return ServiceResponse::json(*set);
        const QString query = request.query.queryItemValue("q", QUrl::FullyDecoded);
        Json found = Json::array();
        for (const Json& candidate : builtInPlaces()) {
            if (json::text(candidate, "display_name").contains(query, Qt::CaseInsensitive)) found.push_back(candidate);
        }
        return ServiceResponse::json(found);
    }, RouteAuth::Open);

    service.addRoute("GET", "/geocoder/reverse", [&service](ServiceRequest& request) {
        const double lat = request.query.queryItemValue("lat").toDouble();
        const double lon = request.query.queryItemValue("lon").toDouble();
        const QString key = QString::number(lat, 'f', 5) + ',' + QString::number(lon, 'f', 5);
        if (const Json* set = json::member(service.store("geocoder"), "reverse")) {
            if (const Json* answer = json::member(*set, key.toStdString())) return ServiceResponse::json(*answer);
        }
        return ServiceResponse::json(madeUpAddress(lat, lon));
    }, RouteAuth::Open);
}

}  // namespace velto
