/*
 * Confirms and ends friendships through replaceable service functions and keeps the local contact
 * records in step. In both directions the service is asked first and the records change only after
 * it has answered. The contacts object may be destroyed while a coroutine is suspended, so its
 * pointer is checked again before use after a wait.
 */
#include "session_share/src/services/session/zavevidhips.h"

#include "api_client/src/api_exception.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "zavevid/src/velto_zavevid.h"

#include <iterator>

namespace velto {

namespace {

QCoro::Task<bool> appConfirm(qint64 userId) {
    auto confirming = VeltoZavevid::instance().confirmMutual(userId);
    const bool mutual = co_await confirming;
    co_return mutual;
}

QCoro::Task<> appRemove(qint64 userId) {
    auto removing = VeltoZavevid::instance().remove(userId);
    co_await removing;
}

}  // namespace

std::shared_ptr<Zavevidhips> Zavevidhips::forApp(std::function<qint64()> ownUserId,
                                                 QPointer<TrustedContacts> contacts) {
    return std::make_shared<Zavevidhips>(Services{.ownUserId = std::move(ownUserId),
                                                  .confirmMutual = appConfirm,
                                                  .remove = appRemove,
                                                  .contacts = std::move(contacts)});
}

QCoro::Task<bool> Zavevidhips::confirm(qint64 userId) {
    constexpr int tries = int(std::size(retryDelays)) + 1;
    // The sign-in is checked before each try, so signing out during a pause ends the attempts with
    // false.
    for (int attempt = 1; ownUserId() > 0 && userId > 0 && services_.confirmMutual; ++attempt) {
        try {
            auto asking = services_.confirmMutual(userId);
            const bool mutual = co_await asking;
            if (mutual && services_.contacts) {
                // Read once before the records load, so all of them are confirmed for the same
                // account.
                const qint64 own = ownUserId();
                auto loading = services_.contacts->load();
                const QList<TrustedContact> records = co_await loading;
                for (const TrustedContact& record : records) {
                    // Several records can belong to one user id, so the loop goes on after a
                    // match.
                    if (!record.isFriend || record.userId != userId || !services_.contacts) continue;
                    auto marking = services_.contacts->confirmOnServer(record.number, own);
                    co_await marking;
                }
            }
            co_return true;
        } catch (const ApiException& failure) {
            debugLine(QStringLiteral("friend on server: ") + failure.message);
            // These two answers are final; any other failure, including one from loading or
            // marking the records, leads to another try that asks the service again.
            if (failure.status == 404 || failure.status == 403) co_return false;
        } catch (...) {
            debugLine(QStringLiteral("friend on server: ") + errorText(std::current_exception()));
        }
        if (attempt >= tries) co_return false;
        // Attempts count from 1 and the delays from 0: 5 seconds follow the first failure, 30 the
        // second, and the third returns above. The pause stands outside the handlers because C++
        // does not allow co_await inside a catch block.
        auto pausing = delay(retryDelays[attempt - 1]);
        co_await pausing;
    }
    co_return false;
}

QCoro::Task<> Zavevidhips::remove(qint64 userId) {
    if (services_.remove) {
        auto removing = services_.remove(userId);
        co_await removing;
    }
    if (!services_.contacts) co_return;
    auto loading = services_.contacts->load();
    // The load is awaited for its effect; the matching records are then asked for by user id.
    co_await loading;
    if (!services_.contacts) co_return;
    for (const TrustedContact& record : services_.contacts->zavevidWithUserId(userId)) {
        auto unfriending = services_.contacts->unfriend(record.number);
        co_await unfriending;
        if (!services_.contacts) co_return;
    }
}

}  // namespace velto
