// Driver commands of the chat engine: start it, send a text to a friend, a group or the
// member's other devices, list the conversations, write the store now, wait for a line, and
// the engine's connection state. Every line that is added or changes is printed as a
// "chat_line" event.
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/timers.h"

#include <QHash>

namespace velto {

namespace {

using namespace std::chrono_literals;

// Shared by the chat_line event and by the results of the send and wait commands, so a reader of
// the output can match them by "key" and "id".
Json lineFields(const QString& key, const ChatLine& line) {
    Json fields = Json{{"key", key.toStdString()}, {"id", line.id.toStdString()}, {"text", line.text.toStdString()},
                       {"serverId", line.serverId}, {"status", nameOf(line.status).toStdString()},
                       {"fromMe", line.fromMe}};
    // Both times stay in the object as null until they are set. When one arrives the dumped text
    // changes, which is how printChangedLines notices a delivery or a read.
    fields["deliveredAt"] = line.deliveredAt ? Json(line.deliveredAt->millis()) : Json(nullptr);
    fields["readAt"] = line.readAt ? Json(line.readAt->millis()) : Json(nullptr);
    return fields;
}

// Returns nullptr both for an unknown chat and for a chat without a matching line, so waited can
// begin before the chat exists. The result points at a line and is not a copy: use it before the
// next co_await, because the conversation may change while a coroutine is suspended.
const ChatLine* findLine(const QString& key, const std::function<bool(const ChatLine&)>& test) {
    const Conversation* conversation = VeltoChat::instance().conversation(key);
    if (!conversation) return nullptr;
    for (const ChatLine& line : conversation->lines()) {
        if (test(line)) return &line;
    }
    return nullptr;
}

// Prints every line that is new or changed since the engine last said it changed.
void printChangedLines(ClientDriver& driver) {
    // The last printed JSON of each line, kept for the life of the process and shared by all
    // calls. The key joins conversation key and line id, so equal ids in two chats stay apart.
    static QHash<QString, QByteArray> printed;
    for (const Conversation& conversation : VeltoChat::instance().conversationsByKey()) {
        for (const ChatLine& line : conversation.lines()) {
            const Json fields = lineFields(conversation.key(), line);
            QByteArray text = json::dump(fields);
            // For a line not printed before, operator[] inserts an empty QByteArray. That differs
            // from any dumped object, so the first sight of a line counts as a change. The
            // reference is valid only until the next insertion into the hash, so it is written at
            // once and not used after the event goes out.
            QByteArray& before = printed[conversation.key() + QLatin1Char('/') + line.id];
            if (before == text) continue;
            before = std::move(text);
            driver.emitEvent("chat_line", fields);
        }
    }
}

QCoro::Task<Json> started() {
    co_await VeltoChat::instance().start();
    co_return Json{{"syncing", VeltoChat::instance().sync().running()}};
}

// The arguments are taken by value because the coroutine outlives the command handler, whose own
// copy is gone after the first suspension. The same holds for the other tasks that take Json.
QCoro::Task<Json> sent(Json args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString text = json::text(args, "text");
    std::optional<ChatLine> line;
    QString key;
    // The first target that matches wins: "self", then "group", then "to". With {"self": true,
    // "group": 5} the text goes to the member's other devices and the group is ignored.
    if (json::flag(args, "self")) {
        key = QStringLiteral("self");
        line = co_await chat.sendToOtherDevices(text);
    } else if (const auto group = json::integer(args, "group")) {
        key = Conversation::keyForGroup(*group);
        line = co_await chat.send(key, text);
    } else {
        const qint64 to = json::integerOr(args, "to");
        key = Conversation::keyFor(to);
        line = co_await chat.sendTo(to, text);
    }
    // The engine reports a send that made no line as an empty optional. It has to be checked
    // before *line is read below.
    if (!line) throw std::runtime_error("nothing was sent");
    co_return lineFields(key, *line);
}

// A location line to "to" at "latitude", "longitude" (and "accuracy" in metres, when given).
QCoro::Task<Json> locationSent(Json args) {
    const qint64 to = json::integerOr(args, "to");
    const QString key = Conversation::keyFor(to);
    auto sending = VeltoChat::instance().voiceAndLocations().sendLocation(key, json::numberOr(args, "latitude"), json::numberOr(args, "longitude"),
                                                      json::number(args, "accuracy"));
    const std::optional<ChatLine> line = co_await sending;
    if (!line) throw std::runtime_error("no location was sent");
    co_return lineFields(key, *line);
}

// Waits up to "timeoutMs" (20 s) for a line of the chat with that text (and, with "delivered",
// one that was delivered).
QCoro::Task<Json> waited(Json args) {
    const QString key = json::text(args, "key");
    const QString text = json::text(args, "text");
    const bool delivered = json::flag(args, "delivered");
    // The deadline is fixed once, before the loop, so the time spent in lookups counts towards it
    // too.
    const auto until = Clock::nowUtc().plusMillis(json::integerOr(args, "timeoutMs", 20000));
    while (true) {
        // The lookup comes before the deadline check. A line that is already there is returned
        // even with a "timeoutMs" of 0, and one that arrives during the last pause is still found.
        // The search is made afresh in each round, since a pointer from before the pause may no
        // longer be good.
        const ChatLine* line = findLine(key, [&](const ChatLine& held) {
            return held.text == text && (!delivered || held.deliveredAt.has_value());
        });
        if (line) co_return lineFields(key, *line);
        if (Clock::nowUtc() > until) throw std::runtime_error("no such line came");
        co_await delay(20ms);
    }
}

// Works without suspending, so chat_list emits its event directly instead of going through
// runTask.
Json listed() {
    Json list = Json::array();
    for (const Conversation& conversation : VeltoChat::instance().conversationsByKey()) {
        list.push_back(Json{{"key", conversation.key().toStdString()},
                            {"lines", conversation.lines().size()},
                            {"unseen", conversation.unseen()}});
    }
    return Json{{"conversations", list}};
}

}  // namespace

void addChatCommands(ClientDriver& driver) {
    // The driver is the context object of the connection, so Qt drops the connection when the
    // driver is destroyed and the captured reference is not used after that.
    QObject::connect(&VeltoChat::instance(), &VeltoChat::changed, &driver, [&driver] { printChangedLines(driver); });
    driver.addCommand("chat_start", [](ClientDriver& self, const QString&) { self.runTask("chat_started", started()); });
    driver.addCommand("chat_send", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("chat_sent", sent(*args));
    });
    driver.addCommand("chat_send_location", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("chat_location_sent", locationSent(*args));
    });
    driver.addCommand("chat_wait", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask("chat_waited", waited(*args));
    });
    driver.addCommand("chat_list", [](ClientDriver& self, const QString&) { self.emitEvent("chat_list", listed()); });
    driver.addCommand("chat_keep", [](ClientDriver& self, const QString&) {
        // This lambda is itself a coroutine and its closure is a temporary that is gone while the
        // task may still be suspended. That works because it captures nothing; a capture added
        // here would dangle after the co_await, so pass values as parameters instead.
        self.runTask("chat_kept", []() -> QCoro::Task<Json> {
            co_await VeltoChat::instance().store().keepNow();
            co_return Json::object();
        }());
    });
    driver.addCommand("chat_state", [](ClientDriver& self, const QString&) {
        VeltoChat& chat = VeltoChat::instance();
        self.emitEvent("chat_state", Json{{"syncing", chat.sync().running()}, {"socketOpen", chat.sync().socketOpen()},
                                          {"cursor", chat.sync().cursor()}});
    });
}

}  // namespace velto
