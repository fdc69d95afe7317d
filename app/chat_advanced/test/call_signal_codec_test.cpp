/*
 * Takes call signals through their whole way as chat texts: encode seals a signal for one member
 * and splits the result into lines of a header, a count such as 1/2 and a piece; feed gathers
 * lines until a payload is whole; open unseals it for the claimed sender. Joining needs no
 * unsealing, so the splitting tests feed plain letters. Partly received payloads are kept inside a
 * codec, so the order of feeds within a test matters. The last test reads and writes the JSON form
 * of a signal without a codec.
 */
#include "call_test_support.h"
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "toolkit_core/src/tasks.h"

#include <gtest/gtest.h>

namespace velto::test {
namespace {

// Sets the single blanks right and checks nothing else, so a test can pass a broken count. Lines
// with wrong blanks are written out in full instead.
QString line(const QString& header, const QString& count, const QString& piece) {
    return CallPiece::prefix + header + QLatin1Char(' ') + count + QLatin1Char(' ') + piece;
}

TEST(CallSignalCodec, SplitsAtThePieceSizeAndJoinsInAnyOrder) {
    struct Case {
        qsizetype length;
        QStringList counts;
        qsizetype lastPiece;
    };
    // The edges of the 3900 character piece: exactly full, one character over, and two full pieces
    // with no empty third.
    const std::vector<Case> cases = {
        {3900, {"1/1"}, 3900},
        {3901, {"1/2", "2/2"}, 1},
        {7800, {"1/2", "2/2"}, 3900},
    };
    for (const Case& c : cases) {
        QString payload;
        // The letters repeat every 26, and 3900 is 150 times 26, so in the 3901 case the second
        // piece is a lone "a". Joined the wrong way round, that payload would begin "aabc" instead
        // of "abc".
        for (qsizetype i = 0; i < c.length; ++i) payload.append(QChar(char16_t(u'a' + i % 26)));
        const QStringList texts = CallSignalCodec::piecesOf(QStringLiteral("0123456789abcdef.offer"), payload);
        ASSERT_EQ(texts.size(), c.counts.size()) << c.length;
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].startsWith(QStringLiteral("BWCALL1 0123456789abcdef.offer ") + c.counts[i] + u' ')) << texts[i].toStdString();
        EXPECT_EQ(CallPiece::read(texts.last())->piece.size(), c.lastPiece);

        FakeCallKeys keys(1);
        CallSignalCodec inOrder(keys, {});
        // A codec of its own: both ways use the same header, so a shared codec would have both
        // pieces after the first round.
        CallSignalCodec reversed(keys, {});
        std::optional<QString> joined, joinedBackwards;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            joined = inOrder.feed(texts[i]);
            joinedBackwards = reversed.feed(texts[texts.size() - 1 - i]);
            // Before the last piece neither may return anything. A payload of one piece skips this
            // check and is whole at once.
            if (i + 1 < texts.size()) {
                EXPECT_FALSE(joined || joinedBackwards);
            }
        }
        EXPECT_EQ(joined, payload);
        EXPECT_EQ(joinedBackwards, payload);
        EXPECT_EQ(inOrder.partlyReceived(), 0u);
    }
}

TEST(CallSignalCodec, IgnoresMalformedLinesWithoutKeepingAnything) {
    FakeCallKeys keys(1);
    CallSignalCodec codec(keys, {});
    // This half payload stays waiting through the whole list, so a count of exactly 1 shows that a
    // bad line neither added an entry nor threw this one away.
    ASSERT_FALSE(codec.feed(line("c.offer", "1/2", "A")));
    const QStringList malformed = {
        QStringLiteral("BWCALL1 c.offer 1/2 A extra"),
        QStringLiteral("BWCALL1 c.offer 1/2"),
        QStringLiteral("BWCALL1  c.offer 1/2 A"),
        line("d.offer", "0/2", "A"),
        line("d.offer", "3/2", "A"),
        line("d.offer", "1/x", "A"),
        line("d.offer", "1/2/3", "A"),
        line("d.offer", "+1/2", "A"),
        line("d.offer", "1/2000000000", "A"),
        line("d.offer", "1/99999999999999999999", "A"),
        line("d.offer", "-1/2", "A"),
        line("c.offer", "2/3", "B"),  // the header is waiting with another count
        QStringLiteral("BWCALL2 d.offer 1/1 A"),
    };
    for (const QString& text : malformed) {
        EXPECT_FALSE(codec.feed(text)) << text.toStdString();
        EXPECT_EQ(codec.partlyReceived(), 1u) << text.toStdString();
    }
    // A repeated piece overwrites its slot; the waiting payload still completes.
    EXPECT_FALSE(codec.feed(line("c.offer", "1/2", "a")));
    // The small "a" in the result shows that the repeat replaced the "A" fed first.
    EXPECT_EQ(codec.feed(line("c.offer", "2/2", "b")), QStringLiteral("ab"));
}

TEST(CallSignalCodec, KeepsAtMostSixteenPartlyReceivedPayloads) {
    FakeCallKeys keys(1);
    CallSignalCodec codec(keys, {});
    for (int i = 1; i <= 17; ++i) EXPECT_FALSE(codec.feed(line(QStringLiteral("h%1.offer").arg(i), "1/2", "a")));
    // Seventeen headers were begun, and the last one pushed out the first instead of being
    // refused.
    EXPECT_EQ(codec.partlyReceived(), CallSignalCodec::maxHeaders);
    EXPECT_EQ(codec.feed(line("h2.offer", "2/2", "b")), QStringLiteral("ab"));
    EXPECT_EQ(codec.feed(line("h17.offer", "2/2", "b")), QStringLiteral("ab"));
    // The oldest one was dropped: its second piece starts it again.
    EXPECT_FALSE(codec.feed(line("h1.offer", "2/2", "b")));
}

TEST(CallSignalCodec, SealsForTheMemberAndOpensOnlyWhatTheSenderSealed) {
    FakeCallKeys alice(11), bob(22);
    CallSignalCodec sending(alice, {}), receiving(bob, {});
    CallSignal voice;
    voice.call = QStringLiteral("0123456789abcdef");
    voice.type = QStringLiteral("offer");
    voice.sdp = QStringLiteral("v=0");
    voice.video = false;
    voice.by = QStringLiteral("x");
    const QStringList texts = waitForTask(sending.encode(voice, 22));
    ASSERT_EQ(texts.size(), 1);
    // The fake seals as "BWE2E1 11>22:", whose blank would break the line apart; in the piece, E
    // and a letter for the kind stand in its place, v for voice and c for video. The signal's by
    // ends the header.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("BWCALL1 0123456789abcdef.offer.x 1/1 Ev11>22:"))) << texts[0].toStdString();
    const QString payload = *receiving.feed(texts[0]);
    const auto opened = waitForTask(receiving.open(payload, 11));
    ASSERT_TRUE(opened);
    EXPECT_EQ(json::dump(opened->toJson()), json::dump(voice.toJson()));
    EXPECT_FALSE(waitForTask(receiving.open(payload, 33)));  // claimed by someone who did not seal it
    EXPECT_FALSE(waitForTask(sending.open(payload, 11)));    // not sealed for this member
    EXPECT_FALSE(waitForTask(receiving.open(QStringLiteral("Ec"), 11)));
    // The two ends are right for this member and sender, so only the first letter can rule it out.
    EXPECT_FALSE(waitForTask(receiving.open(QStringLiteral("Xc11>22:e30="), 11)));

    CallSignal video = voice;
    video.video = true;
    video.by.clear();
    // With by empty, only takes the third place in the header.
    video.only = QStringLiteral("y");
    EXPECT_TRUE(waitForTask(sending.encode(video, 22))[0].startsWith(QStringLiteral("BWCALL1 0123456789abcdef.offer.y 1/1 Ec")));
}

TEST(CallSignal, ReadsLenientlyAndWritesOnlyWhatIsSet) {
    struct Case {
        const char* json;
        const char* written;  // none: no signal
    };
    // A field of the wrong type or out of range is left out and the rest is kept, as with a max of
    // 0 or "3". Without a text type and a call that is not empty there is no signal. The second
    // case also shows that the order written is fixed: max comes before mv although it was read
    // after it.
    const std::vector<Case> cases = {
        {R"({"call":"c","type":"bye"})", R"({"call":"c","type":"bye"})"},
        {R"({"call":"c","type":"offer","voice":true,"mv":true,"max":2})", R"({"call":"c","type":"offer","voice":true,"max":2,"mv":true})"},
        {R"({"call":"c","type":"offer","voice":"yes","max":0,"early":1})", R"({"call":"c","type":"offer"})"},
        {R"({"call":"c","type":"x","max":"3","sdp":5,"fz":1.5,"fn":"a.txt"})", R"({"call":"c","type":"x","fn":"a.txt"})"},
        {R"({"type":"bye"})", nullptr},
        {R"({"call":"","type":"bye"})", nullptr},
        {R"({"call":"c","type":7})", nullptr},
        {R"(["call"])", nullptr},
    };
    for (const Case& c : cases) {
        const auto signal = CallSignal::fromJson(*json::parse(c.json));
        if (!c.written) {
            EXPECT_FALSE(signal) << c.json;
            continue;
        }
        ASSERT_TRUE(signal) << c.json;
        EXPECT_EQ(json::dump(signal->toJson()), QByteArray(c.written)) << c.json;
    }
}

}  // namespace
}  // namespace velto::test
