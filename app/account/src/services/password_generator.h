#pragma once
// Strong passwords for the password pages: a recipe of length and character classes, and the
// generator that draws every character from the platform's cryptographically secure source.
#include <QString>
#include <optional>

namespace velto {

struct PasswordRecipe {
    static constexpr int kShortest = 8;
    static constexpr int kLongest = 64;

    int length = 20;  // held to 8-64 when used
    bool upper = true;
    bool lower = true;
    bool digits = true;
    bool symbols = true;

    PasswordRecipe copyWith(std::optional<int> length = {}, std::optional<bool> upper = {},
                            std::optional<bool> lower = {}, std::optional<bool> digits = {},
                            std::optional<bool> symbols = {}) const;
    bool operator==(const PasswordRecipe&) const = default;
};

// The four classes leave out characters that are easily misread (I, O, l, 0, 1).
namespace password_classes {
inline constexpr char16_t upper[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr char16_t lower[] = u"abcdefghijkmnopqrstuvwxyz";
inline constexpr char16_t digits[] = u"23456789";
inline constexpr char16_t symbols[] = u"!@#$%^&*()-_=+[]{};:,.?/~";
}  // namespace password_classes

// At least one character of every chosen class (upper, lower and digits when none is chosen),
// each choice uniform. Throws std::runtime_error only when the secure source itself fails: a
// password is never made from a weaker one.
QString generatePassword(const PasswordRecipe& recipe);

// A uniform index below `count` (above 0) from the secure source, without modulo bias.
quint32 secureIndexBelow(quint32 count);

}  // namespace velto
