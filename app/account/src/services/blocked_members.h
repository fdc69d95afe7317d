#pragma once
// The signed-in account's blocks on this device: whom the member blocked, until when (or until
// they unblock), kept in step with the service and ended on time. Member pages, the chats list
// and the conversation page ask it and block and unblock through it.
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoAccount;

class BlockedMembers : public QObject {
    Q_OBJECT
public:
    static const QString kPreference;
    // A block until unblocked has no end.
    using Blocks = QMap<qint64, std::optional<Timestamp>>;

    explicit BlockedMembers(Preferences& prefs);
    static BlockedMembers& instance();

    // The first call only: follows that account from now on.
    void watch(VeltoAccount& account);
    // The stored blocks at once when none are held, then the service's. Never fails.
    QCoro::Task<> load();

    QList<qint64> blocked() const;
    bool isBlocked(qint64 userId) const;
    std::optional<Timestamp> until(qint64 userId) const;
    const Blocks& blocks() const { return blocks_; }

    // Both pass the service's failure on and change nothing then. `block` gives the end.
    QCoro::Task<std::optional<Timestamp>> block(qint64 userId, std::optional<int> untilHours = {});
    QCoro::Task<> unblock(qint64 userId);
    void remember(qint64 userId, std::optional<Timestamp> end);

signals:
    void changed();

private:
    void accountChanged();
    Blocks readStored(qint64 userId) const;
    void changeStep(bool storing = true);
    void store();
    void planEnd();
    void endDue();
    qint64 signedInId() const;
    QString token() const;

    Preferences& prefs_;
    VeltoAccount* account_ = nullptr;
    qint64 accountId_ = 0;
    Blocks blocks_;
    quint64 edits_ = 0;  // blocks and unblocks made here, so an older list asked meanwhile yields
    Timer endTimer_;
};

}  // namespace velto
