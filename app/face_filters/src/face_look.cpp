/*
 * Keeps the catalogue of face filters and the value type that records which of them are worn. The
 * free lookups read one static table indexed by the filter's enum value, so table order and enum
 * order are tied together. A look is changed by copying: the toggling, strength, colour and
 * clearing methods return a new look and leave the old one as it was. JSON reading walks the same
 * table, and equality and hashing both ignore the order in which filters were put on, which lets
 * looks serve as hash keys.
 */
#include "face_filters/src/face_look.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace velto {

namespace {

struct FilterEntry {
    FaceFilter filter;
    const char* key;
    const char* label;
    FaceFilterGroup group;
    FaceSlot slot;
    bool animated;
};

using G = FaceFilterGroup;
using S = FaceSlot;
using F = FaceFilter;

// Rows must stand in the order of the FaceFilter enumerators, since entry() uses the enum value as
// index: googly is 0 and cat is 2, so cat must be the third row. A new filter needs its
// enumerator, its row and a higher count together; a count above the number of rows leaves
// zero-filled entries with null text. The keys are what stored looks contain, so renaming one
// makes fromJson ignore it in older JSON.
constexpr std::array<FilterEntry, 20> catalogue{{
    {F::googly, "googly", "Googly", G::fun, S::eyes, true},
    {F::love, "love", "Love", G::fun, S::eyes, true},
    {F::cat, "cat", "Cat", G::fun, S::head, true},
    {F::moustache, "moustache", "Moustache", G::faces, S::lip, false},
    {F::beard, "beard", "Beard", G::faces, S::chin, false},
    {F::stubble, "stubble", "Five o'clock shadow", G::faces, S::chin, false},
    {F::glasses, "glasses", "Glasses", G::faces, S::eyes, false},
    {F::lipstick, "lipstick", "Lipstick", G::makeup, S::lipstick, false},
    {F::blush, "blush", "Blush", G::makeup, S::blush, false},
    {F::eyeliner, "eyeliner", "Eyeliner", G::makeup, S::eyeliner, false},
    {F::eyelashes, "eyelashes", "Eyelashes", G::makeup, S::eyelashes, false},
    {F::eyeshadow, "eyeshadow", "Eyeshadow", G::makeup, S::eyeshadow, false},
    {F::freckles, "freckles", "Freckles", G::makeup, S::freckles, false},
    {F::partyHat, "partyHat", "Party hat", G::hats, S::head, false},
    {F::crown, "crown", "Crown", G::hats, S::head, false},
    {F::tiara, "tiara", "Princess tiara", G::hats, S::head, false},
    {F::cowboyHat, "cowboyHat", "Cowboy hat", G::hats, S::head, false},
    {F::truckerCap, "truckerCap", "Trucker ball cap", G::hats, S::head, false},
    {F::backwardsCap, "backwardsCap", "Backwards ball cap", G::hats, S::head, false},
    {F::toque, "toque", "Toque", G::hats, S::head, false},
}};

// There is no range check: the value must be one of the enumerators.
const FilterEntry& entry(FaceFilter filter) { return catalogue[std::size_t(filter)]; }

double clampedStrength(double strength) { return std::clamp(strength, 0.0, 1.0); }

}  // namespace

const QColor FaceLook::defaultLip = QColor::fromRgba(0xFFC2185Bu);

QString label(FaceFilterGroup group) {
    switch (group) {
    case FaceFilterGroup::fun: return QStringLiteral("Fun");
    case FaceFilterGroup::faces: return QStringLiteral("Faces");
    case FaceFilterGroup::makeup: return QStringLiteral("Make-up");
    case FaceFilterGroup::hats: return QStringLiteral("Hats");
    }
    // Reached only by a value outside the four enumerators. With no default case, compilers can
    // warn when a new group is left out.
    return {};
}

QList<FaceFilterGroup> allFaceFilterGroups() {
    return {FaceFilterGroup::fun, FaceFilterGroup::faces, FaceFilterGroup::makeup, FaceFilterGroup::hats};
}

QString label(FaceFilter filter) { return QString::fromUtf8(entry(filter).label); }
FaceFilterGroup groupOf(FaceFilter filter) { return entry(filter).group; }
FaceSlot slotOf(FaceFilter filter) { return entry(filter).slot; }
bool isAnimated(FaceFilter filter) { return entry(filter).animated; }
QString jsonKey(FaceFilter filter) { return QString::fromLatin1(entry(filter).key); }

QList<FaceFilter> allFaceFilters() {
    QList<FaceFilter> all;
    for (const FilterEntry& e : catalogue) all.append(e.filter);
    return all;
}

QList<FaceFilter> filtersOf(FaceFilterGroup group) {
    QList<FaceFilter> found;
    for (const FilterEntry& e : catalogue) {
        if (e.group == group) found.append(e.filter);
    }
    return found;
}

// Drops repeats and keeps the first occurrence, so {beard, glasses, beard} becomes {beard,
// glasses}. operator== relies on the list having no duplicates.
FaceLook::FaceLook(QList<FaceFilter> filters, QColor lip, double strength) : lip_(lip), strength_(clampedStrength(strength)) {
    for (FaceFilter filter : filters) {
        if (!filters_.contains(filter)) filters_.append(filter);
    }
}

FaceLook FaceLook::fromJson(const Json& value) {
    if (!value.is_object()) return {};
    QList<FaceFilter> filters;
    if (const auto listed = value.find("filters"); listed != value.end() && listed->is_array()) {
        // Walking the catalogue instead of the JSON array puts the result in catalogue order,
        // takes a repeated name once and passes over unknown names and items that are not strings.
        for (const FilterEntry& e : catalogue) {
            const bool named = std::any_of(listed->begin(), listed->end(), [&](const Json& item) {
                return item.is_string() && item.get<std::string>() == e.key;
            });
            if (named) filters.append(e.filter);
        }
    }
    QColor lip = defaultLip;
    if (const auto given = value.find("lip"); given != value.end() && given->is_number_integer()) {
        // The low 32 bits, whichever sign the number was written with.
        const auto bits = given->is_number_unsigned() ? std::uint32_t(given->get<std::uint64_t>())
                                                      : std::uint32_t(given->get<std::int64_t>());
        // The default colour 0xFFC2185B may arrive as 4290910299 or, from a signed 32-bit writer,
        // as -4056997; both give the same bits.
        lip = QColor::fromRgba(bits);
    }
    double strength = defaultStrength;
    if (const auto given = value.find("strength"); given != value.end() && given->is_number()) {
        strength = given->get<double>();
    }
    return FaceLook(filters, lip, strength);
}

Json FaceLook::toJson() const {
    Json keys = Json::array();
    for (FaceFilter filter : filters_) keys.push_back(entry(filter).key);
    return Json{{"filters", keys}, {"lip", std::uint32_t(lip_.rgba())}, {"strength", strength_}};
}

bool FaceLook::hasMakeup() const {
    return std::any_of(filters_.begin(), filters_.end(), [](FaceFilter f) { return groupOf(f) == FaceFilterGroup::makeup; });
}

FaceLook FaceLook::toggled(FaceFilter filter) const {
    FaceLook next = *this;
    if (has(filter)) {
        next.filters_.removeAll(filter);
        return next;
    }
    // Runs only when the filter is not worn yet. Cat shares the head slot with the hats, so
    // toggling crown on a look of {cat, beard} gives {beard, crown}.
    next.filters_.removeIf([&](FaceFilter worn) { return slotOf(worn) == slotOf(filter); });
    next.filters_.append(filter);
    return next;
}

FaceLook FaceLook::withStrength(double strength) const {
    FaceLook next = *this;
    next.strength_ = clampedStrength(strength);
    return next;
}

FaceLook FaceLook::withLipColour(QColor colour) const {
    FaceLook next = *this;
    next.lip_ = colour;
    return next;
}

FaceLook FaceLook::cleared() const {
    FaceLook next = *this;
    // Colour and strength stay, so a filter picked afterwards uses the earlier settings. A cleared
    // look therefore equals a default one only if both still have their defaults.
    next.filters_.clear();
    return next;
}

bool FaceLook::operator==(const FaceLook& other) const {
    // Colours compare by their 8-bit ARGB value, the same form that toJson writes and qHash mixes
    // in.
    if (lip_.rgba() != other.lip_.rgba() || strength_ != other.strength_) return false;
    if (filters_.size() != other.filters_.size()) return false;
    // Equal sizes and no duplicates make this one-way check enough to prove that the sets are
    // equal.
    return std::all_of(filters_.begin(), filters_.end(), [&](FaceFilter f) { return other.has(f); });
}

std::size_t qHash(const FaceLook& look, std::size_t seed) {
    std::size_t filters = 0;
    // A sum does not depend on order, so {beard, glasses} and {glasses, beard} hash alike, as
    // their equality requires. Chaining the seed from one filter to the next would break that.
    for (FaceFilter filter : look.filters()) filters += ::qHash(int(filter), 0x9e37u);
    return qHashMulti(seed, filters, look.lip().rgba(), look.strength());
}

QList<QColor> lipstickColours() {
    QList<QColor> colours;
    // The first value repeats FaceLook::defaultLip; change the two together.
    for (quint32 value : {0xFFC2185Bu, 0xFFE53935u, 0xFFAD1457u, 0xFF8D6E63u, 0xFFF48FB1u, 0xFF6A1B9Au, 0xFFFF7043u}) {
        colours.append(QColor::fromRgba(value));
    }
    return colours;
}

}  // namespace velto
