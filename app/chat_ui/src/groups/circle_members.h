#pragma once
// What the circle's pages ask of the rest of the app about one of its people.
#include "ui/src/dialogs/velto_how_long.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CircleMembers {
public:
    // The name the member knows them by.
    virtual QString labelOf(qint64 userId) const = 0;
    // Appearing offline (or online again) to them, as the chat actions do it.
    virtual QCoro::Task<> appearOfflineTo(qint64 userId, bool on, std::optional<HowLong> how) = 0;

protected:
    ~CircleMembers() = default;
};

}  // namespace velto
