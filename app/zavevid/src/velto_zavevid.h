#pragma once
// The signed-in member's friends as the service lists them, and the names and pins the device
// learned of other members: the one place that names any member of the service. The list is
// kept in velto_zavevid.json in the support folder so that names show before the service
// answers, refreshed every 60 s while the app is in front, and its presence and picture news
// handed on to the services that own them. The friendship calls that screens make go through
// here too.
#include "toolkit_core/src/hooks.h"
#include "zavevid/src/velto_friend.h"

#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class ApiClient;
class AppLifecycle;
class FriendRequests;
class PhoneWaker;
class VeltoAccount;
class VeltoPins;
struct FriendRequest;

// A member the device looked up who is neither a friend nor party to a friend request.
struct KnownStranger {
    std::optional<QString> nickname;
    std::optional<QString> pin;
};

// What adding a friend by pin came to: the sentence for the member and the member found (0 for
// none).
struct PinOutcome {
    QString said;
    qint64 userId = 0;
};

class VeltoZavevid : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshEvery{60};
    static constexpr std::chrono::seconds kFreshFor{15};
    static constexpr std::chrono::seconds kTimeout{10};
    static const QString kFileName;

    struct Services {
        VeltoAccount& account;
        FriendRequests& requests;
        VeltoPins& pins;
        PhoneWaker& waker;
        AppLifecycle& lifecycle;
    };
    VeltoZavevid(Services services, std::unique_ptr<ApiClient> api, QString filePath);
    ~VeltoZavevid() override;
    static VeltoZavevid& instance();

    // Told that a friendship ended, in list order; each may fail without stopping the others.
    struct Hooks {
        std::vector<std::function<QCoro::Task<>(qint64 userId)>> removedHandlers;
        VELTO_HOOK_FIELDS(removedHandlers)
    };
    static inline Hooks hooks;

    const QList<VeltoFriend>& zavevid() const { return list_; }
    std::optional<VeltoFriend> byId(qint64 userId) const;
    bool isFriend(qint64 userId) const { return byId(userId).has_value(); }
    QString labelOf(qint64 userId) const;
    std::optional<QString> pinOf(qint64 userId) const;
    const QHash<qint64, KnownStranger>& strangers() const { return strangers_; }
    bool refreshing() const { return refreshing_; }
    const std::optional<QString>& error() const { return error_; }
    bool restored() const { return restored_; }

    // Reads the file once per process; every call awaits that one read.
    QCoro::Task<> restore();
    QCoro::Task<> load();
    // Never fails. Skipped when nobody is signed in, and unless forced while one runs and within
    // 15 s of the last good one; a forced one during a read reads again after it.
    QCoro::Task<> refresh(bool force = false);
    QCoro::Task<> learn(qint64 userId);
    void clear();

    // Service failures reach the caller.
    QCoro::Task<> remove(qint64 userId);
    QCoro::Task<> rename(qint64 userId, QString name);
    QCoro::Task<bool> confirmMutual(qint64 userId);
    QCoro::Task<bool> confirmMutualByPin(QString pin);
    QCoro::Task<Json> profileByHandle(QString text);
    QCoro::Task<QString> ask(qint64 userId);
    QCoro::Task<> accept(FriendRequest request);
    QCoro::Task<> decline(FriendRequest request);
    // Never fails: every outcome is a sentence.
    QCoro::Task<PinOutcome> addByPinTo(QString text);
    QCoro::Task<QString> addByPin(QString text);

signals:
    void changed();

private:
    void setList(QList<VeltoFriend> list);
    void readFile();
    QCoro::Task<> keepFile();
    void writeFile();
    void handOn(const QList<VeltoFriend>& list, const Json* raw);
    void startKeepingFresh();
    QCoro::Task<> readList();
    qint64 idByPin(const QString& text) const;
    QString token() const;
    QCoro::Task<PinOutcome> addFoundPin(QString pin);

    Services services_;
    std::unique_ptr<ApiClient> api_;
    QString filePath_;
    QList<VeltoFriend> list_;
    quint64 listVersion_ = 0;  // raised whenever the list is replaced
    // Rebuilt when the list was replaced since the last lookup.
    mutable QHash<qint64, VeltoFriend> byId_;
    mutable std::optional<quint64> indexedVersion_;
    QHash<qint64, KnownStranger> strangers_;
    QSet<qint64> learning_;
    bool refreshing_ = false;
    bool restored_ = false;
    std::optional<QString> error_;
    std::optional<Timestamp> lastRefresh_;
    std::shared_ptr<Completion<>> restoring_;
    Timer keepFresh_;
    CoalescedRun reads_;
};

}  // namespace velto
