// The session commands of DeviceDriver.
#include "device_driver.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace velto {

namespace {

// A missing list gives no texts, but an item that is not a string makes get throw, so the list
// must hold strings alone.
QStringList textsOf(const Json& event, std::string_view key) {
    QStringList texts;
    for (const Json& item : json::list(event, key).value_or(Json::array())) texts.append(QString::fromStdString(item.get<std::string>()));
    return texts;
}

// Shared by hosting and joining so that both send the same settings; sessionJoin adds the code to
// the result.
Json optionsOf(const SessionOptions& options) {
    return Json{{"name", json::fromText(options.name)},
                {"lanAddress", json::fromText(options.lanAddress)},
                {"bind", json::fromText(options.bind)},
                {"shareNames", options.shareNames},
                {"remember", options.remember}};
}

}  // namespace

SessionState SessionState::of(const Json& event) {
    // These values are matched by position. The two empty braces leave two members empty so that
    // "tried" and the values after it still reach their own, so a new member in SessionState must
    // be reflected here.
    SessionState state{json::text(event, "role"), json::text(event, "phase"), json::text(event, "detail"),
                       json::text(event, "error"), json::flag(event, "ended"), json::text(event, "seat"),
                       json::text(event, "code"), {}, {}, textsOf(event, "tried"), json::text(event, "route"),
                       json::flag(event, "relayHosting"), textsOf(event, "banners")};
    // A field that is absent and one that is null both end as a null Json here, so tests can check
    // is_null() for either.
    state.message = event.value("message", Json());
    state.friendRequest = event.value("friendRequest", Json());
    state.friendReply = event.value("friendReply", Json());
    state.friends = textsOf(event, "friends");
    state.trusted = event.value("trusted", Json::array());
    state.pendingConfirmations = int(json::integerOr(event, "pendingConfirmations"));
    for (const Json& one : json::list(event, "participants").value_or(Json::array()))
        state.participants.append(Person{json::text(one, "id"), json::text(one, "name"), json::flag(one, "present")});
    for (const Json& one : json::list(event, "mutual").value_or(Json::array()))
        state.mutual.append(Mutual{json::text(one, "name"), textsOf(one, "numbers"), textsOf(one, "holders")});
    return state;
}

// Flattens each entry into one string that is easy to compare: the name "Cafe" with holders "a"
// and "b" gives "Cafe:a,b", and with no holders "Cafe:".
QStringList SessionState::mutualHolders() const {
    QStringList rows;
    for (const Mutual& one : mutual) rows.append(one.name + u':' + one.holders.join(u','));
    return rows;
}

qint64 DeviceDriver::sessionContacts(const QString& vcfPath) {
    return json::integerOr(ask("session_contacts", Json{{"vcf", json::fromText(vcfPath)}}, "session_contacts"), "count");
}

// Uses send rather than ask because progress comes as a series of "session" events, which
// sessionWhere reads until one fits. If none comes in time, the failure is recorded and an empty
// state is returned.
SessionState DeviceDriver::sessionHost(const SessionOptions& options) {
    send("session_host", optionsOf(options));
    return sessionWhere([](const SessionState& state) {
               // A failed session ends the wait at once instead of using up the time limit, so
               // callers must still check the phase. The waiting state counts only once it has a
               // code and exactly this detail sentence; if the wording changes, the wait runs out.
               return state.phase == QLatin1String("failed") ||
                      (state.phase == QLatin1String("waitingForPeer") && !state.code.isEmpty() &&
                       state.detail == QLatin1String("Waiting for someone to scan"));
           })
        .value_or(SessionState{});
}

SessionState DeviceDriver::sessionJoin(const QString& code, const SessionOptions& options) {
    Json args = optionsOf(options);
    args["code"] = json::fromText(code);
    send("session_join", args);
    return sessionWhere([](const SessionState& state) {
               // As in sessionHost, "failed" also ends the wait, so a returned state doesn't by
               // itself mean that the join worked.
               return state.phase == QLatin1String("failed") || state.phase == QLatin1String("live");
           })
        .value_or(SessionState{});
}

QString DeviceDriver::sessionBefriendHost(const QString& code) {
    return json::text(ask("session_befriend_host", Json{{"code", json::fromText(code)}}, "session_befriend_host"), "said");
}

void DeviceDriver::sessionPoke(const QString& text, const QString& seat) {
    send("session_poke", Json{{"text", text.toStdString()}, {"to", seat.toStdString()}});
}

bool DeviceDriver::sessionFriendRequest(const QString& seat, const QString& text) {
    return json::flag(ask("session_friend_request", Json{{"to", seat.toStdString()}, {"text", text.toStdString()}},
                          "session_friend_request"),
                      "sent");
}

void DeviceDriver::sessionAnswerFriend(bool accepted) { send("session_answer_friend", Json{{"accepted", accepted}}); }

Json DeviceDriver::sessionUnfriend(const QString& seat) {
    return ask("session_unfriend", Json{{"seat", seat.toStdString()}}, "session_unfriend");
}

SessionState DeviceDriver::sessionState() { return SessionState::of(ask("session_state", nullptr, "session_state")); }

std::optional<SessionState> DeviceDriver::sessionWhere(const std::function<bool(const SessionState&)>& wanted) {
    // One deadline covers all the events together. If the first unfitting event takes two seconds,
    // the next wait is two seconds shorter, so a steady stream of other changes can't stretch the
    // wait without end.
    const QDeadlineTimer deadline(kProcessWait);
    while (const auto event = process_.waitForEvent("session", std::chrono::milliseconds(deadline.remainingTime()))) {
        const SessionState state = SessionState::of(*event);
        if (wanted(state)) return state;
    }
    // Reached only when no further event came in time. The failure is non-fatal, so the empty
    // optional tells the caller that there is no state to read.
    ADD_FAILURE() << "no such session change came\n" << log();
    return std::nullopt;
}

SessionState DeviceDriver::sessionLeave() { return SessionState::of(ask("session_leave", nullptr, "session_left")); }

}  // namespace velto
