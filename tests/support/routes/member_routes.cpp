// The test service's member routes: friend requests (by id or PIN), the line that tells the
// asked member of one, and the friends they make,
// members' profiles looked up by id, PIN or handle,
// public PINs, blocks with ends, presence wake-ups, mutual locations, the appear-offline
// and private-name conversation settings and login practice; plus test controls that make a
// route fail or blocks lose their ends.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <QDateTime>
#include <QUrl>
#include <QSet>

namespace velto {

namespace {

// A row outlives its answer: status moves once from "pending" to "accepted" or "declined", and the
// row stays in the book, so answered requests still show in the listing. A new request after a
// decline gets a row and an id of its own.
struct StoredRequest {
    qint64 id = 0;
    qint64 from = 0;
    qint64 to = 0;
    QString status = "pending";
    QString via;
    QString createdAt;
};

// `requested` marks PINs the member asked for; only those count against kRequestablePins. The one
// pinsOf hands out by itself has it false.
struct MemberPin {
    QString pin;
    bool requested = false;
};

using Pair = QPair<qint64, qint64>;

// All the state behind the member routes of one service. The route handlers hold it through a
// shared pointer, so what one route changes the next one sees, and nothing is written to disk
// here. `accounts` has to be set before a request arrives, since the methods use it without a
// check.
struct MemberBook {
    static constexpr int kRequestablePins = 2;

    std::shared_ptr<AccountBook> accounts;
    QList<StoredRequest> requests;
    qint64 nextRequest = 1;
    QSet<Pair> friends;                                   // both orders
    QSet<Pair> mutualAsks;                                // (who asked, for whom), until friends
    QList<Pair> mutualLog;                                // every mutual ask taken, in order
    QMap<qint64, QList<MemberPin>> pins;
    // One counter serves automatic and requested PINs of all members, so no two PINs are alike:
    // the first is T4000, whoever gets it, the next T4001.
    qint64 nextPin = 4000;
    // An empty optional as the end means the block has no end; it is answered as a null "until".
    QMap<qint64, QMap<qint64, std::optional<QString>>> blocks;  // blocker -> member -> end
    QSet<Pair> locationYes;                               // (who said yes, to whom)
    QMap<Pair, bool> hiddenFrom;                          // (member, peer) -> appears offline
    QMap<Pair, QString> privateNames;                     // (member, peer) -> the name they gave
    bool blocksKeepNoEnd = false;                         // a test control: ends are dropped

    // Gives a member their first PIN the moment somebody needs it, so the list returned is never
    // empty and callers may take first() at once. Methods that only build an answer can therefore
    // change the book and use up a number.
    QList<MemberPin>& pinsOf(qint64 userId) {
        QList<MemberPin>& held = pins[userId];
        if (held.isEmpty()) held.append(MemberPin{"T" + QString::number(nextPin++), false});
        return held;
    }
    // PINs as people type them: any case, blanks anywhere.
    qint64 ownerOfPin(QString pin) const {
        // Callers trim the ends, and this takes out the blanks between: "t40 00" becomes "t4000",
        // which matches T4000 because case is ignored below.
        pin.remove(QLatin1Char(' '));
        // Only PINs already handed out can be found. A member whose PIN was never shown or listed
        // has no entry here yet, and this search does not make one.
        for (auto it = pins.begin(); it != pins.end(); ++it) {
            for (const MemberPin& held : it.value()) {
                if (held.pin.compare(pin, Qt::CaseInsensitive) == 0) return it.key();
            }
        }
        // Zero stands for "nobody"; the callers test for it before they use the result as an id.
        return 0;
    }
    // The account-wide flag wins: when it is set, a false setting for one peer does not make the
    // member visible to them. Only without it does the setting for that pair decide, and a pair
    // never set counts as visible.
    bool appearsOfflineTo(qint64 member, qint64 peer) const {
        const BookAccount* account = accounts->byId(member);
        if (account && json::flag(account->profile, "appear_offline")) return true;
        return hiddenFrom.value(Pair(member, peer), false);
    }
    // `other` is the far side of the request as the caller sees it: the asker for an incoming one,
    // the asked member for an outgoing one. The nickname key is left out when there is none,
    // whereas profileJson writes it as null.
    Json requestJson(const StoredRequest& request, qint64 other) {
        Json value{{"id", request.id}, {"userId", other}, {"status", request.status.toStdString()},
                   {"via", request.via.toStdString()}, {"createdAt", request.createdAt.toStdString()}};
        if (const BookAccount* account = accounts->byId(other)) {
            const QString nickname = json::text(account->profile, "public_nickname");
            if (!nickname.isEmpty()) value["publicNickname"] = nickname.toStdString();
        }
        value["publicPin"] = pinsOf(other).first().pin.toStdString();
        return value;
    }
    // The profile as `asker` sees it: the friendship and the private name are looked up under
    // (asker, member), so swapping the two arguments gives a different answer.
    Json profileJson(qint64 member, qint64 asker) {
        Json value{{"userId", member}, {"publicPin", pinsOf(member).first().pin.toStdString()},
                   {"mutualZavevid", friends.contains(Pair(asker, member))}};
        const BookAccount* account = accounts->byId(member);
        const QString nickname = account ? json::text(account->profile, "public_nickname") : QString();
        value["publicNickname"] = nickname.isEmpty() ? Json() : Json(nickname.toStdString());
        if (privateNames.contains(Pair(asker, member)))
            value["displayName"] = privateNames.value(Pair(asker, member)).toStdString();
        // Tests set when the member and their devices were last seen in the member's record.
        for (const char* seen : {"lastOnline", "lastReached"}) {
            // The check for the key must come first: reading a missing key from a const Json
            // object is undefined.
            if (account && account->profile.contains(seen)) value[seen] = account->profile[seen];
        }
        return value;
    }
    // Asks for the member's profile as seen by themself, so "mutualZavevid" would speak of the
    // pair (member, member); it is dropped and "mutual" set instead. The name the caller gave this
    // friend is not looked up on this way. Callers pass only members they know to be friends.
    Json friendJson(qint64 member) {
        Json value = profileJson(member, member);
        value.erase("mutualZavevid");
        value["mutual"] = true;
        return value;
    }
    // Both orders go in together because readers look at one order only: friendsOf and the friend
    // list match the first id, profileJson tests (asker, member). Removing a friendship has to
    // take out both as well.
    void befriend(qint64 a, qint64 b) {
        friends.insert(Pair(a, b));
        friends.insert(Pair(b, a));
    }
};

using Members = std::shared_ptr<MemberBook>;

// Lets the free functions below, which are given only the service, find its book. The pointers are
// weak so that this static table does not keep a book alive after its routes are gone; lock() then
// gives null.
QHash<const TestService*, std::weak_ptr<MemberBook>>& memberBooks() {
    static QHash<const TestService*, std::weak_ptr<MemberBook>> books;
    return books;
}

// Reads the device without a check, so it belongs only in routes that require one. The handlers
// here added with RouteAuth::Open do not call it.
qint64 me(const ServiceRequest& request) { return request.device->userId; }

// A PIN in the body wins over a "userId". The checks run from unknown member to self, friends and
// pending requests, and only when none of them answers is a new row made and the asked member
// told.
ServiceResponse sendRequest(TestService& service, MemberBook& book, const ServiceRequest& request) {
    qint64 to = 0;
    if (const auto pin = json::optionalText(request.json, "pin")) {
        to = book.ownerOfPin(pin->trimmed());
        if (to == 0) return ServiceResponse::error(404, "no member has that pin");
    } else {
        to = json::integerOr(request.json, "userId");
        if (!book.accounts->byId(to)) return ServiceResponse::error(404, "no such member");
    }
    const qint64 from = me(request);
    if (to == from) return ServiceResponse::error(422, "that is you");
    if (book.friends.contains(Pair(from, to))) return ServiceResponse::json(Json{{"status", "accepted"}});
    for (StoredRequest& stored : book.requests) {
        // Answered rows do not count, so a declined member may ask again, and two members who were
        // friends once can start afresh.
        if (stored.status != "pending") continue;
        // Crossing requests settle each other. Say 7 asked 9 and the row is pending; when 9 now
        // asks 7, that row becomes "accepted" and both are friends, with no second row and no
        // message.
        if (stored.from == to && stored.to == from) {  // they asked first: now friends
            stored.status = "accepted";
            book.befriend(from, to);
            return ServiceResponse::json(Json{{"status", "accepted"}});
        }
        // Asking twice changes nothing: no new row, no second message, and the answer carries no
        // id.
        if (stored.from == from && stored.to == to) return ServiceResponse::json(Json{{"status", "pending"}});
    }
    book.requests.append(StoredRequest{book.nextRequest++, from, to, "pending", json::text(request.json, "via"),
                                       AccountBook::nowText()});
    // The id goes into the message to the asked member as well as the answer; the book's first
    // request gives the body "BWFRQ1 1".
    const qint64 id = book.requests.last().id;
    // The asked member hears of it at once, over their background socket, from the asker.
    messagestore::add(service, Json{{"fromUserId", from}, {"toUserId", to}, {"body", QStringLiteral("BWFRQ1 %1").arg(id).toStdString()}});
    return ServiceResponse::json(Json{{"status", "pending"}, {"id", id}});
}

// Only the asked member may answer, and only once: the asker gets 403, a second answer 409. An id
// that is not a number reads as 0, which no request has since they start at 1, so it ends in the
// 404.
ServiceResponse answerRequest(MemberBook& book, const ServiceRequest& request, bool accept) {
    const qint64 id = request.params.value("id").toLongLong();
    for (StoredRequest& stored : book.requests) {
        if (stored.id != id) continue;
        if (stored.to != me(request)) return ServiceResponse::error(403, "not your request");
        if (stored.status != "pending") return ServiceResponse::error(409, "already answered");
        stored.status = accept ? "accepted" : "declined";
        if (accept) book.befriend(stored.from, stored.to);
        return ServiceResponse::json(Json::object());
    }
    return ServiceResponse::error(404, "no such request");
}

void addFriendRoutes(TestService& service, Members book) {
    service.addRoute("GET", "/api/friendrequests", [book](ServiceRequest& request) {
        Json incoming = Json::array();
        Json outgoing = Json::array();
        for (const StoredRequest& stored : book->requests) {
            if (stored.to == me(request)) incoming.push_back(book->requestJson(stored, stored.from));
            if (stored.from == me(request)) outgoing.push_back(book->requestJson(stored, stored.to));
        }
        return ServiceResponse::json(Json{{"incoming", incoming}, {"outgoing", outgoing}});
    });
    service.addRoute("POST", "/api/friendrequests",
                     [&service, book](ServiceRequest& request) { return sendRequest(service, *book, request); });
    service.addRoute("POST", "/api/friendrequests/:id/accept",
                     [book](ServiceRequest& request) { return answerRequest(*book, request, true); });
    service.addRoute("POST", "/api/friendrequests/:id/decline",
                     [book](ServiceRequest& request) { return answerRequest(*book, request, false); });
    // The member's friends, as far as friend requests made them.
    service.addRoute("GET", "/api/zavevid", [&service, book](ServiceRequest& request) {
        Json friends = Json::array();
        for (const Pair& pair : book->friends) {
            // Each friendship is stored in both orders, so matching the first id alone gives each
            // friend once. The set has no fixed order, so neither has the list.
            if (pair.first != me(request)) continue;
            Json value = book->friendJson(pair.second);
            value["battery"] = sharedBattery(service, pair.second, me(request));
            friends.push_back(value);
        }
        return ServiceResponse::json(Json{{"zavevid", friends}});
    });
    service.addRoute("DELETE", "/api/zavevid/:id", [book](ServiceRequest& request) {
        const qint64 other = request.params.value("id").toLongLong();
        book->friends.remove(Pair(me(request), other));
        book->friends.remove(Pair(other, me(request)));
        // An ask can outlive the start of a friendship, when a friend request made it in the
        // meantime. Left here, it would let a single new ask from the other side make them friends
        // again.
        book->mutualAsks.remove(Pair(me(request), other));
        book->mutualAsks.remove(Pair(other, me(request)));
        return ServiceResponse::json(Json::object());
    });
    // Two members who met ask for each other: the first ask is remembered, and the second
    // makes them friends. The answer says whether they are friends now.
    service.addRoute("POST", "/api/zavevid/mutual", [book](ServiceRequest& request) {
        const auto pin = json::optionalText(request.json, "pin");
        const qint64 other = pin ? book->ownerOfPin(pin->trimmed()) : json::integerOr(request.json, "userId");
        if (other == 0 || !book->accounts->byId(other)) return ServiceResponse::error(404, "no such member");
        const qint64 asker = me(request);
        if (other == asker) return ServiceResponse::error(422, "that is you");
        // Logged before the friendship is looked at, so repeated asks and asks between friends are
        // in the log too; refused ones are not.
        book->mutualLog.append(Pair(asker, other));
        if (!book->friends.contains(Pair(asker, other))) {
            book->mutualAsks.insert(Pair(asker, other));
            // With 7 and 9: the ask of 7 stores (7, 9) and finds no (9, 7), so the answer is
            // false. When 9 asks, (7, 9) is there, both asks are cleared and they become friends,
            // so the answer is true.
            if (book->mutualAsks.contains(Pair(other, asker))) {
                book->mutualAsks.remove(Pair(asker, other));
                book->mutualAsks.remove(Pair(other, asker));
                book->befriend(asker, other);
            }
        }
        return ServiceResponse::json(Json{{"mutual", book->friends.contains(Pair(asker, other))}});
    });
    // A test control: the mutual asks taken so far, each {"from", "to"}.
    service.addRoute("GET", "/test/zavevid/mutual", [book](ServiceRequest&) {
        Json asks = Json::array();
        for (const Pair& ask : book->mutualLog) asks.push_back(Json{{"from", ask.first}, {"to", ask.second}});
        return ServiceResponse::json(Json{{"asks", asks}});
    }, RouteAuth::Open);
}

// Members as others look them up: by id, or by public PIN or handle.
void addMemberProfileRoutes(TestService& service, Members book) {
    service.addRoute("GET", "/api/users/:id/profile", [&service, book](ServiceRequest& request) {
        const qint64 other = request.params.value("id").toLongLong();
        if (!book->accounts->byId(other)) return ServiceResponse::error(404, "no such member");
        Json profile = book->profileJson(other, me(request));
        profile["battery"] = sharedBattery(service, other, me(request));
        return ServiceResponse::json(profile);
    });
    service.addRoute("GET", "/api/users/handle/:text/profile", [book](ServiceRequest& request) {
        const QString text = QUrl::fromPercentEncoding(request.params.value("text").toUtf8());
        // PINs come before handles, so a handle spelled like a PIN in use leads to the owner of
        // that PIN.
        qint64 other = book->ownerOfPin(text);
        if (other == 0) {
            if (const BookAccount* account = book->accounts->byHandle(text)) other = account->userId;
        }
        if (other == 0) return ServiceResponse::error(404, "nobody has that pin or handle");
        return ServiceResponse::json(book->profileJson(other, me(request)));
    });
}

// Going through pinsOf, even a plain listing gives a new member their automatic PIN. That one is
// not counted, so "requestedLeft" starts at 2 and a member can hold three in all.
Json pinsAnswer(MemberBook& book, qint64 userId) {
    Json list = Json::array();
    int requested = 0;
    for (const MemberPin& pin : book.pinsOf(userId)) {
        list.push_back(Json{{"pin", pin.pin.toStdString()}, {"requested", pin.requested}});
        if (pin.requested) ++requested;
    }
    return Json{{"pins", list}, {"requestedLeft", MemberBook::kRequestablePins - requested}};
}

void addPinRoutes(TestService& service, Members book) {
    service.addRoute("GET", "/api/user/pins",
                     [book](ServiceRequest& request) { return ServiceResponse::json(pinsAnswer(*book, me(request))); });
    service.addRoute("POST", "/api/user/pins", [book](ServiceRequest& request) {
        // This call also hands out the automatic PIN before the next number is taken. In a new
        // book a member's first request thus yields T4001, with T4000 as their automatic one, and
        // leaves 1; the third request is refused.
        if (json::integerOr(pinsAnswer(*book, me(request)), "requestedLeft") <= 0)
            return ServiceResponse::error(422, "you have all the pins you may request");
        const QString pin = "T" + QString::number(book->nextPin++);
        book->pinsOf(me(request)).append(MemberPin{pin, true});
        Json answer = pinsAnswer(*book, me(request));
        return ServiceResponse::json(Json{{"pin", pin.toStdString()}, {"requestedLeft", answer["requestedLeft"]}});
    });
}

void addBlockRoutes(TestService& service, Members book) {
    service.addRoute("GET", "/api/blocks", [book](ServiceRequest& request) {
        Json list = Json::array();
        // value() gives a copy and an empty map for a member without blocks, so listing adds no
        // entry to the book.
        const auto blocks = book->blocks.value(me(request));
        for (auto it = blocks.begin(); it != blocks.end(); ++it) {
            // Ids as texts, as the real service writes them.
            list.push_back(Json{{"userId", QString::number(it.key()).toStdString()},
                                {"until", it.value() ? Json(it.value()->toStdString()) : Json()}});
        }
        return ServiceResponse::json(Json{{"blocks", list}});
    });
    service.addRoute("POST", "/api/blocks", [book](ServiceRequest& request) {
        const qint64 member = json::integerOr(request.json, "user");
        if (member <= 0 || member == me(request)) return ServiceResponse::error(422, "cannot block that member");
        std::optional<QString> until;
        // Without "untilHours", or while the test control is on, `until` stays empty and the block
        // has no end. With 2 hours the end lies 7200 seconds from now, in UTC.
        if (const auto hours = json::integer(request.json, "untilHours"); hours && !book->blocksKeepNoEnd) {
            until = QDateTime::currentDateTimeUtc().addSecs(*hours * 3600).toString(Qt::ISODateWithMs);
        }
        // Blocking the same member again replaces the earlier end, also with none. The id is not
        // looked up among the accounts, so unknown members can be blocked.
        book->blocks[me(request)].insert(member, until);
        return ServiceResponse::json(Json{{"ok", true}, {"until", until ? Json(until->toStdString()) : Json()}});
    });
    service.addRoute("DELETE", "/api/blocks/:id", [book](ServiceRequest& request) {
        book->blocks[me(request)].remove(request.params.value("id").toLongLong());
        return ServiceResponse::json(Json::object());
    });
}

void addPresenceAndLocationRoutes(TestService& service, Members book) {
    service.addRoute("POST", "/api/presence/wake", [book](ServiceRequest& request) {
        Json woken = Json::array();
        for (const Json& id : json::list(request.json, "userIds").value_or(Json::array())) {
            // The type is tested before get(), so entries that are not integers are skipped, as
            // are ids without an account. The answer names just the ids that were known.
            if (json::isInteger(id) && book->accounts->byId(id.get<qint64>())) woken.push_back(id);
        }
        return ServiceResponse::json(Json{{"woken", woken}});
    });
    service.addRoute("GET", "/api/location/mutual", [book](ServiceRequest& request) {
        Json sharing = Json::array(), asked = Json::array(), askedBy = Json::array();
        // A set, because two members who both said yes appear in two pairs but must be listed
        // once.
        QSet<qint64> others;
        for (const Pair& yes : book->locationYes) {
            if (yes.first == me(request)) others.insert(yes.second);
            if (yes.second == me(request)) others.insert(yes.first);
        }
        for (const qint64 other : others) {
            // Each id in `others` comes from at least one yes, so when `mine` is false `theirs`
            // must be true, and the last branch below can only mean that they asked.
            const bool mine = book->locationYes.contains(Pair(me(request), other));
            const bool theirs = book->locationYes.contains(Pair(other, me(request)));
            (mine && theirs ? sharing : mine ? asked : askedBy).push_back(other);
        }
        return ServiceResponse::json(Json{{"sharing", sharing}, {"asked", asked}, {"askedBy", askedBy}});
    });
    service.addRoute("PUT", "/api/location/mutual/:id", [book](ServiceRequest& request) {
        const qint64 other = request.params.value("id").toLongLong();
        // Refused before anything is stored: a member who appears offline to the other records no
        // yes. A yes given earlier is left as it was.
        if (book->appearsOfflineTo(me(request), other)) {
            return ServiceResponse::json(
                Json{{"error", "you appear offline to them"}, {"appearOffline", true}}, 409);
        }
        book->locationYes.insert(Pair(me(request), other));
        return ServiceResponse::empty(204);
    });
    service.addRoute("DELETE", "/api/location/mutual/:id", [book](ServiceRequest& request) {
        const qint64 other = request.params.value("id").toLongLong();
        // Stopping takes back both sides' yes, not just the caller's, so sharing starts again only
        // after both have said yes anew.
        book->locationYes.remove(Pair(me(request), other));
        book->locationYes.remove(Pair(other, me(request)));
        return ServiceResponse::empty(204);
    });
    service.addRoute("GET", "/api/conversations/:id/settings", [book, &service](ServiceRequest& request) {
        const qint64 other = request.params.value("id").toLongLong();
        // An empty object names no setting, so the function shared with the PUT route serves here
        // for reading.
        Json answer = changeConversationSettings(service, me(request), other, Json::object());
        answer["appearOffline"] = book->hiddenFrom.value(Pair(me(request), other), false);
        return ServiceResponse::json(answer);
    });
    // Each setting changes only when the body names it; a null name removes it. The name the
    // member gives the friend is also what the friend's profile shows them.
    service.addRoute("PUT", "/api/conversations/:id/settings", [book, &service](ServiceRequest& request) {
        const qint64 other = request.params.value("id").toLongLong();
        const Pair pair(me(request), other);
        Json answer = changeConversationSettings(service, me(request), other, request.json);
        // Presence is tested apart from the value, so a body that names only "displayName" leaves
        // the offline setting alone.
        if (json::member(request.json, "appearOffline"))
            book->hiddenFrom.insert(pair, json::flag(request.json, "appearOffline"));
        if (const Json* name = json::member(request.json, "displayName")) {
            if (name->is_string()) book->privateNames.insert(pair, json::toText(*name));
            else book->privateNames.remove(pair);
        }
        answer["appearOffline"] = book->hiddenFrom.value(pair, false);
        return ServiceResponse::json(answer);
    });
}

void addTestControls(TestService& service, Members book) {
    // {"keepNoEnd": bool}: temporary blocks are kept without their end from now on.
    service.addRoute("POST", "/test/blocks", [book](ServiceRequest& request) {
        // Applies to blocks made after this call; ends already stored stay.
        book->blocksKeepNoEnd = json::flag(request.json, "keepNoEnd");
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    // {"method", "path" (a route pattern), "kind": "drop", "status" or "delay", "status", "ms",
    // "count"}: the matching calls fail, or are answered `ms` late, from now on (the next `count`
    // only, when given).
    service.addRoute("POST", "/test/fault", [&service](ServiceRequest& request) {
        const Json& body = request.json;
        const QString kind = json::text(body, "kind");
        // A kind other than "drop" or "delay", or none at all, gives an error answer, with 503
        // unless the body names a status.
        ServiceFault fault = kind == "drop"    ? ServiceFault::drop()
                             : kind == "delay" ? ServiceFault::delayed(std::chrono::milliseconds(json::integerOr(body, "ms")))
                                               : ServiceFault::answer(int(json::integerOr(body, "status", 503)));
        if (const auto count = json::integer(body, "count")) fault = fault.times(int(*count));
        service.injectFault(json::text(body, "method", "*"), json::text(body, "path"), fault);
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/test/faults/clear", [&service](ServiceRequest&) {
        service.clearFaults();
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
}

}  // namespace

// Answers with an empty set when the service has no book, so callers need not know whether the
// member routes were added.
QSet<qint64> friendsOf(const TestService& service, qint64 member) {
    QSet<qint64> found;
    if (const Members book = memberBooks().value(&service).lock())
        for (const Pair& pair : book->friends)
            if (pair.first == member) found.insert(pair.second);
    return found;
}

// Gives 0 both for an unknown PIN and for a service without a book.
qint64 ownerOfPin(const TestService& service, const QString& pin) {
    const Members book = memberBooks().value(&service).lock();
    return book ? book->ownerOfPin(pin.trimmed()) : 0;
}

void addMemberRoutes(TestService& service) {
    auto book = std::make_shared<MemberBook>();
    // The table holds only a weak pointer; the local `book`, and then the copies captured by the
    // routes, keep it alive. Adding the routes to the same service again would put a fresh book in
    // this entry.
    memberBooks().insert(&service, book);
    book->accounts = AccountBook::of(service);
    addFriendRoutes(service, book);
    addMemberProfileRoutes(service, book);
    addPinRoutes(service, book);
    addBlockRoutes(service, book);
    addPresenceAndLocationRoutes(service, book);
    // Due until the member has practised; brand-new members have no sign-in to report yet.
    service.addRoute("GET", "/api/user/login-practice", [&service](ServiceRequest& request) {
        // A member without a record counts as not practised: "due" is true and "lastSignInAt" is
        // left out.
        const Json* record = json::member(service.store("login_practice"), std::to_string(me(request)));
        const bool practised = record && json::flag(*record, "practised");
        Json answer{{"due", !practised}, {"practised", practised}};
        if (record) answer["lastSignInAt"] = json::text(*record, "lastSignInAt").toStdString();
        return ServiceResponse::json(answer);
    });
    addTestControls(service, book);
}

}  // namespace velto
