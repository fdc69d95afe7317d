/*
 * Pins the exact words, marks and measures of chat bubbles by calling plain functions with
 * hand-built lines and numbers, with no widget or engine behind them. Several tests keep changing
 * one line from check to check, so a later expectation rests on the fields set before it, and
 * moving a statement changes the case. Times hang on one fixed instant, except in the test of
 * delayed lines, which starts from the real clock.
 */
#include "chat_ui/src/lines/bubble_geometry.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/content_layout.h"

#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::bubble_words;

namespace {

const Timestamp now = Timestamp::fromMillis(1'780'000'000'000);

// The name serves as the line's id too. The line has no text and is not marked as sent by the
// user.
ChatLine withFile(const QString& kind, const QString& name) {
    ChatLine line;
    line.id = name;
    ChatAttachment file;
    file.kind = kind;
    file.name = name;
    line.attachment = file;
    return line;
}

}  // namespace

// Units are whole and rounded down: 3,599 seconds are 59m, and 100 hours are 4d. Anything under a
// minute, or already past, is "now". Hours run on to 47h, and days start only at 48 hours, so
// there is no "1d".
TEST(BubbleWords, SelfDestructWordsForTimesLeft) {
    const struct {
        qint64 seconds;
        const char* words;
    } cases[] = {
        {30, "now"}, {-100, "now"}, {59, "now"}, {60, "1m"}, {59 * 60 + 59, "59m"}, {90 * 60, "1h"},
        {47 * 3600 + 59 * 60, "47h"}, {48 * 3600, "2d"}, {100 * 3600, "4d"},
    };
    for (const auto& c : cases) EXPECT_EQ(selfDestructLeft(now.plusSeconds(c.seconds), now), c.words) << c.seconds;
}

// A mark is a start and a length. The dot matches only a dot, so "axb" stays unmarked, and case is
// ignored. In "banana" the match at 1 covers 1 to 3, so the one starting at 3 would overlap and is
// dropped. A term that is only a space marks nothing, though the text has spaces at 3 and 9.
TEST(BubbleWords, SearchMarksLiteralTextWithoutOverlaps) {
    EXPECT_EQ(markedRanges("a.b and axb", {"a.b"}), (std::vector<Mark>{{0, 3}}));
    EXPECT_EQ(markedRanges("banana", {"ANA"}), (std::vector<Mark>{{1, 3}}));
    EXPECT_EQ(markedRanges("one (two) one", {" ", "one"}), (std::vector<Mark>{{0, 3}, {10, 3}}));
    EXPECT_EQ(markedRanges("[x]", {"[x]"}), (std::vector<Mark>{{0, 3}}));
    // The earlier term wins where two start at one place.
    EXPECT_EQ(markedRanges("catalog", {"cat", "catalog"}), (std::vector<Mark>{{0, 3}}));
    EXPECT_TRUE(markedRanges("plain", {}).empty());
}

TEST(BubbleWords, DelayedAndHeldLinesSayWhenTheyGo) {
    // The extra 30 seconds absorb the time the test takes: a little under 330 seconds left still
    // reads as 5 min.
    const Timestamp soon = Clock::nowUtc().plusSeconds(5 * 60 + 30);
    const struct {
        std::optional<QString> held;
        QString detail;
        std::optional<Timestamp> sendAt;
        const char* words;
    } cases[] = {
        {std::nullopt, {}, std::nullopt, "Waiting to send"},
        {std::nullopt, {}, soon, "Delayed · sends in 5 min"},
        {QStringLiteral("unread"), {}, soon, "Waiting · sends when they open the chat"},
        {QStringLiteral("quiet"), {}, std::nullopt, "Waiting · sends when they open the chat"},
        {QStringLiteral("quiet"), {}, soon, "Waiting · sends in 5 min"},
        {QStringLiteral("quiet"), QStringLiteral("after their quiet hours"), soon, "Waiting · after their quiet hours"},
    };
    // A detail outranks the send time, and "unread" ignores the time because the line waits for
    // the reader. "quiet" shows the time when it has one and otherwise falls back to the words for
    // "unread".
    for (const auto& c : cases) {
        ChatLine line;
        line.status = ChatStatus::scheduled;
        line.editExtras().held = c.held;
        line.editExtras().heldDetail = c.detail;
        line.editExtras().sendAt = c.sendAt;
        EXPECT_EQ(delayedNote(line), QString::fromUtf8(c.words)) << c.words;
    }
}

TEST(BubbleWords, TicksFollowDelivery) {
    ChatLine line;
    line.fromMe = true;
    line.serverId = 4;
    EXPECT_EQ(tickCount(line), 1);
    line.deliveredAt = now;
    EXPECT_EQ(tickCount(line), 2);
    line.readAt = now;
    EXPECT_EQ(tickCount(line), 3);
    // The delivered and read times are still set here, so a scheduled line shows no ticks whatever
    // its times say.
    line.status = ChatStatus::scheduled;
    EXPECT_EQ(tickCount(line), 0);
    line.status = ChatStatus::sent;
    // Ticks belong to own lines only; a received one has none even with both times set.
    line.fromMe = false;
    EXPECT_EQ(tickCount(line), 0);
}

// An entry is a person, an emoji and how often they gave it. The three entries make the badge say
// 3, while their sum is 1 + 2 + 1 = 4, flagged as including person 2's own. A single entry shows
// no number, even when given 5 times, and with four different emoji the badge shows the first
// three before the count.
TEST(BubbleWords, ReactionsSumPerEmojiAndTheBadgeCountsEntries) {
    const QList<ChatReaction> three{{1, "👍", 1}, {2, "👍", 2}, {3, "👍", 1}};
    EXPECT_EQ(reactionBadge(three), "👍 3");
    EXPECT_EQ(reactionBadge({{1, "❤", 5}}), "❤");
    EXPECT_EQ(reactionBadge({{1, "a", 1}, {1, "b", 1}, {2, "c", 1}, {3, "d", 1}}), "abc 4");
    EXPECT_EQ(reactionSums(three, 2), (std::vector<ReactionSum>{{"👍", 4, true}}));
}

// Captions are trimmed and joined by line breaks; blank ones and the locked placeholder are left
// out, so two of the four remain.
TEST(BubbleWords, AlbumAndMediaWords) {
    ChatLine a, b, c, d;
    a.text = " first ";
    b.text = "   ";
    c.text = lockedText;
    d.text = "last";
    EXPECT_EQ(albumWords({&a, &b, &c, &d}), "first\nlast");
    ChatAudio voice;
    EXPECT_EQ(voiceLabel(voice), "Voice note");
    // A length of zero counts as unknown, like one that was never set, so no "0:00" appears.
    voice.seconds = 0;
    EXPECT_EQ(voiceLabel(voice), "Voice note");
    voice.seconds = 125;
    voice.title = "Directions";
    EXPECT_EQ(voiceLabel(voice), "Directions · 2:05");
    // Minutes never carry over into hours: 4500 / 60 = 75.
    EXPECT_EQ(minutesAndSeconds(4500), "75:00");
    EXPECT_EQ(notSent({}), "Not sent · tap to try again");
    EXPECT_EQ(notSent("Waiting to send"), "Not sent · Waiting to send · tap to try again");
}

TEST(BubbleWords, InvitationAndDeleteRequestWords) {
    EXPECT_EQ(inviteText("", "", 1), "Someone invited you to \"a group\" (1 person).");
    EXPECT_EQ(inviteText("Ana", "Hikers", 0), "Ana invited you to \"Hikers\".");
    EXPECT_EQ(inviteText("Ana", "Hikers", 7), "Ana invited you to \"Hikers\" (7 people).");
    ChatLine invite;
    invite.editExtras().groupInvite = 3;
    const struct {
        const char* status;
        std::optional<QString> answer;
    } statuses[] = {{"member", "accepted"}, {"declined", "declined"}, {"removed", "withdrawn"}, {"left", std::nullopt}};
    for (const auto& s : statuses) EXPECT_EQ(inviteAnswerOf(invite, s.status), s.answer) << s.status;
    // An answer stored on the line wins over the status, so "member" no longer reads as accepted.
    invite.editExtras().groupInviteAnswer = "declined";
    EXPECT_EQ(inviteAnswerOf(invite, "member"), "declined");
    EXPECT_EQ(inviteAnswerText(std::nullopt), "You see nothing of the group until you accept.");
    EXPECT_EQ(deleteAnswerText("kept"), "You kept your copy.");
    EXPECT_EQ(keysFoundText(1), "Key found: 1 message opened.");
    EXPECT_EQ(keysFoundText(3), "Key found: 3 messages opened.");
    EXPECT_EQ(keysFoundText(0), "No key for this message on any of your devices. It stays as it is.");
}

TEST(BubbleWords, CallLines) {
    ChatLine notice;
    notice.id = "call-7";
    notice.notice = true;
    notice.text = "Missed video call";
    EXPECT_TRUE(isCallLine(notice));
    EXPECT_TRUE(callLook(notice).missed);
    EXPECT_EQ(callLook(notice).icon, "call_missed");
    // An ordinary id and no notice flag: the call data alone makes this a call line. Its icon
    // follows the direction, so a declined outgoing call still shows as made.
    ChatLine mine;
    mine.id = "s1";
    mine.fromMe = true;
    ChatCall call;
    call.outcome = "declined";
    call.out = true;
    mine.call = call;
    EXPECT_TRUE(isCallLine(mine));
    EXPECT_EQ(callLook(mine).icon, "call_made");
    // Being a notice is not enough to be a call line.
    ChatLine other;
    other.id = "n2";
    other.notice = true;
    EXPECT_FALSE(isCallLine(other));
}

// The reader is member 7 throughout. A private line names the other side: the sender when it is
// addressed to the reader, the addressee when the reader wrote it. With the reader as both writer
// and addressee, the admins are named instead.
TEST(BubbleWords, GroupAudience) {
    const auto name = [](qint64 id) { return QStringLiteral("M%1").arg(id); };
    ChatLine line;
    line.fromUserId = 8;
    line.editExtras().audience = "private";
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "Private");
    line.editExtras().audienceWith = 7;
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "Private · you and M8");
    line.fromMe = true;
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "Private · you and the admins");
    line.editExtras().audienceWith = 9;
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "Private · you and M9");
    line.fromMe = false;
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "Private · M9 and the admins");
    // The addressee is still 9 here, but only a private line uses it.
    line.editExtras().audience = "staff";
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "Admins only");
    line.editExtras().audience = "";
    EXPECT_EQ(groupAudienceLabel(line, 7, name), "");
}

// A bubble takes at most 78% of the window, and one with a picture also stops at 304. At 300 wide
// the share, 234, is the smaller limit for both.
TEST(BubbleGeometry, WidthRulesAndPictureShapes) {
    ChatLine words;
    const ChatLine photo = withFile("image", "p.jpg");
    EXPECT_DOUBLE_EQ(bubbleMaxWidth(words, 1000), 780);
    EXPECT_DOUBLE_EQ(bubbleMaxWidth(photo, 1000), 304);
    EXPECT_DOUBLE_EQ(bubbleMaxWidth(words, 300), 234);
    EXPECT_DOUBLE_EQ(bubbleMaxWidth(photo, 300), 234);

    PictureShapes shapes;
    shapes.learn("wide", QSizeF(5000, 1000));
    shapes.learn("tall", QSizeF(1000, 5000));
    shapes.learn("line", QSizeF(1, 10000));
    // The first shape learned for a picture stays: this square would give 1.0, yet "wide" keeps
    // 4.0, its 5000 / 1000 = 5 cut to the upper limit. "tall", at 0.2, is raised to 0.3. A size
    // with no width teaches nothing.
    shapes.learn("wide", QSizeF(10, 10));
    shapes.learn("empty", QSizeF(0, 10));
    EXPECT_DOUBLE_EQ(shapes.shapeOf("wide"), 4.0);
    EXPECT_DOUBLE_EQ(shapes.shapeOf("tall"), 0.3);
    EXPECT_DOUBLE_EQ(shapes.shapeOf("line"), 0.3);
    EXPECT_DOUBLE_EQ(shapes.shapeOf("empty"), PictureShapes::defaultRatio);
    EXPECT_EQ(pictureBox(4.0), QSizeF(280, 70));
    // Height is the limit here: full width would need 280 / 0.3, about 933, so the box stops at
    // 360 high and becomes 360 × 0.3 = 108 wide.
    EXPECT_EQ(pictureBox(0.3), QSizeF(108, 360));
}

TEST(BubbleGeometry, MediaGridCells) {
    EXPECT_EQ(mediaGrid(1).cells, std::vector<QRectF>({QRectF(0, 0, 280, 280)}));
    // Two cells of 138 leave a gap of 4 in the 280 square.
    EXPECT_EQ(mediaGrid(3).cells.front(), QRectF(0, 0, 280, 138));
    EXPECT_EQ(mediaGrid(4).extra, 0);
    EXPECT_EQ(mediaGrid(4).size, QSizeF(280, 280));
    EXPECT_EQ(mediaGrid(5).cells.size(), 4u);
    EXPECT_EQ(mediaGrid(5).extra, 1);
    // The "+" label also counts the file it covers, hence one more than the files without a cell:
    // 7 files, 4 cells, 3 extra, "+4".
    EXPECT_EQ(mediaGrid(7).extra + 1, 4);
}

// One file is no album. The note has the same kind as the clip, so its name alone keeps it out of
// a grid.
TEST(BubbleGeometry, GridAlbums) {
    const ChatLine a = withFile("image", "a.jpg");
    const ChatLine b = withFile("video", "b.mp4");
    const ChatLine note = withFile("video", "video-message-1-3s.mp4");
    EXPECT_FALSE(isGridAlbum({&a}));
    EXPECT_TRUE(isGridAlbum({&a, &b}));
    EXPECT_FALSE(isGridAlbum({&a, &note}));
}
