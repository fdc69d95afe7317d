/*
 * Picks the texts that stand for a member: a name, an optional second line and the initials for an
 * avatar. Input is trimmed first, so a nickname of nothing but spaces counts as none.
 */
#include "account/src/services/member_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace velto {

namespace {

QString trimmed(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// The first code point of a word: two UTF-16 units for a character outside the basic plane.
QString firstCharacter(const QString& word) {
    // Cutting such a pair in half would leave a unit that is no character.
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate()) return word.left(2);
    return word.left(1);
}

}  // namespace

QString MemberName::of(const std::optional<QString>& nickname, const std::optional<QString>& pin) {
    const QString name = trimmed(nickname);
    if (!name.isEmpty()) return name;
    const QString shownPin = trimmed(pin);
    if (!shownPin.isEmpty()) return shownPin;
    return QStringLiteral("Velto member");
}

std::optional<QString> MemberName::secondary(const std::optional<QString>& nickname,
                                             const std::optional<QString>& pin) {
    const QString shownPin = trimmed(pin);
    // Without a nickname, of() already shows the PIN as the name, so a second line would only
    // repeat it.
    if (shownPin.isEmpty() || trimmed(nickname).isEmpty()) return std::nullopt;
    return shownPin;
}

QString MemberName::initials(const std::optional<QString>& name) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = trimmed(name).split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("V");
    QString letters = firstCharacter(words.first());
    // Middle words are skipped: "mary ann lee" gives "ML", and "mary" alone gives "M".
    if (words.size() >= 2) letters += firstCharacter(words.last());
    return letters.toUpper();
}

}  // namespace velto
