// The chat engine's, the line actions', the files', the groups' and the calls' commands of
// DeviceDriver.
#include "device_driver.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

// An event without a "lines" list reads as an empty array, so callers can't tell a missing list
// from one with no lines.
Json linesOf(const Json& event) { return json::list(event, "lines").value_or(Json::array()); }

}  // namespace

// ---- The chat engine

bool DeviceDriver::chatStart() { return json::flag(ask("chat_start", nullptr, "chat_started"), "syncing"); }

Json DeviceDriver::chatSend(qint64 to, const QString& words) {
    return ask("chat_send", Json{{"to", to}, {"text", json::fromText(words)}}, "chat_sent");
}

// Sends the same command and arguments as chatSend but doesn't collect "chat_sent", so the caller
// learns nothing here about how the sending went.
void DeviceDriver::chatSendWithoutWaiting(qint64 to, const QString& words) {
    send("chat_send", Json{{"to", to}, {"text", json::fromText(words)}});
}

Json DeviceDriver::chatWait(const QString& key, const QString& words, LineWait wait) {
    // The bare count of wait.limit goes out as timeoutMs, so the limit's unit has to stay
    // milliseconds: 5000 is read as five seconds.
    const Json args{{"key", json::fromText(key)}, {"text", json::fromText(words)}, {"delivered", wait.delivered},
                    {"timeoutMs", qint64(wait.limit.count())}};
    // The driver gives up at its own limit and says so; this one only catches a silent driver.
    return ask("chat_wait", args, "chat_waited", wait.limit + kProcessWait);
}

Json DeviceDriver::chatList() { return ask("chat_list", nullptr, "chat_list"); }

void DeviceDriver::chatKeep() { ask("chat_keep", nullptr, "chat_kept"); }

void DeviceDriver::chatKeepWithoutWaiting() { send("chat_keep", nullptr); }

ChatState DeviceDriver::chatState() {
    const Json state = ask("chat_state", nullptr, "chat_state");
    // The values are matched by position, so this order must follow the order of ChatState's
    // members.
    return ChatState{json::flag(state, "syncing"), json::flag(state, "socketOpen"), json::integerOr(state, "cursor")};
}

// Asks for the state until it reports an open socket. A timeout is recorded as a non-fatal failure
// and the test runs on, so callers should stop on false if the next step needs the socket.
bool DeviceDriver::chatSocketOpens() {
    const bool open = askUntil("chat_state", nullptr, "chat_state", [](const Json& state) { return json::flag(state, "socketOpen"); });
    EXPECT_TRUE(open) << "the message socket did not open\n" << log();
    return open;
}

// ---- Line actions

Json DeviceDriver::chatLines(const QString& key) { return linesOf(ask("chat_lines", Json{{"key", json::fromText(key)}}, "chat_lines")); }

// Asks for the lines again and again until the predicate accepts an answer. The predicate may run
// many times, so it should only look at the lines and not count its calls.
std::optional<Json> DeviceDriver::chatLinesOnce(const QString& key, const std::function<bool(const Json& lines)>& wanted) {
    std::optional<Json> found;
    askUntil("chat_lines", Json{{"key", json::fromText(key)}}, "chat_lines", [&](const Json& event) {
        if (!wanted(linesOf(event))) return false;
        // Kept from the very event that passed, so the caller gets the lines that were judged and
        // not those of a later answer, which may have changed.
        found = linesOf(event);
        return true;
    });
    // ADD_FAILURE doesn't leave the function: the caller still gets an empty optional and must
    // check it before reading the lines.
    if (!found) ADD_FAILURE() << "the lines of " << json::fromText(key) << " never became what the test waits for\n" << log();
    return found;
}

Json DeviceDriver::chatOpen(const QString& key) { return linesOf(ask("chat_open", Json{{"key", json::fromText(key)}}, "chat_opened")); }

Json DeviceDriver::chatReact(const QString& key, const QString& lineId, const QString& emoji) {
    return linesOf(ask("chat_react", Json{{"key", json::fromText(key)}, {"lineId", json::fromText(lineId)}, {"emoji", json::fromText(emoji)}}, "chat_reacted"));
}

bool DeviceDriver::chatEdit(const QString& key, const QString& lineId, const QString& words) {
    const Json args{{"key", json::fromText(key)}, {"lineId", json::fromText(lineId)}, {"text", json::fromText(words)}};
    return json::flag(ask("chat_edit", args, "chat_edited"), "edited");
}

bool DeviceDriver::chatDelete(const QString& key, const QString& lineId) {
    return json::flag(ask("chat_delete", Json{{"key", json::fromText(key)}, {"lineId", json::fromText(lineId)}}, "chat_deleted"), "deleted");
}

// Turns the answer's "error" around: no value means the ping was not refused. Both a missing field
// and {"error": null} give no value, while {"error": "busy"} gives "busy".
std::optional<QString> DeviceDriver::chatPing(qint64 to) {
    const Json answer = ask("chat_ping", Json{{"to", to}}, "chat_pinged");
    const Json* refused = json::member(answer, "error");
    if (!refused || refused->is_null()) return std::nullopt;
    return json::toText(*refused);
}

QString DeviceDriver::chatTranscriptPiece(const QString& key, qint64 serverId, qint64 minute, const QString& words) {
    const Json args{{"key", json::fromText(key)}, {"serverId", serverId}, {"minute", minute}, {"text", json::fromText(words)}};
    return json::text(ask("chat_transcript_piece", args, "chat_transcript"), "transcript");
}

// ---- Files and groups

Json DeviceDriver::chatSendFile(qint64 to, const QString& name, const QString& caption, const QByteArray& bytes) {
    // JSON strings must be valid UTF-8, which the bytes of a file need not be, so they travel as
    // base64: the three bytes "abc" become the four characters "YWJj".
    const Json args{{"to", to}, {"name", json::fromText(name)}, {"caption", json::fromText(caption)}, {"base64", bytes.toBase64().toStdString()}};
    return ask("chat_send_file", args, "file_sent");
}

void DeviceDriver::chatAskSelfie(qint64 to) { ask("chat_ask_selfie", Json{{"to", to}}, "selfie_asked"); }

Json DeviceDriver::chatOpenFile(const QString& key, qint64 serverId) {
    return ask("chat_open_file", Json{{"key", json::fromText(key)}, {"serverId", serverId}}, "file_opened");
}

qint64 DeviceDriver::chatMakeGroup(const QString& name, const QList<qint64>& members) {
    // Starting from an explicit array keeps "members" a list even when no one is given; a default
    // Json would go out as null.
    Json ids = Json::array();
    for (qint64 member : members) ids.push_back(member);
    return json::integerOr(ask("chat_make_group", Json{{"name", json::fromText(name)}, {"members", ids}}, "group_made"), "groupId");
}

void DeviceDriver::chatAcceptGroup(qint64 groupId) { ask("chat_accept_group", Json{{"groupId", groupId}}, "group_accepted"); }

Json DeviceDriver::chatSendGroup(qint64 groupId, const QString& words) {
    return ask("chat_send_group", Json{{"groupId", groupId}, {"text", json::fromText(words)}}, "group_sent");
}

Json DeviceDriver::chatHolds(const QString& key, qint64 from) {
    return linesOf(ask("chat_holds", Json{{"key", json::fromText(key)}, {"from", from}}, "chat_holds"));
}

void DeviceDriver::voiceInstall(qint64 accountId, const QString& api, const QString& folder) {
    ask("voice_install", Json{{"accountId", accountId}, {"api", json::fromText(api)}, {"folder", json::fromText(folder)}}, "voice_installed");
}

Json DeviceDriver::voiceNoteWait(const QString& key) {
    // Gives its own limit of 90 seconds in place of ask's default. Unlike chatWait, it doesn't
    // tell the driver about the limit.
    return ask("voice_note_wait", Json{{"key", json::fromText(key)}}, "voice_note", std::chrono::seconds(90));
}

// ---- Calls

CallState CallState::of(const Json& event) {
    // Reads the fields that stateOf in the driver's call commands prints. The phase is one of the
    // words from phaseName there, such as "ringing", and callId is empty while the engine has
    // none. The other fields printed there, such as "theyRecord", are dropped.
    return CallState{json::text(event, "phase"), json::text(event, "callId"), json::integerOr(event, "peer"),
                     json::text(event, "status"), json::text(event, "outcome")};
}

CallState DeviceDriver::callPlace(qint64 to, const QString& name, bool video) {
    // The video flag is sent even when false, because the driver takes a missing one as true and
    // would place a video call.
    return CallState::of(ask("call_place", Json{{"to", to}, {"name", json::fromText(name)}, {"video", video}}, "call_placed"));
}

CallState DeviceDriver::callState() { return CallState::of(ask("call_state", nullptr, "call_state")); }

// Asks for the call's state until the predicate accepts one. Because it asks rather than listens,
// a phase that comes and goes between two questions can be missed, so it is better to wait for a
// phase that lasts.
std::optional<CallState> DeviceDriver::callOnce(const std::function<bool(const CallState&)>& wanted) {
    std::optional<CallState> found;
    askUntil("call_state", nullptr, "call_state", [&](const Json& event) {
        if (!wanted(CallState::of(event))) return false;
        found = CallState::of(event);
        return true;
    });
    if (!found) ADD_FAILURE() << "the call never came to the state the test waits for\n" << log();
    return found;
}

// The driver declines and reads the state in the same handler without waiting, so this is the
// engine's state right after the decline.
CallState DeviceDriver::callDecline() { return CallState::of(ask("call_decline", nullptr, "call_declined")); }

}  // namespace velto
