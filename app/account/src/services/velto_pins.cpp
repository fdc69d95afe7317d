#include "account/src/services/velto_pins.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QRegularExpression>

namespace velto {

const QString VeltoPins::kKept = QStringLiteral("pins");

QList<PublicPin> PublicPin::listFrom(const Json* value) {
    QList<PublicPin> pins;
    if (!value || !value->is_array()) return pins;
    for (const Json& entry : *value) {
        const Json* pin = json::member(entry, "pin");
        if (!pin || !pin->is_string()) continue;
        const Json* requested = json::member(entry, "requested");
        pins.append(PublicPin{json::toText(*pin), requested && requested->is_boolean() && requested->get<bool>()});
    }
    return pins;
}

Json PublicPin::toJson() const { return Json{{"pin", pin.toStdString()}, {"requested", requested}}; }

VeltoPins::VeltoPins(VeltoAccount& account, Preferences& prefs) : account_(account), prefs_(prefs) {
    listening_ = connect(&account_, &VeltoAccount::changed, this, &VeltoPins::accountChanged);
    accountChanged();
}

VeltoPins& VeltoPins::instance() {
    static VeltoPins* shared = new VeltoPins(VeltoAccount::instance(), Preferences::instance());
    return *shared;
}

qint64 VeltoPins::signedInId() const { return account_.signedIn() ? account_.account()->userId : 0; }

void VeltoPins::accountChanged() {
    const qint64 id = signedInId();
    if (id == userId_) return;
    userId_ = id;
    pins_.clear();
    requestedLeft_ = 0;
    error_.reset();
    emit changed();
    if (id <= 0) return;
    const std::optional<Json> kept = KeptJson::read(prefs_, KeptJson::accountKey(id, kKept));
    if (kept && kept->is_object() && pins_.isEmpty()) {
        pins_ = PublicPin::listFrom(json::member(*kept, "pins"));
        requestedLeft_ = int(ApiClient::asInt(json::member(*kept, "requestedLeft")).value_or(0));
        if (!pins_.isEmpty()) emit changed();
    }
    startTask(QStringLiteral("pins"), refresh());
}

void VeltoPins::keep() {
    Json list = Json::array();
    for (const PublicPin& pin : pins_) list.push_back(pin.toJson());
    KeptJson::write(prefs_, KeptJson::accountKey(userId_, kKept), Json{{"pins", list}, {"requestedLeft", requestedLeft_}});
}

QCoro::Task<> VeltoPins::refresh() {
    const qint64 id = signedInId();
    if (id <= 0) co_return;
    loading_ = true;
    error_.reset();
    emit changed();
    try {
        ApiClient::GetOptions options;
        options.token = account_.account()->deviceToken;
        auto reading = guarded(this, account_.api().get(QStringLiteral("/api/user/pins"), options));
        const Json answer = co_await reading;
        if (signedInId() == id) {
            pins_ = PublicPin::listFrom(json::member(answer, "pins"));
            requestedLeft_ = int(ApiClient::asInt(json::member(answer, "requestedLeft")).value_or(0));
            keep();
        }
    } catch (const ApiException& failure) {
        error_ = failure.message;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("pins: ") + QString::fromUtf8(failure.what()));
        error_ = QStringLiteral("Your public pins could not be loaded.");
    }
    loading_ = false;
    emit changed();
}

QCoro::Task<QString> VeltoPins::request() {
    const qint64 id = signedInId();
    ApiClient::PostOptions options;
    options.token = account_.deviceToken();
    auto requesting = guarded(this, account_.api().post(QStringLiteral("/api/user/pins"), Json::object(), options));
    const Json answer = co_await requesting;
    const Json* given = json::member(answer, "pin");
    const QString pin = given && given->is_string() ? json::toText(*given) : QString();
    if (signedInId() != id) co_return pin;
    if (const auto left = ApiClient::asInt(json::member(answer, "requestedLeft"))) requestedLeft_ = int(*left);
    if (!pin.isEmpty()) {
        pins_.append(PublicPin{pin, true});
        keep();
    }
    emit changed();
    startTask(QStringLiteral("pins"), refresh());
    co_return pin;
}

std::optional<QString> VeltoPins::first() const {
    return pins_.isEmpty() ? std::nullopt : std::optional<QString>(pins_.first().pin);
}

bool VeltoPins::isMine(const QString& pin) const {
    const QString wanted = normalize(pin);
    for (const PublicPin& held : pins_) {
        if (normalize(held.pin) == wanted) return true;
    }
    return false;
}

QUrl VeltoPins::inviteLink(const QString& baseUrl, const QString& pin) {
    return QUrl(baseUrl + QStringLiteral("/add/") + normalize(pin), QUrl::StrictMode);
}

QUrl VeltoPins::inviteLink(const QString& pin) const { return inviteLink(account_.api().baseUrl(), pin); }

QString VeltoPins::normalize(const QString& pin) {
    static const QRegularExpression pattern(QStringLiteral("^[tT]\\s*([0-9]+)$"));
    const QString trimmed = pin.trimmed();
    const auto match = pattern.match(trimmed);
    return match.hasMatch() ? QStringLiteral("T") + match.captured(1) : trimmed;
}

void VeltoPins::dispose() { disconnect(listening_); }

}  // namespace velto
