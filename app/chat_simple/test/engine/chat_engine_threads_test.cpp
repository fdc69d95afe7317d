/*
 * Checks threads, transcripts and voice note titles: what the engine changes in its own lines,
 * what it sends to the service, and what is left after a refusal. One fixture is laid over two
 * bases, the fake transport and the local service, so both kinds of test share the open chat "u5"
 * and the record of cleared transcripts. Refusals are not treated alike: a thread move stays in
 * place here, while a transcript reset and a new title take effect only once the service agrees.
 * Lines are addressed by line id for threads and titles, but by server id for transcripts.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "routes/message_store.h"
#include "toolkit_core/src/debug_line.h"

using namespace velto;
using namespace velto::testing;

namespace {

// The base chooses the service behind the engine. As it depends on the template parameter, its
// members are reached through this->.
template <typename Base>
class ThreadsFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        // Opens "u5" before any test body runs; the helpers below use that conversation without
        // checking that it exists.
        chat->conversationWith(5);
        QObject::connect(chat.get(), &VeltoChat::transcriptCleared, [this](qint64 id) { cleared.push_back(id); });
    }
    // The conversation must exist and the index must be in range, which is why some tests assert
    // the number of lines first.
    const ChatLine& lineAt(const QString& key, int index) const { return chat->conversation(key)->lines()[index]; }
    // A line of the member's that the service holds.
    ChatLine sentLine(const QString& text) {
        waitForTask(chat->sendTo(5, text));
        return ownLine(text);
    }
    ChatLine ownLine(const QString& text) const {
        // The last match wins when a text was sent twice, and a default line comes back when there
        // is none.
        ChatLine found;
        for (const ChatLine& line : chat->conversation("u5")->lines())
            if (line.fromMe && line.text == text) found = line;
        return found;
    }

    std::unique_ptr<VeltoChat> chat;
    std::vector<qint64> cleared;
};

// Threads and transcripts the engine keeps by itself, on the fake service and the virtual clock.
using ChatThreadsTest = ThreadsFixture<ChatEngineFakeTest>;
// What the local service keeps of them.
using ChatThreadsServiceTest = ThreadsFixture<ChatEngineTest>;

}  // namespace

TEST_F(ChatThreadsTest, ThreadsAreMadeWithFreshIdsAndRenamedHere) {
    // A name is trimmed first; if nothing is left, a new thread gets the name "Thread".
    const ChatThread blank = chat->threads().add("u5", "   ");
    const ChatThread plans = chat->threads().add("u5", " Plans ");
    EXPECT_EQ(blank.name, "Thread");
    EXPECT_EQ(plans.name, "Plans");
    EXPECT_NE(blank.id, plans.id);
    // Ids are "t-" and 16 lower-case hex digits, made here without asking the service.
    EXPECT_TRUE(QRegularExpression("^t-[0-9a-f]{16}$").match(plans.id).hasMatch());
    EXPECT_EQ(chat->conversation("u5")->threadById(plans.id)->name, "Plans");
    // A blank name means something else for a rename: the old name is kept, with no fallback to
    // "Thread".
    chat->threads().rename("u5", plans.id, "  ");
    EXPECT_EQ(chat->conversation("u5")->threadById(plans.id)->name, "Plans");
    chat->threads().rename("u5", plans.id, " Trip ");
    EXPECT_EQ(chat->conversation("u5")->threadById(plans.id)->name, "Trip");
    // An unknown conversation still gives the caller a usable thread.
    EXPECT_EQ(chat->threads().add("u99", "Nowhere").name, "Nowhere");
}

TEST_F(ChatThreadsTest, OnlyOwnSentLinesOfAFriendChatMoveOnTheService) {
    const ChatThread plans = chat->threads().add("u5", "Plans");
    sentLine("mine");
    // Copied, because the line in the chat changes with the moves below.
    const ChatLine mine = lineAt("u5", 0);
    EXPECT_TRUE(waitForTask(chat->threads().moveTo("u5", mine.id, plans)));
    EXPECT_EQ(lineAt("u5", 0).threads, QStringList{plans.id});
    const Json moved = lastCall("moveToThread");
    EXPECT_EQ(moved["id"], mine.serverId);
    EXPECT_EQ(moved["thread"]["id"], plans.id.toStdString());
    // No thread takes the line out of its thread. The service is told so with an explicit null,
    // not by a missing field.
    EXPECT_TRUE(waitForTask(chat->threads().moveTo("u5", mine.id, std::nullopt)));
    EXPECT_TRUE(lineAt("u5", 0).threads.isEmpty());
    EXPECT_TRUE(lastCall("moveToThread")["thread"].is_null());

    putLines(*chat, "u5", {lineOf("r9", 1, 9)});  // a friend's line
    // The lines were just replaced, so index 0 is now the friend's line. It moves here only: the
    // result is false and the number of calls must not grow.
    const auto moves = fake.callsTo("moveToThread").size();
    EXPECT_FALSE(waitForTask(chat->threads().moveTo("u5", "r9", plans)));
    EXPECT_EQ(lineAt("u5", 0).threads, QStringList{plans.id});
    EXPECT_EQ(fake.callsTo("moveToThread").size(), moves);

    const ChatLine refused = sentLine("refused");
    fake.answerNext("moveToThread", FakeMessageTransport::Outcome::refused(500));
    DebugLineCapture log;
    // False says the service does not hold the move, but the line stays in the thread here and the
    // refusal goes to the debug log.
    EXPECT_FALSE(waitForTask(chat->threads().moveTo("u5", refused.id, plans)));
    EXPECT_EQ(ownLine("refused").threads, QStringList{plans.id});
    EXPECT_TRUE(log.contains("move to thread: "));
}

TEST_F(ChatThreadsTest, TranscriptsAreSealedForTheChatAndResetIsAnnounced) {
    const ChatLine sent = sentLine("a recording");
    waitForTask(chat->transcripts().set("u5", sent.serverId, "hello there"));
    EXPECT_EQ(chat->conversation("u5")->lines().back().extras().transcript, "hello there");
    // Written for the friend, who is the one it is sealed for.
    EXPECT_EQ(lastCall("setTranscript"), (Json{{"id", sent.serverId}, {"text", "hello there"}, {"to", "5"}}));
    EXPECT_EQ(waitForTask(chat->transcripts().soFar(sent.serverId)).transcript, "hello there");

    fake.answerNext("resetTranscript", FakeMessageTransport::Outcome::refused(500));
    // The reset asks the service first. When refused it throws, and neither the words nor the
    // signal may change, or the two sides would disagree.
    EXPECT_THROW(waitForTask(chat->transcripts().reset("u5", sent.serverId)), ApiException);
    EXPECT_EQ(chat->conversation("u5")->lines().back().extras().transcript, "hello there");
    EXPECT_TRUE(cleared.empty());
    waitForTask(chat->transcripts().reset("u5", sent.serverId));
    EXPECT_EQ(chat->conversation("u5")->lines().back().extras().transcript, "");
    EXPECT_EQ(cleared, std::vector<qint64>{sent.serverId});

    // A line kept here only is written without the service, and its reset is still announced.
    chat->here();
    // The negative server id, -5, marks a line that the service does not know.
    putLines(*chat, "here", {lineOf("l1", 1, -5, true)});
    // Counted before the local write, so that the comparison after the reset covers both steps.
    const auto writes = fake.callsTo("setTranscript").size();
    waitForTask(chat->transcripts().set("here", -5, "local words"));
    EXPECT_EQ(lineAt("here", 0).extras().transcript, "local words");
    waitForTask(chat->transcripts().reset("here", -5));
    EXPECT_EQ(fake.callsTo("setTranscript").size(), writes);
    EXPECT_EQ(cleared.back(), -5);
}

TEST_F(ChatThreadsServiceTest, VoiceNoteTitlesAreCutAndKeptAsTheServiceAnswers) {
    const qint64 id = waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "sound", "note.m4a", 3, "first", ""));
    ASSERT_GT(id, 0);
    // Sending a voice note adds no line of its own, so the line is built by hand under the id the
    // service gave.
    ChatLine note = lineOf("s" + QString::number(id), 1, id, true);
    ChatAudio audio;
    audio.mime = "audio/mp4";
    audio.title = "first";
    note.audio = audio;
    putLines(*chat, "u5", {note, lineOf("r2", 2, 2)});

    // Titles are cut at 100 characters: 150 go in and 100 come back.
    const QString long150 = QString(150, QLatin1Char('t'));
    EXPECT_TRUE(waitForTask(chat->threads().renameVoiceNote("u5", note.id, long150)));
    EXPECT_EQ(lineAt("u5", 0).audio->title, QString(100, QLatin1Char('t')));
    // A title of blanks is a valid request that clears the title, hence true.
    EXPECT_TRUE(waitForTask(chat->threads().renameVoiceNote("u5", note.id, "    ")));
    EXPECT_EQ(lineAt("u5", 0).audio->title, "");
    // "r2" has no audio, so there is nothing to rename.
    EXPECT_FALSE(waitForTask(chat->threads().renameVoiceNote("u5", "r2", "not a note")));

    // Refused once. The title must still be the empty one from the last accepted rename.
    service.injectFault("PUT", QStringLiteral("/api/messages/%1/audio-title").arg(id), ServiceFault::answer(403).times(1));
    EXPECT_FALSE(waitForTask(chat->threads().renameVoiceNote("u5", note.id, "refused")));
    EXPECT_EQ(lineAt("u5", 0).audio->title, "");
}

TEST_F(ChatThreadsTest, ServerIdZeroNamesNoLineForATranscript) {
    // Both lines have server id 0, as lines without one do. Matching by 0 would hit the first of
    // them, overwriting its words on set and wiping them on reset.
    ChatLine recorded = lineOf("l1", 1, 0, true);
    recorded.editExtras().transcript = "kept words";
    putLines(*chat, "u5", {recorded, lineOf("l2", 2, 0, true)});
    waitForTask(chat->transcripts().set("u5", 0, "stray words"));
    waitForTask(chat->transcripts().reset("u5", 0));
    EXPECT_EQ(lineAt("u5", 0).extras().transcript, "kept words");
    EXPECT_EQ(lineAt("u5", 1).extras().transcript, "");
}

TEST_F(ChatThreadsTest, TranscriptPieceFromAPeerIsJoinedFromTheService) {
    // The engine has to be running to take in what the fake delivers; settle() then lets the
    // delivery be worked through.
    startOnFake(*chat);
    const qint64 id = fake.deliver(Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", "BWE2E1 u7:a recording"}});
    settle();
    ASSERT_EQ(chat->conversation("u5")->lines().size(), 1);
    // The friend's device transcribed it in two runs; the service holds both and tells of the second.
    fake.transcripts[id] = Json{{"transcript", "first run second run"}, {"cues", Json::array()}, {"lockedPieces", Json::array()}, {"claimed", Json::array()}};
    // The message names the recording by its id and carries only the second run. The expected text
    // also holds "first run", which the piece lacks, so it can only come from the service.
    const auto tellPiece = [&] {
        const QString piece = TranscriptPiece{2, "second run", {}}.encode();
        fake.deliver(Json{{"fromUserId", 5}, {"toUserId", 7}, {"body", QStringLiteral("BWXSCR1 %1\n").arg(id).append(piece).toStdString()}});
        settle();
    };
    tellPiece();
    EXPECT_EQ(lineAt("u5", 0).extras().transcript, "first run second run");
    EXPECT_EQ(lastCall("transcriptSoFar"), Json({{"id", id}}));

    // A failed fetch is one debug line and changes nothing.
    DebugLineCapture log;
    // Changed on the service first, so that a fetch wrongly taken as good would show in the line.
    fake.transcripts[id]["transcript"] = "changed meanwhile";
    fake.answerNext("transcriptSoFar", FakeMessageTransport::Outcome::refused(500));
    tellPiece();
    EXPECT_TRUE(log.contains("transcript pieces: "));
    EXPECT_EQ(lineAt("u5", 0).extras().transcript, "first run second run");
    // The messages that tell of pieces do not become lines: only the recording is there.
    EXPECT_EQ(chat->conversation("u5")->lines().size(), 1);
    // Stopped and settled before the test ends, so that no work of the running engine outlives it.
    waitForTask(chat->stop());
    settle();
}
