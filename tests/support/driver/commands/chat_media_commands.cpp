// Driver commands of the chat engine's files and groups: start the engine, send a file, ask for
// a selfie, make, accept and write to a group, list what a chat holds, and save a received
// file. They run on the app's own engine and device keys, as the app would.
#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/line_reactions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "toolkit_core/src/timers.h"

#include <QCryptographicHash>
#include <QFile>

namespace velto {

namespace {

using namespace std::chrono_literals;

std::string text(const QString& value) { return value.toStdString(); }

// Gives lower-case hex, 64 characters for any input, including empty bytes.
QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Unlike the null times in lineFields, "attachment" and "replyTo" are left out entirely when the
// line has none, so a reader must test for the key. "sealed" tells only whether a file key is
// present; the key itself is not printed.
Json lineJson(const ChatLine& line) {
    Json entry{{"id", text(line.id)}, {"text", text(line.text)}, {"serverId", line.serverId},
               {"fromMe", line.fromMe}, {"fromUserId", line.fromUserId}, {"status", text(nameOf(line.status))}};
    if (line.attachment) {
        entry["attachment"] = Json{{"name", text(line.attachment->name)}, {"kind", text(line.attachment->kind)},
                                   {"bytes", line.attachment->bytes}, {"sealed", !line.attachment->fileKey.isEmpty()}};
    }
    if (line.replyTo) entry["replyTo"] = line.replyTo->serverId;
    return entry;
}

// The account is ensured and awaited before the engine starts, a step the chat_start of
// addChatCommands does not take.
QCoro::Task<Json> startChat() {
    co_await VeltoAccount::instance().ensure();
    auto starting = VeltoChat::instance().start();
    co_await starting;
    co_return Json{{"syncing", VeltoChat::instance().sync().running()}};
}

QCoro::Task<Json> sendFile(Json args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = chat.conversationWith(json::integerOr(args, "to")).key();
    // QByteArray::fromBase64 skips characters outside the alphabet by default, so a malformed
    // "base64" gives other bytes rather than an error here.
    const auto bytes = QByteArray::fromBase64(json::text(args, "base64").toLatin1());
    FileSendOptions options;
    options.caption = json::text(args, "caption");
    auto sending = chat.files().sendAttachment(key, bytes, json::text(args, "name"), options);
    const std::optional<ChatLine> line = co_await sending;
    if (!line) throw std::runtime_error("no line was made");
    co_return lineJson(*line);
}

// The request the chat's "Ask for a selfie" sends: a ping with its words.
QCoro::Task<Json> askForSelfie(Json args) {
    const qint64 to = json::integerOr(args, "to");
    auto asking = VeltoChat::instance().reactions().ping(to, QStringLiteral("Selfie request"));
    co_await asking;
    // Echoes the recipient only. It says that the engine's ping call finished, not that a line was
    // made.
    co_return Json{{"to", to}};
}

QCoro::Task<Json> makeGroup(Json args) {
    QList<Json> members;
    // Without "members" the loop runs over an empty array and the group is created with an empty
    // list. Entries are passed on as they came, with no check of their shape here.
    for (const Json& member : args.value("members", Json::array())) members.append(member);
    auto creating = VeltoChat::instance().memberGroups().create(json::text(args, "name"), members);
    const QString key = co_await creating;
    // Relies on a group key being one character followed by the id: a key whose text after the
    // first character is 42 gives 42. toLongLong gives 0 when the rest is not a number.
    co_return Json{{"key", text(key)}, {"groupId", key.mid(1).toLongLong()}};
}

QCoro::Task<Json> acceptGroup(Json args) {
    const qint64 groupId = json::integerOr(args, "groupId");
    auto answering = VeltoChat::instance().memberGroups().answerInvite(groupId, true);
    co_await answering;
    co_return Json{{"groupId", groupId}};
}

QCoro::Task<Json> sendToGroup(Json args) {
    const QString key = Conversation::keyForGroup(json::integerOr(args, "groupId"));
    auto sending = VeltoChat::instance().send(key, json::text(args, "text"));
    const std::optional<ChatLine> line = co_await sending;
    if (!line) throw std::runtime_error("no such group here");
    co_return lineJson(*line);
}

// The lines of a chat; with "from", first waits (up to 20 s) for a line from that member.
QCoro::Task<Json> chatHolds(Json args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = json::text(args, "key");
    const std::optional<qint64> from = json::integer(args, "from");
    // Reads *from without a check, so it may be called only when "from" was given. The loop
    // condition below tests that first and relies on the short circuit.
    const auto holdsFrom = [&] {
        const Conversation* conversation = chat.conversation(key);
        if (!conversation) return false;
        for (const ChatLine& line : conversation->lines()) {
            // The member's own lines do not count. In a group the sender id has to match; in a
            // chat with one person (group id below 1) it is enough that the chat is with that
            // member, whatever sender id the line carries.
            if (!line.fromMe && (line.fromUserId == *from || (conversation->groupId() < 1 && conversation->userId() == *from)))
                return true;
        }
        return false;
    };
    // 200 rounds of 100 ms make the 20 s, and the time spent in refresh comes on top. The engine
    // is asked to refresh at rounds 0, 20, 40 and so on up to 180, about every 2 s. Running out is
    // not an error: the lines held by then are returned, so the caller must look for the one it
    // expected.
    for (int i = 0; from && i < 200 && !holdsFrom(); ++i) {
        if (i % 20 == 0) {
            auto pulling = chat.refresh();
            co_await pulling;
        }
        co_await delay(100ms);
    }
    Json lines = Json::array();
    // Looked up again rather than kept from the wait, because the chat may have first appeared
    // during it.
    if (const Conversation* conversation = chat.conversation(key)) {
        for (const ChatLine& line : conversation->lines()) lines.push_back(lineJson(line));
    }
    co_return Json{{"key", text(key)}, {"lines", lines}};
}

QCoro::Task<Json> openFile(Json args) {
    VeltoChat& chat = VeltoChat::instance();
    const QString key = json::text(args, "key");
    const qint64 serverId = json::integerOr(args, "serverId");
    const Conversation* conversation = chat.conversation(key);
    const ChatLine* found = nullptr;
    for (const ChatLine& line : conversation ? conversation->lines() : ChatLines()) {
        // The loop does not stop at a match, so if two lines carry the same server id the later
        // one is taken.
        if (line.serverId == serverId) found = &line;
    }
    if (!found) throw std::runtime_error("no such line");
    auto saving = chat.downloads().saveAttachment(*found);
    const QString path = co_await saving;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the saved file cannot be read");
    // The hash is made from the file read back from disk, so comparing it with the hash of the
    // sent bytes covers the download and the write together.
    co_return Json{{"path", text(path)}, {"sha256", text(sha256Of(file.readAll()))}};
}

// Both strings are QString and the handler holds its own copy of the event, so callers may pass
// temporaries. The step is a plain function, and it gets the parsed arguments by value.
void jsonCommand(ClientDriver& driver, const QString& name, const QString& event, QCoro::Task<Json> (*step)(Json)) {
    driver.addCommand(name, [event, step](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(event, step(*args));
    });
}

}  // namespace

void addChatMediaCommands(ClientDriver& driver) {
    // Registered directly because startChat takes no arguments; jsonCommand would parse some first
    // and start nothing if that failed.
    driver.addCommand("chat_start", [](ClientDriver& self, const QString&) { self.runTask("chat_started", startChat()); });
    jsonCommand(driver, "chat_send_file", "file_sent", sendFile);
    jsonCommand(driver, "chat_ask_selfie", "selfie_asked", askForSelfie);
    jsonCommand(driver, "chat_make_group", "group_made", makeGroup);
    jsonCommand(driver, "chat_accept_group", "group_accepted", acceptGroup);
    jsonCommand(driver, "chat_send_group", "group_sent", sendToGroup);
    jsonCommand(driver, "chat_holds", "chat_holds", chatHolds);
    jsonCommand(driver, "chat_open_file", "file_opened", openFile);
}

}  // namespace velto
