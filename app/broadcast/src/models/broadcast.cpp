/*
 * Reads posts from JSON, writes them back and derives short texts and changed copies from them.
 * fromJson() decides whether one object is a readable post, and both list readers go through it
 * but treat bad input differently: listFrom() logs and skips, while listIn() throws if the shape
 * is wrong. The text is split from its colour palette on reading and joined with it again by
 * wireText() on writing.
 */
#include "broadcast/src/models/broadcast.h"

#include "api_client/src/api_client.h"
#include "broadcast/src/models/broadcast_json.h"
#include "chat_simple/src/models/chat_json.h"
#include "toolkit_core/src/debug_line.h"
#include "words/src/velto_emoji.h"

#include <algorithm>

namespace velto {

namespace {

using broadcastjson::present;

// Counts of an object member at or above the floor; anything else is left out.
QMap<QString, qint64> counts(const Json& object, std::string_view key, qint64 floor) {
    QMap<QString, qint64> result;
    const Json* value = json::member(object, key);
    if (!value || !value->is_object()) return result;
    for (const auto& [kind, count] : value->items()) {
        const std::optional<qint64> number = ApiClient::asInt(&count);
        if (number && *number >= floor) result.insert(QString::fromStdString(kind), *number);
    }
    return result;
}

Json countsJson(const QMap<QString, qint64>& counts) {
    Json object = Json::object();
    for (auto entry = counts.cbegin(); entry != counts.cend(); ++entry) object[entry.key().toStdString()] = entry.value();
    return object;
}

QStringList distinctTexts(const Json& object, std::string_view key) {
    // Keeps the order of first appearance and ignores entries that are not strings: ["a", "b",
    // "a", 5] gives "a", "b".
    QStringList texts;
    const Json* value = json::member(object, key);
    if (!value || !value->is_array()) return texts;
    for (const Json& entry : *value)
        if (entry.is_string())
            if (QString text = json::toText(entry); !texts.contains(text)) texts.append(text);
    return texts;
}

QString counted(int count, const char* one, const char* many) {
    // Only exactly 1 takes the singular. The words are read as Latin-1, so other characters would
    // come out wrong.
    return QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

}  // namespace

// Gives nothing for a value that is no object, for a missing id and for the wrong kinds checked
// below. Other fields fall back instead: a title that is a number becomes an empty text and a
// missing userId becomes 0.
std::optional<Broadcast> Broadcast::fromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const std::optional<qint64> id = broadcastjson::integer(object, "id");
    if (!id) return std::nullopt;
    // Lists and the distance of the wrong kind make the post unreadable; a null counts as missing.
    const Json* items = present(object, "items");
    const Json* audienceUserIds = present(object, "audienceUserIds");
    const Json* distance = present(object, "distanceMiles");
    if ((items && !items->is_array()) || (audienceUserIds && !audienceUserIds->is_array()) ||
        (distance && !distance->is_number()))
        return std::nullopt;

    Broadcast post;
    post.id = *id;
    const Json* text = json::member(object, "text");
    // The palette is split off the text as received, before the emoji step changes anything. Only
    // the remaining text goes through that step.
    ContactPaletteSplit body = ContactPalette::split(text && text->is_string() ? json::toText(*text) : QString());
    post.text = VeltoEmoji::colour(body.text);
    post.palette = std::move(body.palette);
    post.userId = broadcastjson::integerOr(object, "userId", 0);
    const Json* title = json::member(object, "title");
    post.title = VeltoEmoji::colour(title && title->is_string() ? json::toText(*title) : QString());
    post.permanent = json::flag(object, "permanent");
    post.ended = json::flag(object, "ended");
    post.viewed = json::flag(object, "viewed");
    post.saved = json::flag(object, "saved");
    post.expiresAt = chatjson::lineDate(object, "expiresAt");
    post.createdAt = chatjson::lineDate(object, "createdAt");
    // An unreadable item is dropped and the post kept, so items can be shorter than the list
    // received.
    if (items)
        for (const Json& entry : *items)
            if (std::optional<BroadcastMedia> media = BroadcastMedia::fromJson(entry)) post.items.append(*media);
    post.replyCount = broadcastjson::integerOr(object, "replyCount", 0);
    post.viewCount = broadcastjson::integerOr(object, "viewCount", 0);
    post.repliesWaiting = broadcastjson::integerOr(object, "repliesWaiting", 0);
    post.repliesNew = broadcastjson::integerOr(object, "repliesNew", 0);
    post.reactions = counts(object, "reactions", 1);
    // The floor is 2 here and 1 above: {"a": 1, "b": 2} keeps both kinds as reactions but only "b"
    // in myTimes.
    post.myTimes = counts(object, "myTimes", 2);
    post.myReactions = distinctTexts(object, "myReactions");
    if (const Json* audience = json::member(object, "audience")) post.audience = broadcast_audience::of(*audience);
    if (audienceUserIds)
        for (const Json& entry : *audienceUserIds)
            if (std::optional<qint64> userId = ApiClient::asInt(&entry)) post.audienceUserIds.append(*userId);
    // The place is read from the post's own members and not from a nested object; toJson() merges
    // them back the same way.
    post.place = BroadcastPlace::fromJson(object);
    post.publicNickname = json::optionalText(object, "publicNickname");
    post.publicPin = json::optionalText(object, "publicPin");
    if (distance) post.distanceMiles = distance->get<double>();
    // Three states: a missing value or one that is no boolean leaves it unset, which differs from
    // false. toJson() writes it only when it is set.
    if (const Json* route = json::member(object, "routeZavevid"); route && route->is_boolean())
        post.routeZavevid = route->get<bool>();
    return post;
}

QList<Broadcast> Broadcast::listFrom(const Json& list, const QString& area) {
    QList<Broadcast> posts;
    if (!list.is_array()) return posts;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Of three entries whose second has no id, two posts remain and the log names entry 1, as
        // the index counts from 0.
        if (std::optional<Broadcast> post = fromJson(list[i])) posts.append(std::move(*post));
        else debugLine(area + QStringLiteral(": skipped entry %1, which is no readable post").arg(i));
    }
    return posts;
}

// A missing or null list means no posts, but a value of another kind, or an entry that is no
// object, throws and gives up the whole list. An object that fromJson() cannot read, for example
// one without an id, is left out without a log line.
QList<Broadcast> Broadcast::listIn(const Json& object, std::string_view key) {
    QList<Broadcast> posts;
    const Json* list = json::member(object, key);
    if (!list || list->is_null()) return posts;
    if (!list->is_array()) throw std::runtime_error("\"" + std::string(key) + "\" is not a list");
    for (const Json& entry : *list) {
        if (!entry.is_object()) throw std::runtime_error("an entry of \"" + std::string(key) + "\" is not an object");
        if (std::optional<Broadcast> post = Broadcast::fromJson(entry)) posts.append(std::move(*post));
    }
    return posts;
}

Json Broadcast::toJson() const {
    Json object = Json::object();
    object["id"] = id;
    object["userId"] = userId;
    chatjson::putText(object, "title", title);
    chatjson::putText(object, "text", wireText());
    object["permanent"] = permanent;
    chatjson::putDate(object, "expiresAt", expiresAt);
    chatjson::putDate(object, "createdAt", createdAt);
    Json media = Json::array();
    for (const BroadcastMedia& item : items) media.push_back(item.toJson());
    object["items"] = std::move(media);
    object["replyCount"] = replyCount;
    object["reactions"] = countsJson(reactions);
    Json given = Json::array();
    for (const QString& kind : myReactions) given.push_back(json::fromText(kind));
    object["myReactions"] = std::move(given);
    object["myTimes"] = countsJson(myTimes);
    if (audience) chatjson::putText(object, "audience", broadcast_audience::wire(*audience));
    object["audienceUserIds"] = Json(std::vector<qint64>(audienceUserIds.begin(), audienceUserIds.end()));
    object["ended"] = ended;
    object["viewCount"] = viewCount;
    object["repliesWaiting"] = repliesWaiting;
    object["repliesNew"] = repliesNew;
    object["viewed"] = viewed;
    object["saved"] = saved;
    if (routeZavevid) object["routeZavevid"] = *routeZavevid;
    chatjson::putOptionalText(object, "publicNickname", publicNickname);
    chatjson::putOptionalText(object, "publicPin", publicPin);
    if (place) {
        const Json where = place->toJson();
        // Written last and on the top level, so a key of the place would replace a post member of
        // the same name.
        for (const auto& [key, value] : where.items()) object[key] = value;
    }
    return object;
}

QString Broadcast::wireText() const { return palette ? palette->carriedIn(text) : text; }

// A palette outranks everything else. One photo, two videos and some text give "1 photo · 2 videos
// · Text". A post without items gives "Text" even if its text is empty, so the summary is never
// empty.
QString Broadcast::summary() const {
    if (palette) return QStringLiteral("Colour palette");
    QStringList parts;
    if (const int count = pictures()) parts << counted(count, "photo", "photos");
    if (const int count = videos()) parts << counted(count, "video", "videos");
    if (items.isEmpty() || !text.isEmpty()) parts << QStringLiteral("Text");
    return parts.join(QStringLiteral(" · "));
}

int Broadcast::videos() const {
    return int(std::count_if(items.begin(), items.end(), [](const BroadcastMedia& item) { return item.isVideo(); }));
}

// Whatever is not a video counts as a picture, so the two counts always add up to the number of
// items.
int Broadcast::pictures() const { return int(items.size()) - videos(); }

// An unset change keeps the present value. routeZavevid can therefore be switched between true and
// false here, but not be made unset again.
Broadcast Broadcast::copyWith(const BroadcastChanges& changes) const {
    Broadcast copy = *this;
    if (changes.routeZavevid) copy.routeZavevid = changes.routeZavevid;
    if (changes.saved) copy.saved = *changes.saved;
    if (changes.viewed) copy.viewed = *changes.viewed;
    return copy;
}

}  // namespace velto
