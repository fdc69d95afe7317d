/*
 * Checks how chatAlbums groups a conversation's lines into albums, either as runs of media sent
 * close together or as lines added later to an earlier one. Each test builds lines in time order
 * with photo and reads the result two ways: the albums map, keyed by the id of an album's first
 * line, and shownIn, which leads from a line's id to that key, or gives the id back for a line in
 * no album.
 */
#include "chat_simple/src/models/chat_albums.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

ChatLine photo(const QString& id, int seconds, const QString& name = "p.jpg", const QString& kind = "image") {
    return ChatLine{.id = id, .text = "", .at = Timestamp::fromMillis(1000000).plusSeconds(seconds),
                    .attachment = ChatAttachment{.kind = kind, .name = name}};
}

QStringList idsIn(const std::vector<ChatLine>& lines) {
    QStringList ids;
    for (const auto& line : lines) ids << line.id;
    return ids;
}

}  // namespace

TEST(ChatAlbums, RunsOfCloseMedia) {
    ChatLine captioned = photo("b", 30);
    captioned.text = "look";
    // c comes only 10 s after b and would join too if the caption did not close the run.
    const auto albums = chatAlbums(std::vector<ChatLine>{photo("a", 0), captioned, photo("c", 40), photo("d", 100)});
    EXPECT_EQ(idsIn(albums.albums.value("a")), QStringList({"a", "b"}));
    EXPECT_EQ(albums.shownIn("b"), "a");
    EXPECT_TRUE(albums.of(captioned).empty());
    EXPECT_EQ(albums.shownIn("c"), "c");  // the caption ended the run, d is 60 s after c
    EXPECT_EQ(idsIn(albums.albums.value("c")), QStringList({"c", "d"}));

    // 60 s still joins above and 61 s does not; a lone line makes no album.
    EXPECT_TRUE(chatAlbums(std::vector<ChatLine>{photo("a", 0), photo("b", 61)}).albums.isEmpty());
    EXPECT_EQ(chatAlbums(std::vector<ChatLine>{photo("a", 0), photo("v", 20, "v.mp4", "video")}).albums.size(), 1);
    ChatLine leading = photo("a", 0);
    leading.text = "first";
    EXPECT_TRUE(chatAlbums(std::vector<ChatLine>{leading, photo("b", 5)}).albums.isEmpty());
}

TEST(ChatAlbums, SpecialLinesNeverJoinAndCloseTheRun) {
    // Kind and timing are ordinary here; the file name alone sets these four apart.
    std::vector<ChatLine> breakers = {photo("x", 10, "video-message-1.mp4", "video"), photo("x", 10, "call-recording-1.mp4", "video"),
                                      photo("x", 10, "selfie-send-1.jpg"), photo("x", 10, "reaction-picture-1.jpg")};
    ChatLine direct = photo("x", 10);
    direct.attachment = ChatAttachment{.kind = "image", .name = "p.jpg", .direct = true};
    ChatLine reply = photo("x", 10);
    reply.replyTo = ChatReply{.text = "q"};
    ChatLine hidden = photo("x", 10);
    hidden.hidden = true;
    ChatLine scheduled = photo("x", 10);
    scheduled.status = ChatStatus::scheduled;
    ChatLine theirs = photo("x", 10);
    theirs.fromUserId = 9;
    ChatLine friendPhoto = photo("x", 10);
    friendPhoto.fromMe = true;
    breakers.insert(breakers.end(), {direct, reply, hidden, scheduled});
    for (const ChatLine& breaker : breakers) {
        // a and b are 20 s apart, close enough to pair if the line between were skipped, so an
        // empty map shows that it closed the run as well as staying out.
        const auto albums = chatAlbums(std::vector<ChatLine>{photo("a", 0), breaker, photo("b", 20)});
        EXPECT_TRUE(albums.albums.isEmpty()) << breaker.attachment->name.toStdString();
    }
    for (const ChatLine& other : {theirs, friendPhoto}) {
        EXPECT_TRUE(chatAlbums(std::vector<ChatLine>{photo("a", 0), other}).albums.isEmpty());
    }
}

TEST(ChatAlbums, AddedLines) {
    ChatLine base = photo("s1", 0);
    base.serverId = 1;
    std::vector<ChatLine> lines = {base};
    for (int i = 2; i <= 4; ++i) {
        // Gaps of 1000 s and more rule out a run, so addTo alone can join these lines to s1.
        ChatLine added = photo(QStringLiteral("s%1").arg(i), 1000 * i);
        added.serverId = i;
        added.editExtras().addTo = 1;
        lines.push_back(added);
    }
    ChatLine missingBase = photo("s9", 5000);
    missingBase.editExtras().addTo = 42;
    // 2 is the server id of s2, itself an added line, so s10 finds no base there.
    ChatLine onAdded = photo("s10", 5001);
    onAdded.editExtras().addTo = 2;
    lines.push_back(missingBase);
    lines.push_back(onAdded);
    // One second after s10, yet no run forms.
    lines.push_back(photo("s11", 5002));
    const auto albums = chatAlbums(lines);
    EXPECT_EQ(idsIn(albums.albums.value("s1")), QStringList({"s1", "s2", "s3", "s4"}));
    EXPECT_EQ(albums.shownIn("s9"), "s9");
    EXPECT_EQ(albums.shownIn("s10"), "s10");
    EXPECT_EQ(albums.shownIn("s11"), "s11");
    EXPECT_EQ(albums.albums.size(), 1);
}
