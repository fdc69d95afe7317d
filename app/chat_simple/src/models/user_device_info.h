#pragma once
// One device of a member as the service lists it, and the label it is shown under.
#include "platform/src/json.h"

#include <optional>

namespace velto {

struct UserDeviceInfo {
    qint64 deviceId = 0;
    QString name{};
    QString platform{};

    // None unless the entry is an object with an integer "deviceId".
    static std::optional<UserDeviceInfo> fromJson(const Json& value);
    QString label() const;
};

}  // namespace velto
