// This computer's battery as the system tells it: power-supply folders the test lays out, and
// python3-dbusmock's UPower on a private system bus (private_system_bus.sh), whose changes
// arrive without waiting for a poll.
#include "battery/src/battery_state.h"
#include "mock_upower.h"
#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace velto {
namespace {

using testing_support::MockUPower;

using Supply = std::map<QString, QString>;  // file → its line

// Each case is written out as a folder of supplies with one file per property, then read by a
// PowerSupplyBattery pointed at that folder.
TEST(PowerSupplyBattery, ReadsEveryBatteryOfTheComputer) {
    struct Case {
        const char* name;
        std::map<QString, Supply> supplies;
        std::optional<BatteryReading> reading;
    };
    const Supply mains{{"type", "Mains"}, {"online", "1"}};
    // With full energies of 60 and 20 million, levels 100 and 40 give (100 × 60 + 40 × 20) / 80 =
    // 85. When energy_full is missing the batteries count alike: (90 + 41) / 2 = 65.5, which
    // rounds to 66. One charging battery outweighs a full one, and a discharging one outweighs an
    // unknown one. A supply with scope Device is left out.
    const Case cases[] = {
        {"one battery", {{"AC", mains}, {"BAT0", {{"type", "Battery"}, {"capacity", "57"}, {"status", "Discharging"}}}},
         BatteryReading{57, PowerState::discharging}},
        {"two batteries, weighed by their full energy",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "100"}, {"energy_full", "60000000"}, {"status", "Full"}}},
          {"BAT1", {{"type", "Battery"}, {"capacity", "40"}, {"energy_full", "20000000"}, {"status", "Charging"}}}},
         BatteryReading{85, PowerState::charging}},
        {"two batteries, one without an energy",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "90"}, {"charge_full", "5000000"}, {"status", "Discharging"}}},
          {"BAT1", {{"type", "Battery"}, {"capacity", "41"}, {"status", "Unknown"}}}},
         BatteryReading{66, PowerState::discharging}},
        {"an unknown status keeps the level",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "73"}, {"status", "Unknown"}}}},
         BatteryReading{73, PowerState::unknown}},
        {"a mouse's battery is not the computer's",
         {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "20"}, {"status", "Discharging"}}}},
         std::nullopt},
        {"no battery", {{"AC", mains}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the supplies of one from being read in the next.
        QTemporaryDir folder;
        for (const auto& [name, files] : c.supplies) {
            ASSERT_TRUE(QDir(folder.path()).mkdir(name));
            for (const auto& [file, line] : files) {
                // Declared inside the innermost loop, the file is closed, and so flushed, before
                // the folder is read below.
                QFile written(QDir(folder.path()).filePath(name + u'/' + file));
                ASSERT_TRUE(written.open(QIODevice::WriteOnly));
                written.write((line + u'\n').toUtf8());
            }
        }
        EXPECT_EQ(PowerSupplyBattery(folder.path()).read(), c.reading);
    }
}

TEST(UPowerBattery, FollowsTheDisplayDeviceAsItChanges) {
    // The test puts a UPower of its own on the system bus, so it runs only where the script has
    // set up a private one.
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_SYSTEM_BUS")) GTEST_SKIP() << "runs under private_system_bus.sh";
    // Asked before the mock starts, this shows that the answer depends on the service being on the
    // bus.
    EXPECT_FALSE(UPowerBattery::available());
    MockUPower upower;
    ASSERT_TRUE(upower.started);
    ASSERT_TRUE(UPowerBattery::available());

    // The template starts with a display device that is not present: a desktop without a battery.
    UPowerBattery battery;
    EXPECT_EQ(battery.read(), std::nullopt);
    int changes = 0;
    QObject::connect(&battery, &BatteryState::changed, [&] { ++changes; });

    // Each change arrives by UPower's own signal: the project clock stands still throughout.
    VirtualTime time;
    // A step changes the mock and names the reading that must follow, none meaning no battery or
    // no usable level.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::optional<BatteryReading> reading;
    };
    // The steps build on one another, so their order matters: set() changes one property and the
    // rest stay. That is why the level stays 57 through the two state changes, and why -3 still
    // reads as full, from the state 4 set earlier. 57.4 reads as 57, 104.6 is held to 100 and -3
    // to 0, while a NaN gives no reading at all.
    const Step steps[] = {
        {"a level", [&] { upower.display(2, 57.4, true); }, BatteryReading{57, PowerState::discharging}},
        {"plugged in", [&] { upower.set(QStringLiteral("State"), 1u); }, BatteryReading{57, PowerState::charging}},
        {"full", [&] { upower.set(QStringLiteral("State"), 4u); }, BatteryReading{57, PowerState::full}},
        {"a level above 100", [&] { upower.set(QStringLiteral("Percentage"), 104.6); }, BatteryReading{100, PowerState::full}},
        {"a level that is no number",
         [&] { upower.set(QStringLiteral("Percentage"), std::numeric_limits<double>::quiet_NaN()); }, std::nullopt},
        {"a level below 0", [&] { upower.set(QStringLiteral("Percentage"), -3.0); }, BatteryReading{0, PowerState::full}},
        {"the battery goes away", [&] { upower.set(QStringLiteral("IsPresent"), false); }, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Taken just before the change, so that signals of earlier steps do not count for this
        // one.
        const int before = changes;
        step.change();
        // qWaitFor runs the event loop, which the bus signals need to be delivered. Both a new
        // signal and the right reading are required, but more than one signal is allowed. In the
        // failure text -1 stands for no reading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes > before && battery.read() == step.reading; }, 10000))
            << "read " << (battery.read() ? battery.read()->level : -1);
    }
}

}  // namespace
}  // namespace velto
