#pragma once
// Who sees the member's location: always both ways, once both said yes. The row of the own
// profile's "Who can see" card, and the page that lists who shares, who asks and whom the
// member asked, with the way to change it through the people picker.
#include "ui/src/controls/pressable.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace velto {

class MutualLocations;
class VeltoCircles;

// The name to show for a member: the kept profile's, else the service's, else "A Velto member".
QCoro::Task<QString> memberNameOf(qint64 userId);

class LocationWhoRow : public Pressable {
    Q_OBJECT
public:
    explicit LocationWhoRow(MutualLocations& locations, QWidget* parent = nullptr);
    explicit LocationWhoRow(QWidget* parent = nullptr);
    // "Nobody", "1 friend, both ways", then " · 2 asking you".
    static QString subtitleFor(int bothWays, int asking);
    QString subtitle() const;

private:
    void openPage();
    MutualLocations& locations_;
    class ListRow* row_ = nullptr;
};

class LocationSharesPage : public QWidget {
    Q_OBJECT
public:
    using NameOf = std::function<QCoro::Task<QString>(qint64 userId)>;
    LocationSharesPage(MutualLocations& locations, VeltoCircles& circles, NameOf nameOf, QWidget* parent = nullptr);
    explicit LocationSharesPage(QWidget* parent = nullptr);

    bool running(qint64 userId) const { return running_.contains(userId); }

private:
    // Puts who asks, who shares and whom the member asked on the page; a person's card stays as
    // long as they stay in the same group.
    void showShares();
    // Reads the shares again: the Refresh in the bar and F5.
    void reload();
    QWidget* actionsFor(int group, qint64 userId);
    QCoro::Task<> run(qint64 userId, bool agree, QString success);
    QCoro::Task<> confirmStop(qint64 userId);
    QCoro::Task<> shareWithFriends();
    QCoro::Task<> fetchName(qint64 userId);
    QString nameOf(qint64 userId) const;

    MutualLocations& locations_;
    VeltoCircles& circles_;
    NameOf nameFor_;
    QHash<qint64, QString> names_;
    QSet<qint64> running_;
    class KeyedRowList* people_ = nullptr;
};

}  // namespace velto
