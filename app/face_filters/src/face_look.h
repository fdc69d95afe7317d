#pragma once
// A face look: the drawn filters a member puts over the faces of a photo, with a lipstick colour
// and a make-up strength. The tray, the make-up sheet and the faces page change it; the photo
// editor carries it between visits as its JSON map.
#include "toolkit_core/src/json_value.h"

#include <QColor>
#include <QList>
#include <QString>
#include <cstddef>

namespace velto {

// The tabs of the filter tray, in tray order.
enum class FaceFilterGroup { fun, faces, makeup, hats };

// The places on the face a filter occupies; a look holds at most one filter per slot.
enum class FaceSlot { eyes, head, lip, chin, lipstick, blush, eyeliner, eyelashes, eyeshadow, freckles };

// The catalogue, in the order the tray, the make-up sheet and the JSON reader walk it.
enum class FaceFilter {
    googly,
    love,
    cat,
    moustache,
    beard,
    stubble,
    glasses,
    lipstick,
    blush,
    eyeliner,
    eyelashes,
    eyeshadow,
    freckles,
    partyHat,
    crown,
    tiara,
    cowboyHat,
    truckerCap,
    backwardsCap,
    toque,
};

QString label(FaceFilterGroup group);
QList<FaceFilterGroup> allFaceFilterGroups();

QString label(FaceFilter filter);
FaceFilterGroup groupOf(FaceFilter filter);
FaceSlot slotOf(FaceFilter filter);
// The filters whose drawing takes the painter's time.
bool isAnimated(FaceFilter filter);
// The filter's name in a look's JSON.
QString jsonKey(FaceFilter filter);
QList<FaceFilter> allFaceFilters();
// The filters of one tray tab, in catalogue order.
QList<FaceFilter> filtersOf(FaceFilterGroup group);

class FaceLook {
public:
    static const QColor defaultLip;
    static constexpr double defaultStrength = 0.6;

    FaceLook() = default;
    FaceLook(QList<FaceFilter> filters, QColor lip, double strength);

    // Never fails: what does not read takes its default.
    static FaceLook fromJson(const Json& value);
    Json toJson() const;

    const QList<FaceFilter>& filters() const { return filters_; }
    QColor lip() const { return lip_; }
    double strength() const { return strength_; }

    bool isNone() const { return filters_.isEmpty(); }
    bool has(FaceFilter filter) const { return filters_.contains(filter); }
    bool hasMakeup() const;

    // Off when worn; else on, last, in place of whatever held its slot.
    FaceLook toggled(FaceFilter filter) const;
    FaceLook withStrength(double strength) const;
    FaceLook withLipColour(QColor colour) const;
    FaceLook cleared() const;

    // The filters compare as a set; order does not count.
    bool operator==(const FaceLook& other) const;

private:
    QList<FaceFilter> filters_;
    QColor lip_ = defaultLip;
    double strength_ = defaultStrength;
};

std::size_t qHash(const FaceLook& look, std::size_t seed = 0);

// The lipstick colours the make-up sheet offers, the look's default first.
QList<QColor> lipstickColours();

}  // namespace velto
