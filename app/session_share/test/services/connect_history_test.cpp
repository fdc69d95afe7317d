// The history of past connections on a folder of the test's own, read back with the sqlite3
// program; and the two kept answers of the session-start question.
#include "session_share/src/services/connect_history.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Whole milliseconds since the epoch, so that a time of 1000 appears as 1000 in the table's
// printed rows.
QDateTime at(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

ConnectRow row(const QString& number, qint64 member, const QString& name, qint64 ms) {
    return ConnectRow{.number = number, .memberId = member, .memberName = name, .lastSeen = at(ms)};
}

// history asks for the account and the folder through its two functions, so setting userId is
// enough to switch accounts. dir is declared first and so outlives history, which keeps the folder
// in place until history is gone. Both functions hold this, so a Folder must stay where it was
// made.
struct Folder {
    QTemporaryDir dir;
    qint64 userId = 0;
    ConnectHistory history{[this] { return userId; }, [this] { return dir.path(); }};

    QString file(qint64 id) const { return dir.filePath(ConnectHistory::fileNameFor(id)); }

    // The table's rows as sqlite3 prints them, in key order.
    QStringList table(qint64 id) const {
        // A separate process reads the file, so the tests see what reached the disk and not what
        // the history remembers. The sqlite3 program has to be on the path.
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {file(id), QStringLiteral("SELECT number, member_id, member_name, last_seen FROM connect_history "
                                               "ORDER BY number, member_id")});
        EXPECT_TRUE(sqlite.waitForFinished(10000));
        // Columns are parted by a bar and rows by a line break. Skipping empty parts drops the
        // piece after the last break, so an empty table gives an empty list.
        return QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Waits for the coroutine to finish, so the tests can call the operations one after another as
    // plain functions.
    void keep(QList<ConnectRow> rows) { QCoro::waitFor(history.keep(std::move(rows))); }
    QList<ConnectEntry> entries() { return QCoro::waitFor(history.entries()); }
    bool forget(QStringList numbers) { return QCoro::waitFor(history.forget(std::move(numbers))); }
};

TEST(ConnectHistory, TheFileFollowsTheAccountFromTheNextOperation) {
    Folder folder;
    folder.keep({row("+15550000001", 7, "Ana", 1000)});
    EXPECT_TRUE(QFile::exists(folder.dir.filePath("connect_history.db")));
    EXPECT_EQ(folder.table(0), (QStringList{"+15550000001|7|Ana|1000"}));

    // Nothing tells the history of the change: the next operation finds account 42 and works on
    // its file, which has no rows yet.
    folder.userId = 42;
    EXPECT_TRUE(folder.entries().isEmpty());
    folder.keep({row("+15550000002", 8, "Ben", 2000)});
    EXPECT_EQ(folder.table(42), (QStringList{"+15550000002|8|Ben|2000"}));
    EXPECT_TRUE(QFile::exists(folder.dir.filePath("connect_history_42.db")));
    EXPECT_EQ(folder.table(0), (QStringList{"+15550000001|7|Ana|1000"}));

    // Going back to account 0 finds its first row again, so switching neither moves nor clears a
    // file.
    folder.userId = 0;
    ASSERT_EQ(folder.entries().size(), 1);
    EXPECT_EQ(folder.entries().front().rows.front().memberName, QStringLiteral("Ana"));
}

// The key is the number together with the member id. Members 7 and 8 on one number are two rows,
// and writing 7 again moves its time from 1000 to 3000 without touching 8.
TEST(ConnectHistory, TheSamePairWrittenAgainKeepsOneRowWithTheNewerNameAndTime) {
    Folder folder;
    QSignalSpy changed(&folder.history, &ConnectHistory::changed);
    folder.keep({row("+15550000001", 7, "Ana", 1000), row("+15550000001", 8, "Ben", 1500)});
    // A name is a bound value, never part of the statement.
    folder.keep({row("+15550000001", 7, "Ana'); DROP TABLE connect_history; --", 3000)});
    EXPECT_EQ(folder.table(0), (QStringList{"+15550000001|7|Ana'); DROP TABLE connect_history; --|3000",
                                            "+15550000001|8|Ben|1500"}));
    // One signal for a call, not for a row: the first call wrote two rows. An empty list, below,
    // gives none.
    EXPECT_EQ(changed.count(), 2);
    folder.keep({});
    EXPECT_EQ(changed.count(), 2);
}

TEST(ConnectHistory, EntriesGroupByNumberAndComeNewestFirst) {
    Folder folder;
    folder.keep({row("+15550000001", 7, "Ana", 1000), row("+15550000002", 7, "Ana", 3000),
                 row("+15550000001", 8, "Ben", 2000), row("+15550000003", 9, "Cy", 500)});
    // Entries are ordered by their newest row: 3000, then 2000, then 500. Inside the second entry
    // Ben at 2000 precedes Ana at 1000. Ana stays under both of her numbers, since grouping goes
    // by number and not by member.
    const QList<ConnectEntry> entries = folder.entries();
    EXPECT_EQ(entries, (QList<ConnectEntry>{
                           {"+15550000002", {row("+15550000002", 7, "Ana", 3000)}},
                           {"+15550000001", {row("+15550000001", 8, "Ben", 2000), row("+15550000001", 7, "Ana", 1000)}},
                           {"+15550000003", {row("+15550000003", 9, "Cy", 500)}},
                       }));
}

TEST(ConnectHistory, ForgetAndClearRemoveWhatTheyShouldAndTellTheirListeners) {
    Folder folder;
    folder.keep({row("+15550000001", 7, "Ana", 1000), row("+15550000001", 8, "Ben", 2000),
                 row("+15550000002", 7, "Ana", 3000), row("+15550000003", 9, "Cy", 500)});
    // Made after the rows are written, so the count starts at zero for the removals.
    QSignalSpy changed(&folder.history, &ConnectHistory::changed);

    EXPECT_TRUE(folder.forget({}));
    EXPECT_EQ(changed.count(), 0);
    // A repeated number and an unknown one do no harm: the call still succeeds with one signal,
    // and both members of the first number are gone.
    EXPECT_TRUE(folder.forget({"+15550000001", "+15550000001", "+15559999999"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(folder.table(0), (QStringList{"+15550000002|7|Ana|3000", "+15550000003|9|Cy|500"}));

    QCoro::waitFor(folder.history.clear());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(folder.table(0).isEmpty());
    EXPECT_TRUE(folder.entries().isEmpty());
}

TEST(ConnectHistory, AFileThatCannotBeOpenedGivesNothingAndDebugLines) {
    Folder folder;
    // A directory with the database's name stands in its way, so opening fails without any change
    // of permissions.
    ASSERT_TRUE(QDir(folder.dir.path()).mkdir("connect_history.db"));
    DebugLineCapture lines;
    QSignalSpy changed(&folder.history, &ConnectHistory::changed);

    EXPECT_TRUE(folder.entries().isEmpty());
    folder.keep({row("+15550000001", 7, "Ana", 1000)});
    // forget reports the failure through its result, while a failed read looks like an empty
    // history.
    EXPECT_FALSE(folder.forget({"+15550000001"}));
    QCoro::waitFor(folder.history.clear());
    // Listeners hear nothing when nothing was changed.
    EXPECT_EQ(changed.count(), 0);
    for (const char* area : {"connect history read: ", "connect history write: ", "connect history forget: ",
                             "connect history clear: "})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(area))) << area;

    // The failure stays until the account changes; another account opens its own file.
    folder.userId = 5;
    folder.keep({row("+15550000001", 7, "Ana", 1000)});
    EXPECT_EQ(folder.table(5), (QStringList{"+15550000001|7|Ana|1000"}));
}

TEST(ConnectHistory, TheTwoAnswersAreKeptAndReadFalseWhenMissingOrOdd) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("preferences.json"));
    // No file has been written yet, so both answers come from missing keys.
    EXPECT_FALSE(ConnectHistory::lastChoice(&prefs));
    EXPECT_FALSE(ConnectHistory::lastShareNames(&prefs));

    ConnectHistory::saveChoice(true, &prefs);
    EXPECT_TRUE(ConnectHistory::lastChoice(&prefs));
    // The two answers have keys of their own, and saving one leaves the other unset.
    EXPECT_FALSE(ConnectHistory::lastShareNames(&prefs));
    ConnectHistory::saveShareNames(true, &prefs);
    // A second object on the same file shows that the answers were written out and not just held
    // in memory.
    Preferences reread(dir.filePath("preferences.json"));
    EXPECT_TRUE(ConnectHistory::lastShareNames(&reread));
    // Spells the key out, because a renamed key would lose the answers already saved.
    EXPECT_EQ(reread.getBool("velto_session_share.remember"), true);

    // A text where a boolean belongs reads as false, even though the answer saved before it was
    // true.
    prefs.setText(ConnectHistory::shareNamesKey, QStringLiteral("yes"));
    EXPECT_FALSE(ConnectHistory::lastShareNames(&prefs));
}

}  // namespace
}  // namespace velto
