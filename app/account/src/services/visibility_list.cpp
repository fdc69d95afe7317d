#include "account/src/services/visibility_list.h"

#include "account/src/services/member_ids.h"

namespace velto {

VisibilityList VisibilityList::fromJson(const Json& value) {
    if (!value.is_object()) return {};
    return VisibilityList{memberIdList(json::member(value, "only")), memberIdList(json::member(value, "except"))};
}

}  // namespace velto
