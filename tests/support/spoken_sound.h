#pragma once
// Speech for the sound tests: a sentence spoken by espeak-ng into a WAV, and the check that
// words written down from it hold the sentence's key words. Speech recognisers differ from run
// to run in small words, so the check is on the words that matter, never the exact text.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace velto::testing {

// Writes `sentence` spoken by espeak-ng's default English voice to `wavPath`; false when
// espeak-ng is missing or fails.
inline bool speak(const QString& sentence, const QString& wavPath, int wordsPerMinute = 150) {
    QProcess espeak;
    espeak.setStandardInputFile(QProcess::nullDevice());
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                                               QString::number(wordsPerMinute), QStringLiteral("-w"), wavPath, sentence});
    return espeak.waitForFinished(60000) && espeak.exitStatus() == QProcess::NormalExit && espeak.exitCode() == 0;
}

// The key words that `heard` lacks (case and punctuation aside).
inline QStringList missingWords(const QString& heard, const QStringList& keyWords) {
    static const QRegularExpression notLetters(QStringLiteral("[^a-z']+"));
    const QStringList words = heard.toLower().split(notLetters, Qt::SkipEmptyParts);
    QStringList missing;
    for (const QString& key : keyWords)
        if (!words.contains(key)) missing.append(key);
    return missing;
}

}  // namespace velto::testing
