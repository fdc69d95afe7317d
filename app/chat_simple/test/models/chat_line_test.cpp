/*
 * Pins the stored JSON form of a chat line and the values it carries, from status and receipt
 * times to reactions, quotes, locked media, live locations and the length bound on received text.
 * Most tests build a value from a JSON literal or an initializer and compare fields or the exact
 * bytes written back. Two tests change process-wide state and need their steps in order: one
 * installs an opener in SealedBodies::hooks, the other sets the time zone before asking for
 * local-time texts.
 */
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/models/locked_media.h"
#include "chat_simple/src/models/received_bounds.h"
#include "chat_simple/src/models/sealed_bodies.h"
#include "toolkit_core/src/hooks.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

Json parsed(const char* text) { return *json::parse(QByteArray(text)); }

Timestamp utc(int y, int mo, int d, int h, int mi) {
    return Timestamp::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

}  // namespace

TEST(ChatLine, FullLineRoundTripsInKeyOrder) {
    // The literal has to be in the writer's own form, since it is compared byte for byte: three
    // fraction digits in a date, 4.0 and not 4, no times on a reaction that counts once. The empty
    // held must survive as a value apart from a missing one.
    const char* stored = R"({"id":"s12","text":"Hi","at":"2024-05-01T10:00:00.123456Z","fromMe":true,)"
        R"("status":"scheduled","serverId":-4,)"
        R"("audio":{"mime":"audio/m4a","bytes":10,"seconds":3,"path":"/a.m4a","title":"T","durationMs":3100,"fileKey":"k1"},)"
        R"("attachment":{"kind":"image","name":"p.jpg","mime":"image/jpeg","bytes":5,"path":"/p.jpg","direct":true,"durationMs":7,"fileKey":"k2"},)"
        R"("location":{"withheld":true,"latitude":52.5,"longitude":4.0,"accuracy":12,"updatedAt":"2024-05-01T10:00:00.000Z",)"
        R"("liveUntil":"2024-05-01T11:00:00.000Z","live":true,"liveMinutes":-1,"speed":1.5,"avgSpeed":0.5},)"
        R"("ping":true,"toDevice":"d7",)"
        R"("replyTo":{"fromMe":false,"text":"q","serverId":3,"lineId":"r3","kind":"image","name":"x.png"},)"
        R"("sendAt":"2024-05-02T10:00:00.000Z","scheduledId":9,"pinned":true,"readAt":"2024-05-01T10:01:00.000Z",)"
        R"("deliveredAt":"2024-05-01T10:00:30.000Z","held":"","heldDetail":"Waiting to send","threads":["a","b"],)"
        R"("hidden":true,"revealedAt":"2024-05-01T10:02:00.000Z","theirReactionAt":"2024-05-01T10:03:00.000Z",)"
        R"("reactions":[{"userId":2,"emoji":"👍"},{"userId":3,"emoji":"❤","times":4}],"addTo":77,)"
        R"("expiresAt":"2024-05-03T10:00:00.000Z","friendRequestId":5,"friendRequestAnswer":"yes","deleteRequestId":6,)"
        R"("deleteRequestAnswer":"kept","transcript":"words","fromUserId":8,"fromName":"Ann","notice":true,)"
        R"("groupInvite":11,"groupInviteAnswer":"accepted","system":{"kind":"login","deviceId":2},"clientId":"c1",)"
        R"("call":{"id":"k","outcome":"missed","out":true,"video":true,"s":30,"up":true,"reason":"voicemail","people":["a"]},)"
        R"("audience":"pair","audienceWith":4,"welcome":true})";
    const auto line = ChatLine::fromJson(parsed(stored));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->at.microsOfMilli(), 456);
    EXPECT_EQ(json::dump(line->toJson()), QByteArray(stored));
    EXPECT_EQ(ChatLine::fromJson(line->toJson()), line);
}

TEST(ChatLine, MinimalLineKeepsDefaultsAndWritesFourKeys) {
    const auto line = ChatLine::fromJson(parsed(R"({"id":"l1-1","text":"","at":"2024-05-01T10:00:00Z"})"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->status, ChatStatus::sent);
    EXPECT_FALSE(line->extras().held);
    EXPECT_TRUE(line->extras().system.empty());
    EXPECT_EQ(json::dump(line->toJson()),
              QByteArray(R"({"id":"l1-1","text":"","at":"2024-05-01T10:00:00.000Z","fromMe":false})"));
}

// In these cases only an unusable id, text or date costs the whole line. Other bad values fall
// back to a default or are dropped, so a damaged detail does not lose the message.
TEST(ChatLine, LenientReaders) {
    struct Case {
        const char* json;
        bool reads;
        std::function<void(const ChatLine&)> check;
    };
    // Of the three lines stored as sending, only the one with a clientId and an attachment that is
    // not direct stays so; the other two read as failed. The unknown status lost falls back to the
    // default, which the writer leaves out.
    const Case cases[] = {
        {R"({"id":"a","text":"x"})", false, {}},
        {R"({"id":"a","text":"x","at":"soon"})", false, {}},
        {R"({"id":"","text":"x","at":"2024-05-01"})", false, {}},
        {R"({"id":"a","text":5,"at":"2024-05-01"})", false, {}},
        {R"({"id":"a","text":"x","at":"2024-05-01","status":"sending"})", true,
         [](const ChatLine& l) { EXPECT_EQ(l.status, ChatStatus::failed); }},
        {R"({"id":"a","text":"x","at":"2024-05-01","status":"sending","clientId":"c",)"
         R"("attachment":{"kind":"file","name":"n","direct":true}})", true,
         [](const ChatLine& l) { EXPECT_EQ(l.status, ChatStatus::failed); }},
        {R"({"id":"a","text":"x","at":"2024-05-01","status":"sending","clientId":"c",)"
         R"("attachment":{"kind":"file","name":"n"}})", true,
         [](const ChatLine& l) { EXPECT_EQ(l.status, ChatStatus::sending); }},
        {R"({"id":"a","text":"x","at":"2024-05-01","status":"lost"})", true,
         [](const ChatLine& l) { EXPECT_FALSE(l.toJson().contains("status")); }},
        {R"({"id":"a","text":"x","at":"2024-05-01","serverId":2.0,"scheduledId":-3,"pinned":"yes"})", true,
         [](const ChatLine& l) {
             // 2.0 is a float in JSON and is not taken as an id, and -3 is refused for
             // scheduledId, though the full line above keeps a serverId of -4.
             EXPECT_EQ(l.serverId, 0);
             EXPECT_FALSE(l.toJson().contains("scheduledId"));
             EXPECT_FALSE(l.pinned);
         }},
        {R"({"id":"a","text":"x","at":"2024-05-01","attachment":{"kind":"file","name":"n","bytes":2.5,"durationMs":1500.7}})",
         true,
         [](const ChatLine& l) {
             // The two numbers follow different rules: a fractional byte count is refused and
             // reads as 0, while a fractional duration loses its fraction, 1500.7 to 1500.
             EXPECT_EQ(l.attachment->bytes, 0);
             EXPECT_EQ(l.attachment->durationMs, 1500);
         }},
        {R"({"id":"a","text":"x","at":"2024-05-01","audio":{"mime":""},"location":{"latitude":"1"},"call":{"id":1}})",
         true,
         [](const ChatLine& l) {
             // Each part lacks something it cannot do without (a filled mime, a numeric latitude,
             // a text id), so the part goes and the line stays.
             EXPECT_FALSE(l.audio);
             EXPECT_FALSE(l.location);
             EXPECT_FALSE(l.call);
         }},
        {R"({"id":"a","text":"x","at":"2024-05-01","threads":["t","t",3,"u"],"system":[1],)"
         R"("reactions":[{"userId":1,"emoji":"a","times":0},{"userId":2,"emoji":"b","times":"3"},)"
         R"({"userId":3,"emoji":"c","times":5000000},{"userId":4,"emoji":""},{"userId":"5","emoji":"d"}]})",
         true,
         [](const ChatLine& l) {
             EXPECT_EQ(l.threads, QStringList({"t", "u"}));
             EXPECT_TRUE(l.extras().system.empty());
             // Of five entries, the one with an empty emoji and the one with a userId given as
             // text drop out.
             ASSERT_EQ(l.reactions.size(), 3);
             // Counts are held to 1 through 999999, so 0 rises to 1 and 5000000 comes down; a
             // count given as text reads as 1.
             EXPECT_EQ(l.reactions[0].times, 1);
             EXPECT_EQ(l.reactions[1].times, 1);
             EXPECT_EQ(l.reactions[2].times, 999999);
         }},
    };
    for (const auto& c : cases) {
        const auto line = ChatLine::fromJson(parsed(c.json));
        ASSERT_EQ(line.has_value(), c.reads) << c.json;
        if (line && c.check) c.check(*line);
    }
}

TEST(ChatLine, DatesWriteMillisecondsAndMicrosecondsOnlyWhenSet) {
    EXPECT_EQ(chatjson::isoUtc(utc(2024, 5, 1, 10, 0)), "2024-05-01T10:00:00.000Z");
    EXPECT_EQ(chatjson::isoUtc(utc(2024, 5, 1, 10, 0).plusMicros(7)), "2024-05-01T10:00:00.000007Z");
    EXPECT_EQ(chatjson::isoUtc(utc(2024, 5, 1, 10, 0).plusMillis(250)), "2024-05-01T10:00:00.250Z");
    // One microsecond before the epoch rounds down to millisecond -1 plus 999 µs, which keeps the
    // fraction positive.
    EXPECT_EQ(chatjson::isoUtc(Timestamp::fromMicros(-1)), "1969-12-31T23:59:59.999999Z");
}

TEST(ChatLine, CopyWithReplacesOnlyGivenValues) {
    ChatLine line{.id = "l1", .text = "a", .at = utc(2024, 1, 1, 0, 0), .fromMe = true};
    // clientId and heldDetail both live in the extras, so setting one through copyWith must not
    // replace the extras as a whole.
    line.editExtras().clientId = "c";
    const ChatLine copy = line.copyWith({.heldDetail = "Cancelled", .status = ChatStatus::failed});
    EXPECT_EQ(copy.status, ChatStatus::failed);
    EXPECT_EQ(copy.extras().heldDetail, "Cancelled");
    EXPECT_EQ(copy.extras().clientId, "c");
    EXPECT_EQ(copy.text, "a");
}

// Receipt times are kept without a flag of their own: the epoch and times before it are times
// like any other, and only a time never set reads as none.
TEST(ChatLine, ReceiptTimesTellNoneFromAnyTime) {
    ChatLine line{.id = "l1", .text = "a", .at = utc(2024, 1, 1, 0, 0), .fromMe = true};
    EXPECT_FALSE(line.readAt);
    EXPECT_EQ(line.readAt, std::optional<Timestamp>());
    EXPECT_FALSE(std::optional<Timestamp>(line.deliveredAt));
    EXPECT_FALSE(line.toJson().contains("readAt"));
    // 0 and -1 are the values a marker for none would most easily collide with; the last time also
    // carries microseconds through the JSON round trip.
    for (const Timestamp at : {Timestamp::fromMicros(0), Timestamp::fromMicros(-1), Timestamp::fromMillis(-86400000),
                               utc(2024, 5, 1, 10, 0).plusMicros(7)}) {
        line.readAt = at;
        line.deliveredAt = std::optional<Timestamp>(at);
        ASSERT_TRUE(line.readAt && line.deliveredAt);
        EXPECT_EQ(*line.readAt, at);
        EXPECT_EQ(line.deliveredAt->micros(), at.micros());
        EXPECT_EQ(std::optional<Timestamp>(line.readAt), at);
        EXPECT_NE(line.readAt, std::optional<Timestamp>());
        EXPECT_EQ(ChatLine::fromJson(line.toJson()), line) << at.micros();
    }
    line.readAt.reset();
    line.deliveredAt = std::nullopt;
    EXPECT_EQ(line, line.copyWith({.readAt = std::nullopt}));
    EXPECT_EQ(line.copyWith({.readAt = Timestamp::fromMicros(0)}).readAt, Timestamp::fromMicros(0));
}

TEST(ChatLine, Previews) {
    const Timestamp at = utc(2024, 1, 1, 0, 0);
    struct Case {
        ChatLine line;
        QString preview;
    };
    // The scheduled mark comes first, then the icon with a name or title, then any text after a
    // dot; audio without a title is called Voice note. A hidden line keeps its text from the
    // receiver only, so the same secret shows when fromMe is set.
    const Case cases[] = {
        {{.id = "a", .text = "look", .at = at, .attachment = ChatAttachment{.kind = "image", .name = "p.jpg"}},
         QStringLiteral(u"📎 p.jpg · look")},
        {{.id = "a", .text = "", .at = at, .location = ChatLocation{.liveMinutes = 15}}, QStringLiteral(u"📍 Live location")},
        {{.id = "a", .text = "here", .at = at, .location = ChatLocation{}}, QStringLiteral(u"📍 Location · here")},
        {{.id = "a", .text = "", .at = at, .status = ChatStatus::scheduled, .audio = ChatAudio{.mime = "a", .title = "Hi"}},
         QStringLiteral(u"🕓 🎤 Hi")},
        {{.id = "a", .text = "", .at = at, .audio = ChatAudio{.mime = "a"}}, QStringLiteral(u"🎤 Voice note")},
        {{.id = "a", .text = "", .at = at, .ping = true}, "ping"},
        {{.id = "a", .text = "secret", .at = at, .hidden = true}, QStringLiteral(u"🔒 Guarantee read message")},
        {{.id = "a", .text = "secret", .at = at, .fromMe = true, .hidden = true}, "secret"},
        {[&] {
             ChatLine invite{.id = "a", .text = "", .at = at};
             invite.editExtras().groupInvite = 3;
             return invite;
         }(),
         QStringLiteral(u"👥 Invitation to a group")},
        {{.id = "a", .text = "Missed call", .at = at, .call = ChatCall{.id = "c", .outcome = "missed"}}, QStringLiteral(u"📞 Missed call")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line.preview(), c.preview) << c.preview.toStdString();
}

TEST(ChatReaction, SplitAndSealedLists) {
    // hooks is shared by the whole process and gets a pointer to a local object below; restoring
    // it on leaving the test keeps later tests from calling into a dead opener.
    ScopedRestore sealedBodiesHooks(SealedBodies::hooks);
    EXPECT_EQ(ChatReaction::split(QStringLiteral(u"😀 × 3")), std::make_pair(QStringLiteral(u"😀"), qint64(3)));
    // The spaces around the sign are optional and a count of 0 becomes 1. Seven digits are too
    // many for a count, so the whole text stays the emoji, counted once.
    EXPECT_EQ(ChatReaction::split(QStringLiteral(u"😀×0")).second, 1);
    EXPECT_EQ(ChatReaction::split(QStringLiteral(u"😀 × 1234567")), std::make_pair(QStringLiteral(u"😀 × 1234567"), qint64(1)));

    const Json sealed = parsed(R"({"userId":7,"emoji":"BWE2E1 abc"})");
    EXPECT_TRUE(ChatReaction::allIn(sealed).isEmpty());  // nothing can open it yet
    // Opens only what member 7 sealed.
    struct Opener final : SealedBodies::Opener {
        // One sealed text opens to a list: the empty string and the number 5 are skipped, and both
        // emoji left are credited to member 7.
        QString open(const QString&, std::optional<qint64> from) const override {
            return from == 7 ? QStringLiteral(u"[\"👍 × 2\",\"\",5,\"❤\"]") : QStringLiteral("locked");
        }
        bool isUnreadable(const QString& text) const override { return text == QLatin1String("locked"); }
    } opener;
    SealedBodies::hooks.opener = &opener;
    const auto reactions = ChatReaction::allIn(sealed);
    ASSERT_EQ(reactions.size(), 2);
    EXPECT_EQ(reactions[0], (ChatReaction{7, QStringLiteral(u"👍"), 2}));
    EXPECT_EQ(reactions[1], (ChatReaction{7, QStringLiteral(u"❤"), 1}));
    EXPECT_TRUE(ChatReaction::allIn(parsed(R"({"userId":8,"emoji":"BWE2E1 abc"})")).isEmpty());
    // Passed through open, x from member 8 would come back as locked and be dropped like the entry
    // above; that it counts shows a plain emoji is not sent there.
    EXPECT_EQ(ChatReaction::allIn(parsed(R"({"userId":8,"emoji":"x"})")).size(), 1);
}

TEST(ChatReply, QuotesOfLinesAndOfCutLockedMedia) {
    const ChatLine line{.id = "s1", .text = QString(201, QLatin1Char('x')), .at = {}, .serverId = 1,
                        .attachment = ChatAttachment{.kind = "video", .name = "v.mp4"}};
    const ChatReply reply = ChatReply::of(line);
    EXPECT_EQ(reply.text.size(), 200);
    EXPECT_EQ(reply.kind, "video");
    EXPECT_EQ(reply.lineId, "s1");

    // The body breaks off inside t, so it does not parse as JSON. The text is what is left of t,
    // its escape still in place, and the name Recording comes from the file name, as the body's
    // own name is cut away.
    const QString cut = LockedMedia::prefix + QStringLiteral(R"({"t":"Look at \"th)");
    const auto quote = ChatReply::fromQuote({.id = 9, .body = cut, .name = "locked-recording.bin"}, false, "");
    EXPECT_EQ(quote.text, R"(Look at \"th)");
    EXPECT_EQ(quote.kind, "file");
    EXPECT_EQ(quote.name, "Recording");
    EXPECT_EQ(quote.serverId, 9);
    const QString whole = LockedMedia{.text = "a\"b", .fileKey = "k", .kind = "image", .name = "p.jpg", .mime = "m"}.encode();
    const auto full = ChatReply::fromQuote({.id = 9, .body = whole, .name = "locked.bin"}, true, "s9");
    EXPECT_EQ(full.text, "a\"b");
    EXPECT_EQ(full.kind, "image");
    EXPECT_EQ(full.name, "p.jpg");
}

TEST(LockedMedia, EncodesAndParses) {
    const LockedMedia media{.text = "hi", .fileKey = "k", .kind = "audio", .name = "n", .mime = "m", .ms = 1200};
    EXPECT_EQ(media.encode(), LockedMedia::prefix + R"({"t":"hi","k":"k","kind":"audio","name":"n","mime":"m","ms":1200})");
    EXPECT_EQ(LockedMedia::parse(media.encode()), media);
    // t may be missing and ms loses its fraction, but in the list below a t or ms of the wrong
    // type refuses the whole body.
    EXPECT_EQ(LockedMedia::parse(LockedMedia::prefix + R"({"k":"k","kind":"a","name":"n","mime":"m","ms":2.9})")->ms, 2);
    for (const char* bad : {R"({"k":1,"kind":"a","name":"n","mime":"m"})", R"({"k":"k","kind":"a","name":"n","mime":"m","t":3})",
                            R"({"k":"k","kind":"a","name":"n","mime":"m","ms":"1"})", R"([1])", R"({"k":)"}) {
        EXPECT_FALSE(LockedMedia::parse(LockedMedia::prefix + bad)) << bad;
    }
    EXPECT_FALSE(LockedMedia::parse(R"({"k":"k","kind":"a","name":"n","mime":"m"})"));
}

TEST(ChatLocation, ServerMergesAndLiveTexts) {
    const ChatLocation own{.latitude = 1, .longitude = 2, .accuracy = 5, .updatedAt = utc(2024, 1, 1, 9, 0),
                           .speed = 3.0, .avgSpeed = 2.0};
    // The server holds back the coordinates, so the merge keeps the own position and accuracy
    // under the server's newer time. The own speed goes: it was measured at 9:00, and the merged
    // time is 10:00.
    const MessageLocation withheld{.updatedAt = utc(2024, 1, 1, 10, 0), .liveUntil = utc(2024, 1, 1, 11, 0),
                                   .live = true, .withheld = true};
    const ChatLocation merged = own.withServer(withheld);
    EXPECT_EQ(merged.latitude, 1);
    EXPECT_EQ(merged.accuracy, 5);
    EXPECT_EQ(merged.updatedAt, utc(2024, 1, 1, 10, 0));
    EXPECT_FALSE(merged.withheld);
    EXPECT_FALSE(merged.speed);
    EXPECT_TRUE(ChatLocation::fromServer(withheld).withheld);

    const Timestamp now = utc(2024, 1, 1, 10, 30);
    EXPECT_FALSE(ChatLocation{}.liveText(now));
    const ChatLocation live{.liveUntil = utc(2024, 1, 1, 11, 0), .live = true, .liveMinutes = -1};
    EXPECT_EQ(live.liveText(now), "Live until stopped");
    // The end is exclusive: at 11:00 itself sharing is over, even with liveMinutes at -1, which
    // otherwise reads as until stopped.
    EXPECT_EQ(live.liveText(utc(2024, 1, 1, 11, 0)), "Sharing ended");
    // ended takes the earlier of the two times, so a late call at 12:00 leaves 11:00 and a call at
    // 10:30 brings it forward.
    const ChatLocation ended = live.ended(utc(2024, 1, 1, 12, 0));
    EXPECT_EQ(ended.liveUntil, utc(2024, 1, 1, 11, 0));
    EXPECT_FALSE(ended.live);
    EXPECT_EQ(live.ended(now).liveUntil, now);
}

TEST(ChatLocation, LiveUntilTextsInLocalTime) {
    // The texts show local time; tzset makes the C library read the changed variable before any of
    // them is built.
    qputenv("TZ", "UTC");
    tzset();
    const Timestamp now = utc(2024, 1, 1, 10, 0);
    const ChatLocation today{.liveUntil = utc(2024, 1, 1, 15, 15), .live = true, .liveMinutes = 60};
    EXPECT_EQ(today.liveText(now), "Live until 3:15 pm");
    const ChatLocation later{.liveUntil = utc(2024, 1, 3, 9, 5), .live = true, .liveMinutes = 60};
    EXPECT_EQ(later.liveText(now), "Live until Jan 3, 9:05 am");
    qunsetenv("TZ");
    tzset();
}

// A received text cut to its bound: never inside a character when a boundary lies within the
// bound, by code points when one character is longer than the bound, never emptied.
TEST(ReceivedBounds, CutsAtTheCharacterTheBoundWouldSplit) {
    // Two code points that show as one character. The bound counts code points: ab plus this fills
    // 4 exactly and is kept whole, though it is 6 UTF-16 units, while ab, a space and this make 5,
    // so the cut falls back before the emoji and drops the space too.
    const QString thumbsUpWithTone = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    // Joined to the e, these marks make one character of 101 code points. No boundary lies within
    // 64, so e and 63 marks remain.
    const QString acutes = QString(100, QChar(0x0301));
    const struct {
        QString text;
        qsizetype max;
        QString cut;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"ab  cd", 4, "ab"},
        {"ab " + thumbsUpWithTone, 4, "ab"},
        {"ab" + thumbsUpWithTone + "c", 4, "ab" + thumbsUpWithTone},
        {"e" + acutes, 64, "e" + acutes.left(63)},
    };
    for (const auto& each : cases) EXPECT_EQ(received_bounds::bounded(each.text, each.max), each.cut) << each.text.toStdString();
}
