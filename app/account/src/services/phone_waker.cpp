/*
 * Narrows the requested ids to those due for a wake-up, stamps them in wokenAt_ and posts them in
 * batches, gathering the ids the answers list. Overlapping wake calls share wokenAt_, which is how
 * one call sees what another has already taken on. answered stands apart from this path and only
 * turns an id into a signal.
 */
#include "account/src/services/phone_waker.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QPointer>
#include <QSet>

namespace velto {

PhoneWaker::PhoneWaker(VeltoAccount& account, std::unique_ptr<ApiClient> api)
    : account_(account), api_(std::move(api)) {}

PhoneWaker::~PhoneWaker() = default;

PhoneWaker& PhoneWaker::instance() {
    static PhoneWaker* shared = new PhoneWaker(VeltoAccount::instance(), std::make_unique<ApiClient>());
    return *shared;
}

QCoro::Task<QList<qint64>> PhoneWaker::wake(QList<qint64> userIds) {
    QList<qint64> woken;
    if (!account_.signedIn()) co_return woken;
    // A copy, so later batches keep the same token even if the account changes during an await.
    const DeviceAccount me = *account_.account();
    const Timestamp now = Clock::nowUtc();
    const qint64 everyMicros = qint64(kWakeEvery.count()) * 1000000;

    QList<qint64> due;
    QSet<qint64> seen;
    for (const qint64 id : userIds) {
        // With own id 5, the list 7, 5, 7, 0 leaves only 7 to consider.
        if (id < 1 || id == me.userId || seen.contains(id)) continue;
        seen.insert(id);
        const auto last = wokenAt_.constFind(id);
        // Exactly 600 seconds after the last wake the member is due again.
        if (last != wokenAt_.constEnd() && now.micros() - last->micros() < everyMicros) continue;
        due.append(id);
    }
    // Recorded before any call, so an overlapping wake leaves these members out.
    for (const qint64 id : due) wokenAt_.insert(id, now);

    QPointer<PhoneWaker> self(this);
    // 450 due ids go out as 200, 200 and 50; a failed batch does not stop the next.
    for (qsizetype from = 0; from < due.size(); from += kBatch) {
        Json ids = Json::array();
        for (const qint64 id : due.mid(from, kBatch)) ids.push_back(id);
        const Json body{{"userIds", ids}};
        ApiClient::PostOptions options;
        options.token = me.deviceToken;
        try {
            const Json answer = co_await api_->post(QStringLiteral("/api/presence/wake"), body, options);
            const Json* list = json::member(answer, "woken");
            if (list && list->is_array()) {
                for (const Json& id : *list) {
                    if (json::isInteger(id)) woken.append(id.get<qint64>());
                }
            }
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("wake phones: ") + QString::fromUtf8(error.what()));
        }
        // The next round would use api_, which is gone once this object is destroyed.
        if (!self) break;
    }
    co_return woken;
}

void PhoneWaker::answered(qint64 userId) {
    if (userId > 0) emit answers(userId);
}

}  // namespace velto
