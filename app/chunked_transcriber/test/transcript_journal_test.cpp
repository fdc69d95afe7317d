/*
 * Checks the journal through its files: names, stored pieces, odd contents and failed writes. Each
 * test makes a recording in its own temporary folder, but the journals share the program's support
 * folder, so a test that needs that folder absent or blocked has to arrange it and put it right
 * again. Stored pieces are checked by opening the journal anew, which reads them from disk and not
 * from the first object's memory.
 */
#include "chunked_transcriber/src/transcript_journal.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/debug_line.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

// ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not the
// test that called it. The file closes on return, so its bytes can then be read by others.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A recording in a folder of its own, with its journal's path.
struct JournalSetup {
    // Must stay above the recording, whose path is built from it.
    QTemporaryDir dir;
    QString recording = dir.filePath(QStringLiteral("voice.wav"));
    // Eight bytes, the size that the identity test expects.
    JournalSetup() { writeBytes(recording, "RIFF...."); }
    QString journalPath() const {
        return QDir(AppFolders::support())
            .filePath(QStringLiteral("transcripts/") + TranscriptJournal::fileNameOf(TranscriptJournal::identityOf(recording)));
    }
};

// The second cue has no text, to show that such a cue is stored and read back as well.
const std::vector<TimedWords> twoCues = {{milliseconds(30000), milliseconds(31500), QStringLiteral("hello")},
                                         {milliseconds(32000), milliseconds(33000), QString()}};

}  // namespace

TEST(TranscriptJournal, NameComesFromTheIdentityHash) {
    // With no bytes to hash, the hash's start value itself becomes the name.
    EXPECT_EQ(TranscriptJournal::fileNameOf(QString()), QStringLiteral("cbf29ce484222325.json"));
    EXPECT_EQ(TranscriptJournal::fileNameOf(QStringLiteral("/rec/voice.wav|5|1700000000000")),
              QStringLiteral("2d66febccbfe3b6a.json"));
    // This hash begins with a zero byte, so the name is 16 digits long only because it is padded
    // with zeros.
    EXPECT_EQ(TranscriptJournal::fileNameOf(QStringLiteral("/rec/291.wav|5|1700000000000")),
              QStringLiteral("006b2414c7ae7298.json"));

    JournalSetup setup;
    QFile file(setup.recording);
    // ReadWrite keeps the content, so the size stays 8; the file has to be open for its time to be
    // set.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The odd 123 ms show that the identity keeps milliseconds and does not round to seconds.
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(TranscriptJournal::identityOf(setup.recording),
              QFileInfo(setup.recording).absoluteFilePath() + QStringLiteral("|8|1700000000123"));
    EXPECT_EQ(TranscriptJournal::pieceKey(milliseconds(30000), milliseconds(30000)), QStringLiteral("30000-30000"));
}

TEST(TranscriptJournal, PutPiecesComeBackForTheSameFileOnly) {
    JournalSetup setup;
    // An earlier test of this program may have made the journals' folder already.
    QDir(QFileInfo(setup.journalPath()).absolutePath()).removeRecursively();
    auto journal = TranscriptJournal::open(setup.recording);
    ASSERT_TRUE(journal.has_value());
    EXPECT_TRUE(journal->pieces().empty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(setup.journalPath()).absolutePath()));  // made by the first put
    journal->put(milliseconds(30000), milliseconds(30000), twoCues);
    // Put second but earlier in the recording: pieces may come in any order, and one without words
    // is stored too.
    journal->put(milliseconds(0), milliseconds(30000), {});
    EXPECT_FALSE(QFileInfo::exists(setup.journalPath() + QStringLiteral(".part")));

    auto reopened = TranscriptJournal::open(setup.recording);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(reopened->filePath(), setup.journalPath());
    ASSERT_NE(reopened->piece(milliseconds(30000), milliseconds(30000)), nullptr);
    EXPECT_EQ(*reopened->piece(milliseconds(30000), milliseconds(30000)), twoCues);
    ASSERT_NE(reopened->piece(milliseconds(0), milliseconds(30000)), nullptr);  // done, no words
    EXPECT_TRUE(reopened->piece(milliseconds(0), milliseconds(30000))->empty());
    // Start and length both belong to the key, so a piece of another length from the same start is
    // not found.
    EXPECT_EQ(reopened->piece(milliseconds(30000), milliseconds(35000)), nullptr);

    // The same bytes elsewhere, or the file touched: another journal, empty.
    const QString copy = setup.dir.filePath(QStringLiteral("copy.wav"));
    ASSERT_TRUE(QFile::copy(setup.recording, copy));
    EXPECT_TRUE(TranscriptJournal::open(copy)->pieces().empty());
    QFile file(setup.recording);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A minute ahead, so the new time surely differs from the one the file got when it was
    // written.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(TranscriptJournal::open(setup.recording)->pieces().empty());
}

TEST(TranscriptJournal, ClearForgetsThePiecesAndRemovesTheFile) {
    JournalSetup setup;
    auto journal = TranscriptJournal::open(setup.recording);
    journal->put(milliseconds(0), milliseconds(30000), twoCues);
    ASSERT_TRUE(QFileInfo::exists(setup.journalPath()));
    journal->clear();
    EXPECT_TRUE(journal->pieces().empty());
    EXPECT_FALSE(QFileInfo::exists(setup.journalPath()));
    // Opening again shows that nothing comes back from disk after the clear.
    EXPECT_TRUE(TranscriptJournal::open(setup.recording)->pieces().empty());
}

TEST(TranscriptJournal, StoredFilesOfOtherShapesOpenAsThePartSays) {
    struct Case {
        const char* name;
        QByteArray content;
        std::optional<std::vector<QString>> keys;  // none: open answers none
    };
    // JSON of the wrong shape opens as an empty journal, and so does an empty file; only text that
    // is no JSON gives none. In the last case the number is dropped with its key, while the list
    // keeps its key although its second item is no full cue.
    const std::vector<Case> cases = {
        {"an array", "[1, 2]", std::vector<QString>{}},
        {"pieces that are no object", R"({"pieces": [1]})", std::vector<QString>{}},
        {"empty", "", std::vector<QString>{}},
        {"not JSON", "{\"pieces\": ", std::nullopt},
        {"a number among the pieces", R"({"pieces": {"0-30000": 5, "30000-30000": [{"start": 1, "end": 2, "text": "a"}, {"start": "1"}]}})",
         std::vector<QString>{QStringLiteral("30000-30000")}},
    };
    for (const Case& c : cases) {
        JournalSetup setup;
        // No put has run for this recording, so the folder may not exist yet.
        QDir().mkpath(QFileInfo(setup.journalPath()).absolutePath());
        writeBytes(setup.journalPath(), c.content);
        // Made just before the open, so that the line looked for below comes from it.
        DebugLineCapture lines;
        const auto journal = TranscriptJournal::open(setup.recording);
        EXPECT_EQ(journal.has_value(), c.keys.has_value()) << c.name;
        if (!journal) {
            EXPECT_TRUE(lines.contains(QStringLiteral("transcript journal: "))) << c.name;
            continue;
        }
        std::vector<QString> keys;
        for (const auto& [key, cues] : journal->pieces()) keys.push_back(key);
        EXPECT_EQ(keys, *c.keys) << c.name;
    }
    JournalSetup setup;
    // A missing recording has no journal, whatever the folder holds.
    EXPECT_FALSE(TranscriptJournal::open(setup.dir.filePath(QStringLiteral("missing.wav"))).has_value());
}

TEST(TranscriptJournal, UnwritableJournalKeepsThePieceInMemory) {
    JournalSetup setup;
    // Opened before the folder is blocked, so that the save is what fails.
    auto journal = TranscriptJournal::open(setup.recording);
    // A file where the journal folder would be: nothing can be written below it.
    const QString folder = QFileInfo(setup.journalPath()).absolutePath();
    QDir(folder).removeRecursively();
    writeBytes(folder, "in the way");
    DebugLineCapture lines;
    // The folder cannot be made, so the save ends in a debug line and put returns normally.
    journal->put(milliseconds(0), milliseconds(30000), twoCues);
    EXPECT_TRUE(lines.contains(QStringLiteral("transcript journal save: ")));
    EXPECT_NE(journal->piece(milliseconds(0), milliseconds(30000)), nullptr);
    // The support folder is shared by the program's tests, so a file left here would stop later
    // ones from saving.
    QFile::remove(folder);
}
