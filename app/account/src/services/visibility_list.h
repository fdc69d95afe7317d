#pragma once
// One who-can-see setting of the member's profile (picture, last online, device online) as
// the account service returns it: the member ids under "only" and under "except".
#include "platform/src/json.h"

#include <QList>

namespace velto {

struct VisibilityList {
    QList<qint64> only;
    QList<qint64> except;

    static VisibilityList fromJson(const Json& value);
    bool operator==(const VisibilityList&) const = default;
};

}  // namespace velto
