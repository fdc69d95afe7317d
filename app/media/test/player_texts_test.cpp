/*
 * Checks the small functions that turn player state into what the controls show or do. They take
 * positions, lengths, speeds, cues and widths as plain values, so no player or window is needed.
 * Most tests are tables of edge cases, among them lengths that count as unknown.
 */
#include "media/src/player_texts.h"

#include <gtest/gtest.h>

using namespace velto;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(PlayerTexts, ClockAndTimesForPositionsAndLengths) {
    struct Case {
        microseconds position, length;
        QString clock, times;
    };
    // Parts of a second are cut off, not rounded: 59.9 s reads "0:59". One microsecond below 24
    // hours is still a real length, 86399 whole seconds or 1439:59, while exactly 24 hours is not.
    // A negative position reads as 0:00.
    const std::vector<Case> cases{
        {milliseconds(59'900), seconds(60), "0:59", "0:59 / 1:00"},
        {seconds(75 * 60 + 5), seconds(80 * 60), "75:05", "75:05 / 80:00"},  // minutes never become hours
        {seconds(3), microseconds(0), "0:03", "0:03"},                      // length 0 is unknown
        {seconds(3), microseconds(86'400'000'000), "0:03", "0:03"},         // 24 hours is unknown
        {seconds(3), microseconds(86'399'999'999), "0:03", "0:03 / 1439:59"},
        {seconds(-2), seconds(10), "0:00", "0:00 / 0:10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(videoClock(c.position), c.clock);
        EXPECT_EQ(videoTimes(c.position, c.length), c.times);
    }
}

TEST(PlayerTexts, SeekingStaysWithinTheKnownLength) {
    // Targets are clamped at both ends: 3 - 5 gives 0, and 58 + 5 stops at 60.
    EXPECT_EQ(seekTarget(seconds(3), seconds(60), -5), microseconds(0));
    EXPECT_EQ(seekTarget(seconds(58), seconds(60), 5), seconds(60));
    EXPECT_EQ(seekTarget(seconds(58), microseconds(0), 5), seconds(63));  // unknown length: no limit
}

TEST(PlayerTexts, SpeedButtonCyclesThroughTheSpeeds) {
    double speed = 1;
    QStringList labels;
    // Six steps from 1 come back to 1, so each speed is visited once; 0.75 follows 2 and leads
    // back to normal speed.
    for (int i = 0; i < 6; ++i) {
        speed = nextSpeed(speed);
        labels << speedLabel(speed);
    }
    EXPECT_EQ(labels, QStringList({"1.25×", "1.5×", "1.75×", "2×", "0.75×", "1×"}));
    EXPECT_EQ(nextSpeed(3), 1);  // a speed not in the list steps to the first
}

TEST(PlayerTexts, AudioBarLine) {
    EXPECT_EQ(audioBarText(std::nullopt, "Voice note", seconds(65), seconds(125)), "1:05 / 2:05 · Voice note");
    EXPECT_EQ(audioBarText(std::nullopt, "", seconds(65), seconds(125)), "1:05 / 2:05");
    // With position and length both 0 there is no time to show, so the label stands alone. If the
    // label is empty too, the answer is none rather than an empty string.
    EXPECT_EQ(audioBarText(std::nullopt, "Voice note", microseconds(0), microseconds(0)), "Voice note");
    EXPECT_EQ(audioBarText(std::nullopt, "", microseconds(0), microseconds(0)), std::nullopt);
    // An error replaces the whole line, times and label included.
    EXPECT_EQ(audioBarText(QString("Could not play it: gone"), "Voice note", seconds(1), seconds(2)),
              "Could not play it: gone");
}

TEST(PlayerTexts, CaptionOnScreenIsTheLastStartedWhileItRuns) {
    // The cues are given in order of their start and overlap from 1500 to 1800 ms.
    const QList<TimedWords> cues{{milliseconds(1000), milliseconds(2000), "first"},
                                 {milliseconds(1500), milliseconds(1800), "second"}};
    EXPECT_EQ(captionAt(cues, milliseconds(999)), std::nullopt);
    EXPECT_EQ(captionAt(cues, milliseconds(1200))->text(), "first");
    EXPECT_EQ(captionAt(cues, milliseconds(1600))->text(), "second");
    // The earlier cue still runs at 1900 ms, but only the last started one is looked at.
    EXPECT_EQ(captionAt(cues, milliseconds(1900)), std::nullopt);
    EXPECT_EQ(captionAt({}, milliseconds(1)), std::nullopt);
}

TEST(PlayerTexts, VideoButtonsThatFitAWidth) {
    using B = VideoButton;
    struct Case {
        double width;
        bool fullScreen;
        bool oneRow;
        std::vector<B> buttons;
    };
    // As the width shrinks, the row is given up first: at 290 all five buttons remain, but not in
    // one row. Next back and forward go, at 150, and at 30 nothing fits. Outside full screen there
    // is one button fewer, so 256 is enough for a single row.
    const std::vector<Case> cases{
        {296, true, true, {B::back, B::play, B::forward, B::mute, B::fullScreen}},
        {290, true, false, {B::back, B::play, B::forward, B::mute, B::fullScreen}},
        {150, true, false, {B::play, B::mute, B::fullScreen}},
        {256, false, true, {B::back, B::play, B::forward, B::mute}},
        {100, false, false, {B::play, B::mute}},
        {30, false, false, {}},
    };
    for (const Case& c : cases) {
        const VideoControlsLayout layout = videoControlsLayout(c.width, c.fullScreen);
        EXPECT_EQ(layout.oneRow, c.oneRow) << c.width;
        EXPECT_EQ(layout.buttons, c.buttons) << c.width;
    }
}
