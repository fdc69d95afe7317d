// Reading the server's message record and its parts.
#include "chat_simple/src/models/locked_media.h"
#include "chat_simple/src/server/message_parts_json.h"
#include "chat_simple/src/server/server_message.h"
#include "chat_simple/src/server/velto_emoji.h"
#include "chat_simple/test/server/server_test_support.h"

namespace velto::test {
namespace {

// The keys are static, so one instance serves every call and keeps its default state: any text
// beginning "BWE2E1 " opens to what follows its first colon, unless it holds ":[locked]".
std::optional<ServerMessage> read(const Json& value) {
    static FakeMessageKeys keys;
    return ServerMessage::fromJson(value, keys);
}

// Entries of extra overwrite the defaults of the same key, so a test can replace the id or the
// body as well as add fields.
Json message(Json extra = Json::object()) {
    Json value = Json{{"id", 7}, {"body", "hi"}};
    for (const auto& [key, item] : extra.items()) value[key] = item;
    return value;
}

TEST(ServerMessage, NeedsAnIntegerIdAndATextBody) {
    // A textual id is refused rather than converted, even when it holds only digits.
    EXPECT_FALSE(read(Json{{"id", "42"}, {"body", "x"}}));
    EXPECT_FALSE(read(Json{{"id", 42}}));
    EXPECT_FALSE(read(Json::array()));
    const auto plain = read(message());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->notify);
    EXPECT_FALSE(plain->hasReadAt);
    EXPECT_FALSE(plain->receipts);
}

TEST(ServerMessage, ReadsItsFlagsNamesAndReceipts) {
    // A nickname of blanks counts as none, so fromName() falls back to the pin. A null readAt is
    // different from an absent one: both leave readAt empty, but only the null sets hasReadAt.
    const auto m = read(message(Json{{"fromNickname", "   "}, {"fromPin", "AB12"}, {"notify", false},
                                     {"readAt", nullptr}, {"receipts", {{"members", 5}}},
                                     {"thread", {{"id", "t1"}}}, {"reactions", Json::array({Json{{"userId", 3}, {"emoji", "x"}}})}}));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->fromNickname);
    EXPECT_EQ(m->fromName(), "AB12");
    EXPECT_FALSE(m->notify);
    EXPECT_FALSE(m->readAt);
    EXPECT_TRUE(m->hasReadAt);
    ASSERT_TRUE(m->receipts);
    EXPECT_EQ(m->receipts->delivered, 0);
    EXPECT_EQ(m->receipts->members, 5);
    EXPECT_EQ(m->threadId, "t1");
    EXPECT_FALSE(m->threadName);
    EXPECT_EQ(m->reactions.size(), 1);
    EXPECT_EQ(read(message())->fromName(), "");
}

TEST(ServerMessage, OpensTheBodyAndUnpacksASealedFile) {
    LockedMedia media;
    media.text = QStringLiteral("look \u2600");
    media.fileKey = QStringLiteral("key");
    media.kind = QStringLiteral("image");
    media.name = QStringLiteral("beach.jpg");
    media.mime = QStringLiteral("image/jpeg");
    media.ms = 1200;
    // The opened body is itself an encoded LockedMedia. Its text becomes the message body, and its
    // name, kind and mime replace the placeholder values "locked.bin" and "file" that the service
    // sees.
    const auto m = read(Json{{"id", 8}, {"fromUserId", 22}, {"body", ("BWE2E1 u11:" + media.encode()).toStdString()},
                             {"attachment", {{"kind", "file"}, {"name", "locked.bin"}, {"bytes", 1036}}},
                             {"transcript", "BWE2E1 u11:[locked]"}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->body, QStringLiteral("look \u2600\ufe0f"));
    ASSERT_TRUE(m->attachment);
    // The seal takes 36 bytes: 1036 reported gives 1000.
    EXPECT_EQ(m->attachment->bytes, 1000);
    EXPECT_EQ(m->attachment->name, "beach.jpg");
    EXPECT_EQ(m->attachment->kind, "image");
    EXPECT_EQ(m->attachment->mime, "image/jpeg");
    EXPECT_EQ(m->attachment->fileKey, "key");
    EXPECT_EQ(m->attachment->durationMs, 1200);
    // The keys answer "[locked]" for this transcript, and a text that cannot be read is left out
    // instead of being shown.
    EXPECT_FALSE(m->transcript);
}

// The size of a sealed file without its seal; a service that reports less than the seal gives 0.
TEST(ServerMessage, ASealedFileSizeBelowItsSealIsNoFile) {
    const LockedMedia media{.fileKey = "k", .kind = "voice", .name = "n.m4a", .mime = "audio/mp4"};
    // The pairs surround the 36 byte seal: 37 leaves 1, while 36, 35, 0 and -5 all stop at 0, so
    // no negative size comes out.
    for (const auto& [reported, size] : {std::pair<qint64, qint64>{0, 0}, {35, 0}, {36, 0}, {37, 1}, {-5, 0}}) {
        EXPECT_EQ(MessageParts::lockedAs(MessageAttachment{.bytes = reported}, media).bytes, size) << reported;
        EXPECT_EQ(MessageParts::lockedAs(MessageAudio{.bytes = reported}, media).bytes, size) << reported;
    }
}

TEST(ServerMessage, CutsQuotesAndReadsPlaces) {
    // The quote carries no kind, which is read as "text", and its 250 characters are cut to 200.
    const auto quoted = read(message(Json{{"replyTo", {{"id", 3}, {"body", QString(250, 'q').toStdString()}}}}));
    ASSERT_TRUE(quoted && quoted->replyTo);
    EXPECT_EQ(quoted->replyTo->body.size(), 200);
    EXPECT_EQ(quoted->replyTo->kind, "text");

    FakeMessageKeys keys;
    // Without coordinates a place is accepted only for "shareToSee", where it means that the
    // position is withheld; otherwise there is no place at all.
    EXPECT_TRUE(MessageParts::location(Json{{"mutual", "shareToSee"}, {"liveUntil", nullptr}})->withheld);
    EXPECT_FALSE(MessageParts::location(Json{{"liveUntil", nullptr}}));
    // The whole number 2 is accepted as a longitude, and the accuracy of 2.5 is rounded to 3.
    const auto place = MessageParts::location(Json{{"latitude", 1.0}, {"longitude", 2}, {"accuracy", 2.5}, {"watched", false}});
    ASSERT_TRUE(place);
    EXPECT_EQ(place->accuracy, 3);
    EXPECT_FALSE(place->watched);
    EXPECT_EQ(MessageParts::toJson(*place)["accuracy"], 3);
    EXPECT_FALSE(MessageParts::toJson(*MessageParts::location(Json{{"mutual", "shareToSee"}})).contains("latitude"));
}

TEST(VeltoEmoji, AddsThePresentationSelectorOnce) {
    EXPECT_EQ(VeltoEmoji::colour(QStringLiteral("\u2764")), QStringLiteral("\u2764\ufe0f"));
    EXPECT_EQ(VeltoEmoji::colour(QStringLiteral("\u2764\ufe0f")), QStringLiteral("\u2764\ufe0f"));
    EXPECT_EQ(VeltoEmoji::colour(QStringLiteral("plain")), QStringLiteral("plain"));
}

}  // namespace
}  // namespace velto::test
