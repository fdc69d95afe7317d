#pragma once
// Whether this account appears offline, to everyone or to chosen members, kept on this device
// and in step with the service (which holds the real setting). Features ask hidesFrom() before
// they show or send anything that gives the member away as online, and report the service's
// refusals through refusedBy().
#include <QHash>
#include <QList>
#include <QObject>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoAccount;

class AppearOffline : public QObject {
    Q_OBJECT
public:
    static const QString kPreference;

    AppearOffline(VeltoAccount& account, Preferences& prefs);
    static AppearOffline& instance();

    // The stored state (first time only), then the everyone flag from the service. Never fails.
    QCoro::Task<> load();
    // Both change nothing here when the call fails; the failure reaches the caller.
    QCoro::Task<> setEveryone(bool value);
    // `hours`: how long the service keeps a true value.
    QCoro::Task<> setToPeer(qint64 userId, bool value, std::optional<int> hours = {});
    // Takes a per-member setting the service confirmed or reported.
    void remember(qint64 userId, bool value);
    // After the service refused an action because this account appears offline to that member.
    QCoro::Task<> refusedBy(qint64 userId);
    static bool isRefusal(const std::exception& error);

    bool everyone() const { return everyone_; }
    std::optional<bool> toPeer(qint64 userId) const;
    QList<qint64> hiddenFrom() const;
    bool hidesFrom(qint64 userId) const;
    QCoro::Task<> showTo(qint64 userId);
    QCoro::Task<> showToAll();

    // The answer of hidesFrom from the stored state of that account alone, for a push answered
    // before the app has loaded.
    static QCoro::Task<bool> hidesFromStored(Preferences& prefs, qint64 accountId, qint64 userId);

signals:
    void changed();

private:
    struct Stored {
        bool everyone = false;
        QList<QPair<qint64, bool>> toPeer;
    };
    static Stored readStored(Preferences& prefs, qint64 accountId);
    void accountChanged();
    void setEveryoneHere(bool value);
    void store();
    QString token() const;
    qint64 accountId() const;

    VeltoAccount& account_;
    Preferences& prefs_;
    qint64 heldFor_ = 0;
    bool everyone_ = false;
    QHash<qint64, bool> toPeer_;
    QList<qint64> order_;  // the members of toPeer_ in the order their entries were made
    bool loaded_ = false;
};

}  // namespace velto
