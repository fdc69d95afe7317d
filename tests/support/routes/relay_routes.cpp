// The session relay of the test service: see routes/session_relay.h.
#include "routes/feature_routes.h"
#include "routes/session_relay.h"
#include "test_service.h"

#include "toolkit_core/src/clock.h"

#include <QHash>
#include <QUuid>
#include <deque>
#include <memory>
#include <optional>

namespace velto {

namespace {

// Capitals and digits without I, L, O, 0 and 1. The lookup in wellFormed heeds case, so a token in
// small letters is refused.
const QString tokenAlphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
// Guests only; with the host, a full session has 12 parties.
constexpr int maxGuests = 11;

// The frames waiting for one party, host or guest, with the key that party must show. Others push
// into it and only its owner's "receive" takes from it.
struct Channel {
    QString key;
    qint64 nextCursor = 1;
    std::deque<std::pair<qint64, Json>> queue{};
    qint64 lastSeen = 0;  // milliseconds on the project clock

    // Cursors start at 1 and rise by one, so "after=0" confirms nothing and the queue is always in
    // rising order.
    void push(Json frame) { queue.emplace_back(nextCursor++, std::move(frame)); }
};

// Guests are present only while there is a host: wherever the host is removed, the guests are
// orphaned in the same step. "send" and "leave" rely on this when a guest's call uses the host
// unchecked. An expired session may stay in the book without a host.
struct Session {
    std::optional<Channel> host;
    QList<QPair<QString, Channel>> guests;  // in order of joining
    int nextGuest = 1;

    // The pointer leads into the list and holds only until a guest joins or leaves. An unknown id
    // gives nullptr.
    Channel* guest(const QString& id) {
        for (auto& [guestId, channel] : guests)
            if (guestId == id) return &channel;
        return nullptr;
    }
};

// All relay state of one service. The two sets outlive the channels they speak of, so that a late
// caller hears why it was closed (4408 or 4410) and not just that nothing was found (4404).
struct RelayBook {
    QHash<QString, Session> sessions;
    QSet<QString> expired;    // tokens whose host registration expired
    QSet<QString> orphaned;   // guest keys whose host went
    QHash<QString, int> calls;
    // By action, the close codes still to be given, one for each call, first in first out.
    QHash<QString, std::deque<int>> forced;
    qint64 pollAfterMs = 1000;
    qint64 idleSeconds = 30;
};

// By the id a service's store "session relay" holds: a new service, even at the address of an
// old one, starts with an empty relay.
QHash<QString, std::shared_ptr<RelayBook>>& books() {
    static QHash<QString, std::shared_ptr<RelayBook>> all;
    return all;
}

// The first call writes a fresh id into the store, and the book is found by it from then on. If
// the store entry is emptied, the next call starts a new relay.
RelayBook& bookOf(TestService& service) {
    Json& marker = service.store(QStringLiteral("session relay"));
    if (json::text(marker, "id").isEmpty()) marker = Json{{"id", QUuid::createUuid().toString().toStdString()}};
    std::shared_ptr<RelayBook>& book = books()[json::text(marker, "id")];
    // The map holds pointers, so a reference returned here stays valid when the map grows and
    // moves its entries.
    if (!book) book = std::make_shared<RelayBook>();
    return *book;
}

qint64 nowMs() { return Clock::nowUtc().millis(); }

// The HTTP status is the close code less 4000: 4404 goes out as 404, 4429 as 429. A code from
// forceClose must follow the same scheme.
ServiceResponse closed(int closeCode, const QString& message) {
    return ServiceResponse::json(Json{{"closeCode", closeCode}, {"error", message.toStdString()}}, closeCode - 4000);
}

bool wellFormed(const QString& token) {
    if (token.size() != 8) return false;
    for (const QChar letter : token)
        if (!tokenAlphabet.contains(letter)) return false;
    return true;
}

// 32 hex digits without braces or dashes, so a key can stand in a query as it is.
QString newKey() { return QUuid::createUuid().toString(QUuid::Id128); }

// The idle time is told only here, while the pace is repeated with every "receive". A channel
// opened before a change of pace thus keeps the old idle figure on its side.
Json opened(const RelayBook& book, const Channel& channel) {
    return Json{{"key", channel.key.toStdString()},
                {"pollAfterMs", book.pollAfterMs},
                {"idleTimeoutSeconds", book.idleSeconds}};
}

// The guests of a session whose host went hear so at their next call.
void orphanGuests(RelayBook& book, Session& session) {
    // The keys must be noted before the list is cleared, or the guests would hear "no such
    // channel" instead of "the host left".
    for (const auto& [id, channel] : session.guests) book.orphaned.insert(channel.key);
    session.guests.clear();
}

// With 30 seconds, a silence of 30000 ms still passes and 30001 does not. No timer runs: a channel
// expires only when a call comes to look at it.
bool idle(const RelayBook& book, const Channel& channel) { return nowMs() - channel.lastSeen > book.idleSeconds * 1000; }

// Which channel of the session a key opens: the host's (empty id) or a guest's.
struct Caller {
    Channel* channel = nullptr;
    QString guestId;
};

// Finds the channel a key opens and fills `caller`; an answer is returned only when the call is
// refused. Orphaned keys come first, because their session may be gone or may already have a new
// host under the same token.
std::optional<ServiceResponse> findCaller(RelayBook& book, const QString& token, const QString& key, Caller& caller) {
    if (book.orphaned.contains(key)) return closed(4410, QStringLiteral("the host left"));
    auto found = book.sessions.find(token);
    if (found == book.sessions.end()) {
        if (book.expired.contains(token)) return closed(4408, QStringLiteral("the session expired"));
        return closed(4404, QStringLiteral("no such session"));
    }
    Session& session = *found;
    if (session.host && session.host->key == key) {
        // A host that calls too late ends its own session: the guests are orphaned and the token
        // is marked, so that those who try to join hear 4408.
        if (idle(book, *session.host)) {
            session.host.reset();
            orphanGuests(book, session);
            book.expired.insert(token);
            return closed(4408, QStringLiteral("the session expired"));
        }
        caller.channel = &*session.host;
    } else {
        for (auto it = session.guests.begin(); it != session.guests.end(); ++it)
            if (it->second.key == key) {
                if (idle(book, it->second)) {
                    // The host learns of the expired guest by the same frame as when a guest
                    // leaves. It is pushed before the erase, which makes the iterator unusable.
                    if (session.host) session.host->push(Json{{"peer", it->first.toStdString()}, {"event", "close"}});
                    session.guests.erase(it);
                    return closed(4408, QStringLiteral("the session expired"));
                }
                caller.channel = &it->second;
                caller.guestId = it->first;
                break;
            }
    }
    if (!caller.channel) return closed(4404, QStringLiteral("no such channel"));
    // Every accepted call proves the channel alive, sending as much as receiving.
    caller.channel->lastSeen = nowMs();
    return std::nullopt;
}

// Registers a host, making the session if there is none. A token is refused only while its holder
// is not idle; after that anyone may take it over with a new key.
ServiceResponse host(RelayBook& book, const QString& token) {
    if (!wellFormed(token)) return closed(4400, QStringLiteral("that token is not usable"));
    Session& session = book.sessions[token];
    if (session.host && !idle(book, *session.host)) return closed(4409, QStringLiteral("the token is held"));
    // Guests of the idle host before must not fall to the new one. Guest numbers go on, though:
    // after g1 and g2, the new host's first guest is g3.
    orphanGuests(book, session);
    session.host = Channel{.key = newKey(), .lastSeen = nowMs()};
    // Without this, guests would still be told that the session expired.
    book.expired.remove(token);
    return ServiceResponse::json(opened(book, *session.host));
}

ServiceResponse guest(RelayBook& book, const QString& token, const Json& body) {
    if (!wellFormed(token)) return closed(4400, QStringLiteral("that token is not usable"));
    // Asked before the session is looked up, since an expired one remains without a host and would
    // be answered with 4404.
    if (book.expired.contains(token)) return closed(4408, QStringLiteral("the session expired"));
    auto found = book.sessions.find(token);
    if (found == book.sessions.end() || !found->host) return closed(4404, QStringLiteral("no such session"));
    Session& session = *found;
    // A newcomer may be the first to notice that the host fell silent; it then ends the session
    // just as the host's own late call does.
    if (idle(book, *session.host)) {
        session.host.reset();
        orphanGuests(book, session);
        book.expired.insert(token);
        return closed(4408, QStringLiteral("the session expired"));
    }
    if (session.guests.size() >= maxGuests) return closed(4429, QStringLiteral("the session is full"));
    const QString id = QStringLiteral("g") + QString::number(session.nextGuest++);
    Channel channel{.key = newKey(), .lastSeen = nowMs()};
    // Built before the channel is moved into the list, because the move may take the key away.
    Json answer = opened(book, channel);
    const QString own = json::text(body, "own");
    // "own" is a token the caller says it hosts itself. If that session has a host, both sides
    // compare the two tokens and the lesser one hosts: with own "AAAA2222" and token "BBBB3333",
    // the others join the caller. The guest is entered here either way.
    if (auto ownSession = book.sessions.constFind(own); !own.isEmpty() && ownSession != book.sessions.cend() &&
                                                        ownSession->host) {
        answer["crossed"] = true;
        answer["detail"] = own < token ? "You both opened each other's code: they join your session."
                                       : "You both opened each other's code: you join theirs.";
    }
    session.guests.append({id, std::move(channel)});
    session.host->push(Json{{"peer", id.toStdString()}, {"event", "open"}});
    return ServiceResponse::json(answer);
}

// Answers at once with everything waiting. "after" confirms what the caller already has, and
// frames not yet confirmed are given again, so a lost answer loses no frame.
ServiceResponse receive(RelayBook& book, const QString& token, const ServiceRequest& request) {
    Caller caller;
    if (auto refused = findCaller(book, token, request.query.queryItemValue(QStringLiteral("key")), caller))
        return *refused;
    bool isNumber = false;
    const qint64 after = request.query.queryItemValue(QStringLiteral("after")).toLongLong(&isNumber);
    // With frames 1, 2 and 3 waiting, "after=1" drops the first, returns the other two and gives
    // cursor 3. Without a number nothing is dropped.
    std::deque<std::pair<qint64, Json>>& queue = caller.channel->queue;
    while (isNumber && !queue.empty() && queue.front().first <= after) queue.pop_front();
    Json frames = Json::array();
    // When nothing waits, the caller gets its own position back and does not fall back to 0.
    qint64 cursor = isNumber ? after : 0;
    for (const auto& [at, frame] : queue) {
        frames.push_back(frame);
        cursor = at;
    }
    return ServiceResponse::json(Json{{"cursor", cursor}, {"pollAfterMs", book.pollAfterMs}, {"frames", frames}});
}

// A guest's data goes to the host, marked with the guest's id; the host names a guest in "peer",
// and that guest gets the data unmarked. A peer that is no longer there is passed over, and the
// host still hears "ok".
ServiceResponse send(RelayBook& book, const QString& token, const Json& body) {
    Caller caller;
    if (auto refused = findCaller(book, token, json::text(body, "key"), caller)) return *refused;
    const Json* data = json::member(body, "data");
    if (!data || !data->is_string()) return ServiceResponse::error(400, "no data");
    Session& session = book.sessions[token];
    if (!caller.guestId.isEmpty()) {
        session.host->push(Json{{"peer", caller.guestId.toStdString()}, {"data", *data}});
    } else if (Channel* to = session.guest(json::text(body, "peer"))) {
        to->push(Json{{"data", *data}});
    }
    return ServiceResponse::json(Json{{"ok", true}});
}

ServiceResponse leave(RelayBook& book, const QString& token, const Json& body) {
    Caller caller;
    if (auto refused = findCaller(book, token, json::text(body, "key"), caller)) return *refused;
    if (caller.guestId.isEmpty()) {
        // The whole session leaves the book, so the token is free at once and guest numbers start
        // again at g1. It is not marked expired: former guests hear 4410, newcomers 4404.
        Session gone = book.sessions.take(token);
        orphanGuests(book, gone);
        return ServiceResponse::json(Json{{"ok", true}});
    }
    Session& session = book.sessions[token];
    {
        session.host->push(Json{{"peer", caller.guestId.toStdString()}, {"event", "close"}});
        // Removed by id; the caller's channel pointer must not be used after this.
        session.guests.removeIf([&](const auto& entry) { return entry.first == caller.guestId; });
    }
    return ServiceResponse::json(Json{{"ok", true}});
}

// Tells a host which of two sessions goes on, by the same comparison as in guest(). The key shows
// that the caller hosts "own". The two sides swap the tokens and so get opposite answers: one
// "you", the other "them".
ServiceResponse meet(RelayBook& book, const QString& token, const Json& body) {
    const QString own = json::text(body, "own");
    auto ownSession = book.sessions.constFind(own);
    if (ownSession == book.sessions.cend() || !ownSession->host || ownSession->host->key != json::text(body, "key"))
        return closed(4404, QStringLiteral("no such session"));
    return ServiceResponse::json(Json{{"host", own < token ? "you" : "them"}});
}

}  // namespace

namespace session_relay {

// Takes effect on open channels too, since the idle time is read anew at each check.
void setPace(TestService& service, std::chrono::milliseconds pollAfter, std::chrono::seconds idleTimeout) {
    RelayBook& book = bookOf(service);
    book.pollAfterMs = pollAfter.count();
    book.idleSeconds = idleTimeout.count();
}

void dropHost(TestService& service, const QString& token) {
    RelayBook& book = bookOf(service);
    auto found = book.sessions.find(token);
    if (found == book.sessions.end()) return;
    // The guests are noted before the session is erased. The token is not marked expired, so the
    // dropped host hears 4404 and its guests 4410.
    orphanGuests(book, *found);
    book.sessions.erase(found);
}

// Adds to codes still waiting: for "send" with 4429 and 2 times, the next two sends are refused
// with 429 and the third is handled.
void forceClose(TestService& service, const QString& action, int closeCode, int times) {
    for (int n = 0; n < times; ++n) bookOf(service).forced[action].push_back(closeCode);
}

void hold(TestService& service, const QString& action) {
    // "receive" is the only action reached by GET. The path is the route's own pattern, so the
    // fault covers any token, and it delays one call by an hour.
    service.injectFault(action == QStringLiteral("receive") ? QStringLiteral("GET") : QStringLiteral("POST"),
                        QStringLiteral("/api/relay/:token/") + action,
                        ServiceFault::delayed(std::chrono::hours(1)).times(1));
}

// Counts refused calls too; an action not called yet gives 0.
int calls(TestService& service, const QString& action) { return bookOf(service).calls.value(action); }

QStringList guestsOf(TestService& service, const QString& token) {
    QStringList ids;
    // In order of joining. An unknown token gives an empty list and makes no session.
    for (const auto& [id, channel] : bookOf(service).sessions.value(token).guests) ids.append(id);
    return ids;
}

}  // namespace session_relay

void addSessionRelayRoutes(TestService& service) {
    // Each action counts its call and meets a forced close first.
    auto route = [&service](const QString& method, const QString& action,
                            std::function<ServiceResponse(RelayBook&, const QString&, ServiceRequest&)> handle) {
        service.addRoute(method, QStringLiteral("/api/relay/:token/") + action,
                         [&service, action, handle](ServiceRequest& request) {
                             RelayBook& book = bookOf(service);
                             // Counted before the forced close is looked at, so a test sees each
                             // try of a client that is being refused.
                             ++book.calls[action];
                             std::deque<int>& forced = book.forced[action];
                             if (!forced.empty()) {
                                 const int closeCode = forced.front();
                                 forced.pop_front();
                                 return closed(closeCode, QStringLiteral("refused by the test"));
                             }
                             return handle(book, request.params.value(QStringLiteral("token")), request);
                         },
                         RouteAuth::Open);
    };
    route("POST", "host", [](RelayBook& book, const QString& token, ServiceRequest&) { return host(book, token); });
    route("POST", "guest",
          [](RelayBook& book, const QString& token, ServiceRequest& request) { return guest(book, token, request.json); });
    route("GET", "receive",
          [](RelayBook& book, const QString& token, ServiceRequest& request) { return receive(book, token, request); });
    route("POST", "send",
          [](RelayBook& book, const QString& token, ServiceRequest& request) { return send(book, token, request.json); });
    route("POST", "leave",
          [](RelayBook& book, const QString& token, ServiceRequest& request) { return leave(book, token, request.json); });
    route("POST", "meet",
          [](RelayBook& book, const QString& token, ServiceRequest& request) { return meet(book, token, request.json); });

    // The controls of session_relay.h for program tests.
    service.addRoute("POST", "/test/relay/pace", [&service](ServiceRequest& request) {
        // A field left out falls back to its default instead of keeping its present value: sending
        // only "pollAfterMs" sets the idle time back to 30 seconds.
        session_relay::setPace(service, std::chrono::milliseconds(json::integerOr(request.json, "pollAfterMs", 1000)),
                               std::chrono::seconds(json::integerOr(request.json, "idleTimeoutSeconds", 30)));
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/relay/drop", [&service](ServiceRequest& request) {
        session_relay::dropHost(service, json::text(request.json, "token"));
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/relay/close", [&service](ServiceRequest& request) {
        // Without figures, the next call of the action is closed once with 4404.
        session_relay::forceClose(service, json::text(request.json, "action"),
                                  int(json::integerOr(request.json, "closeCode", 4404)),
                                  int(json::integerOr(request.json, "times", 1)));
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/relay/hold", [&service](ServiceRequest& request) {
        session_relay::hold(service, json::text(request.json, "action"));
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("GET", "/test/relay/calls", [&service](ServiceRequest&) {
        Json counts = Json::object();
        const RelayBook& book = bookOf(service);
        // Lists only actions that were called at least once; the others are absent, not 0.
        for (auto it = book.calls.cbegin(); it != book.calls.cend(); ++it) counts[it.key().toStdString()] = it.value();
        return ServiceResponse::json(counts);
    }, RouteAuth::Open);
}

}  // namespace velto
