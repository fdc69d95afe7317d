#include "one/src/early_reads.h"

#include "ui/src/velto_icons.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace velto {

void startEarlyReads() {
    static bool started = false;
    if (started) return;
    started = true;
    // The global pool: QCoreApplication waits for its tasks before it goes.
    QThreadPool& pool = *QThreadPool::globalInstance();
    // The icon font is added once the system's fonts are read (see VeltoIcons), so this one
    // read gives Qt both.
    pool.start([] { VeltoIcons::available(); });
    // Made once for the process, whether it connects or not, and kept for every later user.
    pool.start([] { QDBusConnection::sessionBus(); });
}

}  // namespace velto
