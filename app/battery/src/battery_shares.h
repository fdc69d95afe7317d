#pragma once
// Whom the member lets see this device's battery, and whether they also see it charging, as the
// service keeps it. A copy stays in the preferences so that a friend's silent ping is answered
// even before anything has loaded. A change shows at once and is taken back when the service
// refuses it; listeners hear both.
#include "platform/src/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class BatteryState;
class Preferences;
class VeltoAccount;

class BatteryShares : public QObject {
    Q_OBJECT
public:
    // Member id to whether the charging state is shared too.
    using Shares = QHash<qint64, bool>;

    BatteryShares(VeltoAccount& account, Preferences& prefs, std::unique_ptr<ApiClient> api);
    ~BatteryShares() override;
    static BatteryShares& instance();

    bool any() const { return !shares_.isEmpty(); }
    // Ascending.
    QList<qint64> userIds() const;
    bool sharesWith(qint64 userId) const { return shares_.contains(userId); }
    bool chargingWith(qint64 userId) const { return shares_.value(userId, false); }

    // Reloads from the service while signed in; a failure keeps what is known.
    QCoro::Task<> load();
    // False when the service refused, and the change was taken back.
    QCoro::Task<bool> set(qint64 userId, bool share, bool charging = false);

    // The copy in the preferences; empty when absent or unreadable.
    static Shares stored(const Preferences& prefs);
    // The extras of this device's answer to that member's silent ping: {"battery": {"percent",
    // "charging" (only when they see it), "at"}} while shared with them and a level is known,
    // else {}.
    static Json answerFor(qint64 userId, const Preferences& prefs, const BatteryState& battery);
    static Json answerFor(qint64 userId);

signals:
    void changed();

private:
    void keep();
    QString token() const;

    VeltoAccount& account_;
    Preferences& prefs_;
    std::unique_ptr<ApiClient> api_;
    Shares shares_;
};

}  // namespace velto
