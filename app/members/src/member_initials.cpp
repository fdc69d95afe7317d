/*
 * Splits a name into words and joins the first whole character of the outer two.
 */
#include "members/src/member_initials.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace velto {

namespace {

QString firstCharacter(const QString& word) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    // Without a boundary to cut at, the word is returned as it is.
    return end > 0 ? word.left(end) : word;
}

}  // namespace

QString memberInitials(const std::optional<QString>& name) {
    QString text = name.value_or(QString());
    // Done before splitting, so "ann@home" becomes two words and gives "AH".
    text.replace(QLatin1Char('@'), QLatin1Char(' ')).replace(QLatin1Char('#'), QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString initials = firstCharacter(words.first());
    // Middle words are skipped: "Ann Marie Lee" gives "AL", "Ann" gives "A".
    if (words.size() >= 2) initials += firstCharacter(words.last());
    return initials.toUpper();
}

}  // namespace velto
