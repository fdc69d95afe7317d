// Carrying a copied line's words to its copy against the local test service: how the cues fall
// into pieces, a long video note copied into a friend chat going as pieces, and whole texts for
// groups, lines without cues and copies whose transcript the service already has.
#include "chat_services/src/transcripts/transcript_copy.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "routes/message_store.h"
#include "wait_for_calls.h"

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// Lasting 800 ms from a whole second, a cue stays within that second and so does not reach into
// the next unit.
TimedWords cueAt(qint64 second, const QString& text) {
    return TimedWords(std::chrono::seconds(second), std::chrono::seconds(second) + 800ms, text);
}

// No duration is set on the attachment and the name speaks of 12 seconds, so in a long copy it is
// the cues that stretch the run beyond that.
ChatLine videoNote(qint64 serverId, const QString& transcript = {}) {
    ChatLine line = lineOf(QStringLiteral("n%1").arg(serverId), 10, serverId, true);
    line.text.clear();
    ChatAttachment attachment;
    attachment.kind = QStringLiteral("video");
    attachment.name = QStringLiteral("video-message-1-12s.mp4");
    line.attachment = attachment;
    if (!transcript.isEmpty()) line = line.copyWith(ChatLineChanges{.transcript = transcript});
    return line;
}

// The tests call TranscriptCopy::carry on a started engine and then read the PUT bodies from the
// service's log, since the form of the upload is what differs between friends, groups and lines
// without cues.
class TranscriptCopyTest : public ChatEngineTest {
protected:
    void SetUp() override {
        // A group chat the member is in, as the first sync brings it.
        messagestore::groups(service)["3"] =
            Json{{"name", "Team"}, {"kind", "open"},
                 {"members", Json::array({Json{{"userId", 7}, {"status", "member"}, {"role", "admin"}, {"owner", true}}})}};
        // Made after the group is stored, because the engine learns of the group through the sync
        // that start sets off.
        chat = makeEngine();
        waitForTask(chat->start());
        chat->conversationWith(5);
    }
    void TearDown() override {
        if (chat) waitForTask(chat->stop());
        waitForCalls();
    }

    // Makes the message that stands for the copy. It goes to the friend in the group test as well;
    // there the key "g3" passed to carry decides the form of the upload.
    qint64 copyOnService() {
        return waitForTask(chat->messageService().sendText(MessageTarget(5), QStringLiteral("copy"), QStringLiteral("token-7"))).id;
    }

    TranscriptCopy::Parts parts() { return {*chat, captions, progress}; }

    // A body with "minute" is one piece, a body without it is a whole transcript; the tests tell
    // the two apart by that field.
    QList<Json> transcriptPuts(qint64 id) {
        QList<Json> bodies;
        for (const LoggedRequest& request : service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(id)))
            bodies.append(*json::parse(request.body));
        return bodies;
    }

    VirtualTime time;
    VideoCaptions captions{prefs, [this](qint64 id) { return chat->transcripts().soFar(id); }};
    TranscriptProgress progress{prefs, captions, [this](qint64 id) { return chat->transcripts().soFar(id); }};
    std::unique_ptr<VeltoChat> chat;
};

}  // namespace

// A piece spans at most 600 seconds: 10 units of 60, or 120 units of 5. It is also closed early
// when the next unit would take it over 250 cues. Units are numbered from 1, so "minute" is a
// unit's number and not a time when units are shorter than a minute.
TEST(TranscriptCopyPieces, UnitsGoTenMinutesAPieceAndNoPieceTakesMoreThan250CuesAfterItsFirstUnit) {
    struct Case {
        const char* name;
        TranscriptCopy::Cues cues;
        qint64 unit, length;
        std::vector<std::pair<qint64, qint64>> pieces;  // minute, units
    };
    TranscriptCopy::Cues crowded;  // 200 cues in each of the first two units
    for (int i = 0; i < 400; ++i) crowded.push_back(cueAt(i < 200 ? 1 : 61, "w"));
    // All 300 cues share one unit. A piece cannot be smaller than a unit, so the limit gives way
    // here.
    TranscriptCopy::Cues packed(300, cueAt(5, "w"));
    // A sender's claimed length and a cue ending far out stop at the longest recording.
    const TranscriptCopy::Cues farOut{cueAt(10, "a"), cueAt(10'990, "edge"), cueAt(11'000, "past"),
                                      TimedWords(std::chrono::seconds(20), std::chrono::milliseconds(1'000'000'000'000), "long")};
    std::vector<std::pair<qint64, qint64>> longest;
    // Starts at 1, 11 and so on up to 181, which is 19 pieces: 18 of ten units and one of four,
    // 184 units together.
    for (qint64 minute = 1; minute <= 181; minute += 10) longest.emplace_back(minute, minute == 181 ? 4 : 10);
    // Traced by hand: 1500 s are 25 units, so 10, 10 and 5. The late cue ends at 170.8 s in unit
    // 3, so a length of 30 s grows to 3 units. In the crowded case 200 and 200 cues exceed 250, so
    // unit 2 opens a new piece that runs on to unit 5. With no length and no cues one unit
    // remains.
    const std::vector<Case> cases{
        {"25 minutes", {cueAt(10, "a"), cueAt(700, "b")}, 60, 1500, {{1, 10}, {11, 10}, {21, 5}}},
        {"cues past the length", {cueAt(170, "late")}, 60, 30, {{1, 3}}},
        {"a crowded unit starts a new piece", crowded, 60, 300, {{1, 1}, {2, 4}}},
        {"one unit over 250 cues stays whole", packed, 60, 40, {{1, 1}}},
        {"no length and no cues", {}, 60, 0, {{1, 1}}},
        {"short units", {}, 5, 1300, {{1, 120}, {121, 120}, {241, 20}}},
        {"an outsized length and cue end", farOut, 60, 1'000'000'000, longest},
    };
    for (const Case& c : cases) {
        const std::vector<TranscriptCopy::Piece> made = TranscriptCopy::pieces(c.cues, c.unit, c.length);
        std::vector<std::pair<qint64, qint64>> shape;
        for (const TranscriptCopy::Piece& piece : made) shape.emplace_back(piece.minute, piece.units);
        EXPECT_EQ(shape, c.pieces) << c.name;
    }
    const std::vector<TranscriptCopy::Piece> split = TranscriptCopy::pieces({cueAt(10, "a"), cueAt(700, "b")}, 60, 1500);
    EXPECT_EQ(split[0].cues.size(), 1u);
    EXPECT_EQ(split[1].cues.size(), 1u);
    // Units 21 to 25 hold no words but still make a piece, so that the silence at the end is
    // covered too. The cue at 700 s lies in unit 12 and so in the second piece.
    EXPECT_TRUE(split[2].cues.empty());

    const std::vector<TranscriptCopy::Piece> bounded = TranscriptCopy::pieces(farOut, 60, 1'000'000'000);
    QStringList kept;
    for (const TranscriptCopy::Piece& piece : bounded)
        for (const TimedWords& cue : piece.cues) kept.append(cue.text());
    // The cue at 10'990 s is kept and the one at 11'000 s dropped, though both would fall in unit
    // 184: the cut is made in seconds, not in whole units. "long" goes by its start at 20 s, which
    // puts it in the first piece ahead of "edge".
    EXPECT_EQ(kept, QStringList({"a", "long", "edge"}));
}

TEST_F(TranscriptCopyTest, ALongVideoNoteGoesAsPiecesToAFriendAndWholeToAGroup) {
    const ChatLine source = videoNote(900);
    // Carry finds the cues by the source's server id, so they are kept under 900 before anything
    // is copied.
    captions.keep(900, "hello there later on", {cueAt(2, "hello there"), cueAt(700, "later on")});

    const qint64 toFriend = copyOnService();
    waitForTask(TranscriptCopy::carry("u5", source, toFriend, parts()));
    const QList<Json> pieces = transcriptPuts(toFriend);
    // The last cue ends at 700.8 s, in unit 12, so the run is units 1 to 10 and a second piece
    // from unit 11.
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(json::integerOr(pieces[0], "minute"), 1);
    EXPECT_EQ(json::integerOr(pieces[0], "units"), 10);
    EXPECT_EQ(json::integerOr(pieces[1], "minute"), 11);
    EXPECT_EQ(waitForTask(chat->transcripts().soFar(toFriend)).transcript, "hello there later on");
    // The cues are kept for the copy's id as well, so the copy has timed words on this device and
    // can itself be copied in pieces.
    EXPECT_TRUE(captions.keptOf(toFriend).has_value());

    // The group comes with the engine's first sync, which may still be on its way under load.
    waitForCalls();
    ASSERT_TRUE(chat->conversation("g3") && chat->conversation("g3")->groupId() == 3);
    const qint64 toGroup = copyOnService();
    waitForTask(TranscriptCopy::carry("g3", source, toGroup, parts()));
    const QList<Json> whole = transcriptPuts(toGroup);
    ASSERT_EQ(whole.size(), 1);
    EXPECT_FALSE(whole[0].contains("minute"));
}

// Both the line's duration and a cue's end claim a billion seconds. Without a limit the number of
// uploads would follow that claim; with it there are the same 19 pieces as in the table above.
TEST_F(TranscriptCopyTest, AVoiceNoteClaimingYearsGoesAsTheLongestRecordingsPieces) {
    ChatLine source = lineOf("n903", 10, 903, true);
    source.text.clear();
    source.audio = ChatAudio{.mime = "audio/mp4", .durationMs = qint64(1'000'000'000) * 1000};
    captions.keep(903, "hello", {cueAt(2, "hello"), TimedWords(3s, std::chrono::milliseconds(1'000'000'000'000), "on")});

    const qint64 copy = copyOnService();
    waitForTask(TranscriptCopy::carry("u5", source, copy, parts()));
    const QList<Json> pieces = transcriptPuts(copy);
    ASSERT_EQ(pieces.size(), 19);
    EXPECT_EQ(json::integerOr(pieces.last(), "minute"), 181);
    EXPECT_EQ(json::integerOr(pieces.last(), "units"), 4);
}

TEST_F(TranscriptCopyTest, WithoutCuesTheTextGoesWholeAndACompleteCopyGetsNothing) {
    const qint64 copy = copyOnService();
    waitForTask(TranscriptCopy::carry("u5", videoNote(901, "  typed words "), copy, parts()));
    const QList<Json> sent = transcriptPuts(copy);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].contains("minute"));
    // The spaces around the typed text are trimmed on the way, and the words count as a complete
    // transcript, which the next step relies on.
    EXPECT_EQ(waitForTask(chat->transcripts().soFar(copy)).transcript, "typed words");

    // A copy the service already holds the whole transcript of.
    const ChatLine source = videoNote(902);
    captions.keep(902, "words", {cueAt(2, "words")});
    waitForTask(TranscriptCopy::carry("u5", source, copy, parts()));
    // The log still holds the first upload, so a count of one means that nothing was added, even
    // though this source does have cues to send.
    EXPECT_EQ(transcriptPuts(copy).size(), 1);

    waitForTask(TranscriptCopy::carry("u5", source, 0, parts()));  // no copy was made
    EXPECT_EQ(service.requestsTo("PUT", "/api/messages/0/transcript").size(), 0);
}
