/*
 * Checks memberInitials against a table of names, from plain words to characters made of several
 * code points.
 */
#include "members/src/member_initials.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(MemberInitials, FirstAndLastWordsKeptWhole) {
    struct Case {
        std::optional<QString> name;
        QString initials;
    };
    // Middle words are skipped, so "anna maria de la cruz" gives A and C, and a single word gives
    // one initial. A leading # or @ is passed over. A thumb with its skin tone, or e with a
    // combining accent, counts as one character.
    const std::vector<Case> cases = {
        {"kim", "K"},
        {"  kim   lee ", "KL"},
        {"anna maria de la cruz", "AC"},
        {"#robin hood", "RH"},
        {"@ # @", "?"},
        {"", "?"},
        {std::nullopt, "?"},
        {QString::fromUtf8("\U0001F600 smile"), QString::fromUtf8("\U0001F600S")},
        {QString::fromUtf8("\U0001F44D\U0001F3FD thumbs"), QString::fromUtf8("\U0001F44D\U0001F3FDT")},
        {QString::fromUtf8("\U0001D400bc"), QString::fromUtf8("\U0001D400")},  // astral letter, one whole
        {QString::fromUtf8("e\u0301mile zola"), QString::fromUtf8("E\u0301Z")},
        {QString::fromUtf8("\u00e9lodie"), QString::fromUtf8("\u00c9")},
    };
    for (const Case& test : cases)
        EXPECT_EQ(memberInitials(test.name), test.initials) << test.name.value_or("(none)").toStdString();
}

}  // namespace
}  // namespace velto
