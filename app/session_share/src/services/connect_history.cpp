/*
 * Stores which members were seen under which number in an SQLite file, one file per user id, and
 * gives the rows back grouped by number. ConnectHistoryDb owns the connection and runs each write
 * in a transaction, throwing on failure. ConnectHistory sits above it: its reads and writes first
 * call ready(), which opens the present user's file or throws, and they turn a throw into a debug
 * line. Its changed signal follows only a write that succeeded. Two yes-or-no choices are kept
 * apart from the rows, in the preferences.
 */
#include "session_share/src/services/connect_history.h"

#include "account/src/services/velto_account.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <stdexcept>

namespace velto {

namespace {

// The pair of number and member is the primary key, which the ON CONFLICT clause of upsertRow
// needs. The statement runs at each open and leaves an existing table as it is.
const QString createTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS connect_history ("
    "number TEXT NOT NULL, "
    "member_id INTEGER NOT NULL, "
    "member_name TEXT NOT NULL DEFAULT '', "
    "last_seen INTEGER NOT NULL, "
    "PRIMARY KEY (number, member_id))");
// A member seen again under the same number gets the new name and time in the old row; `excluded`
// is the row that could not be inserted.
const QString upsertRow = QStringLiteral(
    "INSERT INTO connect_history (number, member_id, member_name, last_seen) VALUES (?, ?, ?, ?) "
    "ON CONFLICT (number, member_id) DO UPDATE SET member_name = excluded.member_name, "
    "last_seen = excluded.last_seen");
const QString deleteNumber = QStringLiteral("DELETE FROM connect_history WHERE number = ?");
const QString deleteAll = QStringLiteral("DELETE FROM connect_history");
// grouped() depends on this order, newest first.
const QString selectAll = QStringLiteral(
    "SELECT number, member_id, member_name, last_seen FROM connect_history ORDER BY last_seen DESC");

[[noreturn]] void failWith(const QSqlError& error) { throw std::runtime_error(error.text().toStdString()); }

// Qt finds connections by name, and adding one under a name in use replaces the old one. The
// counter gives each object its own name, and being atomic it does so across threads.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("connect_history_") + QString::number(++counter);
}

}  // namespace

ConnectHistoryDb::ConnectHistoryDb() : connection_(nextConnectionName()) {}

ConnectHistoryDb::~ConnectHistoryDb() { close(); }

void ConnectHistoryDb::open(const QString& path) {
    // Asking for the path already open keeps the connection; another path closes the old one
    // first.
    if (path_ == path) return;
    close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        // The error is kept and handled after `create` is gone, as Qt wants no query left on a
        // connection that is being removed.
        std::optional<QSqlError> failure;
        if (!db.open()) {
            failure = db.lastError();
        } else {
            QSqlQuery create(db);
            if (!create.exec(createTable)) failure = create.lastError();
        }
        if (failure) {
            db.close();
            // Lets go of this handle as well, for the same reason, before the connection is
            // removed by name.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            failWith(*failure);
        }
    }
    // Set only once the table is there, so after a failure the same path can be tried again.
    path_ = path;
}

void ConnectHistoryDb::close() {
    // Makes a second close, or one before any open, do nothing.
    if (!QSqlDatabase::contains(connection_)) return;
    {
        // The false asks for the handle without opening the connection. The block ends the
        // handle's life before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    path_.clear();
}

// Prepares `statement` once and hands it to `step`, which may run it many times and returns an
// error instead of throwing. The work is committed only when there is no error; otherwise it is
// rolled back and the error thrown. With no database open, nothing happens.
template <typename Step>
void ConnectHistoryDb::inTransaction(const QString& statement, const Step& step) {
    if (!isOpen()) return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) failWith(db.lastError());
    // Filled inside the block and acted on after it, so the query is destroyed before the commit
    // or rollback.
    std::optional<QSqlError> failure;
    {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            failure = query.lastError();
        else
            failure = step(query);
    }
    if (failure) {
        db.rollback();
        failWith(*failure);
    }
    if (!db.commit()) {
        // Copied before the rollback, which can set the connection's last error itself.
        const QSqlError error = db.lastError();
        db.rollback();
        failWith(error);
    }
}

// The first row that fails undoes those before it. If `rows` holds the same number and member
// twice, the later one stands.
void ConnectHistoryDb::upsert(const QList<ConnectRow>& rows) {
    inTransaction(upsertRow, [&](QSqlQuery& query) -> std::optional<QSqlError> {
        for (const ConnectRow& row : rows) {
            query.bindValue(0, row.number);
            query.bindValue(1, row.memberId);
            query.bindValue(2, row.memberName);
            // Kept as milliseconds since 1970, so the column sorts as a number and all() can turn
            // it back into a time.
            query.bindValue(3, row.lastSeen.toMSecsSinceEpoch());
            if (!query.exec()) return query.lastError();
        }
        return std::nullopt;
    });
}

// A number without rows deletes nothing and is no error.
void ConnectHistoryDb::deleteNumbers(const QStringList& numbers) {
    inTransaction(deleteNumber, [&](QSqlQuery& query) -> std::optional<QSqlError> {
        for (const QString& number : numbers) {
            query.bindValue(0, number);
            if (!query.exec()) return query.lastError();
        }
        return std::nullopt;
    });
}

void ConnectHistoryDb::clear() {
    inTransaction(deleteAll, [](QSqlQuery& query) -> std::optional<QSqlError> {
        if (!query.exec()) return query.lastError();
        return std::nullopt;
    });
}

QList<ConnectRow> ConnectHistoryDb::all() {
    QList<ConnectRow> rows;
    if (!isOpen()) return rows;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // Rows are read once from first to last, so Qt need not keep those already passed.
    query.setForwardOnly(true);
    if (!query.exec(selectAll)) failWith(query.lastError());
    while (query.next())
        rows.append(ConnectRow{.number = query.value(0).toString(),
                               .memberId = query.value(1).toLongLong(),
                               .memberName = query.value(2).toString(),
                               .lastSeen = QDateTime::fromMSecsSinceEpoch(query.value(3).toLongLong())});
    return rows;
}

// Nothing is opened here; the first ready() does that. Without a `folder` function the app's
// support folder is used.
ConnectHistory::ConnectHistory(std::function<qint64()> userId, std::function<QString()> folder, QObject* parent)
    : Listenable(parent),
      userId_(std::move(userId)),
      folder_(folder ? std::move(folder) : [] { return AppFolders::support(); }),
      db_(std::make_unique<ConnectHistoryDb>()) {}

ConnectHistory::~ConnectHistory() = default;

ConnectHistory& ConnectHistory::instance() {
    // Held by a plain pointer and not deleted at exit, so it outlasts other static objects. With
    // no account the id is 0.
    static ConnectHistory* shared = new ConnectHistory([]() -> qint64 {
        const auto& account = VeltoAccount::instance().account();
        return account ? account->userId : 0;
    });
    return *shared;
}

// Ids below 1 share the file without a number; 42 gives connect_history_42.db.
QString ConnectHistory::fileNameFor(qint64 userId) {
    if (userId < 1) return QStringLiteral("connect_history.db");
    return QStringLiteral("connect_history_") + QString::number(userId) + QStringLiteral(".db");
}

void ConnectHistory::ready() {
    // Negative ids count as 0, so moving between them does not reopen the file.
    const qint64 id = std::max<qint64>(userId_ ? userId_() : 0, 0);
    if (!openedFor_ || *openedFor_ != id) {
        // Noted before the attempt, so a failure is remembered too: later calls with the same id
        // throw the kept text again without another try, until the id changes.
        openedFor_ = id;
        openError_.clear();
        try {
            const QString folder = folder_();
            if (folder.isEmpty() || !QDir().mkpath(folder)) throw std::runtime_error("no support folder");
            db_->open(QDir(folder).filePath(fileNameFor(id)));
        } catch (const std::exception& error) {
            // The folder step can fail before open() has closed the former user's file; closing
            // here keeps that file from being used under the new id.
            db_->close();
            openError_ = QString::fromUtf8(error.what());
            // An empty text means success in the check below, so a failure must have some words.
            if (openError_.isEmpty()) openError_ = QStringLiteral("the database did not open");
        }
    }
    if (!openError_.isEmpty()) throw std::runtime_error(openError_.toStdString());
}

// Entries stand in the order of their newest row, and rows keep their order within each: numbers
// A, B, A give A with two rows, then B with one. `positions` holds indexes, which stay right when
// the list grows and moves.
QList<ConnectEntry> ConnectHistory::grouped(const QList<ConnectRow>& newestFirst) {
    QList<ConnectEntry> entries;
    QHash<QString, qsizetype> positions;
    for (const ConnectRow& row : newestFirst) {
        auto found = positions.constFind(row.number);
        if (found == positions.cend()) {
            positions.insert(row.number, entries.size());
            entries.append(ConnectEntry{.number = row.number, .rows = {row}});
        } else {
            entries[*found].rows.append(row);
        }
    }
    return entries;
}

// A failed read gives an empty list, the same as an empty history; only the debug line tells them
// apart.
QCoro::Task<QList<ConnectEntry>> ConnectHistory::entries() {
    try {
        ready();
        co_return grouped(db_->all());
    } catch (...) {
        debugLine(QStringLiteral("connect history read: ") + errorText(std::current_exception()));
        co_return QList<ConnectEntry>();
    }
}

QCoro::Task<> ConnectHistory::keep(QList<ConnectRow> rows) {
    // With nothing to keep, no file is opened and no signal sent.
    if (rows.isEmpty()) co_return;
    try {
        ready();
        db_->upsert(rows);
    } catch (...) {
        debugLine(QStringLiteral("connect history write: ") + errorText(std::current_exception()));
        co_return;
    }
    // Stands outside the try block, so what a listener throws is not logged as a failed write.
    emit changed();
}

// True when there was nothing to forget or the delete went through, false only after a failure.
// The signal is sent even if no row matched.
QCoro::Task<bool> ConnectHistory::forget(QStringList numbers) {
    numbers.removeDuplicates();
    if (numbers.isEmpty()) co_return true;
    try {
        ready();
        db_->deleteNumbers(numbers);
    } catch (...) {
        debugLine(QStringLiteral("connect history forget: ") + errorText(std::current_exception()));
        co_return false;
    }
    emit changed();
    co_return true;
}

QCoro::Task<> ConnectHistory::clear() {
    try {
        ready();
        db_->clear();
    } catch (...) {
        debugLine(QStringLiteral("connect history clear: ") + errorText(std::current_exception()));
        co_return;
    }
    emit changed();
}

void ConnectHistory::save(const QString& key, bool value, Preferences* prefs) {
    (prefs ? *prefs : Preferences::instance()).setBool(key, value);
}

// A choice never saved reads as false. Without `prefs` the shared preferences are used, as in
// save().
bool ConnectHistory::read(const QString& key, Preferences* prefs) {
    return (prefs ? *prefs : Preferences::instance()).getBool(key).value_or(false);
}

void ConnectHistory::saveShareNames(bool value, Preferences* prefs) { save(shareNamesKey, value, prefs); }
void ConnectHistory::saveChoice(bool value, Preferences* prefs) { save(rememberKey, value, prefs); }
bool ConnectHistory::lastShareNames(Preferences* prefs) { return read(shareNamesKey, prefs); }
bool ConnectHistory::lastChoice(Preferences* prefs) { return read(rememberKey, prefs); }

}  // namespace velto
