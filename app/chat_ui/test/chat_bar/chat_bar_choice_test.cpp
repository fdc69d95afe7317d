// The stored choice of quick actions: what loads from the preferences (defaults, old labels,
// malformed row entries) and what each change writes and tells.
#include "chat_ui/src/chat_bar/chat_bar_choice.h"

#include "chat_ui/src/extensions/chat_items.h"
#include "platform/src/preferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

class ChatBarChoiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
};

TEST_F(ChatBarChoiceTest, WithNothingStoredEveryActionHasItsDefaultPlace) {
    ChatBarChoice choice(prefs);
    EXPECT_TRUE(choice.showsLabel(QStringLiteral("Camera")));
    EXPECT_FALSE(choice.showsLabel(QStringLiteral("Live location")));
    EXPECT_FALSE(choice.showsTray(QStringLiteral("Poke")));
    const struct {
        const char* label;
        bool barAction;
        int row;
    } cases[] = {
        {"Camera", true, 1},           {"Live location", true, 2}, {"Poke", true, 0},
        {"Ask for a selfie (3-2-1)", false, 0}, {"Swap selfies now", false, 0}, {"Call", true, 1},
        {"Sticker", false, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(choice.rowOf(QString::fromUtf8(c.label), c.barAction), c.row) << c.label;
}

TEST_F(ChatBarChoiceTest, OldLabelsCarryOverToTheCurrentOnesAtLoad) {
    const struct {
        QStringList rows;
        QStringList shown;
        QStringList hidden;
        int liveRow;
        bool liveShown;
    } cases[] = {
        // "Location" gives its row to "Live location"...
        {{"0:Location"}, {}, {}, 0, false},
        // ...unless "Live location" has its own.
        {{"0:Location", "1:Live location"}, {}, {}, 1, false},
        // Both old labels stored: the first in the table wins.
        {{"1:Their live location", "0:Location"}, {}, {}, 1, false},
        // The friend's live location on the bar does not put the own one there; "Location" does.
        {{}, {"Their live location"}, {}, 2, false},
        {{}, {"Location"}, {}, 2, true},
        // A hidden old label is not carried over.
        {{}, {}, {"Self Destruct"}, 2, false},
    };
    for (const auto& c : cases) {
        prefs.setTextList(ChatBarChoice::rowsKey, c.rows);
        prefs.setTextList(ChatBarChoice::shownKey, c.shown);
        prefs.setTextList(ChatBarChoice::hiddenKey, c.hidden);
        ChatBarChoice choice(prefs);
        EXPECT_EQ(choice.rowOf(QStringLiteral("Live location"), true), c.liveRow) << c.rows.join(',').toStdString();
        EXPECT_EQ(choice.showsLabel(QStringLiteral("Live location")), c.liveShown) << c.shown.join(',').toStdString();
        EXPECT_TRUE(choice.showsLabel(QStringLiteral("Disappearing message")));
        // The load writes nothing back.
        EXPECT_EQ(prefs.getTextList(ChatBarChoice::rowsKey), c.rows);
    }
    prefs.setTextList(ChatBarChoice::rowsKey, {QStringLiteral("1:Selfie countdown request"), QStringLiteral("2:Instant selfie request")});
    ChatBarChoice renamed(prefs);
    EXPECT_EQ(renamed.rowOf(QStringLiteral("Ask for a selfie (3-2-1)"), true), 1);
    EXPECT_EQ(renamed.rowOf(QStringLiteral("Swap selfies now"), true), 2);
}

TEST_F(ChatBarChoiceTest, MalformedRowEntriesAreSkippedAndALabelMayHoldAColon) {
    prefs.setTextList(ChatBarChoice::rowsKey, {QStringLiteral("0:"), QStringLiteral("a:Call"), QStringLiteral("3:Call"),
                                               QStringLiteral("0-Call"), QStringLiteral("2:Note: later"),
                                               QStringLiteral("0:Poll"), QStringLiteral("2:Poll")});
    ChatBarChoice choice(prefs);
    EXPECT_EQ(choice.rowOf(QStringLiteral("Call"), true), 1);
    EXPECT_EQ(choice.rowOf(QStringLiteral("Note: later"), true), 2);
    // A later entry for the same label replaces an earlier one.
    EXPECT_EQ(choice.rowOf(QStringLiteral("Poll"), true), 2);
}

TEST_F(ChatBarChoiceTest, ChangesWriteSortedListsAndOnlyWhenSomethingChanged) {
    ChatBarChoice choice(prefs);
    int told = 0;
    QObject::connect(&choice, &Listenable::changed, [&] { ++told; });
    const ChatMenuItem live{.icon = QStringLiteral("share_location"), .label = ChatBarChoice::liveLocation};
    const ChatMenuItem call{.icon = QStringLiteral("call"), .label = QStringLiteral("Call")};

    choice.setShown(call, false);
    choice.setShown(live, true);
    choice.setShown(live, false);
    EXPECT_EQ(prefs.getTextList(ChatBarChoice::hiddenKey), QStringList{"Call"});
    // Taking the opt-in action off only removes it from the shown list.
    EXPECT_EQ(prefs.getTextList(ChatBarChoice::shownKey), QStringList{});
    EXPECT_EQ(told, 3);

    choice.setShown(call, false);
    EXPECT_EQ(told, 3);
    // Choosing the row an action already has by default stores it.
    choice.setRow(QStringLiteral("Camera"), 1);
    choice.setRow(QStringLiteral("Zoom"), 0);
    choice.setRow(QStringLiteral("Camera"), 1);
    EXPECT_EQ(told, 5);
    EXPECT_EQ(prefs.getTextList(ChatBarChoice::rowsKey), (QStringList{"0:Zoom", "1:Camera"}));

    choice.setTrayShown(QStringLiteral("Poke"), true);
    choice.setTrayShown(QStringLiteral("Album"), true);
    EXPECT_EQ(prefs.getTextList(ChatBarChoice::shownKey), (QStringList{"Album", "Poke"}));
    EXPECT_EQ(told, 7);
}

}  // namespace
}  // namespace velto
