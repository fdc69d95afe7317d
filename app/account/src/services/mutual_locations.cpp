/*
 * Keeps three sets of member ids that mirror the service's answer for one account; load replaces
 * them whole instead of editing them. agree and stop send the change, let the hooks start or end
 * the live sending, then reload, so the sets and the changed signal follow the service. heldFor_
 * holds the id of the account the sets belong to: accountChanged empties them when that id moves,
 * and load drops an answer that arrives after such a move.
 */
#include "account/src/services/mutual_locations.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/member_ids.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

MutualLocations::MutualLocations(VeltoAccount& account, AppearOffline& appearOffline, std::unique_ptr<ApiClient> api)
    : account_(account), appearOffline_(appearOffline), api_(std::move(api)) {
    heldFor_ = account_.account() ? account_.account()->userId : 0;
    connect(&account_, &VeltoAccount::changed, this, &MutualLocations::accountChanged);
}

MutualLocations::~MutualLocations() = default;

MutualLocations& MutualLocations::instance() {
    // Created on first use and never deleted, so the reference stays good until the process ends.
    static MutualLocations* shared =
        new MutualLocations(VeltoAccount::instance(), AppearOffline::instance(), std::make_unique<ApiClient>());
    return *shared;
}

QString MutualLocations::token() const { return account_.deviceToken(); }

// One account's agreements are never shown for another.
void MutualLocations::accountChanged() {
    const qint64 id = account_.account() ? account_.account()->userId : 0;
    // The sets survive a change that leaves the user id the same.
    if (id == heldFor_) return;
    heldFor_ = id;
    sharing_.clear();
    asked_.clear();
    askedBy_.clear();
    loaded_ = false;
    emit changed();
}

QCoro::Task<bool> MutualLocations::load() {
    if (!account_.signedIn()) co_return false;
    // Taken before the call suspends and compared with heldFor_ afterwards. If load starts for
    // member 7 and the account becomes 9 meanwhile, the answer for 7 is dropped.
    const qint64 id = account_.account()->userId;
    try {
        ApiClient::GetOptions options;
        options.token = token();
        auto reading = guarded(this, api_->get(QStringLiteral("/api/location/mutual"), options));
        const Json answer = co_await reading;
        if (heldFor_ != id) co_return false;
        sharing_ = memberIdSet(json::member(answer, "sharing"));
        asked_ = memberIdSet(json::member(answer, "asked"));
        askedBy_ = memberIdSet(json::member(answer, "askedBy"));
        loaded_ = true;
        emit changed();
        co_return true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("mutual locations: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> MutualLocations::agree(qint64 userId, QObject* page, QString name) {
    QPointer<QObject> shown(page);
    // The page or this object may be destroyed during an await; a QPointer then reads as null.
    QPointer<MutualLocations> self(this);
    if (shown && appearOffline_.hidesFrom(userId)) {
        bool goOn = false;
        if (hooks.askAppearOnline) goOn = co_await hooks.askAppearOnline(shown, userId, QStringLiteral("share your location"), name);
        if (!goOn) co_return QStringLiteral("Not shared: you appear offline to ") + name + QStringLiteral(".");
    }
    if (!self) co_return std::nullopt;
    // C++ does not allow co_await inside a catch handler, so the refusal is kept here, reported to
    // appearOffline_ below and then rethrown.
    std::exception_ptr refusal;
    bool appearsOffline = false;
    try {
        ApiClient::SendOptions options;
        options.allowEmpty = true;
        co_await api_->send(QStringLiteral("PUT"), QStringLiteral("/api/location/mutual/%1").arg(userId), Json::object(),
                            token(), options);
    } catch (const std::exception& error) {
        refusal = std::current_exception();
        appearsOffline = AppearOffline::isRefusal(error);
    }
    if (refusal) {
        if (appearsOffline && self) co_await appearOffline_.refusedBy(userId);
        std::rethrow_exception(refusal);
    }
    std::optional<QString> result;
    if (hooks.startLiveShare) {
        // The service has already accepted the yes, so a failure from here on becomes a sentence,
        // not an exception. hooks is static, so this step works without self; the reload does not.
        try {
            result = co_await hooks.startLiveShare(shown, userId);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("mutual locations: live share: ") + QString::fromUtf8(error.what()));
            result = QStringLiteral("Your yes is saved, but your location is not being sent yet.");
        }
    }
    if (self) co_await load();
    co_return result;
}

QCoro::Task<> MutualLocations::stop(qint64 userId) {
    auto stopping = guarded(this, api_->sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/location/mutual/%1").arg(userId), token()));
    co_await stopping;
    // Reached only when the DELETE did not throw, so a refused stop leaves the live shares
    // running.
    if (hooks.endLiveShares) hooks.endLiveShares(userId);
    co_await load();
}

}  // namespace velto
