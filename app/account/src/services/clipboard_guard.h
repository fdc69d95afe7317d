#pragma once
// Copies a password to the system clipboard and takes it away again 30 s later, unless the
// member has copied something else meanwhile. The password pages copy through it.
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace velto {

class ClipboardGuard {
public:
    static constexpr std::chrono::seconds kClearAfter{30};

    // Completes once the text is on the clipboard. A later copy replaces the earlier one's
    // clearing, so only the last copy is ever cleared.
    static QCoro::Task<> copy(QString text);
};

}  // namespace velto
