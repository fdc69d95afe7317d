#pragma once
// The signed-in side of friend-assisted recovery, above every page of the signed-in app: one
// card per reset running about the member (with the means to stop it), then one card per ask
// from a friend who cannot log in and wants this member, one of their trusted friends, to
// confirm it is them. With nothing open the bar takes no room. It reads the asks at once and
// every 60 s while its page is in front; the bars of stacked pages share that minute.
#include "account/src/services/friend_recovery.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

// What the bar reaches beyond the recovery client; app() gives the app's own.
class RecoveryAsksSources {
public:
    // Whether the asking member is a friend: an ask from anyone else is never shown.
    virtual bool isFriend(qint64 userId) = 0;
    // Calls `moved` whenever the friends list changes, for as long as `receiver` lives.
    virtual void watchFriends(QObject* receiver, std::function<void()> moved) = 0;
    // The asking member's own picture (never one chosen for them), `radius` round.
    virtual QWidget* picture(qint64 userId, const QString& name, double radius, QWidget* parent) = 0;
    // True when an action towards the member may show this member online to them.
    virtual QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name) = 0;

    // The app's: the friends list, member pictures and appear-offline.
    static RecoveryAsksSources& app();

protected:
    ~RecoveryAsksSources() = default;
};

class RecoveryAsks : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kReadEvery{60};

    // The player of an ask's video; start-up sets it. Without it the card points to the chat.
    struct Hooks {
        std::function<QWidget*(const QByteArray& bytes, const QString& type, QWidget* parent)> recoveryVideoView;
        VELTO_HOOK_FIELDS(recoveryVideoView)
    };
    static inline Hooks hooks;

    // The sources outlive the bar.
    RecoveryAsks(FriendRecovery& recovery, RecoveryAsksSources& sources, QWidget* parent = nullptr);
    ~RecoveryAsks() override;

    // Whether an owner card or an ask card is up.
    bool hasCards() const { return !isHidden(); }

signals:
    void cardsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::vector<RecoveryAsks*>& standingBars();
    // The latest read of any bar over the same asks.
    std::optional<Timestamp> lastRead() const;
    void comeToFront();
    void readNow();
    void rebuild();
    QCoro::Task<> read();

    FriendRecovery& recovery_;
    RecoveryAsksSources& sources_;
    QVBoxLayout* column_;
    QHash<qint64, QWidget*> ownerCards_;  // kept across reads, with their Cancel and its focus
    QHash<qint64, QWidget*> askCards_;  // kept across reads, so a video is fetched once
    Timer reads_;
    std::optional<Timestamp> readAt_;
};

// The page under the bar; the bar stands above it only while it has cards.
class RecoveryAsksShell : public QWidget {
    Q_OBJECT
public:
    RecoveryAsksShell(QWidget* child, FriendRecovery& recovery, RecoveryAsksSources& sources, QWidget* parent = nullptr);
    RecoveryAsks* bar() const { return bar_; }
    QWidget* child() const { return child_; }

private:
    RecoveryAsks* bar_;
    QWidget* child_;
};

}  // namespace velto
