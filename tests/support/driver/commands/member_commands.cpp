// Driver commands of the member services: the member's PINs, friend requests (send by PIN,
// list, accept and decline by the other member's id) and the friends list.
#include "account/src/services/friend_requests.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

namespace velto {

namespace {

Json requestsJson(const QList<FriendRequest>& requests) {
    Json list = Json::array();
    for (const FriendRequest& request : requests) list.push_back(request.toJson());
    return list;
}

// A snapshot of the requests held now, without fetching; the callers wait for running refreshes or
// answers before they build it.
Json requestsEvent() {
    const FriendRequests& requests = FriendRequests::instance();
    return Json{{"incoming", requestsJson(requests.incoming())}, {"outgoing", requestsJson(requests.outgoing())}};
}

// The PINs are refreshed before the first one is read. A member without a PIN gives "first" as an
// empty string, not null.
QCoro::Task<Json> pins() {
    co_await VeltoAccount::instance().ensure();
    co_await VeltoPins::instance().refresh();
    const auto first = VeltoPins::instance().first();
    co_return Json{{"first", first.value_or(QString()).toStdString()}};
}

// A refresh asked for while another runs is skipped: wait for the one that runs.
QCoro::Task<> requestsSettled() {
    while (FriendRequests::instance().loading()) co_await delay(std::chrono::milliseconds(20));
}

QCoro::Task<Json> refreshRequests() {
    co_await VeltoAccount::instance().ensure();
    // The start can set off a refresh of its own. Waiting for it first keeps the refresh below
    // from being skipped, so the event is built after a refresh that this command asked for.
    FriendRequests::instance().start();
    co_await requestsSettled();
    co_await FriendRequests::instance().refresh();
    co_return requestsEvent();
}

QCoro::Task<Json> sendByPin(QString pin) {
    co_await VeltoAccount::instance().ensure();
    FriendRequests::instance().start();
    co_await requestsSettled();
    const QString status = co_await FriendRequests::instance().sendByPin(pin);
    // Waits a second time, since a refresh may be running once the PIN was sent; the lists are
    // read only after it ended. The status then joins "incoming" and "outgoing" in the same event.
    co_await requestsSettled();
    Json event = requestsEvent();
    event["status"] = status.toStdString();
    co_return event;
}

QCoro::Task<Json> answer(qint64 userId, bool accept) {
    co_await VeltoAccount::instance().ensure();
    // Looks the request up without waiting or refreshing, so it has to be held already: a test
    // runs "friend_requests" before it accepts or declines. When there is none, the throw ends the
    // task before anything is sent.
    const auto request = FriendRequests::instance().from(userId);
    if (!request) throw std::runtime_error("no request from that member");
    if (accept) co_await FriendRequests::instance().accept(*request);
    else co_await FriendRequests::instance().decline(*request);
    co_return requestsEvent();
}

QCoro::Task<Json> friends() {
    VeltoAccount& account = VeltoAccount::instance();
    co_await account.ensure();
    ApiClient::GetOptions options;
    // Without a loaded account the token is empty and the request is still made.
    options.token = account.account() ? account.account()->deviceToken : QString();
    const Json answer = co_await account.api().get(QStringLiteral("/api/zavevid"), options);
    Json ids = Json::array();
    // An answer without the list counts as no friends and gives []. An entry without "userId"
    // gives 0, so [{"userId": 4}, {}] becomes [4, 0].
    for (const Json& entry : json::list(answer, "zavevid").value_or(Json::array())) ids.push_back(entry.value("userId", 0));
    co_return Json{{"friends", ids}};
}

}  // namespace

// Accepting and declining share one step and one event, "friend_answered", so the event's name
// does not tell which was done; the lists in it show what is left.
void addMemberCommands(ClientDriver& driver) {
    driver.addCommand("pins", [](ClientDriver& self, const QString&) { self.runTask("pins", pins()); });
    driver.addCommand("friend_requests", [](ClientDriver& self, const QString&) {
        self.runTask("friend_requests", refreshRequests());
    });
    driver.addCommand("friend_send_pin", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("friend_sent", sendByPin(json::text(*args, "pin")));
    });
    driver.addCommand("friend_accept", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("friend_answered", answer(json::integerOr(*args, "userId"), true));
    });
    driver.addCommand("friend_decline", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("friend_answered", answer(json::integerOr(*args, "userId"), false));
    });
    driver.addCommand("friends", [](ClientDriver& self, const QString&) { self.runTask("friends", friends()); });
}

}  // namespace velto
