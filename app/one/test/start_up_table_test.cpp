// The start-up table: every row marked filled is a slot that start-up fills now, and every row
// that waits is in no wiring table yet. A subsystem that arrives fills its rows in its wiring
// table and marks them filled in start_up_table.h.
#include "one/src/service_wiring.h"
#include "start_up_table.h"

#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

namespace velto {
namespace {

TEST(StartUpTable, TheFilledRowsAreFilledAndTheWaitingOnesAreInNoWiringTable) {
    wireServices();
    QHash<QString, const HookSlot*> wired;
    const std::vector<SubsystemWiring> tables = subsystemWirings();
    for (const SubsystemWiring& table : tables)
        for (const HookSlot& slot : table.hookSlots) wired.insert(slot.name, &slot);

    for (const startUpTable::Entry& row : startUpTable::rows()) {
        const bool filled = row.state == startUpTable::State::filled;
        std::cout << row.name.toStdString() << ": " << (filled ? "filled" : "waits for " + row.owner.toStdString()) << "\n";
        if (filled) {
            ASSERT_TRUE(wired.contains(row.name)) << row.name.toStdString() << " is in no wiring table";
            EXPECT_TRUE(wired[row.name]->filled()) << row.name.toStdString() << " is left empty";
        } else {
            EXPECT_FALSE(wired.contains(row.name)) << row.name.toStdString() << " is wired now: mark its row filled";
        }
    }
}

}  // namespace
}  // namespace velto
