// What the line actions do with the menu's answers against a real chat engine on the local test
// service: the words and the way of deleting, a delete the service answers too late for,
// quick reactions, and merging delayed lines when some had already gone.
#include "line_menu_fixture.h"

#include "chat_ui/src/line_menu/delayed_lines.h"
#include "chat_ui/src/line_menu/line_menu_rules.h"

#include "toolkit/src/ui/segmented_buttons.h"

#include <QPushButton>

namespace velto::testing {
namespace {

using namespace std::chrono_literals;

// Drives deleting, reacting and merging through LineActions, then compares the sentences said, the
// lines left in the chat and, for a delete, the requests the service got. An action that asks a
// question is started with begin, answered by clicking its dialog, and awaited with waitDone; one
// that asks nothing goes straight through waitForTask. Service faults are set before the action
// that has to meet them. The tests of the delete plan and of the merge sheet work on hand-made
// lines that are never sent.
class LineActionsTest : public LineMenuTest {};

TEST_F(LineActionsTest, DeleteSaysWhereTheLineGoes) {
    // The loop below dereferences chat->conversation(key) without a check, so the chats for "u42",
    // "g5", "here" and "self" have to be made first.
    chat->conversationWith(42);
    GroupInfo group;
    group.id = 5;
    group.name = "Lake crew";
    chat->memberGroups().apply(group);
    chat->here();
    chat->yourself();
    auto lineWith = [](qint64 serverId, bool fromMe, bool delivered) {
        ChatLine line;
        line.id = "x";
        line.serverId = serverId;
        line.fromMe = fromMe;
        if (delivered) line.deliveredAt = Timestamp::fromMillis(1000);
        return line;
    };
    using Way = DeletePlan::Way;
    struct Case {
        const char* what;
        QString key;
        ChatLine line;
        Way way;
        QString words;
    };
    // A server id of 0 or below, such as -3, means there is nothing to ask of the service. In a
    // chat of two, deliveredAt turns the member's own line from forBoth to hereOnly; in a group or
    // in "self" the same delivered line stays forBoth.
    const std::vector<Case> cases{
        {"not sent yet", "u42", lineWith(0, true, false), Way::dropUnsent, "Deleted from this device."},
        {"kept on this device", "here", lineWith(-3, true, false), Way::dropUnsent, "Deleted from this device."},
        {"own, not delivered", "u42", lineWith(10, true, false), Way::forBoth, "Deleted for both of you (it hasn't reached them yet)."},
        {"own, delivered", "u42", lineWith(10, true, true), Way::hereOnly, "Deleted from this device. They keep theirs."},
        {"theirs", "u42", lineWith(10, false, false), Way::hereOnly, "Deleted from this device. They keep theirs."},
        {"own in a group, delivered", "g5", lineWith(10, true, true), Way::forBoth, "Deleted for everyone (it hasn't reached them yet)."},
        {"own in Yourself", "self", lineWith(10, true, true), Way::forBoth, "Deleted from this device."},
    };
    for (const Case& c : cases) {
        const DeletePlan plan = deletePlanFor(*chat->conversation(c.key), c.line);
        EXPECT_EQ(plan.way, c.way) << c.what;
        EXPECT_EQ(plan.words, c.words) << c.what;
    }
}

TEST_F(LineActionsTest, ALateDeleteStillRemovesTheLineHereAndSaysSo) {
    chat->conversationWith(42);
    // sent returns once the line has a server id above 0, which the request paths below are built
    // from.
    const ChatLine early = sent("u42", "delete me");
    const ChatLine late = sent("u42", "too late for this one");
    LineActions* actions = actionsFor("u42");

    // deleteLine does not end until its question is answered, so waiting for it here directly
    // would leave nobody to click "Delete".
    auto done = begin(actions->deleteLine(early));
    ASSERT_TRUE(clickWhenShown("Delete"));
    ASSERT_TRUE(waitDone(done));
    EXPECT_FALSE(lineOf("u42", early.id));
    EXPECT_EQ(service.requestsTo("DELETE", QStringLiteral("/api/messages/%1").arg(early.serverId)).size(), 1);
    EXPECT_TRUE(said.isEmpty());

    // The path names only the late line's id, so no other delete meets this refusal.
    service.injectFault("DELETE", QStringLiteral("/api/messages/%1").arg(late.serverId),
                        ServiceFault::answer(409, Json{{"message", "Already read."}}));
    done = begin(actions->deleteLine(late));
    ASSERT_TRUE(clickWhenShown("Delete"));
    ASSERT_TRUE(waitDone(done));
    EXPECT_FALSE(lineOf("u42", late.id)) << "removed from this device all the same";
    // The whole list is compared: the first delete added no sentence, and this one added exactly
    // one.
    EXPECT_EQ(said, QStringList{"Deleted here. It had already reached them."});

    // Cancelling the question keeps the line.
    const ChatLine kept = sent("u42", "keep me");
    // begin makes a new flag each time, so the true left by the last action cannot end this wait
    // early.
    done = begin(actions->deleteLine(kept));
    ASSERT_TRUE(clickWhenShown("Cancel"));
    ASSERT_TRUE(waitDone(done));
    EXPECT_TRUE(lineOf("u42", kept.id));
}

TEST_F(LineActionsTest, AQuickReactionTakesAwayTheOneGivenAndAddsANewOne) {
    chat->here();
    const std::optional<ChatLine> kept = waitForTask(chat->send("here", "lake at noon"));
    ASSERT_TRUE(kept);
    LineActions* actions = actionsFor("here");
    // Looks the line up anew at each call, because the reactions change between calls. It holds
    // the id by value and leaves out reactions from other users.
    auto ownEmojis = [this, id = kept->id] {
        QStringList emojis;
        for (const ChatReaction& reaction : lineOf("here", id)->reactions)
            if (reaction.userId == me) emojis << reaction.emoji;
        return emojis;
    };
    // Each call gets the line as the chat holds it at that moment, with the reactions given so
    // far. The member's own go from 🔥 to 🔥 👍, and the second 🔥 leaves 👍 alone.
    waitForTask(actions->react(*lineOf("here", kept->id), QStringLiteral("🔥")));
    EXPECT_EQ(ownEmojis(), QStringList{"🔥"});
    waitForTask(actions->react(*lineOf("here", kept->id), QStringLiteral("👍")));
    EXPECT_EQ(ownEmojis(), QStringList({"🔥", "👍"}));
    waitForTask(actions->react(*lineOf("here", kept->id), QStringLiteral("🔥")));
    EXPECT_EQ(ownEmojis(), QStringList{"👍"}) << "the reaction already given is taken away";
}

TEST_F(LineActionsTest, MergingThreeWhenOneHadGoneSaysSo) {
    chat->conversationWith(42);
    QStringList ids;
    for (const QString text : {"first", "second", "third"}) {
        ChatSendOptions options;
        // Long enough that none of the three goes out by itself while the test runs.
        options.delay = 10min;
        const std::optional<ChatLine> line = waitForTask(chat->send("u42", text, options));
        ASSERT_TRUE(line);
        ids << line->id;
    }
    // A copy, since lineOf points into the conversation's own lines and the merge changes those.
    const ChatLine first = *lineOf("u42", ids[0]);
    ASSERT_EQ(mergeableSet(chat->conversation("u42"), first).size(), 3u);
    // Delayed lines are deleted by their scheduledId, not by a server id. Only the second line's
    // delete is refused.
    service.injectFault("DELETE", QStringLiteral("/api/messages/scheduled/%1").arg(lineOf("u42", ids[1])->extras().scheduledId),
                        ServiceFault::answer(409));
    LineActions* actions = actionsFor("u42");
    auto done = begin(actions->mergeDelayed(first));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Pick at least two") != nullptr; }));
    auto* merge = qobject_cast<QPushButton*>(probe.widget("Pick at least two"));
    ASSERT_TRUE(merge);
    // The line the merge was started from is already picked, so one more is needed before the
    // button works.
    EXPECT_FALSE(merge->isEnabled());
    ASSERT_TRUE(probe.click("second"));
    ASSERT_TRUE(probe.click("third"));
    // The button's label follows the number picked, so it has to be found under its new name.
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Merge 3 into one") != nullptr; }));
    ASSERT_TRUE(probe.click("Merge 3 into one"));
    ASSERT_TRUE(waitDone(done));
    // The first line is kept and takes in the others. The third is deleted and joins it, which is
    // the 1 merged; the second is refused, which is the 1 gone. Its text is therefore missing from
    // the joined words.
    EXPECT_EQ(said, QStringList{"Merged 1. 1 had already gone."});
    EXPECT_EQ(lineOf("u42", ids[0])->text, "first\n\nthird");
    EXPECT_TRUE(lineOf("u42", ids[1])) << "the line that had gone stays as it was";

    ChatLine kept = *lineOf("u42", ids[0]);
    // The first number counts the lines that joined the kept one, the second the lines picked.
    // With 2 of 3 everything joined; with 0 nothing did.
    EXPECT_TRUE(mergedWords(2, 3, kept).startsWith("Merged into one message, going "));
    EXPECT_EQ(mergedWords(0, 3, kept), "Too late: it has gone.");
}

TEST_F(LineActionsTest, TheMergeSheetKeepsTheLineWhoseTimeIsChosen) {
    std::vector<ChatLine> set;
    for (int i = 0; i < 3; ++i) {
        ChatLine line;
        line.id = QStringLiteral("m-%1").arg(i);
        line.text = QStringLiteral("part %1").arg(i);
        line.fromMe = true;
        line.status = ChatStatus::scheduled;
        line.editExtras().scheduledId = i + 1;
        // Send times of 600, 1200 and 1800 seconds from now, so the order of the ids is also the
        // order in time.
        line.editExtras().sendAt = Clock::nowUtc().plusSeconds(600 * (i + 1));
        set.push_back(line);
    }
    auto* sheet = new MergeSheet(set, "m-1", host);
    sheet->show();
    EXPECT_FALSE(sheet->findChild<SegmentedButtons*>()) << "no time to choose with one picked";
    EXPECT_FALSE(sheet->choice());
    // A tap on a row picks it, as the row's own tick shows.
    const QList<MergeRow*> rows = sheet->findChildren<MergeRow*>();
    ASSERT_EQ(rows.size(), 3);
    rows[0]->click();
    EXPECT_TRUE(rows[0]->isChecked());
    EXPECT_TRUE(sheet->picked().contains("m-0"));
    // Picking by id has to tick the row just as a click does, or the sheet would show something
    // other than it answers.
    sheet->setPicked("m-2", true);
    EXPECT_TRUE(rows[2]->isChecked());
    ASSERT_TRUE(sheet->choice());
    EXPECT_EQ(sheet->choice()->keepId, "m-0") << "the first time at the start";
    // The choice of time exists only from two picked lines on, so it cannot be looked up any
    // earlier.
    auto* when = sheet->findChild<SegmentedButtons*>();
    ASSERT_TRUE(when);
    // With three lines picked, the second segment keeps m-2, the latest, and not m-1. The ids stay
    // in the set's order although m-1 was picked first.
    when->segment(1)->click();
    EXPECT_EQ(sheet->choice()->lineIds, QStringList({"m-0", "m-1", "m-2"}));
    EXPECT_EQ(sheet->choice()->keepId, "m-2");
    // Leaves only m-1 picked, so the choice is gone and the button asks for two again.
    sheet->setPicked("m-0", false);
    sheet->setPicked("m-2", false);
    EXPECT_FALSE(sheet->choice());
    ScreenProbe probe(sheet);
    EXPECT_TRUE(probe.find("Pick at least two"));
}

}  // namespace
}  // namespace velto::testing
