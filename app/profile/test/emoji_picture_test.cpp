// Emoji pictures: the same emoji on the same background gives the same 512-pixel PNG, and
// typed text gives up its first whole character.
#include "profile/src/emoji_picture.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(EmojiPicture, TheSameEmojiAndBackgroundGiveTheSameSquarePng) {
    const PictureBackground first = emojiPicture::backgrounds().front();
    const QByteArray once = emojiPictureBytes(QStringLiteral("😀"), first);
    EXPECT_EQ(emojiPictureBytes(QStringLiteral("😀"), first), once);
    EXPECT_NE(emojiPictureBytes(QStringLiteral("🔥"), first), once);

    const QImage image = QImage::fromData(once, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(512, 512));
    // The gradient runs from the start colour at the top left to the end colour at the bottom right.
    EXPECT_LT(qAbs(image.pixelColor(1, 1).red() - first.start.red()), 8);
    EXPECT_LT(qAbs(image.pixelColor(510, 510).red() - first.end.red()), 8);
    // The emoji is drawn in the middle: the centre is not the gradient's colour there.
    const QColor centre = image.pixelColor(256, 256);
    const QColor gradientMiddle = QColor((first.start.red() + first.end.red()) / 2, (first.start.green() + first.end.green()) / 2,
                                         (first.start.blue() + first.end.blue()) / 2);
    EXPECT_GT(qAbs(centre.red() - gradientMiddle.red()) + qAbs(centre.green() - gradientMiddle.green()) +
                  qAbs(centre.blue() - gradientMiddle.blue()),
              30);
}

TEST(EmojiPicture, TypedTextGivesItsFirstWholeCharacter) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("👍🏽 thanks"), QStringLiteral("👍🏽")},                      // with its skin tone
        {QStringLiteral("  👨‍👩‍👧 family"), QStringLiteral("👨‍👩‍👧")},                // joined family
        {QStringLiteral("\u2764\uFE0F"), QStringLiteral("\u2764\uFE0F")},              // with its selector
        {QStringLiteral("ab"), QStringLiteral("a")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto& [typed, first] : cases) EXPECT_EQ(emojiPicture::firstCharacter(typed), first) << typed.toStdString();
}

TEST(EmojiPicture, OffersEightBackgroundsAndSeventyTwoDifferentEmoji) {
    EXPECT_EQ(emojiPicture::backgrounds().size(), 8u);
    const QStringList& offered = emojiPicture::offered();
    EXPECT_EQ(offered.size(), 72);
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), 72);
    EXPECT_EQ(offered.front(), QStringLiteral("\u2764\uFE0F"));
}

}  // namespace
}  // namespace velto
