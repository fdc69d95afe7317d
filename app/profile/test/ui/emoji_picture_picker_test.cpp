// The emoji sheet as a member uses it: a typed emoji is taken whole with its skin tone, blank
// typing changes nothing, and the backgrounds are chosen and announced by number.
#include "profile/src/ui/choose_picture.h"
#include "screen_probe.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(EmojiPicturePicker, ATypedEmojiIsChosenWholeAndBlankTypingChangesNothing) {
    QWidget host;
    auto* picker = new EmojiPicturePicker(&host);
    host.resize(420, 900);
    host.show();
    ScreenProbe probe(&host);
    EXPECT_EQ(picker->emoji(), QStringLiteral("😀"));

    // Emoji are pasted rather than typed key by key.
    QLineEdit* input = picker->field()->input();
    picker->field()->controller()->setText(QStringLiteral("👍🏽 thanks"));
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(picker->emoji(), QStringLiteral("👍🏽"));
    EXPECT_TRUE(picker->field()->controller()->text().isEmpty());
    EXPECT_FALSE(picker->field()->input()->hasFocus());

    ASSERT_TRUE(probe.type(QStringLiteral("Or type any emoji"), QStringLiteral("   ")));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(picker->emoji(), QStringLiteral("👍🏽"));

    ASSERT_TRUE(probe.click(QStringLiteral("Background 3")));
    EXPECT_EQ(picker->background(), 2);
    ASSERT_TRUE(probe.click(QStringLiteral("🔥")));
    EXPECT_EQ(EmojiPicturePicker::fromResult(picker->result()), (std::pair{QStringLiteral("🔥"), 2}));
}

}  // namespace
}  // namespace velto
