#pragma once
// Places found by name and the postal address of a point, through the public geocoder (plain
// GET requests with the "jsonv2" answers, each on a client of its own). Requests of both kinds
// are paced to one a second; reverse answers are cached per point for the life of the process.
// The map's address sheet, the spot picker, the friends map and the find-device page ask here.
#include <QPointF>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

// A point is (latitude, longitude) in degrees: x() the latitude, y() the longitude.
using MapPoint = QPointF;

struct FoundPlace {
    QString name;    // the place's name, or the first part of its address
    QString detail;  // the rest of the address, joined with ", "; may be empty
    MapPoint point;

    bool operator==(const FoundPlace&) const = default;
};

class PlaceSearch {
public:
    static constexpr int wanted = 6;
    static constexpr std::chrono::seconds pacing{1};
    static constexpr std::chrono::seconds timeLimit{12};

    // The service's places for the query, in its order; empty on any failure.
    static QCoro::Task<std::vector<FoundPlace>> search(QString query, std::optional<MapPoint> near = std::nullopt);
    // The postal address at the point (with the asked point), or none; never fails.
    static QCoro::Task<std::optional<FoundPlace>> addressAt(MapPoint point);

    // "51.50000,-0.12000": points that agree to 5 decimals share a cache entry.
    static QString pointKey(MapPoint point);
    // The shortest decimal that reads back the same, whole numbers with one decimal ("51.0").
    static QString requestNumber(double value);

    static QUrl searchUrl(const QString& trimmedQuery, std::optional<MapPoint> near);
    static QUrl reverseUrl(MapPoint point);

    // Empties the cache and the pacing, so each test starts as a fresh process would.
    static void forgetForTests();
};

}  // namespace velto
