#include "device/src/contact_geography.h"

#include <QHash>
#include <algorithm>

namespace velto {

namespace {

const QString unknownName = QStringLiteral("Unknown");

// Keys kept in the order they were first added, each with what was filed under it.
template <typename Value>
class FirstAddedMap {
public:
    Value& at(const QString& key) {
        auto found = index_.constFind(key);
        if (found != index_.constEnd()) return items_[*found].second;
        index_.insert(key, items_.size());
        items_.append({key, Value()});
        return items_.last().second;
    }
    const QList<std::pair<QString, Value>>& items() const { return items_; }

private:
    QHash<QString, qsizetype> index_;
    QList<std::pair<QString, Value>> items_;
};

using Cities = FirstAddedMap<QList<ContactEntry>>;
using Regions = FirstAddedMap<Cities>;

// "Unknown" last; else the larger count first; else the lower-cased names.
template <typename Tally>
void sortByCountThenName(QList<Tally>& tallies) {
    std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) {
        const bool aUnknown = a.name == unknownName;
        const bool bUnknown = b.name == unknownName;
        if (aUnknown != bUnknown) return bUnknown;
        if (a.count != b.count) return a.count > b.count;
        return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive) < 0;
    });
}

void sortByName(QList<ContactEntry>& contacts) {
    std::stable_sort(contacts.begin(), contacts.end(), [](const ContactEntry& a, const ContactEntry& b) {
        return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive) < 0;
    });
}

}  // namespace

GeoPlace ContactGeography::placeFor(const ContactEntry& entry) {
    for (const QString& number : entry.numbers)
        if (GeoPlace place = AreaCodeGeography::lookup(number); !place.isUnknown()) return place;
    if (entry.info) {
        for (const PostalAddress& address : entry.info->addresses) {
            if (address.country.isEmpty() && address.region.isEmpty() && address.city.isEmpty()) continue;
            auto part = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
            return GeoPlace{address.country.isEmpty() ? unknownName : address.country, part(address.region),
                            part(address.city)};
        }
    }
    return GeoPlace::unknown();
}

ContactGeography ContactGeography::of(const QList<ContactEntry>& entries) {
    FirstAddedMap<Regions> map;
    for (const ContactEntry& entry : entries) {
        const GeoPlace place = placeFor(entry);
        map.at(place.country).at(place.region.value_or(unknownName)).at(place.city.value_or(unknownName)).append(entry);
    }
    ContactGeography geography;
    geography.total = int(entries.size());
    for (const auto& [countryName, regions] : map.items()) {
        CountryTally country{countryName, 0, {}};
        for (const auto& [regionName, cities] : regions.items()) {
            RegionTally region{regionName, 0, {}, {}};
            for (const auto& [cityName, contacts] : cities.items()) {
                CityTally city{cityName, int(contacts.size()), contacts};
                sortByName(city.contacts);
                region.count += city.count;
                region.contacts += contacts;
                region.cities.append(std::move(city));
            }
            sortByName(region.contacts);
            if (region.cities.size() == 1 && region.cities.first().name == unknownName) region.cities.clear();
            else sortByCountThenName(region.cities);
            country.count += region.count;
            country.regions.append(std::move(region));
        }
        sortByCountThenName(country.regions);
        geography.countries.append(std::move(country));
    }
    sortByCountThenName(geography.countries);
    return geography;
}

QList<PieSlice> ContactGeography::pie() const {
    QList<PieSlice> slices;
    for (const CountryTally& country : countries) slices.append(PieSlice{country.count, country.name});
    return slices;
}

}  // namespace velto
