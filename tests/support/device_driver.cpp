/*
 * Turns typed calls into command lines for a client driver process, and the events it prints back
 * into typed values. Most methods build a JSON argument, go through ask() or refusal(), and read
 * the resulting event with an `of` function or a single field lookup. A failed ask() records a
 * test failure and yields an empty object, so the test runs on with fallback values instead of
 * stopping. The member's id is the one piece of account state kept here; the rest is read afresh
 * from events.
 */
#include "device_driver.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace velto {

namespace {

using namespace std::chrono_literals;

// A missing member and a JSON null both give none, while a text that is present, even an empty
// one, is kept as a value.
std::optional<QString> optionalText(const Json& event, const char* name) {
    const Json* value = json::member(event, name);
    if (!value || value->is_null()) return std::nullopt;
    return json::toText(*value);
}

// Takes both shapes of list, even mixed: [7, {"userId": 9}] gives 7 and 9, in the list's order.
QList<qint64> idsOf(const Json& list) {
    QList<qint64> ids;
    for (const Json& entry : list) ids.append(entry.is_object() ? json::integerOr(entry, "userId") : entry.get<qint64>());
    return ids;
}

}  // namespace

NewMember NewMember::named(const QString& handle) {
    return NewMember{handle + QStringLiteral("@example.com"), handle, QStringLiteral("pw of ") + handle, handle};
}

AccountState AccountState::of(const Json& event) {
    // The values are matched to the fields by position, so they must follow the order of
    // declaration in the header. Swapping two of the same type, such as userId and deviceId, would
    // still compile.
    return AccountState{json::flag(event, "signedIn"), json::integerOr(event, "userId"), json::integerOr(event, "deviceId"),
                        json::text(event, "tokenTag"), json::flag(event, "hasKey"),
                        json::integerOr(event, "passwordSignIns")};
}

KeyState KeyState::of(const Json& event) {
    return KeyState{json::integerOr(event, "deviceId"), json::flag(event, "hasKey"), json::flag(event, "hasAccountKeys"),
                    json::flag(event, "needsApproval"), optionalText(event, "keyProblem"), json::flag(event, "kept"),
                    optionalText(event, "failure")};
}

QList<qint64> FriendRequestsState::incomingIds() const { return idsOf(incoming); }
QList<qint64> FriendRequestsState::outgoingIds() const { return idsOf(outgoing); }

FriendRequestsState FriendRequestsState::of(const Json& event) {
    // A missing list becomes an empty array, so the id lists can be read from a failed answer too
    // and are simply empty.
    return FriendRequestsState{json::list(event, "incoming").value_or(Json::array()),
                               json::list(event, "outgoing").value_or(Json::array()), json::text(event, "status")};
}

QString chatWith(qint64 userId) { return QStringLiteral("u%1").arg(userId); }
QString groupChat(qint64 groupId) { return QStringLiteral("g%1").arg(groupId); }

// The folder is declared before the process, so it is created first and, members being destroyed
// in reverse order, removed only after the process object is gone. EXPECT_TRUE is used because
// gtest's ASSERT macros cannot be used in a constructor; the object therefore exists even when the
// start failed.
DeviceDriver::DeviceDriver(const QString& serviceUrl) : ownHome_(std::make_unique<QTemporaryDir>()), process_(VELTO_CLIENT_DRIVER) {
    home_ = ownHome_->path();
    EXPECT_TRUE(process_.start(serviceUrl, home_)) << "the client driver did not start";
}

// ownHome_ stays null here, so this object never removes the caller's folder.
DeviceDriver::DeviceDriver(const QString& serviceUrl, const QString& home) : home_(home), process_(VELTO_CLIENT_DRIVER) {
    EXPECT_TRUE(process_.start(serviceUrl, home_)) << "the client driver did not start";
}

DeviceDriver::~DeviceDriver() = default;

std::string DeviceDriver::log() const {
    return "events:\n" + process_.eventLog() + "error output:\n" + process_.standardError().toStdString();
}

// Null arguments send the bare command. Anything else follows it after one space as JSON:
// friendAccept(7) sends friend_accept and then {"userId":7}.
void DeviceDriver::send(const QString& command, const Json& args) {
    process_.send(args.is_null() ? command : command + QLatin1Char(' ') + QString::fromUtf8(json::dump(args)));
}

// The log is added to either failure, so the message shows what the driver did up to then. Both
// failures answer an empty object, which has no "event" member; ready() and askUntil() tell a
// failed command by that.
Json DeviceDriver::ask(const QString& command, const Json& args, const QString& event, std::chrono::milliseconds limit) {
    send(command, args);
    const auto answer = process_.waitForAnswer(event, limit);
    if (!answer) {
        ADD_FAILURE() << json::fromText(command) << " " << json::dump(args).constData() << ": no " << json::fromText(event) << " came\n" << log();
        return Json::object();
    }
    // The wait can also end with an error event in place of the wanted one, so the event's name
    // has to be checked before the answer is used.
    if (json::text(*answer, "event") == QLatin1String("error")) {
        ADD_FAILURE() << json::fromText(command) << " " << json::dump(args).constData() << " failed: "
                      << json::fromText(json::text(*answer, "message")) << "\n" << log();
        return Json::object();
    }
    return *answer;
}

// The mirror of ask(): here the error event is the good outcome, and both silence and the success
// event fail the test. `event` is still needed, so that an unexpected success ends the wait at
// once and not at the limit.
QString DeviceDriver::refusal(const QString& command, const Json& args, const QString& event, std::chrono::milliseconds limit) {
    send(command, args);
    const auto answer = process_.waitForAnswer(event, limit);
    if (!answer || json::text(*answer, "event") != QLatin1String("error")) {
        ADD_FAILURE() << json::fromText(command) << " " << json::dump(args).constData() << " was not refused\n" << log();
        return QString();
    }
    return json::text(*answer, "message");
}

bool DeviceDriver::askUntil(const QString& command, const Json& args, const QString& event,
                            const std::function<bool(const Json&)>& done) {
    // The deadline is looked at only after an answer was judged, so `done` runs at least once, and
    // a last round can run past the deadline by as long as its own ask() takes.
    const QDeadlineTimer deadline(kProcessWait);
    while (true) {
        const Json answer = ask(command, args, event);
        if (done(answer)) return true;
        // An answer without "event" means ask() has already recorded a failure; going on would
        // only repeat it. `done` sees that empty object first, so it must cope with missing
        // members.
        if (deadline.hasExpired() || !json::member(answer, "event")) return false;
        // Pauses for at most 100 ms between rounds, so the driver is not flooded with commands.
        // The result does not matter, as the next round asks again either way.
        process_.waitForOutput(100ms);
    }
}

// ---- The driver and the account

bool DeviceDriver::ready() { return json::member(ask("start", nullptr, "ready"), "event") != nullptr; }

// There is no closing event to ask for: the sign of success is the exit code 0.
void DeviceDriver::quit() {
    send("quit", nullptr);
    EXPECT_EQ(process_.waitForExit(), 0) << log();
}

AccountState DeviceDriver::signedIn(const Json& event) {
    const AccountState state = AccountState::of(event);
    // Only a positive id replaces the stored one, so a failed sign-in leaves the id of the member
    // before it.
    if (state.userId > 0) userId_ = state.userId;
    return state;
}

AccountState DeviceDriver::signUp(const NewMember& member) {
    const Json details{{"email", json::fromText(member.email)}, {"name", json::fromText(member.name)}, {"password", json::fromText(member.password)},
                       {"handle", json::fromText(member.handle)}};
    return signedIn(ask("signup", details, "signed_in"));
}

AccountState DeviceDriver::signIn(const QString& handle, const QString& password) {
    return signedIn(ask("signin", Json{{"handle", json::fromText(handle)}, {"password", json::fromText(password)}}, "signed_in"));
}

// Reads the state without going through signedIn(), so userId() is not changed by it.
AccountState DeviceDriver::account() { return AccountState::of(ask("account", nullptr, "account")); }

QString DeviceDriver::callUser() { return json::text(ask("call_user", nullptr, "user"), "nickname"); }

QString DeviceDriver::callUserRefusal() { return refusal("call_user", nullptr, "user"); }

// The answer is dropped, but ask() still fails the test when the value was not kept.
void DeviceDriver::keep(const QString& name, const Json& value) { ask("keep", Json{{"name", json::fromText(name)}, {"value", value}}, "kept"); }

// userId_ is left alone, so a test can still name the member after logging out.
AccountState DeviceDriver::logOut() { return AccountState::of(ask("logout", nullptr, "logged_out")); }

void DeviceDriver::restart() {
    send("restart", nullptr);
    EXPECT_TRUE(process_.waitForEvent("restarted")) << log();
}

std::optional<AccountState> DeviceDriver::accountChangeWhere(const std::function<bool(const AccountState&)>& wanted) {
    // One deadline covers the whole search. Each wait gets only the time that remains, so a stream
    // of changes that do not match cannot prolong it.
    const QDeadlineTimer deadline(kProcessWait);
    while (const auto event = process_.waitForEvent("account_changed", std::chrono::milliseconds(deadline.remainingTime()))) {
        const AccountState state = AccountState::of(*event);
        if (wanted(state)) return state;
    }
    ADD_FAILURE() << "no such account change came\n" << log();
    return std::nullopt;
}

// ---- Device keys

KeyState DeviceDriver::keys() { return KeyState::of(ask("keys", nullptr, "keys")); }

QString DeviceDriver::seal(qint64 to, const QString& words) {
    return json::text(ask("seal", Json{{"to", to}, {"text", json::fromText(words)}}, "sealed"), "sealed");
}

// Sends the same command and waits for the same event as seal(), but passes only when the driver
// answers with an error.
QString DeviceDriver::sealRefusal(qint64 to, const QString& words) {
    return refusal("seal", Json{{"to", to}, {"text", json::fromText(words)}}, "sealed");
}

QString DeviceDriver::open(qint64 from, const QString& sealed) {
    // "text" has two roles: in the command it carries the sealed piece, in the answer the readable
    // result.
    return json::text(ask("open", Json{{"text", json::fromText(sealed)}, {"from", from}}, "opened"), "text");
}

QString DeviceDriver::approvalCode() { return json::text(ask("approval_code", nullptr, "approval_code"), "code"); }

KeyState DeviceDriver::approve(const QString& code) { return KeyState::of(ask("approve", Json{{"code", json::fromText(code)}}, "approved")); }

KeyState DeviceDriver::collect() { return KeyState::of(ask("collect", nullptr, "collected")); }

// This command, startAgain() and saveBackup() end with the same "keys" event as keys(), so they
// answer the state after the change and need no second query.
KeyState DeviceDriver::acceptIdentity(qint64 of) { return KeyState::of(ask("accept_identity", Json{{"with", of}}, "keys")); }

KeyState DeviceDriver::startAgain() { return KeyState::of(ask("start_again", nullptr, "keys")); }

KeyState DeviceDriver::saveBackup(const QString& pin, bool ownPin) {
    return KeyState::of(ask("save_backup", Json{{"pin", json::fromText(pin)}, {"ownPin", ownPin}}, "keys"));
}

KeyState DeviceDriver::restoreBackup(const QString& pin) {
    return KeyState::of(ask("restore_backup", Json{{"pin", json::fromText(pin)}}, "restored"));
}

void DeviceDriver::forgeBundle(const QString& code) { ask("forge_bundle", Json{{"code", json::fromText(code)}}, "forged"); }

// ---- Members and friends

QString DeviceDriver::firstPin() { return json::text(ask("pins", nullptr, "pins"), "first"); }

FriendRequestsState DeviceDriver::friendRequests() {
    return FriendRequestsState::of(ask("friend_requests", nullptr, "friend_requests"));
}

// Sending and accepting answer the lists as well, so a test can check the new state without
// calling friendRequests() again.
FriendRequestsState DeviceDriver::friendSendPin(const QString& pin) {
    return FriendRequestsState::of(ask("friend_send_pin", Json{{"pin", json::fromText(pin)}}, "friend_sent"));
}

FriendRequestsState DeviceDriver::friendAccept(qint64 userId) {
    return FriendRequestsState::of(ask("friend_accept", Json{{"userId", userId}}, "friend_answered"));
}

// Declining ends with the same event as accepting, so a decline that goes through counts as a
// failure here. The caller sets the limit, which has to outlast the client's repeated attempts.
QString DeviceDriver::friendDeclineRefusal(qint64 userId, std::chrono::milliseconds limit) {
    return refusal("friend_decline", Json{{"userId", userId}}, "friend_answered", limit);
}

QList<qint64> DeviceDriver::friends() { return idsOf(json::list(ask("friends", nullptr, "friends"), "friends").value_or(Json::array())); }

// ---- Messages outside the chat engine

bool DeviceDriver::messageKeysSettled() { return json::flag(ask("message_keys", nullptr, "message_keys"), "settled"); }

qint64 DeviceDriver::sendText(qint64 to, const QString& body) {
    return json::integerOr(ask("send_text", Json{{"to", to}, {"body", json::fromText(body)}}, "sent"), "id");
}

// Ends with the same "sent" event as sendText(); the command name alone selects the unsealed path.
qint64 DeviceDriver::sendPlain(qint64 to, const QString& body) {
    return json::integerOr(ask("send_plain", Json{{"to", to}, {"body", json::fromText(body)}}, "sent"), "id");
}

// Falls back to an empty array, so a loop over the messages does nothing after a failed poll; the
// recorded test failure is what tells that apart from an empty queue.
Json DeviceDriver::poll(qint64 after) { return ask("poll", Json{{"after", after}}, "polled").value("messages", Json::array()); }

}  // namespace velto
