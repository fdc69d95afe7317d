#pragma once
// Where a phone number belongs: its international calling code names a country, and a North
// American number's area code names a state or province and often a city.
#include <QString>
#include <optional>

namespace velto {

struct GeoPlace {
    QString country;  // never empty; "Unknown" when no place is known
    std::optional<QString> region;
    std::optional<QString> city;

    static const GeoPlace& unknown();
    static const GeoPlace& unitedStates();  // without region
    bool isUnknown() const { return country == unknown().country; }
    // The known parts joined by " / ".
    QString toString() const;
    bool operator==(const GeoPlace&) const = default;
};

class AreaCodeGeography {
public:
    // Only the number's digits count; the longest calling code wins, and every number that
    // begins with 1 is read as North American. The place is one of the tables' own.
    static const GeoPlace& lookup(const QString& number);
};

}  // namespace velto
