#include "device/src/area_code_geography.h"

#include "device/src/area_code_tables.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

namespace velto {

namespace {

// The tables' places, found by a code's digits read as a number: a calling code of one to three
// digits at length * 1000 + value (so "2" and "02" differ), an area code at its value. A lookup
// then reads a few digits of the number and makes nothing.
struct PlaceTables {
    std::vector<GeoPlace> places;
    std::array<const GeoPlace*, 4000> callingCodes{};
    std::array<const GeoPlace*, 1000> areaCodes{};
};

std::optional<int> codeValue(const char* code, qsizetype length) {
    if (qstrlen(code) != size_t(length)) return std::nullopt;
    int value = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (code[i] < '0' || code[i] > '9') return std::nullopt;
        value = value * 10 + (code[i] - '0');
    }
    return value;
}

const PlaceTables& placeTables() {
    static const PlaceTables tables = [] {
        PlaceTables built;
        const auto& callingRows = area_codes::callingCodeRows();
        const auto& areaRows = area_codes::areaCodeRows();
        // Reserved up front: the code arrays point into it.
        built.places.reserve(callingRows.size() + areaRows.size());
        for (const auto& row : callingRows) {
            const qsizetype length = qsizetype(qstrlen(row.code));
            const std::optional<int> value = length >= 1 && length <= 3 ? codeValue(row.code, length) : std::nullopt;
            if (!value) continue;
            built.places.push_back(GeoPlace{QString::fromUtf8(row.country), {}, {}});
            built.callingCodes[size_t(length * 1000 + *value)] = &built.places.back();
        }
        auto optional = [](const char* text) { return text ? std::optional(QString::fromUtf8(text)) : std::nullopt; };
        for (const auto& row : areaRows) {
            const std::optional<int> value = codeValue(row.code, 3);
            if (!value) continue;
            built.places.push_back(GeoPlace{QString::fromUtf8(row.country), optional(row.region), optional(row.city)});
            built.areaCodes[size_t(*value)] = &built.places.back();
        }
        return built;
    }();
    return tables;
}

}  // namespace

const GeoPlace& GeoPlace::unknown() {
    static const GeoPlace place{QStringLiteral("Unknown"), {}, {}};
    return place;
}

const GeoPlace& GeoPlace::unitedStates() {
    static const GeoPlace place{QStringLiteral("United States"), {}, {}};
    return place;
}

QString GeoPlace::toString() const {
    QStringList parts;
    for (const QString& part : {country, region.value_or(QString()), city.value_or(QString())})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(QStringLiteral(" / "));
}

const GeoPlace& AreaCodeGeography::lookup(const QString& number) {
    // The first four digits decide: up to three of a calling code, or 1 and an area code.
    int digits[4];
    qsizetype count = 0;
    for (QChar c : number) {
        if (c < u'0' || c > u'9') continue;
        digits[count++] = c.unicode() - u'0';
        if (count == 4) break;
    }
    if (count == 0) return GeoPlace::unknown();
    const PlaceTables& tables = placeTables();
    for (qsizetype length = std::min<qsizetype>(count, 3); length >= 1; --length) {
        if (length == 1 && digits[0] == 1) {
            if (count < 4) return GeoPlace::unitedStates();
            const GeoPlace* place = tables.areaCodes[size_t(digits[1] * 100 + digits[2] * 10 + digits[3])];
            return place ? *place : GeoPlace::unitedStates();
        }
        int value = 0;
        for (qsizetype i = 0; i < length; ++i) value = value * 10 + digits[i];
        if (const GeoPlace* place = tables.callingCodes[size_t(length * 1000 + value)]) return *place;
    }
    return GeoPlace::unknown();
}

}  // namespace velto
