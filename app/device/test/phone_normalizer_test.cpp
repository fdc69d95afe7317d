/*
 * Pins down, with tables of inputs and results, how typed numbers become a plus sign and digits,
 * how loose matching cuts them to ten digits, and how they are laid out for display. The contacts
 * index builds on the first two, so a changed row here also changes which contacts are found.
 */
#include "device/src/phone_normalizer.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(PhoneNormalizer, NormalisesTheWorkedNumbers) {
    // Results hold 6 to 15 digits, calling code included: "911" becomes 1911 and is refused. A
    // leading 00 counts as a plus, so "000 12345" gives +012345. In "(+44)" the plus is not the
    // first character, so 1 is put in front.
    const struct {
        QString code;
        QString input;
        std::optional<QString> normalised;
    } cases[] = {
        {"1", "(212) 555-1234", "+12125551234"},
        {"1", "1-212-555-1234", "+12125551234"},
        {"1", "+44 20 7946 0958", "+442079460958"},
        {"1", "0044 20 7946 0958", "+442079460958"},
        {"1", "555-1234", "+15551234"},
        {"1", "911", {}},
        {"1", "+1 234", {}},
        {"1", "000 12345", "+012345"},
        {"1", "2345678901234567", {}},
        {"1", "no digits here", {}},
        {"1", "   ", {}},
        {"1", "", {}},
        {"1", "+12345", {}},
        {"1", "+123456", "+123456"},
        {"1", "+123456789012345", "+123456789012345"},
        {"1", "+1234567890123456", {}},
        {"1", "call me at 555 1234 please", "+15551234"},
        {"1", "(+44) 20 7946 0958", "+1442079460958"},
        {"44", "020 7946 0958", "+442079460958"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneNormalizer(c.code).normalize(c.input), c.normalised) << c.input.toStdString();
}

TEST(PhoneNormalizer, MatchesLooselyOnTheLastTenDigits) {
    EXPECT_EQ(PhoneNormalizer::lastDigits("+12125551234"), "2125551234");
    EXPECT_EQ(PhoneNormalizer::lastDigits("555 1234"), "5551234");
    EXPECT_EQ(PhoneNormalizer::lastDigits("+44 555 010 0000"), PhoneNormalizer::lastDigits("(555) 010-0000"));
    // Only 0 to 9 count as digits: other scripts' digits are not part of a number.
    EXPECT_EQ(PhoneNormalizer::digitsOnly(QString::fromUtf8("٥٥٥ 12")), "12");
}

TEST(DisplayPhone, LaysOutNorthAmericanNumbersOnly) {
    const struct {
        QString input;
        QString shown;
    } cases[] = {
        {"+1 212 555 1234", "+1 (212) 555-1234"},
        {"1 212 555 1234", "+1 (212) 555-1234"},
        {" 212 555 1234 ", "212 555 1234"},
        {"+44 20 7946 0958", "+44 20 7946 0958"},
        {"+12125551234", "+1 (212) 555-1234"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(displayPhone(c.input), c.shown) << c.input.toStdString();
}

}  // namespace
}  // namespace velto
