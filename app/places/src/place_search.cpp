/*
 * Asks the geocoder for places by text or for the address at a point, and turns its JSON into
 * FoundPlace values. Both look-ups run the same way: pace() waits for its turn, fetch() makes the
 * request, and a parser for that kind of answer builds the result. The time of the last request is
 * shared between them, while the cache serves addresses alone. Failures along the way are written
 * as a debug line and come out as an empty result, not as an exception.
 */
#include "places/src/place_search.h"

#include "places/src/map_services.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <charconv>
#include <memory>
#include <stdexcept>

namespace velto {

namespace {

// The reverse look-up cache: a place, or none for "no address there".
QHash<QString, std::optional<FoundPlace>>& addresses() {
    // Lives for the whole run and is shared by all look-ups; entries stay until forgetForTests()
    // clears them.
    static QHash<QString, std::optional<FoundPlace>> cache;
    return cache;
}

// The start of the latest geocoder request of either kind; the epoch lets the first go at once.
Timestamp& lastRequest() {
    static Timestamp last = Timestamp::fromMillis(0);
    return last;
}

QCoro::Task<> pace() {
    const qint64 since = Clock::nowUtc().millis() - lastRequest().millis();
    // What is left of the interval: were pacing 1000 ms and the last request 300 ms ago, the wait
    // would be 700 ms. Zero or less means go at once.
    const qint64 wait = std::chrono::milliseconds(PlaceSearch::pacing).count() - since;
    if (wait > 0) {
        auto waiting = delay(std::chrono::milliseconds(wait));
        co_await waiting;
    }
    // Stamped after the wait, so the next interval counts from when this request really goes out.
    lastRequest() = Clock::nowUtc();
}

struct GeocoderAnswer {
    int status = 0;
    QByteArray body;
};

// One GET on a client of its own, which goes with the answer. Throws on a transport failure
// or when no answer came within the time limit.
QCoro::Task<GeocoderAnswer> fetch(QUrl url) {
    QNetworkAccessManager client;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", map_services::geocoderUserAgent());
    request.setRawHeader("Accept-Language", "en");
    // Declared after the client, so it is destroyed first. The client is the reply's parent and
    // would otherwise delete it as well.
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    auto finished = std::make_shared<Completion<>>();
    // The handler holds its own share of the completion, because abort() below emits finished once
    // more after the wait has been given up.
    QObject::connect(reply.get(), &QNetworkReply::finished, [finished] { finished->complete(); });
    bool timedOut = false;
    try {
        auto answered = finished->wait(std::chrono::milliseconds(PlaceSearch::timeLimit));
        co_await answered;
    } catch (const TimeoutException&) {
        timedOut = true;
    }
    if (timedOut) {
        reply->abort();
        throw TimeoutException("the geocoder did not answer in time");
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status means that no response came at all. An HTTP error such as 404 does have one
    // and goes back to the caller to judge.
    if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
    co_return GeocoderAnswer{status.toInt(), reply->readAll()};
}

// A member's value as text: a string as it stands, another value as JSON writes it, an absent
// or null one empty.
QString textForm(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value || value->is_null()) return {};
    if (value->is_string()) return json::toText(*value);
    return QString::fromUtf8(json::dump(*value));
}

std::optional<double> decimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<FoundPlace> foundPlaceOf(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    // Going through text accepts a coordinate written as a JSON string or as a number. A missing
    // one gives empty text, which is no decimal, and the element is skipped.
    const std::optional<double> latitude = decimal(textForm(element, "lat"));
    const std::optional<double> longitude = decimal(textForm(element, "lon"));
    if (!latitude || !longitude) return std::nullopt;
    const QStringList parts = textForm(element, "display_name").split(QStringLiteral(", "));
    FoundPlace place;
    place.name = textForm(element, "name").trimmed();
    if (place.name.isEmpty()) place.name = parts.value(0);
    // The full name usually opens with the place's own name, so leading parts equal to it are left
    // out of the detail: "Riga, Riga, Latvia" gives the name "Riga" and the detail "Latvia".
    qsizetype first = 0;
    while (first < parts.size() && parts[first] == place.name) ++first;
    place.detail = parts.mid(first).join(QStringLiteral(", "));
    place.point = MapPoint(*latitude, *longitude);
    return place;
}

// The order of the keys is the order of preference: the first with text that is not blank wins.
std::optional<QString> pick(const Json& address, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const QString value = textForm(address, key).trimmed();
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

// Builds lines from the most specific to the widest, then makes the first the name and the rest
// the detail. Number 12, road "High Street", city "Leeds" and country "United Kingdom" give "12
// High Street" and "Leeds, United Kingdom". The point is the one asked about, not the one in the
// reply.
FoundPlace postalPlace(const Json& reply, MapPoint point) {
    const Json* addressMember = json::member(reply, "address");
    // A missing or malformed address becomes an empty object, so each pick() below finds nothing
    // and the full name serves at the end.
    const Json address = addressMember && addressMember->is_object() ? *addressMember : Json::object();
    QStringList streetParts;
    if (const auto number = pick(address, {"house_number"})) streetParts.append(*number);
    if (const auto road = pick(address, {"road", "pedestrian", "footway", "path", "cycleway"})) streetParts.append(*road);
    const QString street = streetParts.join(' ');
    const QString title = textForm(reply, "name").trimmed();

    QStringList lines;
    // A place named just like its street line would otherwise show the same text twice.
    if (!title.isEmpty() && title != street) lines.append(title);
    if (!street.isEmpty()) {
        lines.append(street);
    } else if (const auto area = pick(address, {"suburb", "neighbourhood", "quarter"})) {
        lines.append(*area);
    }
    // Each group adds one line at most, so a reply with both a city and a town shows only the
    // city.
    for (const auto& part : {pick(address, {"city", "town", "village", "hamlet", "municipality"}),
                             pick(address, {"state", "province", "region"}), pick(address, {"postcode"}),
                             pick(address, {"country"})}) {
        if (part) lines.append(*part);
    }
    FoundPlace place;
    place.point = point;
    if (lines.isEmpty()) {
        place.name = textForm(reply, "display_name").trimmed();
    } else {
        place.name = lines.takeFirst();
        place.detail = lines.join(QStringLiteral(", "));
    }
    return place;
}

}  // namespace

// Five decimals are about a metre of latitude, so points that close can share a cached address:
// 51.500001 and 51.500004 both become "51.50000".
QString PlaceSearch::pointKey(MapPoint point) {
    return QString::number(point.x(), 'f', 5) + ',' + QString::number(point.y(), 'f', 5);
}

QString PlaceSearch::requestNumber(double value) {
    char buffer[64];
    // Gives the shortest digits that read back as the same value, without an exponent and whatever
    // the locale, so a decimal comma cannot slip into the URL.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // Whole numbers come out without a point, so 5 becomes "5.0"; the words for infinity and
    // not-a-number stay as they are.
    if (!text.contains('.') && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text += QLatin1String(".0");
    return text;
}

QUrl PlaceSearch::searchUrl(const QString& trimmedQuery, std::optional<MapPoint> near) {
    QUrl url(map_services::geocoderUrl() + QStringLiteral("/search"));
    QUrlQuery query;
    // Encoded here in full: the query keeps a typed "+" as it is, and the geocoder would read it
    // as a space.
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(trimmedQuery)));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("limit"), QString::number(wanted));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("0"));
    if (near) {
        const double lat = near->x();
        const double lon = near->y();
        // A box of one degree to each side, longitude before latitude. Latitude 51.5 and longitude
        // 0 give "-1.0,52.5,1.0,50.5". The point itself holds latitude in x and longitude in y.
        query.addQueryItem(QStringLiteral("viewbox"), QStringList{requestNumber(lon - 1), requestNumber(lat + 1),
                                                                  requestNumber(lon + 1), requestNumber(lat - 1)}
                                                          .join(','));
    }
    url.setQuery(query);
    return url;
}

QUrl PlaceSearch::reverseUrl(MapPoint point) {
    QUrl url(map_services::geocoderUrl() + QStringLiteral("/reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lat"), requestNumber(point.x()));
    query.addQueryItem(QStringLiteral("lon"), requestNumber(point.y()));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("zoom"), QStringLiteral("18"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    url.setQuery(query);
    return url;
}

QCoro::Task<std::vector<FoundPlace>> PlaceSearch::search(QString query, std::optional<MapPoint> near) {
    const QString trimmed = query.trimmed();
    // Blank text returns before pace(), so it neither waits nor delays the next request.
    if (trimmed.isEmpty()) co_return {};
    try {
        auto pacing = pace();
        co_await pacing;
        auto fetching = fetch(searchUrl(trimmed, near));
        const GeocoderAnswer answer = co_await fetching;
        if (answer.status != 200) co_return {};
        const std::optional<Json> body = json::parse(answer.body);
        // Caught just below, so that the debug line tells a garbled answer from a search that
        // found nothing.
        if (!body) throw std::runtime_error("the answer is not JSON");
        if (!body->is_array()) co_return {};
        std::vector<FoundPlace> places;
        for (const Json& element : *body) {
            // An element without usable coordinates is left out, and the others keep the
            // geocoder's order.
            if (std::optional<FoundPlace> place = foundPlaceOf(element)) places.push_back(std::move(*place));
        }
        co_return places;
    } catch (...) {
        debugLine(QStringLiteral("place search: ") + errorText(std::current_exception()));
    }
    co_return {};
}

QCoro::Task<std::optional<FoundPlace>> PlaceSearch::addressAt(MapPoint point) {
    const QString key = pointKey(point);
    // Looked up before pace(), so a hit costs no wait. An entry may hold no place, which is still
    // a hit and is not asked again.
    if (const auto cached = addresses().constFind(key); cached != addresses().constEnd()) co_return *cached;
    try {
        auto pacing = pace();
        co_await pacing;
        auto fetching = fetch(reverseUrl(point));
        const GeocoderAnswer answer = co_await fetching;
        // Returns before the insert below, as does an exception, so a failed look-up is tried
        // again the next time.
        if (answer.status != 200) co_return std::nullopt;
        const std::optional<Json> body = json::parse(answer.body);
        const Json* error = body ? json::member(*body, "error") : nullptr;
        std::optional<FoundPlace> place;
        // The geocoder can report "no address here" with status 200 and an "error" member. The
        // place then stays empty and is cached that way.
        if (body && body->is_object() && (!error || error->is_null())) place = postalPlace(*body, point);
        addresses().insert(key, place);
        co_return place;
    } catch (...) {
        debugLine(QStringLiteral("address lookup: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Clears both pieces of shared state, so the next look-up neither finds an old address nor waits
// for an earlier request.
void PlaceSearch::forgetForTests() {
    addresses().clear();
    lastRequest() = Timestamp::fromMillis(0);
}

}  // namespace velto
