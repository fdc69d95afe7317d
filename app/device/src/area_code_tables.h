#pragma once
// The rows of the two geography tables, as typed; AreaCodeGeography builds its maps from them.
#include <vector>

namespace velto::area_codes {

struct CallingCodeRow {
    const char* code;
    const char* country;
};

// A North American area code: a state or province (with a city for many), or a member of the
// plan that is its own country (no region, no city).
struct AreaCodeRow {
    const char* code;
    const char* country;
    const char* region;  // null for none
    const char* city;    // null for none
};

const std::vector<CallingCodeRow>& callingCodeRows();
const std::vector<AreaCodeRow>& areaCodeRows();

}  // namespace velto::area_codes
