/*
 * Checks how FileLocking decides whether a file is locked and when it asks about speed. The
 * fixture gives it a preferences file in a temporary directory and a fake timing task, so a test
 * sets the seal time and counts the measurements; the last test leaves the timing to FileLocking
 * itself.
 */
#include "e2e/src/file_locking.h"
#include "e2e_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::wait;

class e2e_file_locking : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    std::chrono::nanoseconds sealTime = 10ms;
    int measured = 0;
    // Members are built in this order and destroyed in reverse, so prefs, sealTime and measured
    // must stay declared above. The task reads sealTime on each run, which lets a test slow the
    // device down midway.
    FileLocking locking{prefs, [this]() -> QCoro::Task<std::chrono::nanoseconds> {
                            ++measured;
                            co_return sealTime;
                        }};
};

TEST_F(e2e_file_locking, ImagesAlwaysAndOtherFilesUpToTheLimitOrWhileTheSettingIsOn) {
    // 25 MiB, 25 * 1024 * 1024: with the setting off, a video of exactly this size is still locked
    // and one byte more is not.
    const qint64 limit = 26'214'400;
    EXPECT_TRUE(wait(locking.always()));
    EXPECT_TRUE(wait(locking.locks("video", limit + 1)));
    wait(locking.setAlways(false));
    EXPECT_FALSE(wait(locking.always()));
    EXPECT_TRUE(wait(locking.locks("image", limit * 10)));
    EXPECT_TRUE(wait(locking.locks("video", limit)));
    EXPECT_FALSE(wait(locking.locks("video", limit + 1)));
    wait(locking.setAlways(true));
    EXPECT_TRUE(wait(locking.locks("file", limit + 1)));
}

TEST_F(e2e_file_locking, AsksAboutSpeedOnceWhenSlowAndNeverWhileOff) {
    EXPECT_FALSE(wait(locking.shouldAskAboutSpeed()));
    EXPECT_FALSE(wait(locking.shouldAskAboutSpeed()));
    EXPECT_EQ(measured, 2);  // a fast device is measured every time
    wait(locking.setAlways(false));
    sealTime = 300ms;
    EXPECT_FALSE(wait(locking.shouldAskAboutSpeed()));
    // Still 2: with the setting off the answer is no without timing a seal.
    EXPECT_EQ(measured, 2);
    wait(locking.setAlways(true));
    EXPECT_TRUE(wait(locking.shouldAskAboutSpeed()));
    // The yes just given was kept under askedKey, so the same slow device is not asked about
    // again.
    EXPECT_FALSE(wait(locking.shouldAskAboutSpeed()));
    EXPECT_EQ(prefs.getBool(FileLocking::askedKey), true);
}

TEST(e2e_file_locking_timer, TimesARealSeal) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    FileLocking locking(prefs);
    // Whether the seal proves slow depends on the machine's load; the answer and what is kept
    // must agree either way.
    const bool ask = wait(locking.shouldAskAboutSpeed());
    EXPECT_EQ(prefs.getBool(FileLocking::askedKey).value_or(false), ask);
}

}  // namespace
}  // namespace velto
