#include "device/src/area_code_geography.h"

#include "device/src/area_code_tables.h"
#include "device/src/phone_normalizer.h"

#include <QHash>
#include <QStringList>

namespace velto {

namespace {

const QHash<QString, GeoPlace>& callingCodes() {
    static const QHash<QString, GeoPlace> map = [] {
        QHash<QString, GeoPlace> built;
        for (const auto& row : area_codes::callingCodeRows())
            built.insert(QString::fromUtf8(row.code), GeoPlace{QString::fromUtf8(row.country), {}, {}});
        return built;
    }();
    return map;
}

const QHash<QString, GeoPlace>& areaCodes() {
    static const QHash<QString, GeoPlace> map = [] {
        QHash<QString, GeoPlace> built;
        auto optional = [](const char* text) { return text ? std::optional(QString::fromUtf8(text)) : std::nullopt; };
        for (const auto& row : area_codes::areaCodeRows())
            built.insert(QString::fromUtf8(row.code),
                         GeoPlace{QString::fromUtf8(row.country), optional(row.region), optional(row.city)});
        return built;
    }();
    return map;
}

GeoPlace northAmerican(const QString& digits) {
    const QString rest = digits.mid(1);
    if (rest.size() < 3) return GeoPlace::unitedStates();
    return areaCodes().value(rest.left(3), GeoPlace::unitedStates());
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

GeoPlace AreaCodeGeography::lookup(const QString& number) {
    const QString digits = PhoneNormalizer::digitsOnly(number);
    if (digits.isEmpty()) return GeoPlace::unknown();
    for (int length = 3; length >= 1; --length) {
        if (length > digits.size()) continue;
        const QString prefix = digits.left(length);
        if (prefix == QLatin1String("1")) return northAmerican(digits);
        if (auto found = callingCodes().constFind(prefix); found != callingCodes().constEnd()) return *found;
    }
    return GeoPlace::unknown();
}

}  // namespace velto
