#pragma once
// The past connections of sessions: which of the member's contacts they had in common with
// which people, kept in one SQLite file per account in the support folder and never sent
// anywhere. The session controller decides what is kept; the past connections card lists,
// forgets and clears. Also keeps the member's last two answers to the session-start question.
#include "toolkit_core/src/listenable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;

struct ConnectRow {
    QString number;  // normalised
    qint64 memberId = 0;
    QString memberName;
    QDateTime lastSeen;  // local time, whole milliseconds

    bool operator==(const ConnectRow&) const = default;
};

// One number with everyone who had it, newest first.
struct ConnectEntry {
    QString number;
    QList<ConnectRow> rows;

    bool operator==(const ConnectEntry&) const = default;
};

// One named SQLite connection holding the table `connect_history`. Every statement is
// prepared with bound values. Without an open database the calls do nothing (or give nothing).
class ConnectHistoryDb {
public:
    ConnectHistoryDb();
    ~ConnectHistoryDb();
    ConnectHistoryDb(const ConnectHistoryDb&) = delete;
    ConnectHistoryDb& operator=(const ConnectHistoryDb&) = delete;

    // Opens (or keeps) the file at that path and makes the table when it is missing; throws
    // std::runtime_error with SQLite's words on failure, leaving nothing open.
    void open(const QString& path);
    void close();
    bool isOpen() const { return !path_.isEmpty(); }

    // Each runs in one transaction, rolled back whole when a statement fails (and then throws).
    void upsert(const QList<ConnectRow>& rows);
    void deleteNumbers(const QStringList& numbers);
    void clear();
    // Every row, newest first.
    QList<ConnectRow> all();

private:
    template <typename Step>
    void inTransaction(const QString& statement, const Step& step);

    QString connection_;
    QString path_;
};

class ConnectHistory : public Listenable {
    Q_OBJECT
public:
    static inline const QString shareNamesKey = QStringLiteral("velto_session_share.share_names");
    static inline const QString rememberKey = QStringLiteral("velto_session_share.remember");

    // `userId` gives the signed-in member's user id (0 when signed out); `folder` the folder
    // the files lie in (the support folder unless a test gives its own).
    explicit ConnectHistory(std::function<qint64()> userId, std::function<QString()> folder = {},
                            QObject* parent = nullptr);
    ~ConnectHistory() override;
    // The one history of the app, following the signed-in account.
    static ConnectHistory& instance();

    // "connect_history_42.db" for user 42, "connect_history.db" while nobody is signed in.
    static QString fileNameFor(qint64 userId);

    // None of these throws: a read gives an empty list, a write is dropped with a debug line,
    // and forget answers false.
    QCoro::Task<QList<ConnectEntry>> entries();
    QCoro::Task<> keep(QList<ConnectRow> rows);
    QCoro::Task<bool> forget(QStringList numbers);
    QCoro::Task<> clear();

    // The last answers to "Show the others my names for contacts we share" and "Let others here
    // remember we have contacts ve vudari"; false when never given or unreadable.
    static void saveShareNames(bool value, Preferences* prefs = nullptr);
    static void saveChoice(bool value, Preferences* prefs = nullptr);
    static bool lastShareNames(Preferences* prefs = nullptr);
    static bool lastChoice(Preferences* prefs = nullptr);

    // Rows grouped by number in the order each number first occurs.
    static QList<ConnectEntry> grouped(const QList<ConnectRow>& newestFirst);

private:
    // The database of the current account, opened on the first use after the account changed;
    // a failed opening is thrown again until then.
    void ready();
    static void save(const QString& key, bool value, Preferences* prefs);
    static bool read(const QString& key, Preferences* prefs);

    std::function<qint64()> userId_;
    std::function<QString()> folder_;
    std::unique_ptr<ConnectHistoryDb> db_;
    std::optional<qint64> openedFor_;  // none: nothing tried yet
    QString openError_;
};

}  // namespace velto
