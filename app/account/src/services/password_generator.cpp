/*
 * Builds a password in three steps: one character from each chosen class, the rest from those
 * classes joined together, then a shuffle. Each random choice goes through secureIndexBelow, whose
 * exception passes straight through, so a partly built password is never returned.
 */
#include "account/src/services/password_generator.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <openssl/rand.h>
#include <stdexcept>

namespace velto {

// An empty argument keeps this recipe's value. The length is not clamped here but in
// generatePassword.
PasswordRecipe PasswordRecipe::copyWith(std::optional<int> newLength, std::optional<bool> newUpper,
                                        std::optional<bool> newLower, std::optional<bool> newDigits,
                                        std::optional<bool> newSymbols) const {
    return PasswordRecipe{newLength.value_or(length), newUpper.value_or(upper), newLower.value_or(lower),
                          newDigits.value_or(digits), newSymbols.value_or(symbols)};
}

quint32 secureIndexBelow(quint32 count) {
    if (count <= 1) return 0;
    // Draws at or above the largest multiple of count are thrown away, so that every index
    // is equally likely.
    const quint64 range = quint64(std::numeric_limits<quint32>::max()) + 1;
    // For count 24, 4294967296 % 24 is 16, so limit is 4294967280 and the top 16 draws are
    // repeated. The sums are 64-bit because 2^32 does not fit a quint32.
    const quint64 limit = range - range % count;
    for (;;) {
        quint32 draw = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&draw), sizeof draw) != 1)
            throw std::runtime_error("the secure random source failed");
        if (draw < limit) return draw % count;
    }
}

QString generatePassword(const PasswordRecipe& recipe) {
    QStringList classes;
    if (recipe.upper) classes.append(QString::fromUtf16(password_classes::upper));
    if (recipe.lower) classes.append(QString::fromUtf16(password_classes::lower));
    if (recipe.digits) classes.append(QString::fromUtf16(password_classes::digits));
    if (recipe.symbols) classes.append(QString::fromUtf16(password_classes::symbols));
    if (classes.isEmpty()) {
        classes = {QString::fromUtf16(password_classes::upper), QString::fromUtf16(password_classes::lower),
                   QString::fromUtf16(password_classes::digits)};
    }
    // A length of 3 becomes 8 and 100 becomes 64. The lower bound also covers the number of
    // classes, so one character of each fits.
    const int length = std::clamp(recipe.length, std::max(PasswordRecipe::kShortest, int(classes.size())),
                                  PasswordRecipe::kLongest);

    QString password;
    password.reserve(length);
    for (const QString& characters : classes) password.append(characters.at(secureIndexBelow(characters.size())));
    // Larger classes supply more of the rest: with upper and digits alone, 24 of the 32 characters
    // are letters.
    const QString alphabet = classes.join(QString());
    while (password.size() < length) password.append(alphabet.at(secureIndexBelow(alphabet.size())));

    // Fisher-Yates, so the guaranteed characters do not sit at the front.
    for (qsizetype i = password.size() - 1; i > 0; --i) {
        // i + 1 lets j equal i; a character must be able to stay in place for every order to be
        // equally likely.
        const qsizetype j = secureIndexBelow(quint32(i + 1));
        std::swap(password[i], password[j]);
    }
    return password;
}

}  // namespace velto
