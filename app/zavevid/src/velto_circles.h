#pragma once
// The signed-in member's circles: loaded from the service and kept per account on the device,
// made, changed and deleted on the service, with their history (entries written here are sent
// later when the service cannot be reached) and their pictures. Features that act on several
// friends at once call logFor() so that every circle made up of those friends records it.
#include "zavevid/src/friend_circle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class Preferences;
class VeltoAccount;

class VeltoCircles : public QObject {
    Q_OBJECT
public:
    VeltoCircles(VeltoAccount& account, Preferences& prefs, std::unique_ptr<ApiClient> api);
    ~VeltoCircles() override;
    static VeltoCircles& instance();

    // Sorted by name in lower case.
    const QList<FriendCircle>& circles() const { return list_; }
    std::optional<FriendCircle> byId(qint64 circleId) const;
    // The circles that have members, all of them in `people`.
    QList<FriendCircle> circlesIn(const QSet<qint64>& people) const;

    // Never fails: a failure is a debug line and the list stays.
    QCoro::Task<> load();
    // Service failures reach the caller; nothing changes here when a call fails.
    QCoro::Task<FriendCircle> create(QString name, QList<qint64> members);
    QCoro::Task<FriendCircle> change(qint64 circleId, std::optional<QString> name,
                                     std::optional<QList<qint64>> members);
    QCoro::Task<> remove(qint64 circleId);
    QCoro::Task<FriendCircle> setPicture(qint64 circleId, QByteArray bytes);
    QCoro::Task<FriendCircle> removePicture(qint64 circleId);

    // The picture held for the circle; starts fetching a newer one when its time moved on.
    std::optional<QByteArray> pictureOf(qint64 circleId);

    // Writes one history entry and sends what is pending. Never fails.
    QCoro::Task<> log(qint64 circleId, QString kind, QString text, QList<qint64> members);
    QCoro::Task<> logFor(QList<qint64> people, QString kind, QString text);
    // The history to show, starting with its "created" entry.
    QList<CircleEvent> eventsOf(qint64 circleId) const;
    // Never fails.
    QCoro::Task<> refreshEvents(qint64 circleId);

    void clear();

signals:
    void changed();

private:
    struct HeldPicture {
        QDateTime at;
        QByteArray bytes;
    };

    qint64 signedInId() const;
    QString token() const;
    void setList(QList<FriendCircle> list, bool keep = true);
    void setListFromKept(const Json& kept);
    QList<CircleEvent> readEvents(qint64 circleId);
    void keepEvents(qint64 circleId);
    void setLast(qint64 circleId, const CircleEvent& event);
    QCoro::Task<> sendPending(qint64 circleId);
    void markRefused(qint64 circleId);
    QCoro::Task<FriendCircle> applyChange(qint64 circleId, Json answer);
    QCoro::Task<> refreshThenSetLast(qint64 circleId);
    QCoro::Task<> readPicture(qint64 circleId, QDateTime at);
    bool readKeptPicture(qint64 circleId, const QDateTime& at);
    void keepPicture(qint64 circleId, const QDateTime& at, const QByteArray& bytes);
    QString documentKey(const QString& name) const;

    VeltoAccount& account_;
    Preferences& prefs_;
    std::unique_ptr<ApiClient> api_;
    QList<FriendCircle> list_;
    qint64 accountId_ = 0;
    QHash<qint64, QList<CircleEvent>> events_;
    QHash<qint64, HeldPicture> pictures_;
    QHash<qint64, QDateTime> pictureAsked_;
    bool sending_ = false;
};

}  // namespace velto
