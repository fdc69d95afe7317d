// The text history on virtual time: bursts fold into one step, pauses open the next, the
// snapshot limit, caret-only moves, and what is (not) published.
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/velto_text_history.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// Attaching in the constructor makes "base" the first snapshot, the one the last undo returns to.
struct HistoryTest : ::testing::Test {
    VirtualTime time;
    TextController field{"base"};
    VeltoTextHistory history;
    HistoryTest() { history.attach(&field); }
    // The time passes before the edit, so the pause is the gap since the previous edit. The caret
    // goes to the end, as it does after typing.
    void typeAfter(std::chrono::milliseconds pause, const QString& text) {
        time.advance(pause);
        field.edit({text, TextSelection::collapsed(int(text.size()))});
    }
};

}  // namespace

// An undo or redo with nowhere to go, and a caret move, leave the listeners untold.
TEST_F(HistoryTest, NothingToUndoOrRedoAtTheStartAndNothingPublishedForNoOps) {
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    QSignalSpy told(&history, &Listenable::changed);
    history.undo();
    history.redo();
    field.setSelection(TextSelection::collapsed(1));
    EXPECT_EQ(told.count(), 0);
    EXPECT_EQ(field.text(), "base");
}

// The gap counts from the previous edit, not from the start of the burst: 300 + 699 ms is 999 in
// all, yet "base hey" is still one step. A gap of exactly 700 ms opens the next, which leaves
// three snapshots: "base", "base hey" and "base hey you!".
TEST_F(HistoryTest, AQuickBurstIsOneStepAndAPauseOpensTheNext) {
    typeAfter(0ms, "base h");  // the first edit never merges into the base
    typeAfter(300ms, "base he");
    typeAfter(699ms, "base hey");
    typeAfter(700ms, "base hey you");
    typeAfter(100ms, "base hey you!");
    history.undo();
    EXPECT_EQ(field.text(), "base hey");
    EXPECT_TRUE(history.canRedo());
    history.undo();
    EXPECT_EQ(field.text(), "base");
    EXPECT_FALSE(history.canUndo());
    history.redo();
    history.redo();
    EXPECT_EQ(field.text(), "base hey you!");
    EXPECT_FALSE(history.canRedo());
}

// Had the edit been folded into the snapshot the undo landed on, "base one" would be overwritten
// and the last undo would give "base".
TEST_F(HistoryTest, AnEditRightAfterUndoOpensANewStepAndDropsTheRedoTail) {
    typeAfter(0ms, "base one");
    typeAfter(1s, "base one two");
    history.undo();
    typeAfter(10ms, "base one three");  // within a burst's time, still its own step
    EXPECT_FALSE(history.canRedo());
    history.undo();
    EXPECT_EQ(field.text(), "base one");
}

// The caret move from 9 to 2 updates the latest snapshot and adds no step of its own, so a single
// undo brings back both the text and caret 2.
TEST_F(HistoryTest, CaretMovesAreRememberedWithTheirText) {
    typeAfter(0ms, "base text");
    field.setSelection(TextSelection::collapsed(2));
    typeAfter(1s, "base text more");
    history.undo();
    EXPECT_EQ(field.value(), (TextValue{"base text", TextSelection::collapsed(2)}));
}

// The edit comes 1 ms after the reset and still gets its own step, so the new base is not
// overwritten.
TEST_F(HistoryTest, AResetMakesTheCurrentTextTheBase) {
    typeAfter(0ms, "restored draft");
    history.reset();
    EXPECT_FALSE(history.canUndo());
    typeAfter(1ms, "restored draft!");
    history.undo();
    EXPECT_EQ(field.text(), "restored draft");
}

// One second between edits keeps each a step of its own. The base and 120 edits make 121
// snapshots; the oldest 21 are dropped, leaving "base 21" to "base 120", with 99 undos between
// them.
TEST_F(HistoryTest, AHundredSnapshotsAtMostSoNinetyNineUndos) {
    for (int i = 1; i <= 120; ++i) typeAfter(1s, QString("base %1").arg(i));
    int undos = 0;
    while (history.canUndo()) {
        history.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 99);
    EXPECT_EQ(field.text(), "base 21");
}

TEST(EmojiFormatter, ATypedHeartGetsItsSelectorWithTheCaretAfterIt) {
    TextController field;
    field.setFormatters({emojiFormatter()});
    const QString heart = QString(QChar(0x2764));
    field.edit({heart, TextSelection::collapsed(1)});
    EXPECT_EQ(field.text(), heart + QChar(0xFE0F));
    EXPECT_EQ(field.selection(), TextSelection::collapsed(2));

    // Only the second heart lacks its selector. It sits at index 4, so the text grows from 5 to 6
    // units: the selection's end moves along to 6, while its start at 1 has nothing inserted
    // before it.
    field.edit({"a" + heart + QChar(0xFE0F) + "b" + heart, {1, 5}});
    EXPECT_EQ(field.selection(), (TextSelection{1, 6}));

    const TextValue plain{"plain words", {2, 5}};
    EXPECT_EQ(colourEditingValue(plain), plain);
}
