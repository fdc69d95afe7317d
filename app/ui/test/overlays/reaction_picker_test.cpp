// The reaction picker: choosing by tapping and typing within its limits, the chips' plus and
// minus, and what Send and Cancel answer.
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/overlays/reaction_picker.h"
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// A code point above U+FFFF takes two QChars, so it has to be converted from UCS-4 and cannot be
// made from a single QChar.
QString emoji(char32_t c) { return QString::fromUcs4(&c, 1); }

struct PickerTest : ::testing::Test {
    VirtualTime time;
    Navigator nav;
    // The outer optional is empty until the picker closes; the inner one is empty when it was
    // cancelled.
    std::optional<std::optional<ReactionCounts>> answer;
    PickerTest() {
        Navigator::setRoot(&nav);
        nav.resize(480, 900);
        nav.show();
        nav.open(PageRoute::of([] { return new QLabel("Chat"); }));
    }
    // The picker is opened by a task that waits for its answer, so the loop settles here before a
    // test looks for the buttons.
    void open(ReactionCounts start = {}) {
        startOwnedTask(&nav, "reactions", [this, start]() -> QCoro::Task<> {
            answer = co_await pickVeltoReactions(&nav, start);
        });
        settleEventLoop();
    }
    ScreenProbe probe() { return ScreenProbe(&nav); }
};

}  // namespace

TEST(ReactionChoice, TypedTextIsCutIntoUserPerceivedCharacters) {
    ReactionChoice choice;
    // Three emojis tied by zero-width joiners are seen as one character and must not be cut apart.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_TRUE(choice.addTyped(emoji(0x1F600) + family + " a" + emoji(0x2764) + emoji(0x1F600)));
    // The space is dropped, the heart gets U+FE0F for its emoji form, and the second U+1F600 adds
    // nothing because it is already chosen.
    EXPECT_EQ(choice.chosen(), (QStringList{emoji(0x1F600), family, "a", emoji(0x2764) + QChar(0xFE0F)}));
    EXPECT_FALSE(choice.addTyped("   ")) << "blank text stays in the field";
}

TEST(ReactionChoice, LimitsOfTwentyEmojisAndOfTheCount) {
    ReactionCounts start;
    // A start with more than twenty is kept whole; the limit only stops new ones, whether picked
    // or typed.
    for (int i = 0; i < 25; ++i) start.entries.push_back({emoji(0x1F600 + char32_t(i)), 1});
    ReactionChoice full(start);
    EXPECT_EQ(full.chosen().size(), 25);
    full.pick(emoji(0x1F4A9));
    full.addTyped(emoji(0x1F4AA));
    EXPECT_EQ(full.chosen().size(), 25) << "nothing new while 20 or more are chosen";

    // Starting one below the limit, the first plus reaches it and the second changes nothing.
    ReactionChoice most({{{emoji(0x1F525), ReactionChoice::maxCount - 1}}});
    most.plus(emoji(0x1F525));
    most.plus(emoji(0x1F525));
    EXPECT_EQ(most.countOf(emoji(0x1F525)), ReactionChoice::maxCount);
}

TEST_F(PickerTest, TappingChoosesOnceAndTheChipCountsUpAndDown) {
    open();
    ScreenProbe p = probe();
    EXPECT_TRUE(p.shows(ReactionPicker::defaultHint));
    const QString fire = emoji(0x1F525);
    p.click("React " + fire);
    // A second tap on a chosen emoji does not raise its count. It stays 1, so two taps on the plus
    // give the 3 expected below.
    p.click("React " + fire);
    ASSERT_TRUE(probe().shows("Tap + for one more."));
    probe().click("One more");
    probe().click("One more");
    EXPECT_TRUE(probe().shows("3"));
    probe().click("One fewer");
    probe().click("One fewer");
    // Two steps down bring the count back to 1, where the minus goes by this other name because
    // the next tap removes the chip.
    probe().click("Take it off");
    EXPECT_TRUE(probe().shows(ReactionPicker::defaultHint)) << "the last chip gone, the hint returns";

    probe().click("React " + fire);
    probe().click("One more");
    probe().click("Send");
    settleEventLoop();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, (ReactionCounts{{{fire, 2}}}));
}

TEST_F(PickerTest, TypedEmojisAreChosenInOrderAndTheFieldEmpties) {
    open();
    ScreenProbe p = probe();
    // Emojis come from the input method, as one committed text.
    auto* field = qobject_cast<QLineEdit*>(p.widget("Or type any emoji"));
    field->setFocus();
    // Inserted as one text, the three emojis must still be chosen one by one, and the space at the
    // end must not become a fourth entry.
    field->insert(emoji(0x1F600) + emoji(0x1F44D) + emoji(0x1F389) + " ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(probe().widget("Or type any emoji"))->text().isEmpty());
    probe().click("Send");
    settleEventLoop();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, (ReactionCounts{{{emoji(0x1F600), 1}, {emoji(0x1F44D), 1}, {emoji(0x1F389), 1}}}));
}

TEST_F(PickerTest, SendWithNothingIsAnEmptyMapAndCancelIsNone) {
    open();
    probe().click("Send");
    settleEventLoop();
    ASSERT_TRUE(answer && *answer);
    // Send with nothing chosen is still an answer, an empty set of counts, and so differs from the
    // none that Cancel gives.
    EXPECT_TRUE((*answer)->entries.empty());

    answer.reset();
    // The emoji starts at the highest count, so its plus is disabled from the beginning.
    open({{{emoji(0x1F622), ReactionChoice::maxCount}}});
    QWidget* plus = probe().widget("One more");
    ASSERT_TRUE(plus);
    EXPECT_FALSE(plus->isEnabled());
    probe().click("Cancel");
    settleEventLoop();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}
