/*
 * Checks that the selector U+FE0F is added only after symbols that need it, that text without such
 * symbols is handed back without a copy, and that caret positions follow the added units. Inputs
 * are built from code points, so the invisible selectors and joiners stay readable in the cases.
 */
#include "words/src/velto_emoji.h"
#include <gtest/gtest.h>

using namespace velto;

namespace {
QString points(std::initializer_list<char32_t> list) {
    QString out;
    // Code points above 0xFFFF become two UTF-16 units here, which exercises the surrogate
    // handling of colour().
    for (char32_t c : list) out += QString::fromUcs4(&c, 1);
    return out;
}
}  // namespace

TEST(VeltoEmoji, ColoursSymbolsThatSayNothingOfTheirLook) {
    struct Case {
        const char* what;
        QString in, out;
    } cases[] = {
        {"heart alone", points({0x2764}), points({0x2764, 0xFE0F})},
        {"heart already emoji", points({0x2764, 0xFE0F}), points({0x2764, 0xFE0F})},
        {"heart asked as text", points({0x2764, 0xFE0E}), points({0x2764, 0xFE0E})},
        {"finger with skin tone", points({0x261D, 0x1F3FD}), points({0x261D, 0x1F3FD})},
        {"keycap mark", points({0x2615, 0x20E3}), points({0x2615, 0x20E3})},
        {"heart on fire", points({0x2764, 0x200D, 0x1F525}), points({0x2764, 0xFE0F, 0x200D, 0x1F525})},
        {"star at the end", "well done " + points({0x2B50}), "well done " + points({0x2B50, 0xFE0F})},
        {"watch and arrows", points({0x231A, 0x2934, 0x3299}), points({0x231A, 0xFE0F, 0x2934, 0xFE0F, 0x3299, 0xFE0F})},
        {"emoji-capable but outside the set", points({0x00A9, 0x203C, 0x2122, 0x2194}),
         points({0x00A9, 0x203C, 0x2122, 0x2194})},
        {"astral emoji keep as they are", points({0x1F600, 0x2600}), points({0x1F600, 0x2600, 0xFE0F})},
    };
    // The case name is printed on failure, since the two texts may look alike in the output.
    for (const Case& c : cases) EXPECT_EQ(VeltoEmoji::colour(c.in), c.out) << c.what;
}

TEST(VeltoEmoji, TextWithoutSymbolsIsTheVerySameText) {
    const QString plain = "nothing to colour here " + points({0x1F600});
    const QString coloured = VeltoEmoji::colour(plain);
    // Equal pointers show that the data is shared; comparing the texts would also pass for a copy.
    EXPECT_EQ(coloured.constData(), plain.constData());
}

TEST(VeltoEmoji, PositionsMoveByTheSelectorsBeforeThem) {
    // Four units become six: the heart at unit 1 and the star at unit 3 each gain a selector.
    const QString text = "a" + points({0x2764}) + "b" + points({0x2B50});
    EXPECT_EQ(VeltoEmoji::colouredPosition(text, 0), 0);
    EXPECT_EQ(VeltoEmoji::colouredPosition(text, 1), 1);
    EXPECT_EQ(VeltoEmoji::colouredPosition(text, 2), 3) << "a caret after the heart lands after its selector";
    EXPECT_EQ(VeltoEmoji::colouredPosition(text, 3), 4);
    EXPECT_EQ(VeltoEmoji::colouredPosition(text, 4), 6);
    // A position past the end is clamped to the text size, 4, and so lands at 6.
    EXPECT_EQ(VeltoEmoji::colouredPosition(text, 99), 6);
}
