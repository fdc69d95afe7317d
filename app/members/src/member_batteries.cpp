/*
 * Keeps the latest battery reading of each member in memory and runs the asks for newer ones.
 * Readings come in through update(), which announces a change once per batch. An ask posts a
 * request, then polls by running the caller's reread; that is expected to bring the new reading
 * back through update(), and the ask notices it by comparing of() with what it saw at the start.
 * The set of members being asked keeps ask() to one run per member.
 */
#include "members/src/member_batteries.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/server_time.h"
#include "api_client/src/service_address.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/timers.h"

#include <QPointer>
#include <cmath>

namespace velto {

std::optional<MemberBattery> MemberBattery::fromJson(const Json& value) {
    const std::optional<double> percent = value.is_object() ? json::number(value, "percent") : std::nullopt;
    // Infinity and NaN must be turned away here: clamping leaves NaN as it is, and casting that to
    // int is undefined.
    if (!percent || !std::isfinite(*percent)) return std::nullopt;
    MemberBattery battery;
    // Rounded first, then clamped: 79.6 gives 80 and 100.7 gives 100.
    battery.percent = int(std::clamp(std::round(*percent), 0.0, 100.0));
    const Json* charging = json::member(value, "charging");
    if (charging && charging->is_boolean()) battery.charging = charging->get<bool>();
    if (const Json* at = json::member(value, "at")) battery.at = serverTime(*at);
    return battery;
}

namespace {

QString refusalSentence(int status) {
    switch (status) {
    case 404: return QStringLiteral("Their battery isn't shared with you.");
    case 409: return QStringLiteral("None of their phones can be asked for it.");
    case 429: return QStringLiteral("Asked a lot just now. Try again in a minute.");
    case 503: return QStringLiteral("Battery sharing isn't available right now.");
    default: return QStringLiteral("Could not ask their phone. Try again later.");
    }
}

}  // namespace

MemberBatteries::MemberBatteries() = default;

MemberBatteries::MemberBatteries(VeltoAccount& account, std::unique_ptr<ApiClient> api)
    : account_(&account), api_(std::move(api)) {}

MemberBatteries::~MemberBatteries() = default;

VeltoAccount& MemberBatteries::account() const { return account_ ? *account_ : VeltoAccount::instance(); }

// Makes the client on first use when the constructor was given none.
ApiClient& MemberBatteries::api() {
    if (!api_) api_ = std::make_unique<ApiClient>();
    return *api_;
}

// Failures leave as exceptions: askAndReread() turns them into a sentence, askOnce() into false.
QCoro::Task<> MemberBatteries::post(qint64 userId) {
    ApiClient::PostOptions options;
    const VeltoAccount& signedIn = account();
    options.token = signedIn.deviceToken();
    Json body = Json::object();
    body["userId"] = userId;
    co_await api().post(QStringLiteral("/api/battery/ask"), body, options);
}

QCoro::Task<std::optional<QString>> MemberBatteries::ask(qint64 userId, std::function<QCoro::Task<>()> reread) {
    // A second ask for the same member returns at once instead of waiting for the first.
    if (asking_.contains(userId)) co_return std::nullopt;
    // The object may be destroyed while the ask is suspended, so members are touched afterwards
    // only through this check.
    QPointer<MemberBatteries> self(this);
    asking_.insert(userId);
    emit changed();
    std::optional<QString> said;
    std::exception_ptr failure;
    try {
        // Named: g++ 12 may destroy the temporaries of a co_await operand twice.
        QCoro::Task<std::optional<QString>> asking = askAndReread(userId, std::move(reread));
        said = co_await std::move(asking);
    } catch (...) {
        // Held back so that the clean-up below runs before the exception goes on to the caller.
        failure = std::current_exception();
    }
    // The member leaves asking however the ask ended, an unexpected failure included.
    if (self) {
        asking_.remove(userId);
        emit changed();
    }
    if (failure) std::rethrow_exception(failure);
    co_return said;
}

QCoro::Task<std::optional<QString>> MemberBatteries::askAndReread(qint64 userId, std::function<QCoro::Task<>()> reread) {
    QPointer<MemberBatteries> self(this);
    // Taken before the post, so a reading that arrives while the request is still on its way
    // counts as a change too.
    const std::optional<MemberBattery> before = of(userId);
    try {
        co_await post(userId);
    } catch (const ApiException& refused) {
        co_return refusalSentence(refused.status);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("battery ask: ") + QString::fromUtf8(error.what()));
        co_return QStringLiteral("Could not reach ") + serviceHostName(api().baseUrl()) + QStringLiteral(".");
    }
    const Timestamp until = Clock::nowUtc().plusSeconds(answerWithin.count());
    // The deadline is tested before each wait, so the last reread can end after it. With rereads
    // that take no time, 20 s at 2.5 s each makes about eight.
    while (self && Clock::nowUtc() < until) {
        co_await delay(rereadEvery);
        if (!self) break;
        try {
            co_await reread();
        } catch (const std::exception& error) {
            // A failed reread is just logged; the next round may still bring the answer.
            debugLine(QStringLiteral("battery ask reread: ") + QString::fromUtf8(error.what()));
        }
        // Compares the time as well as the level, so a newer reading with the same percent ends
        // the wait.
        if (self && of(userId) != before) co_return std::nullopt;
    }
    co_return QStringLiteral("Their phone hasn't answered yet. It may be off or out of signal.");
}

// Does not enter the member in asking_, so it emits no changed() and may run beside ask().
QCoro::Task<bool> MemberBatteries::askOnce(qint64 userId) {
    try {
        co_await post(userId);
        co_return true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("battery ask: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

MemberBatteries& MemberBatteries::instance() {
    static MemberBatteries* shared = new MemberBatteries();
    return *shared;
}

std::optional<MemberBattery> MemberBatteries::of(qint64 userId) const {
    const auto it = readings_.constFind(userId);
    if (it == readings_.constEnd()) return std::nullopt;
    return *it;
}

void MemberBatteries::update(const Changes& readings) {
    bool changed = false;
    for (auto it = readings.begin(); it != readings.end(); ++it) {
        if (!it.value()) {
            // The removal stands left of || so that it runs even when an earlier entry already set
            // the flag.
            changed = readings_.remove(it.key()) || changed;
            continue;
        }
        const auto known = readings_.constFind(it.key());
        if (known != readings_.constEnd()) {
            // Age decides only when both readings have a time; a reading without one replaces the
            // known one.
            if (known->at && it.value()->at && *it.value()->at < *known->at) continue;
            if (*known == *it.value()) continue;
        }
        readings_.insert(it.key(), *it.value());
        changed = true;
    }
    // The local flag hides the signal of the same name, hence this->.
    if (changed) emit this->changed();
}

void MemberBatteries::set(qint64 userId, std::optional<MemberBattery> battery) {
    update(Changes{{userId, battery}});
}

}  // namespace velto
