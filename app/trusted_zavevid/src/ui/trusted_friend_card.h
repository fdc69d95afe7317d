#pragma once
// The trusted-friend card of a member page: for a mutual friend, a switch that makes them one
// of the member's trusted friends, with how many there are. Nothing shows for anyone else.
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace velto {

class ToggleSwitch;
class TrustedZavevid;
class VeltoZavevid;

class TrustedFriendCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("profile.member.trusted_friend");

    TrustedFriendCard(qint64 userId, TrustedZavevid& trusted, VeltoZavevid& friends, QWidget* parent = nullptr);
    // Over the app's services.
    explicit TrustedFriendCard(qint64 userId, QWidget* parent = nullptr);

    // "You have 1 trusted friend. Logging in needs at least 2." and its kin.
    static QString countLine(int count);
    bool busy() const { return busy_; }

private:
    void rebuild();
    QCoro::Task<> change(bool on);

    qint64 userId_;
    TrustedZavevid& trusted_;
    VeltoZavevid& friends_;
    QWidget* card_ = nullptr;
    bool busy_ = false;
};

// The card maker that member pages take among their cards.
QWidget* trustedFriendCardFor(qint64 userId, QWidget* parent);

}  // namespace velto
