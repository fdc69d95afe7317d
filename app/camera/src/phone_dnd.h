#pragma once
// The phone's do-not-disturb access. This computer gives an app no such access, so a refresh
// has nothing to read: it ends at once and changes nothing.
#include <qcoro/qcorotask.h>

namespace velto {

class PhoneDnd {
public:
    static QCoro::Task<> refresh();
};

}  // namespace velto
