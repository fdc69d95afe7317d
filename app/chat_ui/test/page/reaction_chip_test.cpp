// The reaction chip's count, float and announcement, and the time words of status lines.
#include "chat_services/src/transcripts/transcript_status_words.h"
#include "chat_ui/src/page/reaction_chip.h"
#include "toolkit_core/src/clock.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(ChatStatusWords, TimeReadsAsMinutesAndSeconds) {
    // The pairs sit on both sides of each change of form: 59 and 60, 3599 and 3600. With hours the
    // minutes get two digits: 3723 is 3600 + 120 + 3, so "1:02:03", while 60 is "1:00".
    const std::vector<std::pair<qint64, QString>> cases{{5, "0:05"},       {59, "0:59"},       {60, "1:00"},
                                                        {754, "12:34"},    {3599, "59:59"},    {3600, "1:00:00"},
                                                        {3723, "1:02:03"}, {36000, "10:00:00"}};
    for (const auto& [seconds, words] : cases) EXPECT_EQ(statusTime(seconds), words) << seconds;
}

TEST(ReactionChip, AGrowingCountFloatsUpAndFades) {
    // The virtual clock is made before the chip, so the float moves only when the test advances
    // it.
    VirtualTime time;
    int taps = 0;
    ReactionChip chip({"👍", 1, false, [&] { ++taps; }});
    chip.show();
    EXPECT_EQ(chip.floating(), 0) << "a chip shown for the first time floats nothing";
    EXPECT_EQ(chip.accessibleName(), "👍 1");
    EXPECT_EQ(chip.accessibleDescription(), "Tap to give one more");

    chip.showAgain({"👍", 2, true, [&] { ++taps; }});
    // The floating number is the new count, not the increase, and 0 means that nothing floats.
    EXPECT_EQ(chip.floating(), 2);
    time.advance(std::chrono::milliseconds(350));
    EXPECT_EQ(chip.floating(), 2);
    // Half of the 700 ms has gone by. The next step brings the total to 710, just past the end.
    EXPECT_NEAR(chip.floatProgress(), 0.5, 0.05);
    time.advance(std::chrono::milliseconds(360));
    EXPECT_EQ(chip.floating(), 0) << "gone within 700 ms";

    chip.showAgain({"👍", 2, true, [&] { ++taps; }});
    EXPECT_EQ(chip.floating(), 0) << "the same count floats nothing";
}

TEST(ReactionChip, WithoutATapItIsNoButton) {
    // The tap function is left out and so stays empty, which takes away both the button role and
    // the hint to tap.
    ReactionChip chip({"🎉", 3, false});
    chip.show();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->role(), QAccessible::Button);
    EXPECT_TRUE(chip.accessibleDescription().isEmpty());
    EXPECT_EQ(chip.accessibleName(), "🎉 3");

    ReactionChip tappable({"🎉", 3, false, [] {}});
    tappable.show();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&tappable)->role(), QAccessible::Button);
}

}  // namespace
}  // namespace velto
