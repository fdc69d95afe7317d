/*
 * Ranks contacts by their names, puts them in display order and draws initials from them. sortRank
 * rests on small text tests local to this code. compareForDisplay applies the rank and then the
 * lower-cased name to one pair, while sortForDisplay applies the same rule to a whole list from
 * keys worked out beforehand. The two must change together, or lists sorted by one would disagree
 * with checks made by the other.
 */
#include "device/src/contact_entry.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace velto {

namespace {

const QRegularExpression& numberPunctuation() {
    static const QRegularExpression pattern(QStringLiteral("[\\s()+\\-.,/]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& blanks() {
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// ASCII digits alone count here, so a name that begins with a digit of another script gets rank 0.
bool startsWithDigit(const QString& text) { return !text.isEmpty() && text[0] >= u'0' && text[0] <= u'9'; }

bool isJustANumber(const QString& text) {
    QString left = text;
    left.remove(numberPunctuation());
    // Punctuation without a digit, such as "+-", is not a number and stays with the named
    // contacts.
    if (left.isEmpty()) return false;
    for (QChar c : left)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The first whole character (both halves of a surrogate pair), upper-cased.
QString firstLetter(const QString& word) {
    if (word.isEmpty()) return QStringLiteral("?");
    const qsizetype length = word.size() > 1 && word[0].isHighSurrogate() && word[1].isLowSurrogate() ? 2 : 1;
    return word.left(length).toUpper();
}

}  // namespace

int ContactEntry::sortRank() const {
    const QString trimmed = name.trimmed();
    // The number test has to come before the digit test, since "555 0100" passes both. "+1 (555)
    // 0100" gives 2, "3 Brothers" gives 1 and "Anna" gives 0.
    if (trimmed.isEmpty() || isJustANumber(trimmed)) return 2;
    if (startsWithDigit(trimmed)) return 1;
    return 0;
}

int ContactEntry::compareForDisplay(const ContactEntry& a, const ContactEntry& b) {
    const int rankA = a.sortRank();
    const int rankB = b.sortRank();
    if (rankA != rankB) return rankA < rankB ? -1 : 1;
    return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
}

void ContactEntry::sortForDisplay(QList<ContactEntry>& entries) {
    struct Key {
        int rank;
        QString lower;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) keys.push_back({entries[i].sortRank(), entries[i].name.toLower(), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return QString::compare(a.lower, b.lower, Qt::CaseSensitive) < 0;
    });
    QList<ContactEntry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once in keys, so no entry is moved from twice.
    for (const Key& key : keys) sorted.append(std::move(entries[key.index]));
    entries = std::move(sorted);
}

// "anna maria lopez" gives "AL", while a single word gives one letter, not the same one twice.
QString ContactEntry::initials() const {
    const QStringList words = name.trimmed().split(blanks(), Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    if (words.size() == 1) return firstLetter(words.first());
    return firstLetter(words.first()) + firstLetter(words.last());
}

QString ContactEntry::toString() const {
    return QStringLiteral("ContactEntry(%1, %2 numbers)").arg(name).arg(numbers.size());
}

// Hashes the same three fields that operator== compares. Adding the photo or details here alone
// would give equal entries different hashes and break lookups in a QHash or QSet.
size_t qHash(const ContactEntry& entry, size_t seed) {
    return qHashMulti(seed, entry.id, entry.name, qHashRange(entry.numbers.begin(), entry.numbers.end()));
}

}  // namespace velto
