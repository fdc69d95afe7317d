// The production start-up wiring, run whole as the app runs it: every hook slot of every
// subsystem's table is filled, every filled row of the start-up slots holds something, and the
// slots that wait for their owners are still empty and in no wiring table. When an owner fills
// its slot, its row in start_up_table.h moves from waiting to filled.
#include "one/src/service_wiring.h"
#include "start_up_table.h"

#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

namespace velto {
namespace {

using startUpSlots::State;

TEST(StartUpWiring, FillsEverySlotWhoseOwnerIsBuiltAndLeavesTheWaitingOnesEmpty) {
    wireStartUp();
    QSet<QString> wired;
    for (const SubsystemWiring& table : subsystemWirings()) {
        for (const HookSlot& slot : table.hookSlots) {
            EXPECT_TRUE(slot.filled()) << slot.name.toStdString() << " of the " << table.subsystem.toStdString()
                                       << " wiring is left empty";
            EXPECT_FALSE(wired.contains(slot.name)) << slot.name.toStdString() << " is wired twice";
            wired.insert(slot.name);
        }
    }
    QSet<QString> listed;
    for (const startUpSlots::Row& row : startUpSlots::rows()) {
        const std::string name = row.name.toStdString();
        EXPECT_FALSE(listed.contains(row.name)) << name << " has two rows";
        listed.insert(row.name);
        if (row.state == State::filled) {
            EXPECT_TRUE(row.holds()) << name << " is left empty by start-up";
            continue;
        }
        std::cout << name << ": waits for " << row.owner.toStdString() << "\n";
        EXPECT_FALSE(row.holds()) << name << " is filled now: move its row to the filled ones";
        EXPECT_FALSE(wired.contains(row.name)) << name << " is in a wiring table: move its row to the filled ones";
    }
    for (const startUpSlots::Absent& row : startUpSlots::absent()) {
        std::cout << row.name.toStdString() << ": no such slot here (" << row.owner.toStdString() << ")\n";
        EXPECT_FALSE(wired.contains(row.name)) << row.name.toStdString()
                                               << " is in a wiring table: give it a row naming its slot";
    }
}

}  // namespace
}  // namespace velto
