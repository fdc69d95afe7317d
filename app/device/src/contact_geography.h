#pragma once
// The contacts placed on the map and counted country by country, region by region and city by
// city, for the "Contacts by area code" card and its pie chart. A contact's place comes from its
// numbers first, then from its first address that names a place; else it is "Unknown".
#include "device/src/area_code_geography.h"
#include "device/src/contact_entry.h"

#include <QList>
#include <QString>
#include <vector>

namespace velto {

// A city's or region's contacts are kept as their places in the entries the geography was
// worked out from; they are put in order by name only when a list of them is asked for.
struct CityTally {
    QString name;  // the city, or "Unknown"
    int count = 0;
    std::vector<qsizetype> places;
};

struct RegionTally {
    QString name;  // the region, or "Unknown"
    int count = 0;
    QList<CityTally> cities;  // empty when the only city is "Unknown"
    std::vector<qsizetype> places;
};

struct CountryTally {
    QString name;
    int count = 0;
    QList<RegionTally> regions;
};

struct PieSlice {
    int count = 0;
    QString label;
    bool operator==(const PieSlice&) const = default;
};

struct ContactGeography {
    QList<CountryTally> countries;  // "Unknown" last, else the larger count first, then by name
    int total = 0;  // every contact given, so the sum of the country counts
    QList<ContactEntry> entries;  // as given, shared with the caller's list

    // Worked out afresh on each call; ContactsCache::geographyOf keeps that of a loaded list.
    static ContactGeography of(const QList<ContactEntry>& entries);
    // A city's or region's contacts by lower-cased name; equal names keep their order.
    QList<ContactEntry> contactsOf(const CityTally& city) const { return byName(city.places); }
    QList<ContactEntry> contactsOf(const RegionTally& region) const { return byName(region.places); }
    // One slice per country, in the order of countries.
    QList<PieSlice> pie() const;
    // Where one contact is placed.
    static GeoPlace placeFor(const ContactEntry& entry);

private:
    QList<ContactEntry> byName(const std::vector<qsizetype>& places) const;
};

}  // namespace velto
