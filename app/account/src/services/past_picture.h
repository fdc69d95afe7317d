#pragma once
// One earlier profile picture of the member, as the picture history lists it.
#include "platform/src/json.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace velto {

struct PastPicture {
    qint64 id = 0;
    std::optional<QDateTime> usedAt;   // local time
    std::optional<QDateTime> savedAt;  // local time

    static std::optional<PastPicture> fromJson(const Json& value);
    static QList<PastPicture> listFrom(const Json& value);
};

}  // namespace velto
