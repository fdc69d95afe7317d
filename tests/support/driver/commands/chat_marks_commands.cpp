// Driver commands of the chat engine's line actions: start the engine with this device's
// keys, send and list lines, open a chat (marking it seen), react, edit, delete, page history
// and check whether a friend's phone is on. Each prints its event when the engine is done.
#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "e2e/src/device_keys.h"
#include "silent_ping/src/velto_secret_pings.h"
#include "toolkit/src/timers.h"

namespace velto {

namespace {

QString keyOf(const Json& args) { return json::text(args, "key"); }

QCoro::Task<Json> startChat() {
    co_await VeltoAccount::instance().ensure();
    DeviceKeys& keys = DeviceKeys::instance();
    auto ready = keys.ready();
    co_await ready;
    // Others can seal for this device once the account's keys are settled.
    for (int i = 0; i < 200 && !keys.accountKeys() && !keys.needsApproval(); ++i) co_await delay(std::chrono::milliseconds(50));
    VeltoChat& chat = VeltoChat::instance();
    // The chat add-ons register this taker in the app; the driver has no add-ons.
    static bool pingsTaken = false;
    if (!std::exchange(pingsTaken, true)) {
        chat.otherTakers.push_back([](const ServerMessage& message) { return VeltoSecretPings::instance().take(message); });
    }
    co_await chat.start();
    co_return Json{{"syncing", chat.syncing()}};
}

QCoro::Task<Json> sendLine(Json args) {
    const auto line = co_await VeltoChat::instance().sendTo(json::integerOr(args, "to"), json::text(args, "text"));
    if (!line) co_return Json{{"sent", false}};
    co_return Json{{"sent", true}, {"key", Conversation::keyFor(json::integerOr(args, "to")).toStdString()}};
}

Json linesOf(const QString& key) {
    Json lines = Json::array();
    const Conversation* conversation = VeltoChat::instance().conversation(key);
    if (!conversation) return Json{{"lines", lines}};
    for (const ChatLine& line : conversation->lines()) {
        Json reactions = Json::array();
        for (const ChatReaction& reaction : line.reactions) reactions.push_back(reaction.toJson());
        lines.push_back(Json{{"id", line.id.toStdString()}, {"text", line.text.toStdString()}, {"serverId", line.serverId},
                             {"fromMe", line.fromMe}, {"read", line.readAt.has_value()}, {"reactions", reactions}});
    }
    return Json{{"lines", lines}};
}

QCoro::Task<Json> openChat(Json args) {
    co_await VeltoChat::instance().openChat(keyOf(args));
    co_return linesOf(keyOf(args));
}

QCoro::Task<Json> react(Json args) {
    const QStringList emojis(json::text(args, "emoji"));
    const QMap<QString, qint64> times;
    co_await VeltoChat::instance().react(keyOf(args), json::text(args, "lineId"), emojis, times);
    co_return linesOf(keyOf(args));
}

QCoro::Task<Json> edit(Json args) {
    const bool edited = co_await VeltoChat::instance().edit(keyOf(args), json::text(args, "lineId"), json::text(args, "text"));
    co_return Json{{"edited", edited}};
}

QCoro::Task<Json> deleteLine(Json args) {
    const bool deleted = co_await VeltoChat::instance().deleteLine(keyOf(args), json::text(args, "lineId"));
    co_return Json{{"deleted", deleted}};
}

QCoro::Task<Json> pageHistory(Json args) {
    const bool more = co_await VeltoChat::instance().loadEarlier(keyOf(args), json::integerOr(args, "limit", 50));
    Json page = linesOf(keyOf(args));
    page["more"] = more;
    co_return page;
}

QCoro::Task<Json> ping(Json args) {
    const qint64 to = json::integerOr(args, "to");
    const QString key = VeltoChat::instance().conversationWith(to).key();
    const std::optional<QString> refused = co_await VeltoSecretPings::instance().send(key, to);
    co_return refused ? Json{{"error", refused->toStdString()}} : Json{{"error", nullptr}};
}

void withArguments(ClientDriver& driver, const char* name, const char* event, QCoro::Task<Json> (*work)(Json)) {
    driver.addCommand(QString::fromLatin1(name), [event, work](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QString::fromLatin1(event), work(*args));
    });
}

}  // namespace

void addChatMarksCommands(ClientDriver& driver) {
    driver.addCommand("marks_start", [](ClientDriver& self, const QString&) { self.runTask("marks_started", startChat()); });
    withArguments(driver, "marks_send", "marks_sent", sendLine);
    driver.addCommand("marks_lines", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.emitEvent("marks_lines", linesOf(keyOf(*args)));
    });
    withArguments(driver, "chat_open", "chat_opened", openChat);
    withArguments(driver, "chat_react", "chat_reacted", react);
    withArguments(driver, "chat_edit", "chat_edited", edit);
    withArguments(driver, "chat_delete", "chat_deleted", deleteLine);
    withArguments(driver, "chat_history", "chat_history", pageHistory);
    withArguments(driver, "chat_ping", "chat_pinged", ping);
}

}  // namespace velto
