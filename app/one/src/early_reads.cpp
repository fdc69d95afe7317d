#include "one/src/early_reads.h"

#include "ui/src/velto_icons.h"

#include <QDBusConnection>
#include <QThreadPool>
#include <latch>

namespace velto {

namespace {

bool earlyReadsStarted = false;

// Counts down as each of the two reads ends.
std::latch& readsUnderWay() {
    static std::latch reads(2);
    return reads;
}

}  // namespace

void startEarlyReads() {
    if (earlyReadsStarted) return;
    earlyReadsStarted = true;
    // The global pool: QCoreApplication waits for its tasks before it goes.
    QThreadPool& pool = *QThreadPool::globalInstance();
    // The icon font is added once the system's fonts are read (see VeltoIcons), so this one
    // read gives Qt both.
    pool.start([] {
        VeltoIcons::available();
        readsUnderWay().count_down();
    });
    // Made once for the process, whether it connects or not, and kept for every later user.
    pool.start([] {
        QDBusConnection::sessionBus();
        readsUnderWay().count_down();
    });
}

void finishEarlyReads() {
    if (earlyReadsStarted) readsUnderWay().wait();
}

}  // namespace velto
