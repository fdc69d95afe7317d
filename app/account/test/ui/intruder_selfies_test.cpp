// The failed-log-in hook's target reads the setting once and takes no photo; the card shows the
// feature off with no photos, whatever the setting says.
#include "account/src/ui/intruder_selfie_card.h"
#include "account/src/ui/intruder_selfies.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Checks that the capture target reads the stored setting on its first capture and leaves the
// photo list empty, and that the card shows a disabled, switched-off toggle. Both tests use
// Preferences in a temporary folder, written before the objects under test are built. The first
// runs two captures with a changed setting between them; the second builds a fresh card for an
// unset and for a false setting.
TEST(IntruderSelfies, ACaptureReadsTheStoredSettingOnceAndKeepsNoPhoto) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    prefs.setBool(IntruderSelfies::kSettingKey, false);
    IntruderSelfies selfies(prefs);
    EXPECT_TRUE(selfies.enabled()) << "on until the setting is read";
    int notices = 0;
    QObject::connect(&selfies, &IntruderSelfies::changed, [&] { ++notices; });

    waitForTask(selfies.capture("Wrong password at Log in"));
    EXPECT_FALSE(selfies.enabled());
    EXPECT_FALSE(selfies.capturing());
    // Changing the stored value between the captures is what proves the single read: a second read
    // would turn enabled() back on and raise the notices to 2.
    prefs.setBool(IntruderSelfies::kSettingKey, true);
    waitForTask(selfies.capture("Too many wrong tries at Log in"));
    EXPECT_FALSE(selfies.enabled()) << "read once per run";
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(selfies.selfies().isEmpty());
}

TEST(IntruderSelfieCard, ShowsTheSwitchOffAndNoPhotosWithTheSettingOnOrOff) {
    // The empty optional stands for a setting that was never stored, the other for one stored as
    // off. The card must look the same for both.
    for (const std::optional<bool> stored : {std::optional<bool>(), std::optional<bool>(false)}) {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath("preferences.json"));
        if (stored) prefs.setBool(IntruderSelfies::kSettingKey, *stored);
        IntruderSelfies selfies(prefs);
        VeltoFolds folds(prefs);
        folds.set(IntruderSelfieCard::kFoldKey, true);  // left open last time
        IntruderSelfieCard card(selfies, folds);
        card.resize(420, 300);
        card.show();
        ScreenProbe probe(&card);
        EXPECT_TRUE(probe.shows("Intruder selfie"));
        EXPECT_TRUE(probe.shows("Takes photos in the Android app only."));
        EXPECT_TRUE(probe.shows("No intruder selfies"));
        auto* toggle = card.findChild<ToggleSwitch*>();
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isOn());
        // Disabled as well as off, so a click cannot turn it on.
        EXPECT_FALSE(toggle->isEnabled());
    }
    EXPECT_EQ(IntruderSelfieCard::countText(1), "1 intruder selfie");
    EXPECT_EQ(IntruderSelfieCard::countText(3), "3 intruder selfies");
}

}  // namespace
}  // namespace velto
