#pragma once
// The signed-in member's own profile as the app sees it: the account profile the service keeps,
// the own picture, the three "who can see" lists and the past pictures already fetched. It
// follows the account: at every change it forgets the last account's state, shows what this
// device kept for the new one and then reads it again. Every change the member makes is one call
// to the service followed by a read, so screens always show what the service holds.
#include "account/src/services/past_picture.h"
#include "account/src/services/server_profile.h"
#include "account/src/services/visibility_list.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MemberPictures;
class Preferences;
class VeltoAccount;
class VeltoPins;

class VeltoProfile : public QObject {
    Q_OBJECT
public:
    static inline const QString kKeptName = QStringLiteral("profile");
    static inline const QString kLoadFailed = QStringLiteral("Your profile could not be loaded. ");

    VeltoProfile(VeltoAccount& account, Preferences& prefs, VeltoPins& pins, MemberPictures& pictures);
    ~VeltoProfile() override;
    static VeltoProfile& instance();

    // 0 while nobody is signed in.
    qint64 veltoId() const;
    // Empty while signed out; else the nickname, or the first public pin when there is none.
    QString displayName() const;
    QString initials() const;
    std::optional<QString> firstPin() const;
    const std::optional<ServerProfile>& profile() const { return profile_; }
    const std::optional<QByteArray>& picture() const { return picture_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const QMap<QString, VisibilityList>& visibilityLists() const { return lists_; }

    // Never fails: a failure becomes error().
    QCoro::Task<> refresh();

    // One change of the account each, then a read; a refused change reaches the caller and
    // nothing is read again.
    QCoro::Task<> setNickname(QString text);
    QCoro::Task<> setHandle(QString text);
    QCoro::Task<> setPreferredColour(std::optional<int> colour);
    QCoro::Task<> setRouteZavevidBroadcasts(bool on);
    QCoro::Task<> setPictureVisibility(QString mode);
    QCoro::Task<> setLastOnlineVisibility(QString mode);
    QCoro::Task<> setDeviceOnlineVisibility(QString mode);

    // Picture changes; failures reach the caller.
    QCoro::Task<> setPicture(QByteArray bytes);
    QCoro::Task<> removePicture();
    QCoro::Task<QList<PastPicture>> pastPictures();
    QCoro::Task<std::optional<QByteArray>> pastPicture(qint64 id);
    QCoro::Task<> usePastPicture(qint64 id);
    QCoro::Task<> deletePastPicture(qint64 id);

    QCoro::Task<> loadVisibilityLists();
    QCoro::Task<> setVisibilityList(QString key, QString mode, QList<qint64> userIds);

signals:
    void changed();

private:
    void takeUpAccount();
    QCoro::Task<> restore(qint64 id);
    QCoro::Task<> change(Json fields);
    void rememberPicture(qint64 id, std::optional<QByteArray> bytes);
    QString token() const;

    VeltoAccount& account_;
    Preferences& prefs_;
    VeltoPins& pins_;
    MemberPictures& pictures_;
    qint64 followed_ = 0;
    std::optional<ServerProfile> profile_;
    std::optional<QByteArray> picture_;
    bool loading_ = false;
    quint64 refreshes_ = 0;  // counts refreshes begun
    std::optional<QString> error_;
    QMap<QString, VisibilityList> lists_;
    QHash<qint64, QByteArray> pastCache_;
};

}  // namespace velto
