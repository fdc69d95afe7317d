#pragma once
// A read-only copy of how a conversation looks on this device, as a ".veltochat" file that goes
// into a chat like any other file: the newest 2,000 lines at most, runs of like media lines
// within a minute folded into one entry. Made here, read back by the snapshot page.
#include "platform/src/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QWidget;

namespace velto {

class Conversation;
class VeltoChat;

struct SnapshotReaction {
    QString emoji;
    bool mine = false;
    bool operator==(const SnapshotReaction&) const = default;
};

struct SnapshotLine {
    int count = 1;
    QList<SnapshotReaction> reactions;
    bool mine = false;
    QString text;
    QDateTime at;
    std::optional<QString> who;
    QString kind = QStringLiteral("text");
    std::optional<QString> status;
    bool edited = false;

    Json toJson() const;
    // None when "who" or "status" is there but not a text.
    static std::optional<SnapshotLine> fromJson(const Json& value, const QDateTime& readAt);
    bool operator==(const SnapshotLine&) const = default;
};

struct ConversationSnapshot {
    static constexpr int maxLines = 2000;

    QString source = QStringLiteral("Velto Chat");
    QString title;
    QString owner;
    QDateTime takenAt;
    std::vector<SnapshotLine> lines;

    Json toJson() const;
    QByteArray encode() const;
    // None for anything that is not a snapshot: not JSON, not an object, no "lines" list, more
    // entries than a snapshot holds, or a line of the wrong shape. Never throws.
    static std::optional<ConversationSnapshot> decode(const QByteArray& text);
    // "<title> - <source>.veltochat", the title kept to characters every file system takes.
    QString fileName() const;
    static bool isSnapshotName(const QString& name);
    // Sorted by time, oldest first, only the newest `maxLines` kept.
    static std::vector<SnapshotLine> newest(std::vector<SnapshotLine> lines);
};

// The title with each run of \ / : * ? " < > | made one blank, trimmed; `fallback` when empty.
QString snapshotSafeName(const QString& title, const QString& fallback);

class ConversationSnapshots {
public:
    // The member's display name for the owner of a snapshot; the profile's unless a test sets it.
    static std::function<QString()>& ownerName();
    // A viewer sees at most this many days back; more reach the same lines as "All of it".
    static constexpr qint64 mostDays = 36500;
};

// A snapshot of the lines as the engine holds them, from `since` on (all when none) and from the
// server id `from` on (0: all).
ConversationSnapshot snapshotOf(VeltoChat& chat, const Conversation& conversation, std::optional<QDateTime> since,
                                qint64 from = 0);

// Loads earlier history until the conversation reaches back past `since` (all of it when none).
QCoro::Task<> readBack(VeltoChat& chat, QString key, std::optional<QDateTime> since);

// None for days under 1, else that many days before now (at most `mostDays`).
std::optional<QDateTime> sinceDays(qint64 days);

// The days of an answer to "Another number of days…": at most `mostDays`; none when it is not
// a finite number.
std::optional<qint64> shareDaysOf(double answer);

// Reads back, takes the snapshot and sends it as a file into the chat `chatKey`; whether a line
// came back. Failures reach the caller.
QCoro::Task<bool> sendSnapshot(VeltoChat& chat, Conversation conversation, QString chatKey, qint64 days,
                               qint64 fromServerId);

// How many days the viewer should see: 0 for all of it, none when dismissed.
QCoro::Task<std::optional<qint64>> askShareDays(const QWidget* context);

}  // namespace velto
