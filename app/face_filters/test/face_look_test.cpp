/*
 * Pins down the face look as an immutable value: every change returns a new look and leaves the
 * receiver alone. The catalogue tests fix the order of filters within their groups, and the JSON
 * tests show that reading drops what it cannot use and falls back to defaults. The remaining tests
 * cover how toggling fills and replaces slots, what clearing keeps, and that equality and hashing
 * disregard the order in which filters were put on.
 */
#include "face_filters/src/face_look.h"

#include <gtest/gtest.h>

#include <QSet>

namespace velto {
namespace {

using F = FaceFilter;

QColor rgba(quint32 value) { return QColor::fromRgba(value); }

TEST(FaceLook, CatalogueGroupsInDeclarationOrder) {
    EXPECT_EQ(filtersOf(FaceFilterGroup::fun), QList<F>({F::googly, F::love, F::cat}));
    EXPECT_EQ(filtersOf(FaceFilterGroup::faces), QList<F>({F::moustache, F::beard, F::stubble, F::glasses}));
    EXPECT_EQ(filtersOf(FaceFilterGroup::makeup).size(), 6);
    EXPECT_EQ(filtersOf(FaceFilterGroup::hats), QList<F>({F::partyHat, F::crown, F::tiara, F::cowboyHat, F::truckerCap, F::backwardsCap, F::toque}));
    EXPECT_EQ(label(F::stubble), "Five o'clock shadow");
    EXPECT_EQ(jsonKey(F::backwardsCap), "backwardsCap");
    EXPECT_EQ(label(FaceFilterGroup::makeup), "Make-up");
}

// One row of the reading table. Rows that are not about lip or strength expect 0xFFC2185B and 0.6,
// the values a look has when the JSON gives nothing usable.
struct JsonCase {
    const char* name;
    const char* json;
    QList<F> filters;
    quint32 lip;
    double strength;
};

class FaceLookJson : public testing::TestWithParam<JsonCase> {};

TEST_P(FaceLookJson, Reads) {
    const JsonCase& c = GetParam();
    const FaceLook look = FaceLook::fromJson(Json::parse(c.json));
    EXPECT_EQ(look.filters(), c.filters);
    EXPECT_EQ(look.lip().rgba(), c.lip);
    EXPECT_DOUBLE_EQ(look.strength(), c.strength);
}

// Reading never fails here: a mistyped value counts as absent, a bad list entry is skipped, and
// duplicates collapse into catalogue order, so toque, googly, wig, googly becomes googly, toque.
// Strength is clamped to 0..1. A lip integer keeps its low 32 bits: 8573157631 is 0x1FF0000FF and
// -16776961 is 0xFF0000FF as a signed number, so both read as 0xFF0000FF. A real number is refused
// even when it is whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaceLookJson,
    testing::Values(JsonCase{"null", "null", {}, 0xFFC2185B, 0.6}, JsonCase{"text", "\"look\"", {}, 0xFFC2185B, 0.6},
                    JsonCase{"array", "[\"googly\"]", {}, 0xFFC2185B, 0.6},
                    JsonCase{"catalogueOrder", R"({"filters":["toque","googly","wig","googly"]})", {F::googly, F::toque}, 0xFFC2185B, 0.6},
                    JsonCase{"mistypedFilters", R"({"filters":"googly"})", {}, 0xFFC2185B, 0.6},
                    JsonCase{"nonStringKeys", R"({"filters":[3,null,"cat"]})", {F::cat}, 0xFFC2185B, 0.6},
                    JsonCase{"strengthAbove", R"({"strength":2})", {}, 0xFFC2185B, 1.0},
                    JsonCase{"strengthBelow", R"({"strength":-0.5})", {}, 0xFFC2185B, 0.0},
                    JsonCase{"strengthText", R"({"strength":"0.3"})", {}, 0xFFC2185B, 0.6},
                    JsonCase{"lipBlue", R"({"lip":4278190335})", {}, 0xFF0000FF, 0.6},
                    JsonCase{"lipLowBits", R"({"lip":8573157631})", {}, 0xFF0000FF, 0.6},
                    JsonCase{"lipNegative", R"({"lip":-16776961})", {}, 0xFF0000FF, 0.6},
                    JsonCase{"lipText", R"({"lip":"4278190335"})", {}, 0xFFC2185B, 0.6},
                    JsonCase{"lipReal", R"({"lip":4278190335.0})", {}, 0xFFC2185B, 0.6}),
    [](const testing::TestParamInfo<JsonCase>& info) { return info.param.name; });

TEST(FaceLook, JsonRoundTripKeepsSetOrder) {
    // Toque comes before lipstick here although the make-up group precedes the hats, so the
    // expected text shows that writing uses the order of toggling. The colour is written as a
    // plain integer: 0xFF6A1B9A is 4285143962.
    const FaceLook look = FaceLook().toggled(F::toque).toggled(F::lipstick).withLipColour(rgba(0xFF6A1B9A)).withStrength(0.25);
    const Json json = look.toJson();
    EXPECT_EQ(json.dump(), R"({"filters":["toque","lipstick"],"lip":4285143962,"strength":0.25})");
    EXPECT_EQ(FaceLook::fromJson(json), look);
    EXPECT_EQ(FaceLook().toJson().dump(), R"({"filters":[],"lip":4290910299,"strength":0.6})");
}

TEST(FaceLook, ToggleReplacesTheSlotAndAppends) {
    // Googly and cat share a group but not a slot, so both stay on. Cat and crown share a slot, so
    // the crown pushes the cat out.
    const FaceLook start = FaceLook().toggled(F::googly).toggled(F::cat);
    const FaceLook crowned = start.toggled(F::crown);
    EXPECT_EQ(crowned.filters(), QList<F>({F::googly, F::crown}));
    EXPECT_EQ(crowned.toggled(F::crown).filters(), QList<F>({F::googly}));
    EXPECT_EQ(start.filters(), QList<F>({F::googly, F::cat}));  // the receiver stays as it was

    // Beard evicts stubble and is appended rather than put in its place, which leaves lipstick
    // first.
    const FaceLook bearded = FaceLook().toggled(F::stubble).toggled(F::lipstick).toggled(F::beard);
    EXPECT_EQ(bearded.filters(), QList<F>({F::lipstick, F::beard}));
    EXPECT_TRUE(bearded.hasMakeup());
    EXPECT_FALSE(FaceLook().toggled(F::beard).hasMakeup());
}

TEST(FaceLook, MakeupFiltersNeverReplaceEachOther) {
    FaceLook look = FaceLook().toggled(F::glasses).toggled(F::beard);
    for (F filter : filtersOf(FaceFilterGroup::makeup)) look = look.toggled(filter);
    // Glasses, beard and the six make-up filters: 2 + 6 = 8, so nothing was evicted.
    EXPECT_EQ(look.filters().size(), 8);
}

TEST(FaceLook, ClearedAndStrengthKeepTheRest) {
    const FaceLook look = FaceLook().toggled(F::blush).withLipColour(rgba(0xFF6A1B9A)).withStrength(0.3);
    const FaceLook cleared = look.cleared();
    EXPECT_TRUE(cleared.isNone());
    EXPECT_EQ(cleared.lip().rgba(), 0xFF6A1B9Au);
    EXPECT_DOUBLE_EQ(cleared.strength(), 0.3);
    EXPECT_DOUBLE_EQ(look.withStrength(1.7).strength(), 1.0);
    EXPECT_TRUE(look.withStrength(1.7).has(F::blush));
}

TEST(FaceLook, EqualityIgnoresOrderAndHashesAlike) {
    const FaceLook a = FaceLook().toggled(F::beard).toggled(F::crown).toggled(F::freckles);
    const FaceLook b = FaceLook().toggled(F::freckles).toggled(F::crown).toggled(F::beard);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, b.withStrength(0.7));
    EXPECT_NE(a, b.withLipColour(rgba(0xFF0000FF)));
    EXPECT_NE(a, b.toggled(F::beard));
    // QSet needs equal hashes as well as equality to merge the two looks into one element.
    EXPECT_EQ(QSet<FaceLook>({a, b}).size(), 1);
}

}  // namespace
}  // namespace velto
