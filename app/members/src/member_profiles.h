#pragma once
// The last known profile of each member for the signed-in account, so a member page shows it
// at once while a fresh copy is fetched. Kept in memory and in the account's "member.<id>"
// documents; a fresh profile also feeds the presence and battery stores. A kept copy never
// says "now": it holds the hour the member was seen in instead.
#include "members/src/member_profile.h"

#include <QHash>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoAccount;
class MemberPresences;
class MemberBatteries;

class MemberProfiles : public QObject {
    Q_OBJECT
public:
    MemberProfiles(VeltoAccount& account, Preferences& prefs, MemberPresences& presences, MemberBatteries& batteries);
    static MemberProfiles& instance();

    static QString documentName(qint64 userId);

    // With the live presence laid over it; none when signed out or nothing is kept.
    QCoro::Task<std::optional<MemberProfile>> kept(qint64 userId);
    // Nothing when signed out.
    QCoro::Task<> remember(MemberProfile profile);

private:
    void accountChanged();
    qint64 currentAccount() const;

    VeltoAccount& account_;
    Preferences& prefs_;
    MemberPresences& presences_;
    MemberBatteries& batteries_;
    qint64 accountId_ = 0;
    QHash<qint64, MemberProfile> cache_;
};

// The device contact a member linked to another member. Device-wide: it survives sign-out.
struct LinkedContact {
    QString id;  // never empty
    QString name;

    static std::optional<LinkedContact> fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const LinkedContact&) const = default;
};

class MemberContacts {
public:
    static QString keyOf(qint64 userId);

    static QCoro::Task<> link(qint64 userId, LinkedContact contact);
    static QCoro::Task<std::optional<LinkedContact>> of(qint64 userId);
    static void unlink(qint64 userId);

    // The same on a given store.
    static void link(Preferences& prefs, qint64 userId, const LinkedContact& contact);
    static std::optional<LinkedContact> of(Preferences& prefs, qint64 userId);
    static void unlink(Preferences& prefs, qint64 userId);
};

}  // namespace velto
