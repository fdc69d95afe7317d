#pragma once
// The ids of the home's places, in their order, for the tests that check where a place stands.
#include "one/src/velto_one_place.h"

#include <QStringList>
#include <vector>

namespace velto {

inline QStringList idsOf(const std::vector<VeltoOnePlace>& places) {
    QStringList ids;
    for (const VeltoOnePlace& place : places) ids << place.id;
    return ids;
}

}  // namespace velto
