/*
 * Checks how phone numbers and postal addresses become places, and how places become counts. The
 * tests go from the code tables, through the lookup of one number and the placing of one contact,
 * to the tallies by country, region and city. Counts and a digest pin the table contents, so a
 * changed row needs new expected values here.
 */
#include "device/src/area_code_tables.h"
#include "device/src/contact_geography.h"

#include <QCryptographicHash>
#include <QSet>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The name doubles as the id, so a failed case prints a readable label and tests on order can
// compare names.
ContactEntry placed(const QString& name, const QStringList& numbers, const QList<PostalAddress>& addresses = {}) {
    ContactInfo info;
    info.addresses = addresses;
    return ContactEntry{name, name, numbers, std::nullopt, info};
}

// The street comes last because most cases leave it out; postal code and label stay empty.
PostalAddress address(const QString& city, const QString& region, const QString& country, const QString& street = {}) {
    return PostalAddress{street, city, region, {}, country, std::nullopt};
}

// The row count and the count of distinct codes are both checked: a row replaced by a copy of
// another would keep the first at 119 but lower the second. Numbers that begin with 1 are placed
// through the area code table, hence the check on the first character.
TEST(AreaCodeTables, HoldEveryRowOnceAndNoCallingCodeBeginsWithOne) {
    QSet<QString> codes;
    for (const auto& row : area_codes::callingCodeRows()) {
        codes.insert(row.code);
        EXPECT_NE(row.code[0], '1') << row.code;
    }
    EXPECT_EQ(area_codes::callingCodeRows().size(), 119u);
    EXPECT_EQ(codes.size(), 119);
    codes.clear();
    for (const auto& row : area_codes::areaCodeRows()) codes.insert(row.code);
    EXPECT_EQ(area_codes::areaCodeRows().size(), 410u);
    EXPECT_EQ(codes.size(), 410);
}

// "+7 700" and "+7 900" share their first digit but differ in country, so a longer code must win
// over a shorter one. After a leading 1, an incomplete area code as in "+1 21" falls back to the
// United States alone, and so does "+1 555". Text without digits is Unknown.
TEST(AreaCodeGeography, PlacesNumbersByTheLongestCallingCodeAndTheAreaCode) {
    const struct {
        QString number;
        QString place;
    } cases[] = {
        {"", "Unknown"},
        {"call me", "Unknown"},
        {"+1 212 555 1234", "United States / New York / New York City"},
        {"+1 555 010 0000", "United States"},
        {"+1 787 555 0000", "Puerto Rico"},
        {"+1 800 555 0000", "United States / Toll-free/Non-geographic"},
        {"+1 604 555 0000", "Canada / British Columbia / Vancouver"},
        {"+1 867 555 0000", "Canada / Northern Canada"},
        {"1", "United States"},
        {"+1 21", "United States"},
        {"+44 20 7946 0958", "United Kingdom"},
        {"+7 700", "Kazakhstan"},
        {"+7 900", "Russia"},
        {"+389 2", "Unknown"},
        {"+352 1", "Luxembourg"},
        {"+20", "Egypt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AreaCodeGeography::lookup(c.number).toString(), c.place) << c.number.toStdString();
}

// Every row of both tables is reached by its own code, and every four-digit start a number can
// have, written the ways members write them, lands in the same places and counts.
TEST(AreaCodeGeography, PlacesEveryTableRowAndEveryFourDigitStart) {
    for (const auto& row : area_codes::callingCodeRows())
        EXPECT_EQ(AreaCodeGeography::lookup(QStringLiteral("+%1").arg(row.code)), (GeoPlace{row.country, {}, {}}))
            << row.code;
    // A null pointer in a row means that it names no region or no city; the lookup reports that as
    // an empty optional.
    auto optional = [](const char* text) { return text ? std::optional<QString>(text) : std::nullopt; };
    for (const auto& row : area_codes::areaCodeRows())
        EXPECT_EQ(AreaCodeGeography::lookup(QStringLiteral("+1 (%1) 555-0100").arg(row.code)),
                  (GeoPlace{row.country, optional(row.region), optional(row.city)}))
            << row.code;

    QList<ContactEntry> entries;
    // Each start is padded to four digits and written three ways: 42 gives "+00425550100", "00-42"
    // and "004", hence 30000 entries. The short form repeats, as 0040 to 0049 all give "004";
    // entries with equal ids are still counted one by one.
    for (int start = 0; start < 10000; ++start) {
        const QString digits = QStringLiteral("%1").arg(start, 4, 10, QLatin1Char('0'));
        for (const QString& number : {"+" + digits + "5550100", digits.left(2) + "-" + digits.mid(2), digits.left(3)})
            entries.append(placed(number, {number}));
    }
    // Regions are indented by one space and cities by two, so " New York 38" can match only the
    // region's line. The digest below covers names, counts and order together.
    QStringList written;
    const ContactGeography geography = ContactGeography::of(entries);
    for (const CountryTally& country : geography.countries) {
        written.append(QStringLiteral("%1 %2").arg(country.name).arg(country.count));
        for (const RegionTally& region : country.regions) {
            written.append(QStringLiteral(" %1 %2").arg(region.name).arg(region.count));
            for (const CityTally& city : region.cities) written.append(QStringLiteral("  %1 %2").arg(city.name).arg(city.count));
        }
    }
    EXPECT_EQ(geography.total, 30000);
    EXPECT_EQ(geography.countries.size(), 144);
    EXPECT_EQ(written.first(), "United States 2856");
    // 1000 starts begin with 7, which makes 3000 entries; 2400 of them belong to Russia and the
    // other 600 are placed elsewhere.
    EXPECT_TRUE(written.contains("Russia 2400"));
    EXPECT_TRUE(written.contains("Canada 90"));
    EXPECT_TRUE(written.contains(" New York 38"));
    // Unknown is the last slice although its 8640 entries outnumber the 2856 of the first country.
    EXPECT_EQ(geography.pie().last(), (PieSlice{8640, "Unknown"}));
    // Every country, region and city with its count, as these tables place them.
    EXPECT_EQ(QCryptographicHash::hash(written.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex(),
              "761486176db40671cb129bdaa8dacefc8c12f656");
}

// A number that gives a place wins over the address, so "us" ignores Lyon. "+3891" gives none, so
// the addresses are tried in order: the one with only a street is passed over and Lyon is taken. A
// region without a country is kept under the country "Unknown".
TEST(ContactGeography, PlacesByNumbersFirstThenTheFirstAddressThatNamesAPlace) {
    const struct {
        ContactEntry entry;
        GeoPlace place;
    } cases[] = {
        {placed("us", {"+15550100000"}, {address("Lyon", "", "France")}), GeoPlace::unitedStates()},
        {placed("fr", {"+3891"}, {address("", "", "", "1 Rue"), address("Lyon", "", "France")}),
         GeoPlace{"France", std::nullopt, "Lyon"}},
        {placed("region", {}, {address("", "Bavaria", "")}), GeoPlace{"Unknown", "Bavaria", std::nullopt}},
        {placed("none", {"+3891"}), GeoPlace::unknown()},
        {ContactEntry{"bare", "bare", {}, std::nullopt, std::nullopt}, GeoPlace::unknown()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactGeography::placeFor(c.entry), c.place) << c.entry.id.toStdString();
}

TEST(ContactGeography, TalliesCountriesRegionsAndCitiesInTheirOrder) {
    const ContactGeography geography = ContactGeography::of({
        placed("zoe", {"+3891"}), placed("ann", {"+3892"}), placed("bo", {"+3893"}),
        placed("cy", {"+14165550000"}), placed("di", {"+16135550000"}),
        placed("ed", {"+525550000000"}), placed("fa", {"+525550000001"}),
        placed("gus", {"+12125550000"}), placed("al", {"+13475550000"}), placed("hal", {"+15185550000"}),
        placed("ida", {"+12155550000"}),
    });
    EXPECT_EQ(geography.total, 11);
    // Countries go by falling count, equal counts by name (Canada before Mexico), and Unknown
    // comes last even with 3 against 2.
    EXPECT_EQ(geography.pie(), QList<PieSlice>({{4, "United States"}, {2, "Canada"}, {2, "Mexico"}, {3, "Unknown"}}));

    const CountryTally& us = geography.countries[0];
    ASSERT_EQ(us.regions.size(), 2);
    EXPECT_EQ(us.regions[0].name, "New York");
    EXPECT_EQ(us.regions[0].count, 3);
    ASSERT_EQ(us.regions[0].cities.size(), 2);
    EXPECT_EQ(us.regions[0].cities[0].name, "New York City");
    // "gus" is given before "al", so coming first here shows that contacts are sorted by name,
    // within a city as within a region.
    EXPECT_EQ(geography.contactsOf(us.regions[0].cities[0]).first().name, "al");
    EXPECT_EQ(geography.contactsOf(us.regions[0]).first().name, "al");
    EXPECT_EQ(us.regions[1].name, "Pennsylvania");

    const CountryTally& canada = geography.countries[1];
    ASSERT_EQ(canada.regions.size(), 1);
    EXPECT_EQ(canada.regions[0].cities.size(), 2);
    EXPECT_EQ(canada.regions[0].cities[0].name, "Ottawa");  // one each: by name

    const CountryTally& mexico = geography.countries[2];
    ASSERT_EQ(mexico.regions.size(), 1);
    // A country whose numbers tell no region still gets one region, named "Unknown" and without
    // cities, so its contacts can be reached through a region too.
    EXPECT_EQ(mexico.regions[0].name, "Unknown");
    EXPECT_TRUE(mexico.regions[0].cities.isEmpty());
    EXPECT_EQ(mexico.regions[0].count, 2);

    EXPECT_EQ(geography.contactsOf(geography.countries[3].regions[0]).first().name, "ann");

    // Without contacts there is not even an Unknown country.
    const ContactGeography empty = ContactGeography::of({});
    EXPECT_TRUE(empty.countries.isEmpty());
    EXPECT_EQ(empty.total, 0);
}

}  // namespace
}  // namespace velto
