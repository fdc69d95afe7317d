/*
 * Keeps a local copy of the member's trusted friends and their times in step with the service.
 * load() and save() send a request with the device token and hand the answer to apply(), which
 * alone changes the fields and emits changed(). add() builds on both: it loads first if nothing
 * has been loaded, then saves the extended list.
 */
#include "trusted_zavevid/src/trusted_zavevid.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/owned_task.h"

#include <cmath>
#include <stdexcept>

namespace velto {

namespace {

constexpr std::chrono::seconds kTimeout{10};
const QString kPath = QStringLiteral("/api/locate/setup");

// A number truncated to a whole one; anything else is a type failure.
qint64 wholeNumber(const Json& value, const char* what) {
    if (!value.is_number()) throw std::runtime_error(std::string(what) + " is not a number");
    // Integers are read directly; only fractions go through double, so 2.9 becomes 2 and -2.9
    // becomes -2.
    if (json::isInteger(value)) return value.get<qint64>();
    const double number = value.get<double>();
    // Has to come before the cast below, since converting a double that does not fit the integer
    // type is undefined.
    if (!std::isfinite(number) || std::fabs(number) > 2.0e9) throw std::runtime_error(std::string(what) + " is out of range");
    return qint64(std::trunc(number));
}

// The answer's number under `key`, or `kept` when the key is absent or null.
int numberOr(const Json& answer, const char* key, int kept) {
    const Json* value = json::member(answer, key);
    if (!value || value->is_null()) return kept;
    return int(wholeNumber(*value, key));
}

}  // namespace

TrustedZavevid::TrustedZavevid(VeltoAccount& account, std::unique_ptr<ApiClient> api)
    : account_(account), api_(std::move(api)) {}

// Defaulted here because the header only forward declares ApiClient, and unique_ptr needs the full
// type to delete it.
TrustedZavevid::~TrustedZavevid() = default;

TrustedZavevid& TrustedZavevid::instance() {
    static TrustedZavevid* shared = new TrustedZavevid(VeltoAccount::instance(), std::make_unique<ApiClient>(kTimeout));
    return *shared;
}

QString TrustedZavevid::token() const { return account_.deviceToken(); }

// The whole answer is read before anything is kept: a bad element, count or time leaves
// everything as it was.
void TrustedZavevid::apply(const Json& answer) {
    QList<qint64> helpers;
    // An absent or null list empties the helpers, whereas absent numbers keep their values: an
    // answer with only waitMinutes 30 clears the list and leaves required as it was.
    if (const Json* list = json::member(answer, "helpers"); list && !list->is_null()) {
        if (!list->is_array()) throw std::runtime_error("helpers is not a list");
        for (const Json& id : *list) helpers.append(wholeNumber(id, "a helper"));
    }
    const int required = numberOr(answer, "required", required_);
    const int waitMinutes = numberOr(answer, "waitMinutes", waitMinutes_);
    const int accessMinutes = numberOr(answer, "accessMinutes", accessMinutes_);
    helpers_ = helpers;
    required_ = required;
    waitMinutes_ = waitMinutes;
    accessMinutes_ = accessMinutes;
    loaded_ = true;
    // Emitted last, so listeners see all the new values together, and also when the answer changed
    // nothing.
    emit changed();
}

QCoro::Task<Json> TrustedZavevid::load() {
    ApiClient::GetOptions options;
    options.token = token();
    auto reading = guarded(this, api_->get(kPath, options));
    Json answer = co_await reading;
    apply(answer);
    co_return answer;
}

QCoro::Task<> TrustedZavevid::save(QList<qint64> helpers, int required, std::optional<int> waitMinutes,
                                   std::optional<int> accessMinutes) {
    Json ids = Json::array();
    for (qint64 id : helpers) ids.push_back(id);
    Json body{{"helpers", ids}, {"required", required}};
    // A time that is not given is left out of the body altogether, as happens when add() saves.
    if (waitMinutes) body["waitMinutes"] = *waitMinutes;
    if (accessMinutes) body["accessMinutes"] = *accessMinutes;
    auto sending = guarded(this, api_->send(QStringLiteral("PUT"), kPath, body, token()));
    const Json answer = co_await sending;
    apply(answer);
}

QCoro::Task<> TrustedZavevid::add(qint64 userId) {
    // save() sends the whole list, so without this load a new friend would be sent alone, along
    // with the default for required.
    if (!loaded_) {
        auto loading = load();
        co_await loading;
    }
    // Checked only after loading; a friend already in the list causes no save.
    if (trusts(userId)) co_return;
    QList<qint64> helpers = helpers_;
    helpers.append(userId);
    auto saving = save(helpers, required_);
    co_await saving;
}

}  // namespace velto
