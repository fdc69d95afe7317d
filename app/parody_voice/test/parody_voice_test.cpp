// Answering chat lines: who is answered, the notices, the queue, the voice service's calls and
// the sends with their retries, all on the virtual clock.
#include "parody_voice_fixture.h"

#include "platform/src/json.h"
#include "service_fault.h"
#include "toolkit_core/src/debug_line.h"

#include <QtEndian>

namespace velto::testing_support {
namespace {

using namespace std::chrono_literals;

// Fills in only the three fields that the length is worked out from, at bytes 22, 24 and 34. All
// else stays zero, the format's marks included, so the code under test must get by with these
// fields and the size.
QByteArray wavHeader(quint16 channels, quint32 rate, quint16 bits, qsizetype size) {
    QByteArray wav(std::max<qsizetype>(size, 0), '\0');
    // A size under 44 comes back as plain zeros, because the writes below could run past the end
    // of a short buffer. A negative size gives an empty array.
    if (size < 44) return wav;
    auto* bytes = reinterpret_cast<uchar*>(wav.data());
    qToLittleEndian<quint16>(channels, bytes + 22);
    qToLittleEndian<quint32>(rate, bytes + 24);
    qToLittleEndian<quint16>(bits, bytes + 34);
    return wav;
}

// Empty variables give the built-in service address and account 0. Blanks around the address are
// dropped, and an account that is no number counts as 0 and does not stop the run.
TEST(ParodyVoiceSettingsTest, TheEnvironmentGivesTheAccountAndTheServiceForARun) {
    struct Case {
        const char* account;
        const char* url;
        qint64 accountId;
        QString api;
    };
    const QList<Case> cases{
        {"", "", 0, QStringLiteral("http://127.0.0.1:9881")},
        {"4242", " http://127.0.0.1:5123 ", 4242, QStringLiteral("http://127.0.0.1:5123")},
        {"not a number", "", 0, QStringLiteral("http://127.0.0.1:9881")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        qputenv("VELTO_VOICE_ACCOUNT", c.account);
        qputenv("VELTO_VOICE_URL", c.url);
        const ParodyVoiceSettings settings = ParodyVoiceSettings::builtIn();
        EXPECT_EQ(settings.accountId, c.accountId);
        EXPECT_EQ(settings.api, QUrl(c.api));
    }
    // The environment belongs to the whole process, so values left here would reach any later test
    // that reads the built-in settings.
    qunsetenv("VELTO_VOICE_ACCOUNT");
    qunsetenv("VELTO_VOICE_URL");
}

// The check of the account must come before everything else: no notice, no say request, not even
// the health check of a watch, and one line in the log to tell why the add-on is quiet.
TEST_F(ParodyVoiceTest, AnotherAccountGetsNothingAtAll) {
    settings.accountId = me + 1000;
    make();
    hear(QStringLiteral("hello"));
    time.advance(ParodyVoice::watchEvery);
    // A condition that never holds makes this a plain wait of one virtual second, in which
    // unwanted traffic could still arrive.
    settle([] { return false; }, 1s);
    EXPECT_TRUE(chat.sent.isEmpty());
    EXPECT_TRUE(voice.heard.isEmpty());
    EXPECT_EQ(log().count('\n'), 1);
    EXPECT_TRUE(logHas(QStringLiteral("installed (pid ")));
    EXPECT_TRUE(logHas(QStringLiteral("; answers Velto ID %1; signed in now as %2; handlers 1; limit 2000; "
                                      "too-long reply NOT kept (made on first use)")
                           .arg(me + 1000)
                           .arg(me)));
}

// Both lines are dropped before the notice goes out, so the sender sees nothing, and each leaves
// its own reason in the log.
TEST_F(ParodyVoiceTest, BlankAndControlLinesAreSkipped) {
    make();
    hear(QStringLiteral("  \n\t "));
    hear(QStringLiteral("BWREAD12 ok"));
    settle([] { return false; }, 1s);
    EXPECT_TRUE(chat.sent.isEmpty());
    EXPECT_TRUE(says().isEmpty());
    EXPECT_TRUE(logHas(QStringLiteral("  skipped: no words")));
    EXPECT_TRUE(logHas(QStringLiteral("  skipped: control line")));
}

// The limit is inclusive: 2000 characters are spoken and 2001 are not. A line over it gets the
// fixed too-long sentence, taken from the kept recording if there is one and asked of the service
// otherwise.
TEST_F(ParodyVoiceTest, LinesAtAndOverTheLimit) {
    struct Case {
        int length;
        bool kept;
        // A single x stands for the heard line itself, which is as many x as the case's length;
        // other words are compared as they are.
        QString spoken;    // the words the service is asked to say; empty when none
        QString fileName;  // of the note sent
        // The kept reply needs no recording, so it is the one case without a notice.
        bool notice;
    };
    // One channel of 8 bits at 8000 a second is 8000 bytes a second, so 24000 bytes after the 44
    // of the header are 3 s.
    const QByteArray wav = wavHeader(1, 8000, 8, 44 + 8000 * 3);
    const QList<Case> cases{
        {2000, false, QStringLiteral("x"), QStringLiteral("reply.mp3"), true},
        {2000, true, QStringLiteral("x"), QStringLiteral("reply.mp3"), true},
        {2001, false, QStringLiteral("That is too long for me."), QStringLiteral("reply.mp3"), true},
        {2001, true, QString(), QStringLiteral("reply.wav"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 chars, kept %2").arg(c.length).arg(c.kept).toStdString());
        const QString output = QDir(folder.path()).filePath(QStringLiteral("output"));
        // A recording left by the case before would turn "not kept" into "kept", so the folder is
        // emptied each time.
        QDir(output).removeRecursively();
        if (c.kept) {
            ASSERT_TRUE(QDir().mkpath(output));
            QFile file(QDir(output).filePath(QStringLiteral("too_long_reply.wav")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(wav);
        }
        // The old add-on goes before its listeners are cleared. Were its listener left in the
        // list, the next line would be handed to it as well as to the new one.
        addOn.reset();
        chat.sent.clear();
        chat.listeners.clear();
        // Cleared so that the counts of say requests below are those of this case alone.
        voice.heard.clear();
        make();
        hear(QString(c.length, QLatin1Char('x')));
        ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }));
        const FakeChat::Sent note = chat.of("note").first();
        EXPECT_EQ(note.text, c.fileName);
        EXPECT_EQ(chat.of("notice").size(), c.notice ? 1 : 0);
        if (c.spoken.isEmpty()) {
            EXPECT_TRUE(says().isEmpty());
            // The kept file is sent byte for byte, and its seconds come from its own header, as
            // the service was not asked and gave none.
            EXPECT_EQ(note.bytes, wav);
            EXPECT_EQ(note.seconds, 3);
            EXPECT_TRUE(logHas(QStringLiteral("  using the kept too-long reply")));
        } else {
            ASSERT_EQ(says().size(), 1);
            // A body that cannot be parsed becomes an empty value, so the comparison below fails
            // with a message and nothing is thrown.
            const QString asked = json::text(json::parse(says().first().body).value_or(Json()), "text");
            EXPECT_EQ(asked, c.spoken == QStringLiteral("x") ? QString(c.length, QLatin1Char('x')) : c.spoken);
        }
        if (c.length > 2000) {
            EXPECT_TRUE(logHas(QStringLiteral(" (too long: 2001 > 2000)")));
        }
    }
}

// Three senders write at nearly the same time. Notices skip the queue, while recordings are made
// and sent one after another in the order in which the lines were heard.
TEST_F(ParodyVoiceTest, NoticesGoOutAtOnceAndAnswersInOrder) {
    setNickname(QStringLiteral("  Robin  "));
    // The delay holds back the first answer long enough for all three notices to overtake it.
    voice.faults.sayDelayMs = 300;
    make();
    hear(QStringLiteral("one"), 11);
    hear(QStringLiteral("two"), 12);
    hear(QStringLiteral("three"), 13);
    ASSERT_TRUE(settle([&] { return chat.of("note").size() == 3; }, 30s));
    // The notices do not wait for each other or for the queue; the answers go in order.
    QStringList notices;
    QStringList notes;
    for (const auto& one : chat.sent) (one.kind == QStringLiteral("notice") ? notices : notes).append(one.key);
    // With three notices ahead of it, the first note can stand at index 3 at the earliest.
    EXPECT_EQ(chat.sent[3].kind, QStringLiteral("note"));
    // Notices are not promised any order among themselves, so they are sorted before comparing.
    // The notes are compared as they came, because their order is the rule.
    notices.sort();
    EXPECT_EQ(notices, QStringList({"u11", "u12", "u13"}));
    EXPECT_EQ(notes, QStringList({"u11", "u12", "u13"}));
    // The nickname was set with blanks around it; the notice must carry it trimmed.
    EXPECT_EQ(chat.sent.first().text, QStringLiteral("Robin is recording a voice note…"));
    QStringList spoken;
    for (const auto& say : says()) spoken.append(json::text(json::parse(say.body).value_or(Json()), "text"));
    EXPECT_EQ(spoken, QStringList({"one", "two", "three"}));
    EXPECT_TRUE(logHas(QStringLiteral("  notice sent to u11: line-")));
    EXPECT_TRUE(logHas(QStringLiteral("  voice note sent to u13: server id ")));
}

TEST_F(ParodyVoiceTest, TheSayRequestAndTheNote) {
    make();
    hear(QStringLiteral("  hello there  "));
    ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }));
    ASSERT_EQ(says().size(), 1);
    const VoiceStandIn::Heard say = says().first();
    EXPECT_EQ(say.method, "POST");
    // Compared as raw bytes, so the order of the fields and the lack of blanks count too. The
    // heard line had blanks at both ends, which must be gone from the text.
    EXPECT_EQ(say.body, R"({"text":"hello there","format":"mp3"})");
    EXPECT_EQ(say.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(say.header("Content-Length"), QByteArray::number(say.body.size()));
    const FakeChat::Sent note = chat.of("note").first();
    EXPECT_EQ(note.key, QStringLiteral("u77"));
    EXPECT_EQ(note.bytes, voice.tone());
    EXPECT_EQ(note.title, QStringLiteral("Synthetic voice (AI)"));
    EXPECT_EQ(note.text, QStringLiteral("reply.mp3"));
    EXPECT_EQ(note.seconds, 1);
    EXPECT_TRUE(logHas(QStringLiteral("  voice made: %1 bytes MP3, 1 s of speech, in 0 s").arg(voice.tone().size())));
}

// The value is rounded and then held between 1 and 3600: 2.5 gives 3, 0.2 rounds to 0 and is
// lifted to 1, and 9000 is cut to 3600. A header that is missing, unreadable, negative or infinite
// gives 1, so a note always has a length.
TEST(ParodyVoiceSeconds, FromTheHeader) {
    const QList<QPair<std::optional<QByteArray>, qint64>> cases{
        {QByteArray("2.5"), 3}, {QByteArray("0.2"), 1},  {QByteArray("9000"), 3600}, {std::nullopt, 1},
        {QByteArray("abc"), 1}, {QByteArray(" 12 "), 12}, {QByteArray("-4"), 1},      {QByteArray("inf"), 1},
    };
    for (const auto& [header, seconds] : cases)
        EXPECT_EQ(ParodyVoice::spokenSeconds(header), seconds) << header.value_or("(none)").constData();
}

// Seconds are the bytes after the 44 of the header, divided by channels times rate times bits over
// 8. For the stereo case that is 1764000 / 176400 = 10. The result is kept within 1 and 3600, as
// with the service's own header.
TEST(ParodyVoiceSeconds, FromAWavHeader) {
    struct Case {
        quint16 channels;
        quint32 rate;
        quint16 bits;
        qsizetype size;
        qint64 seconds;
    };
    // In the last case the three fields multiply to about 1.8e19, beyond the 9.2e18 that a signed
    // 64-bit number holds. The sum must survive that and still give 1.
    const QList<Case> cases{
        {2, 44100, 16, 1764044, 10},        // 16-bit stereo
        {1, 8000, 8, 43, 1},                // shorter than a header
        {0, 44100, 16, 100000, 1},          // no bytes per second
        {1, 8000, 8, 44 + 12000, 2},        // 1.5 s rounds away from zero
        {1, 8000, 8, 44 + 11999, 1},
        {1, 8000, 8, 44 + 8000 * 4000, 3600},
        {1, 8000, 8, 44, 1},
        {65535, 0xffffffff, 65535, 1000, 1},  // a header that claims a huge rate
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParodyVoice::wavSeconds(wavHeader(c.channels, c.rate, c.bits, c.size)), c.seconds) << c.size;
}

// The same rounding seen from end to end: the service's 2.5 reaches the chat as 3.
TEST_F(ParodyVoiceTest, TheSecondsComeFromTheService) {
    voice.faults.seconds = QByteArray("2.5");
    make();
    hear(QStringLiteral("hi"));
    ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }));
    EXPECT_EQ(chat.of("note").first().seconds, 3);
}

// Four failures use up all the waits, and the fifth try succeeds. The waits are 5, 15, 30 and 60
// s, so the tries fall at 0, 5, 20, 50 and 110 s.
TEST_F(ParodyVoiceTest, SendingTriesFiveTimesWithItsWaits) {
    chat.failNotes = 4;
    make();
    hear(QStringLiteral("hi"));
    ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }, 200s));
    // These are seconds on the virtual clock since SetUp, so the first entry also shows that the
    // recording took no virtual time.
    EXPECT_EQ(chat.noteTries, QList<qint64>({0, 5, 20, 50, 110}));
    EXPECT_TRUE(logHas(QStringLiteral("  upload try 1 failed (upload broke); again in 5 s")));
    EXPECT_TRUE(logHas(QStringLiteral("  upload try 4 failed (upload broke); again in 60 s")));
    EXPECT_TRUE(logHas(QStringLiteral(", 110 s after it started, on try 5")));
}

// The client id belongs to the note and not to the try, so repeated uploads can be recognised as
// the same note. A new id on each try would make them look like separate notes.
TEST_F(ParodyVoiceTest, EveryTryOfANoteCarriesTheNotesOwnClientId) {
    chat.failNotes = 2;
    make();
    hear(QStringLiteral("hi"));
    ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }, 60s));
    hear(QStringLiteral("and again"));
    ASSERT_TRUE(settle([&] { return chat.of("note").size() == 2; }));
    // Three tries of the first note, two failed and one sent, and a single try of the second.
    ASSERT_EQ(chat.noteIds.size(), 4);
    EXPECT_FALSE(chat.noteIds[0].isEmpty());
    EXPECT_EQ(chat.noteIds[1], chat.noteIds[0]);
    EXPECT_EQ(chat.noteIds[2], chat.noteIds[0]);
    EXPECT_NE(chat.noteIds[3], chat.noteIds[0]);  // the next note is a note of its own
    EXPECT_TRUE(logHas(QStringLiteral(", on try 3")));
}

// The chat answers 0 where there is no conversation, without throwing. That must count as a failed
// try, with the same waits as an upload error, and only after the fifth does the job fail.
TEST_F(ParodyVoiceTest, AMissingConversationFailsAfterTheWaits) {
    chat.noConversation = true;
    make();
    hear(QStringLiteral("hi"), 99);
    ASSERT_TRUE(settle([&] { return logHas(QStringLiteral("  FAILED for u99")); }, 200s));
    EXPECT_EQ(chat.noteTries, QList<qint64>({0, 5, 20, 50, 110}));
    EXPECT_TRUE(logHas(QStringLiteral("  FAILED for u99: no chat u99 to send to")));
    EXPECT_TRUE(logHas(QStringLiteral("  upload try 1 failed (no chat u99 to send to); again in 5 s")));
    // The queue goes on.
    chat.noConversation = false;
    hear(QStringLiteral("again"), 98);
    EXPECT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }));
}

// Only a name that was really read is kept. Were the fallback kept too, one failed call would
// leave the add-on nameless until it was restarted.
TEST_F(ParodyVoiceTest, TheNameIsRememberedButTheFallbackIsNot) {
    // Only the first call for the account fails; the ones after it get a real answer.
    service.injectFault("GET", "/api/user", ServiceFault::answer(500).times(1));
    setNickname(QStringLiteral("Robin"));
    make();
    hear(QStringLiteral("one"));
    ASSERT_TRUE(settle([&] { return chat.of("note").size() == 1; }));
    hear(QStringLiteral("two"));
    ASSERT_TRUE(settle([&] { return chat.of("note").size() == 2; }));
    setNickname(QStringLiteral("Other"));
    hear(QStringLiteral("three"));
    ASSERT_TRUE(settle([&] { return chat.of("note").size() == 3; }));
    const QList<FakeChat::Sent> notices = chat.of("notice");
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[0].text, QStringLiteral("The voice is recording a voice note…"));
    EXPECT_EQ(notices[1].text, QStringLiteral("Robin is recording a voice note…"));
    EXPECT_EQ(notices[2].text, QStringLiteral("Robin is recording a voice note…"));
    // One failed call and one that worked. The third notice made none, which is also why it still
    // says Robin after the nickname was changed.
    EXPECT_EQ(callsTo("GET", "/api/user"), 2);
    EXPECT_TRUE(logHas(QStringLiteral("  my name not read (")));
    EXPECT_TRUE(logHas(QStringLiteral("); using \"The voice\"")));
    EXPECT_TRUE(logHas(QStringLiteral("  my name: \"Robin\"")));
}

// By default the log gives the size and circumstances of a line but not its words; the switch adds
// them at the end.
TEST_F(ParodyVoiceTest, TheLogKeepsNoWordsUnlessSwitchedOn) {
    for (const bool words : {false, true}) {
        SCOPED_TRACE(words);
        addOn.reset();
        // Removed once the add-on is gone, so that the second round reads a log without lines from
        // the first.
        QFile::remove(QDir(folder.path()).filePath(QStringLiteral("logs/velto_parody_voice.log")));
        chat.listeners.clear();
        chat.sent.clear();
        settings.logWords = words;
        make();
        // The explicit id 5 lets the whole log line be compared. The 26 characters are counted in
        // the body as it came, with all three blanks and the line break.
        hear(QStringLiteral("secret   plans\nfor Tuesday"), 77, 5);
        ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }));
        EXPECT_EQ(logHas(QStringLiteral("secret")), words);
        EXPECT_TRUE(logHas(QStringLiteral(
            "heard line 5 in u77 from 77 (Sam), 26 chars, me=%1, backlog=false, group=0, audio=false").arg(me)));
        if (words) {
            // Runs of white space are logged as one blank, so a message with line breaks still
            // takes a single line in the log.
            EXPECT_TRUE(logHas(QStringLiteral("audio=false: \"secret plans for Tuesday\"")));
        }
    }
    EXPECT_EQ(addOn->logPath(), QDir(folder.path()).filePath(QStringLiteral("logs/velto_parody_voice.log")));
    EXPECT_EQ(addOn->keptReplyPath(), QDir(folder.path()).filePath(QStringLiteral("output/too_long_reply.wav")));
}

// A missing log must not cost the answers: the lines go to the console and the work goes on.
TEST_F(ParodyVoiceTest, ALogThatCannotBeOpenedLeavesTheConsole) {
    QFile blocker(QDir(folder.path()).filePath(QStringLiteral("logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    // The capture has to exist before make, because both expected lines are written while the
    // add-on starts.
    DebugLineCapture lines;
    make();
    EXPECT_TRUE(lines.contains(QStringLiteral("ParodyVoice: no log file: ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ParodyVoice: installed (pid ")));
    hear(QStringLiteral("hi"));
    EXPECT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }));
}

}  // namespace
}  // namespace velto::testing_support
