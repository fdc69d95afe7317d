/*
 * Checks how posts, audiences, replies and views are read from JSON, and how posts are written
 * back. Post cases mostly pass their fields to read(), which puts them behind a fixed id, so that
 * a case spells out just what it is about. The cases share no state and can run in any order.
 * Together they show where reading is lenient, dropping a bad value, and where it gives up the
 * whole post.
 */
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/models/broadcast_reply.h"
#include "toolkit_core/src/debug_line.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// The fields go straight after the id, so they must start with a comma; an empty string gives
// {"id": 1}. Text that doesn't parse fails the test and yields an empty object, which reads as no
// post.
Json postJson(const std::string& fields) {
    const std::optional<Json> parsed = json::parse(QByteArray::fromStdString("{\"id\": 1" + fields + "}"));
    EXPECT_TRUE(parsed) << fields;
    return parsed.value_or(Json::object());
}

std::optional<Broadcast> read(const std::string& fields) { return Broadcast::fromJson(postJson(fields)); }

ContactPalette seaPalette() {
    ContactPalette palette;
    palette.name = QStringLiteral("Sea");
    palette.colours = {{QStringLiteral("Surf"), *ContactColour::parse("6FD3FF:006A99")}};
    return palette;
}

// Turns text into a JSON string with its quotes, escaping line breaks so that a text of several
// lines can stand in the fields.
std::string quoted(const QString& text) { return json::dump(json::fromText(text)).toStdString(); }

// Keeps the order in which the object gives its keys, which the test of the written order relies
// on.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
    return keys;
}

TEST(Broadcast, IdsReadAsIntegersOrGiveNoPost) {
    EXPECT_EQ(Broadcast::fromJson(*json::parse(R"({"id": "17"})"))->id, 17);
    // This is 2^53 + 1, which a double can't hold: a reader that went through one would give
    // 9007199254740992.
    EXPECT_EQ(Broadcast::fromJson(*json::parse(R"({"id": 9007199254740993})"))->id, 9007199254740993);
    for (const char* text : {R"({"id": "x"})", R"({"id": 4.5})", R"({"id": null})", R"({})", R"([1])", R"("post")"})
        EXPECT_FALSE(Broadcast::fromJson(*json::parse(text))) << text;
}

// One post with a wrong or odd value in nearly every field. Numbers may come as strings, "42"
// giving 42, but flags must be real booleans: "true" and 1 both read as false.
TEST(Broadcast, FieldsReadLenientlyWithTheirDefaults) {
    const std::optional<Broadcast> post = read(R"(,
        "userId": "42", "title": 7, "text": "Hi ❤", "permanent": "true", "ended": true, "viewed": 1,
        "expiresAt": "2024-05-01T10:00:00.000Z", "createdAt": "yesterday",
        "items": [{"type": "image", "mime": "image/png", "bytes": "12", "url": "a.png"},
                  {"type": "image", "url": ""}, {"url": 5}, "b.png", {"type": 3, "url": "c.mp4"}],
        "replyCount": "3", "viewCount": 2.5, "repliesNew": 4,
        "reactions": {"lol": 0, "like": "2", "wow": "x", "hug": 5},
        "myReactions": ["like", "like", 3, "lol"],
        "myTimes": {"lol": 1, "like": 3},
        "audience": "Zavevid", "audienceUserIds": [3, "4", "x", 5.5, null],
        "routeZavevid": "true", "publicNickname": " owl ", "publicPin": 12, "distanceMiles": null)");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->userId, 42);
    EXPECT_EQ(post->title, "");
    // The heart comes back with the variation selector U+FE0F after it, which asks for the emoji
    // form.
    EXPECT_EQ(post->text, QStringLiteral("Hi ❤\uFE0F"));
    EXPECT_FALSE(post->palette);
    EXPECT_FALSE(post->permanent);
    EXPECT_TRUE(post->ended);
    EXPECT_FALSE(post->viewed);
    // 1714557600000 milliseconds after the epoch is 2024-05-01 10:00 UTC.
    EXPECT_EQ(post->expiresAt, Timestamp::fromMillis(1714557600000));
    EXPECT_FALSE(post->createdAt);
    // Five entries go in and two stay: an empty address, a number as address and a bare string are
    // dropped, while a type of 3 is kept as the text "3".
    ASSERT_EQ(post->items.size(), 2);
    EXPECT_EQ(post->items[0], (BroadcastMedia{"image", "image/png", 12, "a.png"}));
    EXPECT_EQ(post->items[1], (BroadcastMedia{"3", "", 0, "c.mp4"}));
    EXPECT_EQ(post->replyCount, 3);
    EXPECT_EQ(post->viewCount, 0);
    EXPECT_EQ(post->repliesNew, 4);
    EXPECT_EQ(post->repliesWaiting, 0);
    // A count of 0 and the unreadable "x" leave no entry, so only like and hug remain.
    EXPECT_EQ(post->reactions, (QMap<QString, qint64>{{"like", 2}, {"hug", 5}}));
    // The second "like" and the number 3 are dropped, and the order of the others is kept.
    EXPECT_EQ(post->myReactions, QStringList({"like", "lol"}));
    // The 1 for lol is not kept, while the 3 for like is.
    EXPECT_EQ(post->myTimes, (QMap<QString, qint64>{{"like", 3}}));
    // Audience words are matched with their case, so "Zavevid" gives none, and the written post
    // then has no audience key.
    EXPECT_FALSE(post->audience);
    EXPECT_EQ(post->audienceUserIds, QList<qint64>({3, 4}));
    EXPECT_FALSE(post->routeZavevid);
    EXPECT_EQ(post->publicNickname, " owl ");
    EXPECT_FALSE(post->publicPin);
    EXPECT_FALSE(post->distanceMiles);
    EXPECT_FALSE(post->place);
    EXPECT_FALSE(post->toJson().contains("audience"));

    EXPECT_EQ(read(R"(, "distanceMiles": 2.5, "routeZavevid": false)")->distanceMiles, 2.5);
    // The field is optional, so false is a value of its own: the string "true" above leaves it
    // unset, which would not equal false.
    EXPECT_EQ(read(R"(, "routeZavevid": false)")->routeZavevid, false);
    EXPECT_EQ(read(R"(, "audience": "public")")->audience, BroadcastAudience::public_);
    EXPECT_TRUE(read(R"(, "items": null, "audienceUserIds": null)")->items.isEmpty());
}

// The limit of the leniency: a bad entry inside a list is only dropped, but a list or distance of
// the wrong kind fails the whole post. Null is allowed and counts as not given.
TEST(Broadcast, WrongKindsOfListsOrDistanceMakeThePostUnreadable) {
    for (const char* fields : {R"(, "items": "a.png")", R"(, "items": {"url": "a.png"})", R"(, "audienceUserIds": 3)",
                               R"(, "distanceMiles": "2.5")", R"(, "distanceMiles": true)"})
        EXPECT_FALSE(read(fields)) << fields;
}

TEST(Broadcast, ListsDropEachUnreadablePostWithOneDebugLine) {
    // Stands before the call so that it catches the line written for post 2.
    DebugLineCapture lines;
    const Json list = *json::parse(R"([{"id": 1, "title": "one"}, {"id": 2, "items": "x"}, {"id": 3, "title": "three"}])");
    const QList<Broadcast> posts = Broadcast::listFrom(list, QStringLiteral("broadcasts kept"));
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].title, "one");
    EXPECT_EQ(posts[1].title, "three");
    ASSERT_EQ(lines.lines().size(), 1);
    EXPECT_TRUE(lines.lines()[0].startsWith("broadcasts kept: "));
    // A single object is no list and gives no posts, even though it would read as a post by
    // itself.
    EXPECT_TRUE(Broadcast::listFrom(*json::parse(R"({"id": 1})"), "broadcasts").isEmpty());
}

// A place needs both coordinates as finite numbers, and strings such as "51.5" count. The name is
// trimmed and a blank one is dropped without losing the place. locationKm comes out as 1 or 10:
// "1" gives 1, while 5 and "abc" give 10.
TEST(Broadcast, PlacesReadFromTheTopLevelOfThePost) {
    const struct {
        std::string fields;
        std::optional<BroadcastPlace> place;
    } cases[] = {
        {R"(, "latitude": "51.5", "longitude": -0.12, "place": " London ", "locationKm": 1)",
         BroadcastPlace{51.5, -0.12, QStringLiteral("London"), 1}},
        {R"(, "latitude": 51, "longitude": 0, "place": "   ", "locationKm": "1")", BroadcastPlace{51, 0, std::nullopt, 1}},
        {R"(, "latitude": 51, "longitude": 0, "place": 7, "locationKm": 5)", BroadcastPlace{51, 0, std::nullopt, 10}},
        {R"(, "latitude": 51, "longitude": 0, "locationKm": "abc")", BroadcastPlace{51, 0, std::nullopt, 10}},
        {R"(, "latitude": "north", "longitude": 0)", std::nullopt},
        {R"(, "latitude": "nan", "longitude": 0)", std::nullopt},
        {R"(, "latitude": 51)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.fields)->place, c.place) << c.fields;
    EXPECT_EQ(BroadcastPlace({1, 2, std::nullopt, 10}).withKm(1).locationKm, 1);
}

// The palette travels as a line of the text. Reading moves it to its own field together with its
// line break, and writing puts it back at the end.
TEST(Broadcast, PaletteLineComesOutOfTheTextAndGoesBackIn) {
    const ContactPalette sea = seaPalette();
    std::optional<Broadcast> post = read(", \"text\": " + quoted("Hello\n" + sea.toWire()));
    ASSERT_TRUE(post && post->palette);
    EXPECT_EQ(post->text, "Hello");
    EXPECT_EQ(post->palette->name, "Sea");
    EXPECT_EQ(json::toText(post->toJson()["text"]), "Hello\n" + sea.toWire());

    ContactPalette other = sea.copyWith({.name = QStringLiteral("Other")});
    // Only the first palette line is taken; a second one stays in the text as ordinary words.
    post = read(", \"text\": " + quoted("Hello\n" + sea.toWire() + "\n" + other.toWire()));
    EXPECT_EQ(post->palette->name, "Sea");
    EXPECT_EQ(post->text, "Hello\n" + other.toWire());

    post = read(", \"text\": " + quoted(sea.toWire()));
    EXPECT_EQ(post->text, "");
    // With no other words the wire text is the palette line alone, with no line break before it.
    EXPECT_EQ(post->wireText(), sea.toWire());
}

// Sets every optional field so that the full key order shows. distanceMiles is read but never
// written, so it is missing from the keys and from the post read back.
TEST(Broadcast, WritesItsKeysInOrderAndReadsThemBackEqual) {
    const std::optional<Broadcast> post = read(R"(, "userId": 42, "title": "Trip", "text": "Look",
        "permanent": true, "expiresAt": "2024-05-01T10:00:00.000123Z", "createdAt": "2024-04-30T10:00:00Z",
        "items": [{"type": "video", "mime": "video/mp4", "bytes": 1200, "url": "v.mp4"}],
        "replyCount": 2, "reactions": {"like": 3}, "myReactions": ["like"], "myTimes": {"like": 2},
        "audience": "selected", "audienceUserIds": [7, 8], "ended": false, "viewCount": 5, "repliesWaiting": 1,
        "repliesNew": 1, "viewed": true, "saved": true, "routeZavevid": true, "publicNickname": "owl",
        "publicPin": "P-123", "latitude": 51.5, "longitude": 4.0, "place": "Lyon", "locationKm": 1,
        "distanceMiles": 3.5)");
    ASSERT_TRUE(post);
    const Json written = post->toJson();
    EXPECT_EQ(keysOf(written),
              QStringList({"id", "userId", "title", "text", "permanent", "expiresAt", "createdAt", "items", "replyCount",
                           "reactions", "myReactions", "myTimes", "audience", "audienceUserIds", "ended", "viewCount",
                           "repliesWaiting", "repliesNew", "viewed", "saved", "routeZavevid", "publicNickname",
                           "publicPin", "latitude", "longitude", "place", "locationKm"}));
    // The microseconds survive, where a time kept in milliseconds would lose the 123.
    EXPECT_EQ(json::toText(written["expiresAt"]), "2024-05-01T10:00:00.000123Z");
    // A whole coordinate stays a decimal number in the text and doesn't shrink to 4.
    EXPECT_EQ(json::dump(written["longitude"]), "4.0");
    const std::optional<Broadcast> again = Broadcast::fromJson(written);
    ASSERT_TRUE(again);
    // The dumps are compared as text, so a change in the order of keys fails too, not just a
    // change of value.
    EXPECT_EQ(json::dump(again->toJson()), json::dump(written));
    EXPECT_FALSE(again->distanceMiles);

    // A bare post writes only the keys that are always there.
    EXPECT_EQ(keysOf(read("")->toJson()),
              QStringList({"id", "userId", "title", "text", "permanent", "items", "replyCount", "reactions",
                           "myReactions", "myTimes", "audienceUserIds", "ended", "viewCount", "repliesWaiting",
                           "repliesNew", "viewed", "saved"}));
}

// A file counts as a video by its mime even when its type says otherwise, so the first case has
// two. "Text" is also the answer for a post with nothing in it, and a palette hides the rest of
// the summary.
TEST(Broadcast, SummaryNamesWhatThePostHolds) {
    const std::string picture = R"({"type": "image", "mime": "image/jpeg", "url": "p.jpg"})";
    const std::string video = R"({"type": "video", "url": "v.mp4"})";
    const std::string videoByMime = R"({"type": "file", "mime": "video/webm", "url": "v.webm"})";
    const struct {
        std::string fields;
        const char* summary;
    } cases[] = {
        {", \"text\": \"Hi\", \"items\": [" + picture + "," + video + "," + videoByMime + "]", "1 photo · 2 videos · Text"},
        {"", "Text"},
        {", \"items\": [" + picture + "," + picture + "]", "2 photos"},
        {", \"items\": [" + videoByMime + "]", "1 video"},
        {", \"text\": \"Hi\", \"items\": [" + picture + "," + picture + "," + picture + "]", "3 photos · Text"},
        {", \"text\": " + quoted("Hi\n" + seaPalette().toWire()) + ", \"items\": [" + picture + "]", "Colour palette"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.fields)->summary(), QString::fromUtf8(c.summary)) << c.fields;
}

// A given false has to differ from a field left out: the first copy turns routeZavevid off, and
// the copy with no changes keeps it true.
TEST(Broadcast, CopyWithChangesOnlyWhatItIsGiven) {
    const Broadcast post = *read(R"(, "saved": true, "routeZavevid": true)");
    const Broadcast copy = post.copyWith({.routeZavevid = false, .viewed = true});
    EXPECT_EQ(copy.routeZavevid, false);
    EXPECT_TRUE(copy.viewed);
    EXPECT_TRUE(copy.saved);
    EXPECT_EQ(post.copyWith({}).routeZavevid, true);
}

TEST(BroadcastAudience, WordsLabelsAndReadingOfTheTenValues) {
    // An assert and not an expect, because the loop below indexes the ten wire words by this size.
    ASSERT_EQ(broadcastAudiences.size(), 10u);
    const char* wires[] = {"everyone", "zavevid", "zavevid1", "zavevid2", "zavevid3",
                           "selected", "except",  "me",       "public",   "anyone"};
    // The words stand in the same order as the audiences, so a new audience needs its word at the
    // same position here.
    for (std::size_t i = 0; i < broadcastAudiences.size(); ++i) {
        EXPECT_EQ(broadcast_audience::wire(broadcastAudiences[i]), wires[i]);
        EXPECT_EQ(broadcast_audience::of(Json(wires[i])), broadcastAudiences[i]);
    }
    EXPECT_EQ(broadcast_audience::label(BroadcastAudience::public_), "Nearby (50 miles)");
    EXPECT_EQ(broadcast_audience::description(BroadcastAudience::me), "Private: nobody but you");
    EXPECT_EQ(broadcast_audience::toString(BroadcastAudience::public_), "BroadcastAudience.public");
    EXPECT_FALSE(broadcast_audience::of(Json("Zavevid")));
    EXPECT_FALSE(broadcast_audience::of(Json(1)));
}

TEST(BroadcastReply, RepliesAndViewersReadTheirPeople) {
    const std::optional<BroadcastReply> reply = BroadcastReply::fromJson(*json::parse(R"({"id": "5", "userId": 9,
        "displayName": "  ", "publicNickname": " owl ", "publicPin": " P-1 ", "text": "Yes ☀", "public": true,
        "state": "pending", "mine": "yes"})"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->id, 5);
    // The blank display name is passed over for the public nickname, and both nickname and pin are
    // trimmed. A post's own nickname, in the test of the defaults, keeps its spaces.
    EXPECT_EQ(reply->author, (BroadcastPerson{9, QStringLiteral("owl"), QStringLiteral("P-1")}));
    EXPECT_EQ(reply->text, QStringLiteral("Yes ☀\uFE0F"));
    EXPECT_TRUE(reply->public_);
    // "yes" is no boolean, so the reply is not taken as one's own.
    EXPECT_FALSE(reply->mine);
    EXPECT_TRUE(reply->pending());
    EXPECT_FALSE(reply->approved());
    EXPECT_FALSE(BroadcastReply::fromJson(*json::parse(R"({"text": "no id"})")));
    EXPECT_EQ(BroadcastPerson::fromJson(*json::parse(R"({"displayName": " Ann "})")).name, "Ann");
    EXPECT_FALSE(BroadcastPerson::fromJson(*json::parse(R"({"displayName": 4})")).name);

    const BroadcastView once = BroadcastView::fromJson(*json::parse(R"({"userId": 3, "viewedAt": "2024-05-01T10:00:00Z"})"));
    // A view without a count stands for one visit, as the record itself shows that the post was
    // seen.
    EXPECT_EQ(once.viewCount, 1);
    EXPECT_EQ(once.viewedAt, Timestamp::fromMillis(1714557600000));
    EXPECT_FALSE(once.lastViewedAt);
    EXPECT_EQ(BroadcastView::fromJson(*json::parse(R"({"viewCount": "4"})")).viewCount, 4);
}

}  // namespace
}  // namespace velto
