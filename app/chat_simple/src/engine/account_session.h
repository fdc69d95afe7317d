#pragma once
// The chat engine's runs over the signed-in account: the start run, one at a time (a start asked
// for during one runs once more after it); the first start, which reads the store back; and the
// scope of the account, which sign-out replaces so that answers still on their way for the old
// account end quietly. The chat engine (velto_chat.h) owns it; its parts read the account
// through it.
#include "account/src/services/device_account.h"
#include "toolkit_core/src/coalesced_run.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AccountSession {
public:
    using Account = std::function<std::optional<DeviceAccount>()>;

    // `account` gives the signed-in device account, none when signed out (an empty one: never
    // signed in).
    AccountSession(Account account, std::function<QCoro::Task<>()> startPass)
        : account_(std::move(account)), startRun_(std::move(startPass)) {}

    std::optional<DeviceAccount> account() const { return account_ ? account_() : std::nullopt; }
    bool signedIn() const;
    qint64 me() const;
    QString token() const;
    qint64 deviceId() const;

    // Lives as long as one signed-in account: work awaited under `guarded(scope(), ...)` ends
    // quietly once the member signed out meanwhile; none once the engine is going.
    QObject* scope() const { return scope_.get(); }
    // The member signed out: answers for the old account change nothing from now on.
    void renew() { scope_ = std::make_unique<QObject>(); }
    // The engine is going: answers awaited from here on change nothing.
    void end() { scope_.reset(); }

    // True on the engine's first start only.
    bool firstStart() {
        if (started_) return false;
        started_ = true;
        return true;
    }
    QCoro::Task<> start() { co_await startRun_.run(); }

private:
    Account account_;
    std::unique_ptr<QObject> scope_ = std::make_unique<QObject>();
    bool started_ = false;
    CoalescedRun startRun_;
};

}  // namespace velto
