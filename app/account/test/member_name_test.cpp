// Member names, second lines and initials; social providers as this platform has them.
#include "account/src/services/member_name.h"
#include "account/src/services/social_provider.h"

#include <gmock/gmock.h>

namespace velto {
namespace {

// Each text is trimmed first, so one made of spaces counts as missing and the next choice is
// taken.
TEST(MemberName, NicknameThenPinThenTheFixedWord) {
    EXPECT_EQ(MemberName::of(" Robin ", "ZX-12"), "Robin");
    EXPECT_EQ(MemberName::of("   ", " ZX-12 "), "ZX-12");
    EXPECT_EQ(MemberName::of(std::nullopt, std::nullopt), "Velto member");
    EXPECT_EQ(MemberName::of("", ""), "Velto member");
}

// Without a nickname the PIN is already the name itself, and a second line would show it twice.
TEST(MemberName, SecondLineOnlyWhenANicknameNamesThem) {
    EXPECT_EQ(MemberName::secondary("Robin", " ZX-12 "), "ZX-12");
    EXPECT_EQ(MemberName::secondary("  ", "ZX-12"), std::nullopt);
    EXPECT_EQ(MemberName::secondary("Robin", std::nullopt), std::nullopt);
}

TEST(MemberName, InitialsCountCodePoints) {
    // Takes the first and the last word, so "byron" is skipped, and one word gives one letter. No
    // name gives the V of "Velto member". The emoji and the script letters take two QChars each;
    // cutting after one would leave half a character.
    const struct {
        std::optional<QString> name;
        QString initials;
    } cases[] = {
        {"  ada   byron    lovelace  ", "AL"},
        {"ada", "A"},
        {"", "V"},
        {std::nullopt, "V"},
        {QString::fromUtf8("\U0001F600 smile"), QString::fromUtf8("\U0001F600S")},
        {QString::fromUtf8("\U0001D4D0lpha \U0001D4D1eta"), QString::fromUtf8("\U0001D4D0\U0001D4D1")},
        {QString::fromUtf8("élodie"), QString::fromUtf8("É")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemberName::initials(c.name), c.initials) << c.name.value_or("<none>").toStdString();
    }
}

TEST(SocialProvider, NothingIsOfferedOnThisPlatform) {
    EXPECT_TRUE(SocialProvider::available().empty());
    EXPECT_TRUE(AppleToken::codeFor("apple", "token").isEmpty());
    // The remembered sign-in is static. Its code is handed out for "apple" with the same token,
    // and it is reset at the end so that no other test finds it.
    AppleToken::remembered = AppleToken::SignIn{"code-1", "token"};
    EXPECT_EQ(AppleToken::codeFor("apple", "token").value("appleCode"), "code-1");
    EXPECT_TRUE(AppleToken::codeFor("google", "token").isEmpty());
    EXPECT_TRUE(AppleToken::codeFor("apple", "other").isEmpty());
    AppleToken::remembered.reset();
}

}  // namespace
}  // namespace velto
