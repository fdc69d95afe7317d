/*
 * Answers servers() from a held list while its time lasts, and otherwise asks the service. A
 * request runs from servers() through fetch() to ask(): ask() reads the answer with parse() and
 * holdFor() and stores it, and fetch() turns a failure into an empty list. The held list, its end
 * time and its account belong together, so servers() clears the first two when the account
 * changes.
 */
#include "chat_advanced/src/calls/direct_links/call_relay.h"

#include "account/src/services/velto_account.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>

namespace velto {

namespace {

// The app's account.
class AppCallRelayHost final : public CallRelayHost {
public:
    QString token() const override {
        return VeltoAccount::instance().deviceToken();
    }
    qint64 account() const override {
        const auto& account = VeltoAccount::instance().account();
        return account ? account->userId : qint64(0);
    }
};

}  // namespace

CallRelay::CallRelay(CallRelayHost& host, std::shared_ptr<ApiClient> api) : host_(host), api_(std::move(api)) {}

CallRelay& CallRelay::instance() {
    static AppCallRelayHost host;
    static CallRelay relay(host, std::make_shared<ApiClient>(ApiClient::kDefaultTimeout));
    return relay;
}

// Entries that are not objects or have no "urls" are skipped without failing the rest. "urls" may
// be one value or a list, and a value that is not a text is kept in its JSON form, so the number 7
// becomes "7".
std::vector<RtcIceServer> CallRelay::parse(const Json& value) {
    std::vector<RtcIceServer> shaped;
    if (!value.is_array()) return shaped;
    for (const Json& entry : value) {
        if (!entry.is_object()) continue;
        const Json* urls = json::member(entry, "urls");
        if (!urls || urls->is_null()) continue;
        RtcIceServer server;
        const auto textOf = [](const Json& item) {
            return item.is_string() ? json::toText(item) : QString::fromUtf8(json::dump(item));
        };
        if (urls->is_array())
            for (const Json& url : *urls) server.urls.append(textOf(url));
        else
            server.urls.append(textOf(*urls));
        if (const Json* name = json::member(entry, "username"); name && !name->is_null()) server.username = textOf(*name);
        if (const Json* secret = json::member(entry, "credential"); secret && !secret->is_null())
            server.credential = textOf(*secret);
        shaped.push_back(std::move(server));
    }
    return shaped;
}

// An answer with 2 servers and a ttl of 3600 is kept for 1800 s, so a server taken from the list
// late still has half its life left. An empty answer is kept too: 600 s with a positive ttl, 30 s
// without one.
std::chrono::seconds CallRelay::holdFor(size_t count, qint64 ttl) {
    if (count == 0) return std::chrono::seconds(ttl > 0 ? 600 : 30);
    return std::chrono::seconds(ttl > 0 ? ttl / 2 : 0);
}

QCoro::Task<std::vector<RtcIceServer>> CallRelay::servers() {
    const qint64 account = host_.account();
    if (account != heldFor_) {
        // Relay credentials are the account's own: a list of another account is never used.
        servers_.clear();
        until_ = Timestamp();
        heldFor_ = account;
    }
    // A held empty list is returned as well, so no new request goes out until its time ends.
    if (Clock::nowUtc() < until_) co_return servers_;
    const QString token = host_.token();
    if (token.isEmpty()) co_return std::vector<RtcIceServer>();
    auto sharing = running_.run([this, token, account] { return fetch(token, account); });
    co_return co_await sharing;
}

QCoro::Task<std::vector<RtcIceServer>> CallRelay::fetch(QString token, qint64 account) {
    auto asking = attempt(ask(token, account));
    Attempt<std::vector<RtcIceServer>> shaped = co_await asking;
    if (shaped) co_return std::move(*shaped);
    debugLine(QStringLiteral("call relay: ") + errorText(shaped.failure()));
    co_return std::vector<RtcIceServer>();
}

QCoro::Task<std::vector<RtcIceServer>> CallRelay::ask(QString token, qint64 account) {
    ApiClient::GetOptions options;
    options.token = token;
    auto asking = api_->get(path, options);
    const Json answer = co_await asking;
    const Json* given = json::member(answer, "iceServers");
    std::vector<RtcIceServer> shaped = parse(given ? *given : Json());
    qint64 ttl = ttlWhenMissing;
    if (const Json* life = json::member(answer, "ttl"); life && !life->is_null()) {
        // Throwing here leaves the held list and its end time as they were; fetch() logs the
        // failure and returns no servers.
        if (!life->is_number()) throw std::runtime_error("the relay time to live is not a number");
        ttl = life->is_number_integer() ? life->get<qint64>() : qint64(life->get<double>());
    }
    // The list is stored only if servers() has not moved on to another account during the request.
    if (account == heldFor_) {
        servers_ = shaped;
        until_ = Clock::nowUtc().plusSeconds(holdFor(shaped.size(), ttl).count());
    }
    co_return shaped;
}

void CallRelay::warm() {
    startTask(QStringLiteral("call relay"), [](CallRelay* relay) -> QCoro::Task<> {
        auto fetching = relay->servers();
        co_await fetching;
    }(this));
}

}  // namespace velto
