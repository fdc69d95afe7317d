/*
 * Keeps the test service's broadcasts and decides who gets them. Posts are JSON in the store
 * "broadcasts", with what members did to them noted as extra fields on the post, while media bytes
 * live in a separate table per service. The list functions run through one helper that filters
 * stored posts, turns each into the caller's view and sorts them. A post reaches a member directly
 * through its audience or through friends who pass it on, and most checks combine the two.
 */
#include "routes/broadcast_book.h"

#include "routes/account_book.h"
#include "platform/src/geolocation.h"
#include "routes/feature_routes.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"

#include <QDateTime>
#include <QHash>
#include <QQueue>
#include <algorithm>

namespace velto::broadcast_book {

namespace {

// Bookkeeping fields that answerFor strips from each answer. A new field of this kind has to be
// added here, or callers will receive it.
const QStringList kMarks = {"endedByTest", "viewedBy", "savedBy", "routeOff", "reactionsBy",
                            "timesBy", "viewsBy", "replies", "mediaFrom"};

// The media bytes of each service's posts, by post id, every version's in the order given.
QHash<const TestService*, QHash<qint64, QList<StoredMedia>>>& mediaBooks() {
    // Shared by all services in the process and keyed by address, so a service's entry must go
    // when the service does; keepMediaAlongside sees to that.
    static QHash<const TestService*, QHash<qint64, QList<StoredMedia>>> books;
    return books;
}

// Returns the store after making sure it has a numeric "next" and a "posts" array, so the other
// functions can use both without checks, even after a test has replaced the content.
Json& book(TestService& service) {
    Json& all = service.store("broadcasts");
    if (!all.is_object()) all = Json::object();
    if (!all["next"].is_number_integer()) all["next"] = 1;
    if (!all["posts"].is_array()) all["posts"] = Json::array();
    return all;
}

// The pointer leads into the posts array and becomes invalid once a post is added or removed. Null
// means there is no such post.
Json* postById(TestService& service, qint64 id) {
    for (Json& post : book(service)["posts"])
        if (json::integerOr(post, "id") == id) return &post;
    return nullptr;
}

// An absent list counts as empty. Ids are compared as JSON numbers, so an id seeded as text does
// not match.
bool holds(const Json& post, const char* list, qint64 member) {
    const Json* ids = json::member(post, list);
    return ids && ids->is_array() && std::find(ids->begin(), ids->end(), Json(member)) != ids->end();
}

// Treats the list as a set: marking twice leaves one entry, and an unknown post is ignored.
void addTo(TestService& service, qint64 id, const char* list, qint64 member) {
    Json* post = postById(service, id);
    if (!post || holds(*post, list, member)) return;
    if (!(*post)[list].is_array()) (*post)[list] = Json::array();
    (*post)[list].push_back(member);
}

// The order of the checks matters: a post ended by a test is over even if it is permanent. A
// missing or unreadable expiry means it does not end, and at the exact moment of expiry it already
// has.
bool ended(const Json& post) {
    if (json::flag(post, "endedByTest")) return true;
    if (json::flag(post, "permanent")) return false;
    const QString expires = json::text(post, "expiresAt");
    if (expires.isEmpty()) return false;
    const QDateTime end = QDateTime::fromString(expires, Qt::ISODateWithMs);
    return end.isValid() && end <= Clock::nowUtc().toUtc();
}

// The number of relays a post may travel through; 0 means the audience does not allow passing on.
int stepsOf(const QString& audience) {
    if (audience == "zavevid1") return 1;
    if (audience == "zavevid2") return 2;
    if (audience == "zavevid3") return 3;
    return 0;
}

// A member passes a post on only if their profile switches this on and they have not switched it
// off for this post. Without an account book or an account nobody does.
bool passesOn(TestService& service, const Json& post, qint64 member) {
    const BookAccount* account = AccountBook::of(service) ? AccountBook::of(service)->byId(member) : nullptr;
    return account && json::flag(account->profile, "route_zavevid_broadcasts") && !holds(post, "routeOff", member);
}

// What a member may see on the author's own list: their own posts, and what the audience
// gives mutual friends and others.
bool visibleTo(TestService& service, const Json& post, qint64 caller) {
    // Does not look at whether the post has ended; callers that care ask ended themselves.
    const qint64 author = json::integerOr(post, "userId");
    if (caller == author) return true;
    const QString audience = json::text(post, "audience", "zavevid");
    if (audience == "me") return false;
    if (audience == "anyone") return true;
    // Friendship is tested before the chosen lists, so a member named in a "selected" audience who
    // is not the author's friend still sees nothing.
    if (!friendsOf(service, author).contains(caller)) return false;
    if (audience == "selected") return holds(post, "audienceUserIds", caller);
    if (audience == "except") return !holds(post, "audienceUserIds", caller);
    return true;
}

// Whether a friends-of-friends post reaches `caller` through a friend who passes it on: each
// member who passes it on takes it one step further, up to the audience's number of steps.
bool reachedByPassing(TestService& service, const Json& post, qint64 caller) {
    // Walks outwards from the author breadth first, noting each member's distance in steps, then
    // asks whether one of the caller's friends is within reach and passes the post on. With one
    // step, author A, friend B and B's friend C, the post reaches C if B passes it on; C's friend
    // D needs two steps and C's passing on as well.
    const qint64 author = json::integerOr(post, "userId");
    const int steps = stepsOf(json::text(post, "audience"));
    if (steps == 0 || caller == author || ended(post)) return false;
    QHash<qint64, int> distance{{author, 0}};
    QQueue<qint64> next;
    next.enqueue(author);
    while (!next.isEmpty()) {
        const qint64 member = next.dequeue();
        const int d = distance.value(member);
        // Members at the last step are not expanded here, since their friends are covered by the
        // relay check below. The author needs no setting to send their own post out.
        if (d >= steps || (member != author && !passesOn(service, post, member))) continue;
        for (qint64 other : friendsOf(service, member)) {
            // The first visit is the shortest way, so later ones are skipped; this also ends the
            // walk when friendships form a circle.
            if (distance.contains(other)) continue;
            distance.insert(other, d + 1);
            next.enqueue(other);
        }
    }
    // The author is left out as a relay because direct friends are visibleTo's matter. contains
    // must come first, as value would give 0 for a member the walk never met.
    for (qint64 relay : friendsOf(service, caller))
        if (relay != author && distance.contains(relay) && distance.value(relay) <= steps &&
            passesOn(service, post, relay))
            return true;
    return false;
}

// The post as `caller` gets it: the service's marks become the caller's own fields.
Json answerFor(TestService& service, const Json& stored, qint64 caller) {
    // Works on a copy, and the lines below read the marks from stored, because post has already
    // lost them.
    Json post = stored;
    for (const QString& mark : kMarks) post.erase(mark.toStdString());
    const qint64 author = json::integerOr(stored, "userId");
    post["viewed"] = holds(stored, "viewedBy", caller);
    post["saved"] = holds(stored, "savedBy", caller);
    post["ended"] = ended(stored);
    post["myReactions"] = Json::array();
    if (const Json* byMember = json::member(stored, "reactionsBy"))
        if (const Json* kinds = json::member(*byMember, std::to_string(caller)); kinds && kinds->is_array())
            post["myReactions"] = *kinds;
    if (const Json* byMember = json::member(stored, "timesBy"))
        if (const Json* times = json::member(*byMember, std::to_string(caller)); times && times->is_object()) {
            Json counted = Json::object();
            // Only counts of 2 or more are listed; a reaction given once shows in myReactions
            // alone.
            for (const auto& [kind, count] : times->items())
                if (count.is_number_integer() && count.get<qint64>() >= 2) counted[kind] = count;
            post["myTimes"] = counted;
        }
    // Counts of what members did through the routes; a seeded post keeps the counts it was given.
    if (const Json* byMember = json::member(stored, "reactionsBy"); byMember && byMember->is_object()) {
        Json reactions = Json::object();
        const Json* times = json::member(stored, "timesBy");
        for (const auto& [member, kinds] : byMember->items()) {
            const Json* own = times ? json::member(*times, member) : nullptr;
            for (const Json& kind : kinds) {
                if (!kind.is_string()) continue;
                const std::string word = kind.get<std::string>();
                // A reaction counts as often as the member gave it, and at least once: heart three
                // times from one member and heart without a count from another make 4.
                const qint64 given = own ? std::max<qint64>(1, json::integerOr(*own, word, 1)) : 1;
                reactions[word] = json::integerOr(reactions, word) + given;
            }
        }
        post["reactions"] = reactions;
    }
    if (const Json* replies = json::member(stored, "replies"); replies && replies->is_array()) {
        qint64 waiting = 0;
        qint64 fromOthers = 0;
        for (const Json& reply : *replies) {
            // The comparisons add 1 or 0. With replies from the author, from a second member and a
            // pending one from a third, replyCount is 3, repliesWaiting 1 and repliesNew 2.
            waiting += json::text(reply, "state") == "pending";
            fromOthers += json::integerOr(reply, "userId") != author;
        }
        post["replyCount"] = replies->size();
        post["repliesWaiting"] = waiting;
        post["repliesNew"] = fromOthers;
    }
    if (const Json* views = json::member(stored, "viewsBy"); views && views->is_object()) post["viewCount"] = views->size();
    if (stepsOf(json::text(stored, "audience")) > 0) post["routeZavevid"] = !holds(stored, "routeOff", caller);
    // These two counts are for the author alone. They are erased rather than skipped, so that
    // values seeded on the post do not reach others either.
    if (caller != author) {
        post.erase("repliesWaiting");
        post.erase("repliesNew");
    }
    // Erased first so that the nickname comes from the author's present profile and not from the
    // stored post; with an empty nickname the field is absent.
    post.erase("publicNickname");
    if (const std::shared_ptr<AccountBook> accounts = AccountBook::of(service))
        if (const BookAccount* account = accounts->byId(author)) {
            const QString nickname = json::text(account->profile, "public_nickname");
            if (!nickname.isEmpty()) post["publicNickname"] = nickname.toStdString();
        }
    return post;
}

// keep is given the stored post, marks included, and must not add or remove posts while the loop
// runs.
template <typename Keep>
Json listOf(TestService& service, qint64 caller, Keep keep) {
    Json list = Json::array();
    for (const Json& post : book(service)["posts"])
        if (keep(post)) list.push_back(answerFor(service, post, caller));
    // Newest first, as the service lists posts.
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
        // Compares the times as text, which gives the right order as long as they share one ISO
        // format and zone, as those written by add do. Posts with equal times keep the order they
        // were added in.
        return json::text(a, "createdAt") > json::text(b, "createdAt");
    });
    return Json{{"statuses", list}};
}

}  // namespace

void setMedia(TestService& service, qint64 id, const QList<StoredMedia>& media, const QString& base) {
    Json* post = postById(service, id);
    if (!post) return;
    // A new version's files are appended behind the older ones, and mediaFrom notes where they
    // begin. A first version with two files takes indexes 0 and 1; a second with one file takes
    // index 2 and sets mediaFrom to 2, so no URL is used for different content.
    QList<StoredMedia>& stored = mediaBooks()[&service][id];
    const qsizetype from = stored.size();
    Json items = Json::array();
    for (qsizetype i = 0; i < media.size(); ++i) {
        const bool video = media[i].mime.startsWith("video/");
        items.push_back(Json{{"type", video ? "video" : "image"},
                             {"mime", media[i].mime.toStdString()},
                             {"bytes", media[i].bytes.size()},
                             {"url", QStringLiteral("%1/api/statuses/%2/media/%3").arg(base).arg(id).arg(from + i).toStdString()}});
        stored.append(media[i]);
    }
    (*post)["items"] = items;
    (*post)["mediaFrom"] = from;
}

std::optional<StoredMedia> media(TestService& service, qint64 id, int index) {
    const Json* post = postById(service, id);
    if (!post) return std::nullopt;
    // Only the present version's media are served.
    const qint64 from = json::integerOr(*post, "mediaFrom");
    const Json* items = json::member(*post, "items");
    const qint64 count = items && items->is_array() ? qint64(items->size()) : 0;
    // value reads a copy and leaves the table alone, where [] would add empty entries for posts
    // without media.
    const QList<StoredMedia> stored = mediaBooks().value(&service).value(id);
    // With mediaFrom 2 and one item only index 2 is served. The last test covers items that a test
    // wrote into the post without storing any bytes.
    if (index < from || index >= from + count || index >= stored.size()) return std::nullopt;
    return stored[index];
}

void keepMediaAlongside(TestService& service) {
    // Drops the entry when the service is destroyed, since a later service could get the same
    // address and find old media. The pointer serves only as a key and is not followed.
    QObject::connect(&service, &QObject::destroyed, [key = &service] { mediaBooks().remove(key); });
    service.keepAlongside(
        QStringLiteral("broadcast media"),
        [&service] {
            // The bytes are not in the JSON store, so they are saved here as base64 text, per post
            // id. The order of each list must be kept, because media URLs address files by
            // position.
            Json kept = Json::object();
            const QHash<qint64, QList<StoredMedia>> book = mediaBooks().value(&service);
            for (auto it = book.cbegin(); it != book.cend(); ++it) {
                Json list = Json::array();
                for (const StoredMedia& one : it.value())
                    list.push_back(Json{{"mime", one.mime.toStdString()}, {"data", one.bytes.toBase64().toStdString()}});
                kept[std::to_string(it.key())] = list;
            }
            return kept;
        },
        [&service](const Json& kept) {
            QHash<qint64, QList<StoredMedia>>& book = mediaBooks()[&service];
            // Cleared before the check below, so restoring replaces what was there, and a saved
            // state without media leaves none.
            book.clear();
            if (!kept.is_object()) return;
            for (const auto& [id, list] : kept.items())
                for (const Json& one : list)
                    book[QString::fromStdString(id).toLongLong()].append(
                        StoredMedia{QByteArray::fromBase64(json::text(one, "data").toLatin1()), json::text(one, "mime")});
        });
}

Json* find(TestService& service, qint64 id) { return postById(service, id); }

// Tries the direct audience first, which is the cheaper test, and walks the friends only if that
// fails.
bool seenBy(TestService& service, const Json& post, qint64 caller) {
    return visibleTo(service, post, caller) || reachedByPassing(service, post, caller);
}

Json answer(TestService& service, const Json& post, qint64 caller) { return answerFor(service, post, caller); }

void remove(TestService& service, qint64 id) {
    Json& posts = book(service)["posts"];
    for (auto it = posts.begin(); it != posts.end(); ++it)
        if (json::integerOr(*it, "id") == id) {
            // Erasing invalidates the iterator, so the loop has to stop right after it.
            posts.erase(it);
            break;
        }
    // The media of all versions go with the post.
    mediaBooks()[&service].remove(id);
}

qint64 add(TestService& service, qint64 author, Json post) {
    Json& all = book(service);
    // Ids come from a counter that only rises, so the id of a removed post is not given out again.
    // id and userId overwrite whatever the caller put in the post, while a given createdAt or
    // audience is kept.
    const qint64 id = all["next"].get<qint64>();
    all["next"] = id + 1;
    post["id"] = id;
    post["userId"] = author;
    if (json::text(post, "createdAt").isEmpty())
        post["createdAt"] = Clock::nowUtc().toUtc().toString(Qt::ISODateWithMs).toStdString();
    if (!post.contains("audience")) post["audience"] = "zavevid";
    all["posts"].push_back(std::move(post));
    return id;
}

void end(TestService& service, qint64 id) {
    // The post stays in the book, so its author still finds it in mine, marked as ended.
    if (Json* post = postById(service, id)) (*post)["endedByTest"] = true;
}

void markSaved(TestService& service, qint64 id, qint64 member) { addTo(service, id, "savedBy", member); }
void markViewed(TestService& service, qint64 id, qint64 member) { addTo(service, id, "viewedBy", member); }
void switchRouteOff(TestService& service, qint64 id, qint64 member) { addTo(service, id, "routeOff", member); }

Json mine(TestService& service, qint64 caller) {
    return listOf(service, caller, [&](const Json& post) { return json::integerOr(post, "userId") == caller; });
}

// An ended post stays listed for those its audience admits directly, but drops out for members who
// got it by passing on, since reachedByPassing refuses ended posts.
Json saved(TestService& service, qint64 caller) {
    return listOf(service, caller, [&](const Json& post) {
        return holds(post, "savedBy", caller) && (visibleTo(service, post, caller) || reachedByPassing(service, post, caller));
    });
}

// Leaves out the caller's own posts and ended ones, because reachedByPassing refuses both.
Json routed(TestService& service, qint64 caller) {
    return listOf(service, caller, [&](const Json& post) { return reachedByPassing(service, post, caller); });
}

Json ofMember(TestService& service, qint64 caller, qint64 author) {
    return listOf(service, caller, [&](const Json& post) {
        if (json::integerOr(post, "userId") != author) return false;
        // Authors see all their posts, ended ones too; others see running posts their audience
        // admits. Passing on plays no part here.
        return caller == author || (!ended(post) && visibleTo(service, post, caller));
    });
}

Json palettes(TestService& service, qint64 caller) {
    return listOf(service, caller, [&](const Json& post) {
        const QString text = json::text(post, "text");
        // The marker counts only at the start of the text or of a line, and with the blank after
        // it; in the middle of a line it is ignored.
        const bool palette = text.startsWith("BWPAL1 ") || text.contains("\nBWPAL1 ");
        return palette && !ended(post) && (visibleTo(service, post, caller) || reachedByPassing(service, post, caller));
    });
}

Json nearby(TestService& service, qint64 caller, double latitude, double longitude, double miles) {
    constexpr double kMetresPerMile = 1609.344;
    Json list = Json::array();
    for (const Json& post : book(service)["posts"]) {
        const std::optional<double> lat = json::number(post, "latitude");
        const std::optional<double> lon = json::number(post, "longitude");
        // Only running posts with the audience "public" and both coordinates qualify; friendship
        // is not asked.
        if (json::text(post, "audience") != "public" || ended(post) || !lat || !lon) continue;
        // Metres become miles before the comparison: 3218.688 m is 2 miles and is still listed for
        // a limit of 2.
        const double away = distanceMetres(latitude, longitude, *lat, *lon) / kMetresPerMile;
        if (away > miles) continue;
        Json answer = answerFor(service, post, caller);
        answer["distanceMiles"] = away;
        list.push_back(std::move(answer));
    }
    // Nearest first, unlike the other lists; equally distant posts keep the order they were added
    // in.
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
        return a["distanceMiles"].get<double>() < b["distanceMiles"].get<double>();
    });
    return Json{{"statuses", list}};
}

}  // namespace velto::broadcast_book
