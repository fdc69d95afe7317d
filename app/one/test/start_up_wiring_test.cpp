// The production start-up wiring, run whole as the app runs it: every slot of every Hooks struct
// is filled, or waits on the one waiting list for the subsystem that will fill it, and no slot
// on that list is filled. A fixture struct shows that a forgotten slot and a filled waiting one
// both fail.
#include "start_up_slots.h"

#include "one/src/velto_one.h"
#include "one_contacts/src/velto_one_contacts.h"

#include <gtest/gtest.h>
#include <iostream>

namespace velto {
namespace {

TEST(StartUpWiring, FillsEverySlotWhoseSubsystemIsBuiltAndLeavesTheWaitingOnesEmpty) {
    // As the entry point does: the contacts add-on first, then start-up.
    VeltoOneContacts::install();
    wireStartUp();
    for (const WaitingSlot& row : waitingSlots())
        std::cout << row.name.toStdString() << ": waits for " << row.filledBy.number << ", " << row.filledBy.name << "\n";
    std::vector<SubsystemWiring> tables = subsystemWirings();
    tables.push_back(VeltoOneContacts::wiring());
    const QStringList problems = startUpSlots::slotProblems(startUpSlots::allSlots(), tables, waitingSlots(), filledLater());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // The posts' Feed place is in, and the Create place comes right after it.
    QStringList ids;
    for (const VeltoOnePlace& place : VeltoOne::places()) ids.append(place.id);
    ASSERT_TRUE(ids.contains("broadcast")) << ids.join(",").toStdString();
    EXPECT_EQ(ids.indexOf("create"), ids.indexOf("broadcast") + 1) << ids.join(",").toStdString();
}

struct Fixture {
    struct Hooks {
        std::function<void()> wired;
        std::vector<int> appended;
        std::function<void()> waits;
        std::function<void()> forgotten;
        std::function<void()> waitsButWired;
        bool waitsButOn;
        VELTO_HOOK_FIELDS(wired, appended, waits, forgotten, waitsButWired, waitsButOn)
    };
    static inline Hooks hooks;
};

TEST(StartUpWiring, ASlotNeitherWiredNorWaitingFailsAndSoDoesAWaitingSlotThatIsFilled) {
    std::vector<startUpSlots::SlotOfHooks> listed;
    startUpSlots::addSlotsOf(listed, QStringLiteral("Fixture"), Fixture::hooks);
    const std::function<void()> something = [] {};
    {
        ScopedRestore restore(Fixture::hooks, [](Fixture::Hooks& hooks) { hooks.waitsButOn = true; });
        const SubsystemWiring table{QStringLiteral("fixture"),
                                    {
                                        wiring::set(VELTO_SLOT(Fixture::hooks.wired), something),
                                        wiring::addTo(VELTO_SLOT(Fixture::hooks.appended),
                                                      [] { Fixture::hooks.appended.push_back(1); }),
                                        wiring::addTo(VELTO_SLOT(Fixture::hooks.appended),
                                                      [] { Fixture::hooks.appended.push_back(2); }),
                                        wiring::set(VELTO_SLOT(Fixture::hooks.waitsButWired), something),
                                    }};
        for (const HookSlot& row : table.hookSlots) row.fill();
        const std::vector<WaitingSlot> waiting{
            velto::waiting(VELTO_SLOT(Fixture::hooks.waits), subsystems::notes),
            velto::waiting(VELTO_SLOT(Fixture::hooks.waitsButWired), subsystems::posts),
            velto::waiting(VELTO_SLOT(Fixture::hooks.waitsButOn), subsystems::camera),
        };
        EXPECT_EQ(startUpSlots::slotProblems(listed, {table}, waiting),
                  QStringList({
                      "Fixture::hooks.waitsButWired waits for posts but is filled: move it to its wiring table",
                      "Fixture::hooks.waitsButOn waits for camera, selfie and face filters but is filled: move it "
                      "to its wiring table",
                      "Fixture::hooks.forgotten is neither filled at start-up nor waiting",
                  }));
    }
    {
        ScopedRestore restore(Fixture::hooks, [&](Fixture::Hooks& hooks) {
            hooks.wired = something;
            hooks.waitsButWired = something;
        });
        // Empty here whatever start-up filled it with before.
        ScopedRestore chat(VeltoChat::hooks, [](VeltoChat::Hooks& hooks) { hooks.probes = nullptr; });
        // Rows that do not fill the slot they name, a slot set by two rows, and a row filling a
        // slot that is not listed (VeltoChat's are not in this fixture's list).
        const SubsystemWiring table{QStringLiteral("fixture"),
                                    {
                                        wiring::set(VELTO_SLOT(Fixture::hooks.wired), something),
                                        wiring::set(VELTO_SLOT(Fixture::hooks.waitsButWired), something),
                                        wiring::set(VELTO_SLOT(Fixture::hooks.wired), something),
                                        wiring::set(VELTO_SLOT(VeltoChat::hooks.probes), VeltoChat::hooks.probes),
                                    }};
        const std::vector<WaitingSlot> waiting{
            velto::waiting(VELTO_SLOT(Fixture::hooks.waits), subsystems::notes),
            velto::waiting(VELTO_SLOT(Fixture::hooks.forgotten), subsystems::notes),
        };
        EXPECT_EQ(startUpSlots::slotProblems(listed, {table}, waiting),
                  QStringList({
                      "Fixture::hooks.wired of the fixture wiring is wired twice",
                      "VeltoChat::hooks.probes of the fixture wiring is left empty",
                      "VeltoChat::hooks.probes of the fixture wiring fills a slot that is not listed",
                      "Fixture::hooks.appended is neither filled at start-up nor waiting",
                      "Fixture::hooks.waitsButOn is neither filled at start-up nor waiting",
                  }));
    }
}

}  // namespace
}  // namespace velto
