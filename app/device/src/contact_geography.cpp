/*
 * Groups contacts into a tree of countries, regions and cities, and counts them at each level.
 * placeFor picks one place for a contact, and of files the contact's index under that place in
 * nested maps, then turns the maps into tallies from the cities upwards, sorting each level. The
 * tallies hold indices into the stored entries, which byName later resolves into a sorted list.
 * Those indices stay right only while entries keeps the order it had in of.
 */
#include "device/src/contact_geography.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace velto {

namespace {

const QString unknownName = QStringLiteral("Unknown");

// Keys kept in the order they were first added, each with what was filed under it.
template <typename Value>
class FirstAddedMap {
public:
    // Adds a default value for a new key. The reference points into items_, so a later call that
    // adds a key to the same map can leave it dangling; use it at once.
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

// "Unknown" last; else the larger count first; else the lower-cased names, each lower-cased once.
template <typename Tally>
void sortByCountThenName(QList<Tally>& tallies) {
    struct Key {
        bool unknown;
        int count;
        QString lower;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(tallies.size()));
    for (qsizetype i = 0; i < tallies.size(); ++i)
        keys.push_back({tallies[i].name == unknownName, tallies[i].count, tallies[i].name.toLower(), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // When just one of the two is "Unknown", a comes first exactly when b is the unknown one,
        // whatever the counts.
        if (a.unknown != b.unknown) return b.unknown;
        if (a.count != b.count) return a.count > b.count;
        return QString::compare(a.lower, b.lower, Qt::CaseSensitive) < 0;
    });
    QList<Tally> sorted;
    sorted.reserve(tallies.size());
    for (const Key& key : keys) sorted.append(std::move(tallies[key.at]));
    tallies = std::move(sorted);
}

}  // namespace

GeoPlace ContactGeography::placeFor(const ContactEntry& entry) {
    // The first number with a known area decides, so the order of the numbers matters when they
    // belong to different places.
    for (const QString& number : entry.numbers)
        if (const GeoPlace& place = AreaCodeGeography::lookup(number); !place.isUnknown()) return place;
    if (entry.info) {
        for (const PostalAddress& address : entry.info->addresses) {
            // A street or postal code alone does not place a contact, so the search goes on to the
            // next address.
            if (address.country.isEmpty() && address.region.isEmpty() && address.city.isEmpty()) continue;
            auto part = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
            // An address with a city but no country is still used: it is filed under the country
            // "Unknown" with its city kept.
            return GeoPlace{address.country.isEmpty() ? unknownName : address.country, part(address.region),
                            part(address.city)};
        }
    }
    return GeoPlace::unknown();
}

ContactGeography ContactGeography::of(const QList<ContactEntry>& entries) {
    // Only places and counts are worked out here: the card shows them at once, while the
    // contacts of a region or city are listed only when it is opened.
    FirstAddedMap<FirstAddedMap<FirstAddedMap<std::vector<qsizetype>>>> map;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const GeoPlace place = placeFor(entries[i]);
        // Each contact is filed exactly once, under "Unknown" at any level its place leaves out.
        // That is why the counts added up below come to the total.
        map.at(place.country).at(place.region.value_or(unknownName)).at(place.city.value_or(unknownName)).push_back(i);
    }
    ContactGeography geography;
    geography.total = int(entries.size());
    geography.entries = entries;
    for (const auto& [countryName, regions] : map.items()) {
        CountryTally country{countryName, 0, {}};
        for (const auto& [regionName, cities] : regions.items()) {
            RegionTally region{regionName, 0, {}, {}};
            for (const auto& [cityName, places] : cities.items()) {
                region.cities.append(CityTally{cityName, int(places.size()), places});
                region.count += int(places.size());
                // The region keeps its own copy of the indices, grouped by city in the order the
                // cities were first met, so it can be listed even when its cities are cleared.
                region.places.insert(region.places.end(), places.begin(), places.end());
            }
            // A lone "Unknown" city would only repeat the region's line. With three such contacts
            // the region has no cities but still a count of 3, since count and places are filled
            // before this.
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

// Sorts positions within places, not indices into entries, so that lower can be looked up by the
// same position. For places {7, 2} named "Bob" and "anna", order becomes {1, 0} and the result is
// entry 2, then entry 7.
QList<ContactEntry> ContactGeography::byName(const std::vector<qsizetype>& places) const {
    std::vector<QString> lower;
    lower.reserve(places.size());
    for (qsizetype at : places) lower.push_back(entries[at].name.toLower());
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&lower](size_t a, size_t b) {
        return QString::compare(lower[a], lower[b], Qt::CaseSensitive) < 0;
    });
    QList<ContactEntry> sorted;
    sorted.reserve(qsizetype(places.size()));
    for (size_t i : order) sorted.append(entries[places[i]]);
    return sorted;
}

QList<PieSlice> ContactGeography::pie() const {
    QList<PieSlice> slices;
    for (const CountryTally& country : countries) slices.append(PieSlice{country.count, country.name});
    return slices;
}

}  // namespace velto
