#pragma once
// A mutual friend's battery on their page: their last reading with when it was read and a way to
// ask their phone for a fresh one, and below it the member's own switches for sharing their
// battery with them. The summary on the folded card says both in one line.
#include "members/src/member_batteries.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

class BatteryShareTile;
class BatteryShares;
class VeltoFoldCard;
class VeltoFolds;

class MemberBatteryCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("profile.member.battery");

    // `ask` asks their phone for a fresh reading; the page runs it, since the ask outlives a
    // rebuild of its cards.
    MemberBatteryCard(VeltoFolds& folds, MemberBatteries& batteries, BatteryShares& shares, qint64 userId, QString name,
                      std::function<void()> ask, QWidget* parent = nullptr);

    // "Theirs: 40%, charging · You share: percent", each part only as far as it is known.
    static QString summaryFor(const std::optional<MemberBattery>& theirs, bool sharing, bool chargingToo);
    // "Their battery: 40%", with ", charging" while charging.
    static QString readingTitle(const MemberBattery& battery);
    QString summary() const { return shown_; }

private:
    void redraw();
    QWidget* readingRow(const MemberBattery& battery, QWidget* parent);

    VeltoFolds& folds_;
    MemberBatteries& batteries_;
    BatteryShares& shares_;
    qint64 userId_;
    std::function<void()> ask_;
    QPointer<BatteryShareTile> tile_;
    QPointer<VeltoFoldCard> card_;
    QString shown_;
};

}  // namespace velto
