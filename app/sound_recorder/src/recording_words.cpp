/*
 * Independent text functions that keep no state between calls, apart from patterns compiled once
 * on first use.
 */
#include "sound_recorder/src/recording_words.h"

#include <QRegularExpression>

namespace velto::recordingWords {

namespace {

constexpr qsizetype liveLimit = 240;

}  // namespace

std::optional<QString> renamed(const QString& answer, const QString& name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString cleaned = answer.trimmed();
    // Trimmed again: blanks that stood beside a removed character ("/ /") are not a name.
    cleaned = cleaned.remove(forbidden).trimmed();
    // " a/b " becomes "ab"; an unchanged name counts as no answer, so the caller has nothing to
    // rename.
    if (cleaned.isEmpty() || cleaned == name) return std::nullopt;
    return cleaned;
}

int wordCount(const QString& text) {
    // With Unicode properties \s also matches blanks such as the no-break space.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    // Splitting an empty string would give one empty piece, hence the separate 0.
    return trimmed.isEmpty() ? 0 : int(trimmed.split(blanks).size());
}

QString grouped(int count) {
    QString digits = QString::number(count);
    // Working from the right keeps the remaining positions valid: 1234567 gets commas at 4, then
    // 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
    return digits;
}

QString copiedSentence(const QString& text) {
    const int count = wordCount(text);
    return QStringLiteral("Copied the whole transcription: ") + grouped(count) +
           (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

bool hasWords(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

QString liveShown(const QString& words) {
    if (words.size() <= liveLimit) return words;
    return QStringLiteral("…") + words.right(liveLimit);
}

}  // namespace velto::recordingWords
