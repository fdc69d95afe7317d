/*
 * Checks the functions that clean a rename answer, word the sentence told after a copy, group
 * digits and cut live words to their tail. The first two tests run tables of cases and name the
 * failing input.
 */
#include "sound_recorder/src/recording_words.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::recordingWords;

TEST(RecordingWords, RenameAnswerIsTrimmedAndLosesForbiddenCharacters) {
    struct Case {
        QString answer;
        std::optional<QString> renamedTo;
    };
    const QString name = QStringLiteral("Voice note");
    // None means there is nothing to rename: either no character is left or the result equals the
    // current name, as " Voice: note" does once its colon and leading space are gone. "/ /" leaves
    // a lone space when the slashes go, so trimming has to happen after the removal too.
    const std::vector<Case> cases = {
        {QStringLiteral("a/b:c"), QStringLiteral("abc")},
        {QStringLiteral("  Lunch plans  "), QStringLiteral("Lunch plans")},
        {QStringLiteral("x\\y*z?\"<>|"), QStringLiteral("xyz")},
        {QStringLiteral("/:*?"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("/ /"), std::nullopt},
        {QStringLiteral("Voice note"), std::nullopt},
        {QStringLiteral(" Voice: note"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(renamed(c.answer, name), c.renamedTo) << c.answer.toStdString();
}

TEST(RecordingWords, CopySentenceCountsWordsWithGroupedDigits) {
    struct Case {
        QString text;
        QString sentence;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("one two  three"), QStringLiteral("Copied the whole transcription: 3 words")},
        {QStringLiteral("  hello\n"), QStringLiteral("Copied the whole transcription: 1 word")},
        {QStringLiteral("   "), QStringLiteral("Copied the whole transcription: 0 words")},
        {QStringLiteral("w ").repeated(1234), QStringLiteral("Copied the whole transcription: 1,234 words")},
    };
    for (const Case& c : cases) EXPECT_EQ(copiedSentence(c.text), c.sentence) << c.text.left(20).toStdString();
    EXPECT_EQ(grouped(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(grouped(999), QStringLiteral("999"));
}

TEST(RecordingWords, LiveWordsKeepTheLast240CodeUnits) {
    // Of 300 units the first 60 are dropped, and the ellipsis comes on top of the 240 kept, making
    // 241. Exactly 240 stay as they are.
    const QString long300 = QString(60, u'a') + QString(240, u'b');
    EXPECT_EQ(liveShown(long300), QStringLiteral("…") + QString(240, u'b'));
    EXPECT_EQ(liveShown(QString(240, u'c')), QString(240, u'c'));
}
