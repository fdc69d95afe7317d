/*
 * Holds profiles in two layers, a hash in memory and one JSON document per account and member. A
 * fresh profile goes into both and hands its presence and battery to their own stores; a later
 * lookup tries the hash, then the document, and lays the presence store's values over the result.
 * accountId_ ties the layers together: it picks the documents, and a change of it empties the
 * hash. Linked contacts go straight to the preferences instead, under keys without the account.
 */
#include "members/src/member_profiles.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/velto_account.h"
#include "members/src/member_batteries.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"

namespace velto {

namespace {

const QString kNow = QStringLiteral("now");

// The start of the current UTC hour, as the kept copy says "now".
QString thisHour() {
    // Minutes and seconds are cut, not rounded: 14:59:30 UTC gives 14:00.
    const QDateTime now = Clock::nowUtc().toUtc();
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0), Qt::UTC);
    return hour.toString(Qt::ISODateWithMs);
}

}  // namespace

MemberProfiles::MemberProfiles(VeltoAccount& account, Preferences& prefs, MemberPresences& presences,
                               MemberBatteries& batteries)
    : account_(account), prefs_(prefs), presences_(presences), batteries_(batteries) {
    accountId_ = currentAccount();
    connect(&account_, &VeltoAccount::changed, this, &MemberProfiles::accountChanged);
}

MemberProfiles& MemberProfiles::instance() {
    static MemberProfiles* shared = new MemberProfiles(VeltoAccount::instance(), Preferences::instance(),
                                                       MemberPresences::instance(), MemberBatteries::instance());
    return *shared;
}

QString MemberProfiles::documentName(qint64 userId) { return QStringLiteral("member.") + QString::number(userId); }

// Zero stands for signed out, which is why kept() and remember() stop below 1.
qint64 MemberProfiles::currentAccount() const { return account_.signedIn() ? account_.account()->userId : 0; }

void MemberProfiles::accountChanged() {
    const qint64 now = currentAccount();
    // A signal for the same account leaves the cache alone. On a real change it must go: its keys
    // are member ids alone, so the next account would be shown the last one's profiles.
    if (now == accountId_) return;
    accountId_ = now;
    cache_.clear();
}

QCoro::Task<std::optional<MemberProfile>> MemberProfiles::kept(qint64 userId) {
    if (accountId_ < 1) co_return std::nullopt;
    if (!cache_.contains(userId)) {
        const std::optional<Json> document =
            KeptJson::read(prefs_, KeptJson::accountKey(accountId_, documentName(userId)));
        // A miss is not cached, so the next call reads the preferences again.
        if (!document || !document->is_object()) co_return std::nullopt;
        cache_.insert(userId, MemberProfile::fromJson(*document, userId));
    }
    const MemberProfile profile = cache_.value(userId);
    const auto live = [](const QHash<qint64, QString>& values, qint64 id) -> std::optional<QString> {
        const auto it = values.constFind(id);
        if (it == values.constEnd()) return std::nullopt;
        return *it;
    };
    const std::optional<QString> online = live(presences_.lastOnline(), userId);
    const std::optional<QString> reached = live(presences_.reached(), userId);
    if (!online && !reached) co_return profile;
    // Each time falls back on its own: with only a live online time, the profile's lastReached
    // stays. The cached profile is not altered.
    co_return profile.withLastOnline(online ? online : profile.lastOnline, reached ? reached : profile.lastReached);
}

QCoro::Task<> MemberProfiles::remember(MemberProfile profile) {
    if (accountId_ < 1) co_return;
    // Memory keeps "now" as it came; only the document written below gets the hour.
    cache_.insert(profile.userId, profile);
    presences_.set(profile.userId, profile.lastOnline, profile.lastReached);
    batteries_.set(profile.userId, profile.battery);

    const auto unlessNow = [](const std::optional<QString>& value) -> std::optional<QString> {
        return value == kNow ? std::optional<QString>(thisHour()) : value;
    };
    // A "now" remembered at 14:37 UTC is stored as 14:00, since the bare word read back a day
    // later would still claim the present. A missing time stays missing.
    const MemberProfile keptCopy = profile.withLastOnline(unlessNow(profile.lastOnline), unlessNow(profile.lastReached));
    KeptJson::write(prefs_, KeptJson::accountKey(accountId_, documentName(profile.userId)), keptCopy.toJson());
}

// ---- Linked contacts

std::optional<LinkedContact> LinkedContact::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const Json* id = json::member(value, "id");
    // An id of another type, such as the number 42, gives none rather than being turned into text.
    if (!id || !id->is_string() || id->get<std::string>().empty()) return std::nullopt;
    return LinkedContact{QString::fromStdString(id->get<std::string>()), json::text(value, "name")};
}

Json LinkedContact::toJson() const { return Json{{"id", id.toStdString()}, {"name", name.toStdString()}}; }

// Accounts used on the same device share these links, as the key names only the member.
QString MemberContacts::keyOf(qint64 userId) { return QStringLiteral("velto.member_contact.") + QString::number(userId); }

void MemberContacts::link(Preferences& prefs, qint64 userId, const LinkedContact& contact) {
    KeptJson::write(prefs, keyOf(userId), contact.toJson());
}

std::optional<LinkedContact> MemberContacts::of(Preferences& prefs, qint64 userId) {
    // A stored value that fromJson refuses reads the same as no link.
    const std::optional<Json> stored = KeptJson::read(prefs, keyOf(userId));
    return stored ? LinkedContact::fromJson(*stored) : std::nullopt;
}

void MemberContacts::unlink(Preferences& prefs, qint64 userId) { KeptJson::write(prefs, keyOf(userId), std::nullopt); }

QCoro::Task<> MemberContacts::link(qint64 userId, LinkedContact contact) {
    link(Preferences::instance(), userId, contact);
    co_return;
}

QCoro::Task<std::optional<LinkedContact>> MemberContacts::of(qint64 userId) {
    co_return of(Preferences::instance(), userId);
}

void MemberContacts::unlink(qint64 userId) { unlink(Preferences::instance(), userId); }

}  // namespace velto
