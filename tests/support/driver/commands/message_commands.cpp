// Driver commands of messages: seal and post texts, post control lines, and poll for what
// arrived, all through the message service with this device's keys (DeviceKeys::instance(),
// wired by the driver's start-up like the app's).
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_service.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "e2e/src/device_keys.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

namespace velto {

namespace {

using namespace std::chrono_literals;

// Reads the account as it is now and does not load it. The send and poll steps do not load it
// either, so a command that does, such as "message_keys", comes first; otherwise the token is
// empty.
QString token() {
    const auto& account = VeltoAccount::instance().account();
    return account ? account->deviceToken : QString();
}

// One service for all message commands, made on first use. The order of the statics matters: the
// service is built from the other two, and being made last it is destroyed first.
MessageService& messages() {
    static ApiClient api;
    static DeviceKeysSeal seal(DeviceKeys::instance());
    static MessageService service(api, seal);
    return service;
}

// The JSON type picks the kind of target: {"to": 7} is the number 7, while {"to": "7"} goes
// through toText. A missing "to" is treated as null and takes the text way too.
MessageTarget targetOf(const Json& args) {
    const Json* to = json::member(args, "to");
    if (to && to->is_number_integer()) return to->get<qint64>();
    return json::toText(to ? *to : Json());
}

// Others can seal for this device once its key check is over and the account's keys are
// settled (or it waits for approval).
QCoro::Task<Json> keysReady() {
    co_await VeltoAccount::instance().ensure();
    const DeviceKeys& keys = DeviceKeys::instance();
    // Waits at most 400 times 50 ms, about 20 seconds, and then reports instead of failing.
    // "needsApproval" and "settled" both false therefore mean the wait ran out. A key problem does
    // not end the wait early.
    for (int i = 0; i < 400; ++i) {
        if (keys.runningInBackground() == 0 && (keys.identity().accountKeys() || keys.identity().needsApproval())) break;
        co_await delay(50ms);
    }
    co_return Json{{"needsApproval", keys.identity().needsApproval()}, {"settled", keys.identity().accountKeys().has_value()}};
}

QCoro::Task<Json> sendText(Json args) {
    auto sending = messages().sendText(targetOf(args), json::text(args, "body"), token());
    const TextSent sent = co_await sending;
    co_return Json{{"id", sent.id}};
}

// Posts the body through send, where sendText uses the service's call for texts; both commands
// report "sent" with the new id.
QCoro::Task<Json> sendPlain(Json args) {
    auto sending = messages().send(targetOf(args), json::text(args, "body"), token());
    const qint64 id = co_await sending;
    co_return Json{{"id", id}};
}

QCoro::Task<Json> poll(Json args) {
    auto polling = messages().poll(json::integerOr(args, "after"), std::nullopt, token());
    const MessagePage page = co_await polling;
    // From here on this name hides the messages() function, so the service has to be called above
    // it.
    Json messages = Json::array();
    for (const ServerMessage& message : page.messages)
        messages.push_back(Json{{"id", message.id}, {"fromUserId", message.fromUserId}, {"body", message.body.toStdString()}});
    co_return Json{{"messages", messages}, {"cursor", page.cursor}};
}

}  // namespace

// The handlers read the arguments before making a task, so unusable arguments post nothing and
// poll nothing.
void addMessageCommands(ClientDriver& driver) {
    driver.addCommand("message_keys", [](ClientDriver& self, const QString&) { self.runTask("message_keys", keysReady()); });
    driver.addCommand("send_text", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("sent", sendText(*args));
    });
    driver.addCommand("send_plain", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("sent", sendPlain(*args));
    });
    driver.addCommand("poll", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("polled", poll(*args));
    });
}

}  // namespace velto
