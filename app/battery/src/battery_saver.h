#pragma once
// The battery questions other features ask before heavy or background work. This platform
// knows nothing of battery saving: no level is given for them and background use is never
// restricted, so transcribing is always allowed.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class BatterySaver {
public:
    // Percent, none on this platform.
    static QCoro::Task<std::optional<int>> level();
    // Whether background work runs unrestricted; none on this platform.
    static QCoro::Task<std::optional<bool>> unrestricted();
    // The guidance the find-device checks show for a held-back app.
    static QString unrestrictedSteps(bool backgroundOff);
};

class BatteryCheck {
public:
    // True when no level is known or it is above 9 %, else whether background use is
    // unrestricted.
    static QCoro::Task<bool> allowsTranscribing();
};

}  // namespace velto
