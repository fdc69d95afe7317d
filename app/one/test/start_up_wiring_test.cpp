// The production start-up wiring, run whole and in the app's own order: after the wiring every
// slot of every Hooks struct is filled by its table or is on a list that says why it is empty
// (in this system's words, never the name of a part of the suite), and after the add-ons ran
// the slots that they fill are filled too; the first sign-in adds the chat engine's takers. A fixture struct shows that a forgotten slot, a slot
// set twice, a slot both in a table and on a list and a reason that names a part all fail.
#include "start_up_slots.h"

#include "own_process.h"

#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_simple/src/server/server_message.h"
#include "one/src/velto_one.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace velto {
namespace {

void fillsEverySlotOrSaysWhy() {
    // As the entry point and start-up do: the contacts add-on, the wiring, then the add-ons.
    wireStartUp();
    std::vector<SubsystemWiring> tables = subsystemWirings();
    const std::vector<startUpSlots::SlotOfHooks> listedSlots = startUpSlots::allSlots();
    QStringList problems = startUpSlots::slotProblems(listedSlots, tables, waitingSlots(), filledLater());
    EXPECT_TRUE(problems.isEmpty()) << "after the wiring:\n" << problems.join(QLatin1Char('\n')).toStdString();
    // The camera's roads out: the Camera tab's sheet sends, picks a chat and saves; the post
    // composer takes and picks pictures.
    EXPECT_TRUE(CameraShare::hooks.shareFiles && CameraShare::hooks.pickChat && CameraShare::hooks.saveToGallery);
    EXPECT_TRUE(BroadcastHooks::hooks.camera && BroadcastHooks::hooks.library);

    for (const auto& addOn : std::vector(VeltoOne::hooks.addOns)) addOn();
    problems = startUpSlots::slotProblems(listedSlots, tables, waitingSlots(), filledLater());
    for (const WaitingSlot& row : filledLater())
        if (row.byAddOns && !row.holds()) problems << row.name + QStringLiteral(" is still empty after the add-ons ran");
    EXPECT_TRUE(problems.isEmpty()) << "after the add-ons:\n" << problems.join(QLatin1Char('\n')).toStdString();

    // The first sign-in adds the chat engine's takers: a friend's silent-ping line is one of
    // theirs, whatever it carries, and is never shown.
    addChatTakers();
    ServerMessage answer;
    answer.fromUserId = 7;
    answer.body = QStringLiteral("BWSPONG1 not an answer");
    const auto& takers = VeltoChat::instance().otherTakers;
    EXPECT_TRUE(std::any_of(takers.begin(), takers.end(), [&](const auto& take) { return take(answer); }));

    // The pages other packages open by name are in the route table: a conversation, a member's
    // page and the call page.
    const QStringList routes = RouteRegistry::names();
    for (const QString& route : {appRoutes::chat, appRoutes::member, callPages::call})
        EXPECT_TRUE(routes.contains(route)) << route.toStdString() << " is not in " << routes.join(", ").toStdString();

    // The posts' Feed place is in, and the Create place comes right after it.
    QStringList ids;
    for (const VeltoOnePlace& place : VeltoOne::places()) ids.append(place.id);
    ASSERT_TRUE(ids.contains("broadcast")) << ids.join(",").toStdString();
    EXPECT_EQ(ids.indexOf("create"), ids.indexOf("broadcast") + 1) << ids.join(",").toStdString();
}

// In a process of its own: the wiring it runs stays in the process (see own_process.h).
TEST(StartUpWiring, FillsEverySlotWhoseOwnerIsBuiltAndSaysWhyTheRestAreEmpty) {
    testing_support::inOwnProcess(fillsEverySlotOrSaysWhy);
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

using Why = WaitingSlot::Why;

TEST(StartUpWiring, ABrokenTableOrListIsCaughtWithTheNamesOfBothSides) {
    std::vector<startUpSlots::SlotOfHooks> listed;
    startUpSlots::addSlotsOf(listed, QStringLiteral("Fixture"), Fixture::hooks);
    const std::function<void()> something = [] {};
    {
        ScopedRestore restore(Fixture::hooks, [](Fixture::Hooks& hooks) { hooks.waitsButOn = true; });
        // Two tables that add to one list: both additions stay, in the order start-up runs them.
        const std::vector<SubsystemWiring> tables{
            {QStringLiteral("fixture"),
             {
                 wiring::set(VELTO_SLOT(Fixture::hooks.wired), something),
                 wiring::addTo(VELTO_SLOT(Fixture::hooks.appended), [] { Fixture::hooks.appended.push_back(1); }),
                 wiring::set(VELTO_SLOT(Fixture::hooks.waitsButWired), something),
             }},
            {QStringLiteral("second fixture"),
             {wiring::addTo(VELTO_SLOT(Fixture::hooks.appended), [] { Fixture::hooks.appended.push_back(2); })}},
        };
        for (const SubsystemWiring& table : tables)
            for (const HookSlot& row : table.hookSlots) row.fill();
        EXPECT_EQ(Fixture::hooks.appended, std::vector<int>({1, 2}));
        const std::vector<WaitingSlot> waiting{
            velto::waiting(VELTO_SLOT(Fixture::hooks.waits), Why::notOnThisPlatform,
                           QStringLiteral("this computer has none")),
            velto::waiting(VELTO_SLOT(Fixture::hooks.waitsButWired), Why::leftEmpty,
                           QStringLiteral("nothing fills it")),
            velto::waiting(VELTO_SLOT(Fixture::hooks.waitsButOn), Why::leftEmpty, QStringLiteral("nothing sets it")),
        };
        EXPECT_EQ(startUpSlots::slotProblems(listed, tables, waiting),
                  QStringList({
                      "Fixture::hooks.waitsButWired is filled by the fixture wiring and also on the waiting list",
                      "Fixture::hooks.waitsButOn is on the waiting list but is filled: move it to its wiring table",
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
        // A row that does not fill the slot it names, a slot set by two tables, a row filling a
        // slot that is not listed (VeltoChat's are not in this fixture's list), a slot on both
        // lists, and reasons that name a part of the suite rather than say why.
        const std::vector<SubsystemWiring> tables{
            {QStringLiteral("fixture"),
             {
                 wiring::set(VELTO_SLOT(Fixture::hooks.wired), something),
                 wiring::set(VELTO_SLOT(VeltoChat::hooks.probes), VeltoChat::hooks.probes),
             }},
            {QStringLiteral("chat add-ons"), {wiring::set(VELTO_SLOT(Fixture::hooks.wired), something)}},
        };
        const std::vector<WaitingSlot> waiting{
            velto::waiting(VELTO_SLOT(Fixture::hooks.waits), Why::leftEmpty, QStringLiteral("waits for the Chat Add-ons")),
            velto::waiting(VELTO_SLOT(Fixture::hooks.forgotten), Why::leftEmpty, QStringLiteral("nothing fills it")),
        };
        const std::vector<WaitingSlot> later{
            velto::waiting(VELTO_SLOT(Fixture::hooks.forgotten), Why::runTime, QStringLiteral("when the test runs")),
            velto::waiting(VELTO_SLOT(Fixture::hooks.waitsButOn), Why::runTime,
                           QStringLiteral("once the fixture wiring is done")),
        };
        EXPECT_EQ(startUpSlots::slotProblems(listed, tables, waiting, later),
                  QStringList({
                      "VeltoChat::hooks.probes of the fixture wiring is left empty",
                      "VeltoChat::hooks.probes of the fixture wiring fills a slot that is not listed",
                      "Fixture::hooks.wired is set by the fixture wiring and again by the chat add-ons wiring",
                      "Fixture::hooks.waits gives a part of the suite as its reason (chat add-ons): say why it is "
                      "empty, or move it to that table",
                      "Fixture::hooks.forgotten is on the waiting list and again on the filled-later list",
                      "Fixture::hooks.waitsButOn gives a part of the suite as its reason (fixture): say why it is "
                      "empty, or move it to that table",
                      "Fixture::hooks.appended is neither filled at start-up nor waiting",
                  }));
    }
}

}  // namespace
}  // namespace velto
