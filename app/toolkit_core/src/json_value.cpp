#include "toolkit_core/src/json_value.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
