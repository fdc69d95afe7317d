// Driver commands of the chat engine's line actions: list a chat's lines with their reactions,
// open a chat (marking it seen), react, edit, delete, page history, store one transcribed
// run of a recording and check whether a friend's phone is on. Each prints its event when the
// engine is done.
#include "chat_simple/src/engine/velto_chat.h"
#include "driver/client_driver.h"
#include "driver/commands/driver_commands.h"
#include "silent_ping/src/velto_secret_pings.h"

namespace velto {

namespace {

QString keyOf(const Json& args) { return json::text(args, "key"); }

// An unknown chat gives an empty "lines" array, the same as a chat that holds none. Callers that
// need to tell the two apart must ask the engine for the conversation.
Json linesOf(const QString& key) {
    Json lines = Json::array();
    const Conversation* conversation = VeltoChat::instance().conversation(key);
    if (!conversation) return Json{{"lines", lines}};
    for (const ChatLine& line : conversation->lines()) {
        Json reactions = Json::array();
        for (const ChatReaction& reaction : line.reactions) reactions.push_back(reaction.toJson());
        // The read time is reduced to a yes or no here, and the transcript is an empty string when
        // the line has none.
        lines.push_back(Json{{"id", line.id.toStdString()}, {"text", line.text.toStdString()}, {"serverId", line.serverId},
                             {"fromMe", line.fromMe}, {"read", line.readAt.has_value()}, {"reactions", reactions},
                             {"transcript", line.extras().transcript.toStdString()}});
    }
    return Json{{"lines", lines}};
}

// The lines are collected after the engine's work is awaited, so the result shows the chat as it
// stands once it was opened. react and pageHistory follow the same order.
QCoro::Task<Json> openChat(Json args) {
    co_await VeltoChat::instance().seenMarks().openChat(keyOf(args));
    co_return linesOf(keyOf(args));
}

QCoro::Task<Json> react(Json args) {
    // The engine takes a list of emojis while the command names one, so the list has exactly one
    // entry. The map of times is passed empty.
    const QStringList emojis(json::text(args, "emoji"));
    const QMap<QString, qint64> times;
    co_await VeltoChat::instance().reactions().react(keyOf(args), json::text(args, "lineId"), emojis, times);
    co_return linesOf(keyOf(args));
}

// A refused edit is an ordinary result, {"edited": false}, and not an exception. deleteLine
// answers in the same way.
QCoro::Task<Json> edit(Json args) {
    const bool edited = co_await VeltoChat::instance().edits().edit(keyOf(args), json::text(args, "lineId"), json::text(args, "text"));
    co_return Json{{"edited", edited}};
}

QCoro::Task<Json> deleteLine(Json args) {
    const bool deleted = co_await VeltoChat::instance().edits().deleteLine(keyOf(args), json::text(args, "lineId"));
    co_return Json{{"deleted", deleted}};
}

// "limit" bounds only what this call asks for. The answer lists all the lines the chat then holds,
// not just the new ones: with 30 held and 50 more loaded it has 80. "more" is the engine's own
// return value.
QCoro::Task<Json> pageHistory(Json args) {
    const bool more = co_await VeltoChat::instance().history().loadEarlier(keyOf(args), json::integerOr(args, "limit", 50));
    Json page = linesOf(keyOf(args));
    page["more"] = more;
    co_return page;
}

// One transcribed run of a recording: {"key", "serverId", "minute", "text", "units"}.
QCoro::Task<Json> transcriptPiece(Json args) {
    // Without "units" the piece counts as 1 unit. The state that comes back describes the
    // transcript after this piece, so a test can send pieces one by one and watch "complete".
    const TranscriptState state = co_await VeltoChat::instance().transcripts().setPiece(
        keyOf(args), json::integerOr(args, "serverId"), {}, json::integerOr(args, "minute"), json::text(args, "text"), 5,
        json::integerOr(args, "units", 1));
    co_return Json{{"transcript", state.transcript.toStdString()}, {"complete", state.complete}};
}

QCoro::Task<Json> ping(Json args) {
    const qint64 to = json::integerOr(args, "to");
    // The key is copied out of the conversation before the co_await, so nothing here depends on
    // the conversation object while the ping is being sent.
    const QString key = VeltoChat::instance().conversationWith(to).key();
    // The optional holds the words of a refusal, so an empty one is the good outcome and is
    // printed as a null "error".
    const std::optional<QString> refused = co_await VeltoSecretPings::instance().send(key, to);
    co_return refused ? Json{{"error", refused->toStdString()}} : Json{{"error", nullptr}};
}

// The handler keeps the event pointer and converts it only when the command runs, so it must
// outlive the registration; the string literals passed below do. The name is converted at once.
// Taking a plain function pointer also means the coroutine has no closure that could be destroyed
// under it. When the arguments do not parse, no task is started.
void withArguments(ClientDriver& driver, const char* name, const char* event, QCoro::Task<Json> (*work)(Json)) {
    driver.addCommand(QString::fromLatin1(name), [event, work](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.runTask(QString::fromLatin1(event), work(*args));
    });
}

}  // namespace

void addChatMarksCommands(ClientDriver& driver) {
    // Registered by hand because linesOf returns its result at once, while withArguments expects a
    // function that returns a task.
    driver.addCommand("chat_lines", [](ClientDriver& self, const QString& arguments) {
        if (auto args = self.jsonArguments(arguments)) self.emitEvent("chat_lines", linesOf(keyOf(*args)));
    });
    withArguments(driver, "chat_open", "chat_opened", openChat);
    withArguments(driver, "chat_react", "chat_reacted", react);
    withArguments(driver, "chat_edit", "chat_edited", edit);
    withArguments(driver, "chat_delete", "chat_deleted", deleteLine);
    withArguments(driver, "chat_history", "chat_history", pageHistory);
    withArguments(driver, "chat_ping", "chat_pinged", ping);
    withArguments(driver, "chat_transcript_piece", "chat_transcript", transcriptPiece);
}

}  // namespace velto
