#pragma once
// Who sees the member's battery: the row of the own profile's "Who can see" card, and the page
// that lists the friends it is shared with, each with their switches, and changes the list
// through the people picker. Sharing goes one way only.
#include "ui/src/controls/pressable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class BatteryShares;
class KeyedRowList;
class ListRow;
class VeltoCircles;

class BatteryWhoRow : public Pressable {
    Q_OBJECT
public:
    explicit BatteryWhoRow(BatteryShares& shares, QWidget* parent = nullptr);
    explicit BatteryWhoRow(QWidget* parent = nullptr);
    // "Nobody", "1 friend" or "3 friends".
    static QString subtitleFor(int count);
    QString subtitle() const;

private:
    void openPage();
    BatteryShares& shares_;
    ListRow* row_ = nullptr;
};

class BatterySharesPage : public QWidget {
    Q_OBJECT
public:
    using NameOf = std::function<QCoro::Task<QString>(qint64 userId)>;
    // The picked ids, none when the picker was left.
    using Pick = std::function<QCoro::Task<std::optional<QList<qint64>>>(QWidget* context, QString title, QList<qint64> initial)>;

    BatterySharesPage(BatteryShares& shares, VeltoCircles& circles, NameOf nameOf, Pick pick, QWidget* parent = nullptr);
    explicit BatterySharesPage(QWidget* parent = nullptr);

    // Everyone shown: those shared with when it opened, found by the load or added here. Nobody
    // leaves it while the page is open, so a friend just unshared keeps their card.
    const QSet<qint64>& listed() const { return listed_; }

private:
    // Puts the listed people on the page: a card for someone new, a name where it arrived.
    void showListed();
    QCoro::Task<> loadShares();
    QCoro::Task<> fetchName(qint64 userId);
    QCoro::Task<> shareWithFriends();
    QString nameOf(qint64 userId) const;

    BatteryShares& shares_;
    VeltoCircles& circles_;
    NameOf nameFor_;
    Pick pick_;
    QSet<qint64> listed_;
    QHash<qint64, QString> names_;
    ListRow* nobody_ = nullptr;
    KeyedRowList* people_ = nullptr;
};

}  // namespace velto
