#pragma once
// The signed-in member's pending friend requests, incoming and outgoing: shown at once from the
// account's kept copy, refreshed from the service every 240 s while the app is not paused, and
// sent, accepted and declined through here. The friend-requests bar, the friends list, member
// profiles and the add-by-PIN flow read and drive it.
#include "account/src/services/friend_request.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AppLifecycle;
class Navigator;
class Preferences;
class VeltoAccount;
enum class AppLifecycleState;

class FriendRequests : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshEvery{240};
    static const QString kKept;

    // Hook slots, empty until start-up sets them.
    struct Hooks {
        std::function<void(qint64 userId, const QString& name)> onNewFriend;
        VELTO_HOOK_FIELDS(onNewFriend)
    };
    static inline Hooks hooks;

    FriendRequests(VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle);
    static FriendRequests& instance();

    const QList<FriendRequest>& incoming() const { return incoming_; }
    const QList<FriendRequest>& outgoing() const { return outgoing_; }
    bool loading() const { return loading_; }

    // Watches the app's lifecycle (once) and loads for the signed-in account.
    void start();
    // Never fails; a refresh asked for while one runs is skipped.
    QCoro::Task<> refresh();

    std::optional<FriendRequest> sentTo(qint64 userId) const;
    std::optional<FriendRequest> from(qint64 userId) const;
    std::optional<FriendRequest> sentToPin(const QString& pin) const;

    // The request's status; service failures reach the caller.
    QCoro::Task<QString> send(qint64 userId, std::optional<QString> via = {});
    QCoro::Task<QString> sendByPin(QString pin);
    // The request leaves the list at once; a failure reaches the caller, and the next good
    // refresh brings the request back while the service still lists it.
    QCoro::Task<> accept(FriendRequest request);
    QCoro::Task<> decline(FriendRequest request);

    void pushed(const QString& kind, const QVariantMap& data);
    static void madeFriend(qint64 userId, const QString& name);

    void dispose();

signals:
    void changed();

private:
    void accountChanged();
    void restore();
    void keep();
    void lifecycleChanged(AppLifecycleState state);
    void startTimer();
    QCoro::Task<> answer(FriendRequest request, QString how);
    qint64 signedInId() const;
    QString token() const;

    VeltoAccount& account_;
    Preferences& prefs_;
    AppLifecycle& lifecycle_;
    qint64 userId_ = 0;
    QList<FriendRequest> incoming_;
    QList<FriendRequest> outgoing_;
    Timer timer_;
    bool loading_ = false;
    bool observing_ = false;
    quint64 lifecycleListener_ = 0;
    QMetaObject::Connection listening_;
};

}  // namespace velto
