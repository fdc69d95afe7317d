// This platform's answers to the battery questions: no level, so transcribing may go on.
#include "battery/src/battery_saver.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(BatterySaver, KnowsNoLevelAndAllowsTranscribing) {
    EXPECT_EQ(waitForTask(BatterySaver::level()), std::nullopt);
    EXPECT_EQ(waitForTask(BatterySaver::unrestricted()), std::nullopt);
    EXPECT_TRUE(waitForTask(BatteryCheck::allowsTranscribing()));
    EXPECT_TRUE(BatterySaver::unrestrictedSteps(true).startsWith("Background use is off, so Android may hold"));
    EXPECT_TRUE(BatterySaver::unrestrictedSteps(false).endsWith(
        "then tap the words \"Allow background usage\" (not the switch beside them) and choose Unrestricted."));
}

}  // namespace
}  // namespace velto
