#include "account/src/services/appear_offline.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

const QString AppearOffline::kPreference = QStringLiteral("velto_account.appear_offline");

AppearOffline::AppearOffline(VeltoAccount& account, Preferences& prefs) : account_(account), prefs_(prefs) {
    heldFor_ = accountId();
    connect(&account_, &VeltoAccount::changed, this, &AppearOffline::accountChanged);
}

AppearOffline& AppearOffline::instance() {
    static AppearOffline* shared = new AppearOffline(VeltoAccount::instance(), Preferences::instance());
    return *shared;
}

qint64 AppearOffline::accountId() const { return account_.account() ? account_.account()->userId : 0; }

QString AppearOffline::token() const { return account_.deviceToken(); }

// The flags in memory belong to the account they were read for; another account starts
// from its own stored state at its first load.
void AppearOffline::accountChanged() {
    const qint64 id = accountId();
    if (id == heldFor_) return;
    heldFor_ = id;
    loaded_ = false;
    const bool hadAny = everyone_ || !toPeer_.isEmpty();
    everyone_ = false;
    toPeer_.clear();
    order_.clear();
    if (hadAny) emit changed();
}

AppearOffline::Stored AppearOffline::readStored(Preferences& prefs, qint64 accountId) {
    prefs.reload();
    const QString text = prefs.getText(kPreference).value_or(QStringLiteral("{}"));
    const std::optional<Json> value = json::parse(text.toUtf8());
    if (!value || !value->is_object() || json::integerOr(*value, "account", -1) != accountId) return {};
    Stored stored;
    stored.everyone = json::flag(*value, "everyone");
    const Json* members = json::member(*value, "toPeer");
    if (!members || !members->is_object()) return stored;
    for (const auto& [name, flag] : members->items()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(name).toLongLong(&ok);
        if (ok) stored.toPeer.append({id, flag.is_boolean() && flag.get<bool>()});
    }
    return stored;
}

void AppearOffline::store() {
    Json members = Json::object();
    for (const qint64 id : order_) {
        if (toPeer_.value(id)) members[std::to_string(id)] = true;
    }
    const Json value{{"account", accountId()}, {"everyone", everyone_}, {"toPeer", members}};
    prefs_.setText(kPreference, QString::fromUtf8(json::dump(value)));
}

QCoro::Task<> AppearOffline::load() {
    if (!loaded_) {
        loaded_ = true;
        const Stored stored = readStored(prefs_, accountId());
        everyone_ = stored.everyone;
        toPeer_.clear();
        order_.clear();
        for (const auto& [id, flag] : stored.toPeer) {
            if (!toPeer_.contains(id)) order_.append(id);
            toPeer_.insert(id, flag);
        }
        emit changed();
    }
    const QString current = token();
    if (current.isEmpty()) co_return;
    try {
        ApiClient::GetOptions options;
        options.token = current;
        auto reading = guarded(this, account_.api().get(QStringLiteral("/api/user"), options));
        const Json user = co_await reading;
        if (token() != current) co_return;
        const Json* flag = json::member(user, "appear_offline");
        setEveryoneHere(flag && ((flag->is_boolean() && flag->get<bool>()) || (json::isInteger(*flag) && flag->get<qint64>() == 1)));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("appear offline: ") + QString::fromUtf8(error.what()));
    }
}

void AppearOffline::setEveryoneHere(bool value) {
    if (everyone_ == value) return;
    everyone_ = value;
    emit changed();
    store();
}

QCoro::Task<> AppearOffline::setEveryone(bool value) {
    const Json fields{{"appear_offline", value}};
    auto sending = guarded(this, account_.api().send(QStringLiteral("PATCH"), QStringLiteral("/api/user"), fields, token()));
    co_await sending;
    setEveryoneHere(value);
}

QCoro::Task<> AppearOffline::setToPeer(qint64 userId, bool value, std::optional<int> hours) {
    Json body{{"appearOffline", value}};
    if (value && hours) body["appearOfflineHours"] = *hours;
    const QString path = QStringLiteral("/api/conversations/%1/settings").arg(userId);
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    auto sending = guarded(this, account_.api().send(QStringLiteral("PUT"), path, body, token(), options));
    co_await sending;
    remember(userId, value);
}

void AppearOffline::remember(qint64 userId, bool value) {
    const auto it = toPeer_.constFind(userId);
    if (it != toPeer_.constEnd() && *it == value) return;
    if (it == toPeer_.constEnd()) order_.append(userId);
    toPeer_.insert(userId, value);
    emit changed();
    store();
}

QCoro::Task<> AppearOffline::refusedBy(qint64 userId) {
    // load() awaits only through guarded(): past it, this is still here.
    auto loading = load();
    co_await loading;
    if (!everyone_ && userId > 0) remember(userId, true);
}

bool AppearOffline::isRefusal(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiException*>(&error);
    if (!api || api->status != 409) return false;
    const Json* flag = json::member(api->data, "appearOffline");
    return flag && flag->is_boolean() && flag->get<bool>();
}

std::optional<bool> AppearOffline::toPeer(qint64 userId) const {
    const auto it = toPeer_.constFind(userId);
    return it == toPeer_.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

QList<qint64> AppearOffline::hiddenFrom() const {
    QList<qint64> ids;
    for (const qint64 id : order_) {
        if (toPeer_.value(id)) ids.append(id);
    }
    return ids;
}

bool AppearOffline::hidesFrom(qint64 userId) const {
    if (userId <= 0 || userId == accountId()) return false;
    return everyone_ || toPeer_.value(userId, false);
}

QCoro::Task<> AppearOffline::showTo(qint64 userId) {
    // Both calls await only through guarded(): past one, this is still here.
    if (toPeer_.value(userId, false)) co_await setToPeer(userId, false);
    if (everyone_) co_await setEveryone(false);
}

QCoro::Task<> AppearOffline::showToAll() {
    for (const qint64 id : hiddenFrom()) co_await setToPeer(id, false);
}

QCoro::Task<bool> AppearOffline::hidesFromStored(Preferences& prefs, qint64 accountId, qint64 userId) {
    const Stored stored = readStored(prefs, accountId);
    if (stored.everyone) co_return true;
    for (const auto& [id, flag] : stored.toPeer) {
        if (id == userId) co_return flag;
    }
    co_return false;
}

}  // namespace velto
