/*
 * Keeps one record per number in memory and mirrors the whole list to a single JSON preference.
 * Each changing method first awaits load(), builds a new record with merge() or asFriend(), stores
 * it through put(), emits changed() and then saves. The queries are synchronous and look only at
 * records_, so they find nothing until a load has run. A person may have several records under
 * different numbers, which the queries join by userId.
 */
#include "device/src/trusted_contacts.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

namespace {

const QString kWhere = QStringLiteral("trusted contacts: ");

std::optional<QDateTime> timeAt(const Json& object, std::string_view key) {
    const std::optional<QString> text = json::optionalText(object, key);
    if (!text) return std::nullopt;
    // Text without an offset is read as local time, which is the form isoText writes; text with an
    // offset is converted to local time below.
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toLocalTime();
}

// The local time as written without an offset, as the stored records always were.
std::string isoText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

bool exactlyTrue(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

// Fields at their defaults are left out, and fromJson() reads a missing field as that default.
// Times keep milliseconds but no offset, so a stored time is read in the zone the device has at
// that moment.
Json TrustedContact::toJson() const {
    Json out = Json::object();
    out["number"] = number.toStdString();
    if (!name.isEmpty()) out["name"] = name.toStdString();
    if (userId > 0) out["userId"] = userId;
    if (lastSeen) out["lastSeen"] = isoText(*lastSeen);
    if (appOpen) out["appOpen"] = true;
    if (isFriend) out["friend"] = true;
    if (zaveviDince) out["zaveviDince"] = isoText(*zaveviDince);
    if (onServer) out["onServer"] = true;
    if (serverAccount > 0) out["serverAccount"] = serverAccount;
    if (unfriended) out["unfriended"] = true;
    return out;
}

std::optional<TrustedContact> TrustedContact::fromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const std::optional<QString> number = json::optionalText(object, "number");
    if (!number || number->isEmpty()) return std::nullopt;
    TrustedContact record;
    record.number = *number;
    record.name = json::text(object, "name");
    record.userId = json::integerOr(object, "userId");
    record.lastSeen = timeAt(object, "lastSeen");
    record.appOpen = exactlyTrue(object, "appOpen");
    record.isFriend = exactlyTrue(object, "friend");
    record.zaveviDince = timeAt(object, "zaveviDince");
    record.onServer = exactlyTrue(object, "onServer");
    record.serverAccount = json::integerOr(object, "serverAccount");
    record.unfriended = exactlyTrue(object, "unfriended");
    return record;
}

// Both records are taken to be about one person; the number comes from the older and is not
// compared.
TrustedContact TrustedContact::merge(const TrustedContact& older, const TrustedContact& newer) {
    TrustedContact merged;
    merged.number = older.number;
    merged.name = newer.name.isEmpty() ? older.name : newer.name;
    merged.userId = newer.userId >= 1 ? newer.userId : older.userId;
    // lastSeen and appOpen come from the same record, since appOpen describes that sighting. If
    // the newer record has no lastSeen, its appOpen is ignored too.
    const TrustedContact& seen = newer.lastSeen ? newer : older;
    merged.lastSeen = seen.lastSeen;
    merged.appOpen = seen.appOpen;
    merged.isFriend = older.isFriend || newer.isFriend;
    // The older value wins here, unlike the name and ids, so meeting a friend again does not move
    // the time first recorded.
    merged.zaveviDince = older.zaveviDince ? older.zaveviDince : newer.zaveviDince;
    merged.onServer = older.onServer ? true : newer.onServer;
    merged.serverAccount = newer.serverAccount >= 1 ? newer.serverAccount : older.serverAccount;
    // A friendship in either record clears the mark. Without one the mark survives, so meeting an
    // unfriended person again does not forget it.
    merged.unfriended = !merged.isFriend && (older.unfriended || newer.unfriended);
    return merged;
}

// Starts from an empty record, so a field added to the struct has to be copied here or it is lost
// on every change of friendship.
TrustedContact TrustedContact::asFriend(bool befriended, bool onServerNow, qint64 account) const {
    TrustedContact copy;
    copy.number = number;
    copy.name = name;
    copy.userId = userId;
    copy.lastSeen = lastSeen;
    copy.appOpen = appOpen;
    copy.isFriend = befriended;
    copy.unfriended = !befriended;
    // A known time is kept and a missing one becomes now. Ending the friendship leaves it empty,
    // so a later friendship does not inherit the old time.
    if (befriended) copy.zaveviDince = zaveviDince ? zaveviDince : std::optional<QDateTime>(Clock::nowLocal());
    // Service state belongs to a friendship: without one, onServer is false and the account 0,
    // whatever the caller passed.
    copy.onServer = befriended && onServerNow;
    copy.serverAccount = befriended && onServerNow ? account : 0;
    return copy;
}

TrustedContacts::TrustedContacts(Preferences& prefs, QObject* parent) : QObject(parent), prefs_(prefs) {}

QCoro::Task<QList<TrustedContact>> TrustedContacts::load() {
    // The preference is in memory already, so the first call reads it at once and every later
    // caller finds the map made.
    if (!loaded_) read();
    co_return records();
}

QList<TrustedContact> TrustedContacts::records() const { return QList<TrustedContact>(records_.begin(), records_.end()); }

void TrustedContacts::read() {
    // Set before parsing, so a missing or unreadable preference counts as an empty list and is not
    // read again on each call.
    loaded_ = true;
    records_.clear();
    const std::optional<QString> stored = prefs_.getText(prefKey);
    if (!stored) return;
    const std::optional<Json> array = json::parse(stored->toUtf8());
    if (!array || !array->is_array()) {
        debugLine(kWhere + (array ? QStringLiteral("not an array") : QStringLiteral("not JSON")));
        return;
    }
    for (const Json& element : *array) {
        // Elements that give no record are skipped. Going through put() keeps numbers unique: of
        // two with one number, the later value takes the earlier one's place.
        if (const std::optional<TrustedContact> record = TrustedContact::fromJson(element)) put(*record);
    }
}

void TrustedContacts::save() {
    Json array = Json::array();
    for (const TrustedContact& record : records_) array.push_back(record.toJson());
    // A failed write is only logged; the change stays in memory, and the next save writes the full
    // list again.
    if (!prefs_.setText(prefKey, QString::fromUtf8(json::dump(array))))
        debugLine(kWhere + QStringLiteral("could not save"));
}

// Replaces the whole record without merging, so callers pass the finished state. Replacing in
// place keeps the order in which numbers were first added.
void TrustedContacts::put(const TrustedContact& record) {
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&](const TrustedContact& held) { return held.number == record.number; });
    if (found == records_.end()) {
        records_.push_back(record);
    } else {
        *found = record;
    }
}

// The pointer leads into records_, so it holds only until the vector grows; callers build their
// new record from it before put() runs.
const TrustedContact* TrustedContacts::held(const QString& number) const {
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&](const TrustedContact& record) { return record.number == number; });
    return found == records_.end() ? nullptr : &*found;
}

QCoro::Task<> TrustedContacts::remember(TrustedContact record) {
    if (record.number.trimmed().isEmpty()) co_return;
    auto loading = load();
    co_await loading;
    const TrustedContact* before = held(record.number);
    // Merging keeps what an earlier meeting taught: a new record without a name or userId does not
    // erase the known ones.
    put(before ? TrustedContact::merge(*before, record) : record);
    // Directly connected slots run here, with records_ already updated but the preference not yet
    // written.
    emit changed();
    save();
}

QCoro::Task<> TrustedContacts::confirmOnServer(QString number, qint64 serverAccount) {
    auto loading = load();
    co_await loading;
    const TrustedContact* record = held(number);
    if (!record || !record->isFriend) co_return;
    // An account of 0 or less means none was given and is no reason to rewrite. For a record
    // confirmed with account 7, calls with 7 or 0 end at the next check, while 9 replaces it.
    const bool otherAccount = serverAccount > 0 && serverAccount != record->serverAccount;
    if (record->onServer && !otherAccount) co_return;
    put(record->asFriend(true, true, serverAccount));
    emit changed();
    save();
}

QCoro::Task<> TrustedContacts::unfriend(QString number) {
    auto loading = load();
    co_await loading;
    const TrustedContact* record = held(number);
    // Only a present friend can be unfriended, so a repeated call neither writes nor signals, and
    // a person who never was a friend gets no unfriended mark.
    if (!record || !record->isFriend) co_return;
    // Stored by put() and not by remember(), because merge() keeps a friendship found in either
    // record and would undo this.
    put(record->asFriend(false));
    emit changed();
    save();
}

QList<TrustedContact> TrustedContacts::zavevidWithUserId(qint64 userId) const {
    QList<TrustedContact> found;
    // Records without a known id hold 0, so asking for 0 would return unrelated friends.
    if (userId <= 0) return found;
    for (const TrustedContact& record : records_) {
        if (record.isFriend && record.userId == userId) found.append(record);
    }
    return found;
}

QList<TrustedContact> TrustedContacts::whoever(const QString& key, qint64 userId) const {
    QList<TrustedContact> found;
    for (const TrustedContact& record : records_) {
        // An empty key or an id of 0 matches nothing; otherwise people without ids would be taken
        // for one another. Either match is enough, so someone met under two numbers with one
        // userId gives both records.
        if ((!key.isEmpty() && record.number == key) || (userId > 0 && record.userId == userId)) found.append(record);
    }
    return found;
}

bool TrustedContacts::isFriend(const QString& key, qint64 userId) const {
    const QList<TrustedContact> found = whoever(key, userId);
    return std::any_of(found.begin(), found.end(), [](const TrustedContact& record) { return record.isFriend; });
}

bool TrustedContacts::wasUnfriended(qint64 userId, const QString& key) const {
    const QList<TrustedContact> found = whoever(key, userId);
    // A present friendship outweighs an old ending: if one number's record is unfriended and
    // another with the same userId is a friend, the answer is false.
    if (std::any_of(found.begin(), found.end(), [](const TrustedContact& record) { return record.isFriend; }))
        return false;
    return std::any_of(found.begin(), found.end(), [](const TrustedContact& record) { return record.unfriended; });
}

}  // namespace velto
