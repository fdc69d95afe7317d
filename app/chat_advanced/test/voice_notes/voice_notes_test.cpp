// Voice notes with the fake recorder against the test service: the bar's meter and clock, the
// refusals of a short or empty recording, sending from the composer bar with and without the
// composer's words, words written here up to a minute and shared above it, review, voicemail
// texts, and leaving the page while recording.
#include "chat_advanced/src/voice_notes/ui/voice_note_bar.h"
#include "chat_advanced/src/voice_notes/ui/voice_note_sheet.h"
#include "chat_advanced/src/voice_notes/voice_notes.h"
#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "live_transcriber/src/device_speech_engine.h"
#include "live_transcriber/src/live_transcriber.h"
#include "platform/src/app_folders.h"
#include "routes/message_form.h"
#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/ui/live_words.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/minute_transcriber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

namespace velto::testing {
namespace {

using namespace std::chrono_literals;

// press() finds a button by its accessible name, so this text has to match the button's name
// exactly, in the bar and in the review sheet alike.
const QString sendName = QStringLiteral("Send it, or attach it to your message");

// The fixture is itself the NoteTranscripts that voice notes report to, so shared recordings and
// the marks for words being written end up in its own fields, where the tests read them.
class VoiceNotesTest : public ChatPageTest, public NoteTranscripts {
protected:
    VoiceNotesTest() {
        // Large enough to pass as a real recording; the test for empty ones replaces it with 400
        // bytes, which are refused.
        recorders.next.recorded = QByteArray(4096, 'a');
        chat->conversationWith(12);
        VoiceNotes::useTranscripts(this);
        // The page is opened as a route so that a test can leave it with root->pop().
        root->open(PageRoute::of([this] {
            page = new QWidget;
            new QVBoxLayout(page);
            return page;
        }));
        // Recording needs a visible page, so the constructor returns only after the route has
        // built and shown it or the wait has run out.
        ScreenProbe(root.get()).waitFor([this] { return page && page->isVisible(); });
    }

    // The object registered in the constructor is this fixture, so it is withdrawn before it goes;
    // otherwise a later test would call into a destroyed one.
    ~VoiceNotesTest() override { VoiceNotes::useTranscripts(nullptr); }

    void share(QString, qint64 serverId, std::shared_ptr<const QByteArray> bytes, QString extension) override {
        shared.push_back(serverId);
        // Missing bytes count as 0, so a test that expects 4096 also notices when none were handed
        // over.
        sharedBytes = bytes ? bytes->size() : 0;
        EXPECT_EQ(extension, "m4a");
    }
    void noteWriting(qint64 serverId, bool on) override {
        // The callback runs before the mark is stored, so once a test sees the mark, the work of
        // the callback is done.
        if (whenWriting) whenWriting(on);
        marks.push_back({serverId, on});
    }
    bool dropped(qint64) const override { return false; }

    // A chat's handle whose composer bar goes into the test page.
    ChatHandle composerHandle(const QString& key = QStringLiteral("u12")) {
        ChatHandle handle = ChatHandle::outsideChat(key, page);
        handle.chat = chat.get();
        handle.composerText = composer;
        handle.say = [this](const QString& text) { said << text; };
        // Stands in for the chat's composer area: a builder puts a new bar into the page and an
        // empty one takes the bar away. The old bar is deleted first, and since the field is a
        // QPointer, a test can tell from its null value that the composer box is back.
        handle.setComposerBar = [this](ChatComposerBar bar) {
            delete this->bar;
            this->bar = bar ? bar(page) : nullptr;
            if (this->bar) page->layout()->addWidget(this->bar);
        };
        return handle;
    }

    // Without setComposerBar there is no place for a bar, which is the condition the voicemail
    // test records under.
    ChatHandle sheetHandle() {
        ChatHandle handle = composerHandle();
        handle.setComposerBar = {};
        return handle;
    }

    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds within = 10s) {
        return ScreenProbe(root.get()).waitFor(condition, within);
    }

    // Waits for the button before clicking, as many of them appear only after a task has moved on.
    // False means that it did not appear in time or could not be clicked.
    bool press(const QString& name) {
        ScreenProbe probe(root.get());
        return probe.waitFor([&] { return probe.find(name, QAccessible::Button) != nullptr; }) &&
               probe.click(name, QAccessible::Button);
    }

    // Records for that long, then presses the button.
    void record(const ChatHandle& handle, std::chrono::milliseconds length, const QString& finish,
                std::optional<QString> label = std::nullopt) {
        // The length is counted from the moment the recorder runs, so the clock is moved only
        // after that. The time is virtual: a note of 60 seconds takes one jump. A failed assertion
        // here leaves just this helper, not the test that called it.
        startTask("voice note", recordVoiceNote(page, handle, label));
        ASSERT_TRUE(waitFor([this] { return recorders.last() && recorders.last()->recording(); }));
        // Kept now, because the tests look for the file after the recording is over.
        recorded = recorders.last()->path();
        time.advance(length);
        ASSERT_TRUE(press(finish));
    }

    QList<LoggedRequest> posted() const { return service.requestsTo("POST", "/api/messages"); }

    // Needs at least one posted message, as it takes the last. The content type is looked up
    // without regard to case, since the form cannot be split without the boundary it carries. A
    // body that does not parse gives an empty map, so the fields read from it come out empty.
    QMap<QString, FormPart> lastForm() const {
        const LoggedRequest request = posted().last();
        QByteArray type;
        for (const auto& [name, value] : request.headers) {
            if (name.toLower() == "content-type") type = value;
        }
        return parseForm(type, request.body).value_or(QMap<QString, FormPart>());
    }

    // The text of the last voice note, from its media description.
    QString sentText() const {
        // The media description is the JSON from the first brace to the end of the body, and
        // whatever stands before it is skipped. A body without a brace gives "(no media)", so a
        // note with empty words, "", is not confused with a message that carries no note.
        const QByteArray body = lastForm()["body"].value;
        const qsizetype open = body.indexOf('{');
        if (open < 0) return QStringLiteral("(no media)");
        return json::text(Json::parse(body.mid(open).toStdString()), "t");
    }

    // Presses the confirmation's button of that name, not the review sheet's own.
    bool confirm(const QString& label) {
        // The sheet and its confirmation can both show a button with the same label, such as
        // "Discard". The parents of each match are followed upwards, and a button that sits inside
        // a VoiceNoteSheet is passed over.
        QAbstractButton* found = nullptr;
        const bool shown = waitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* button = qobject_cast<QAbstractButton*>(widget);
                if (!button || !button->isVisible() || button->text() != label) continue;
                bool inSheet = false;
                for (QWidget* up = button; up && !inSheet; up = up->parentWidget()) inSheet = qobject_cast<VoiceNoteSheet*>(up);
                if (!inSheet) found = button;
            }
            return found != nullptr;
        });
        if (shown) found->click();
        return shown;
    }

    // The words stored as transcripts, in order.
    QStringList transcriptTexts() const {
        QStringList texts;
        for (const LoggedRequest& request : service.requests())
            if (request.path.endsWith("/transcript")) texts << QString::fromUtf8(request.body);
        return texts;
    }

    // Adds one for each request whose path ends in /transcript, as the comparison counts as 0 or
    // 1.
    int transcriptWrites() const {
        int writes = 0;
        for (const LoggedRequest& request : service.requests()) writes += request.path.endsWith("/transcript");
        return writes;
    }

    // A transcriber that writes these words of every file.
    void transcribeAs(const QString& words) {
        // Reports 50 percent, then waits two seconds on the project clock before it gives one cue
        // that covers the first second. That pause is what lets tests see the progress text, or
        // send a note before its words exist.
        LocalTranscripts::hooks.chunkedTranscriber = WholeTranscriber{
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
            [this, words](QString, bool, WholeTranscriber::Progress progress) -> QCoro::Task<WholeTranscriber::Cues> {
                ++transcribed;
                progress(50);
                co_await delay(2s);
                co_return WholeTranscriber::Cues{TimedWords(0us, 1'000'000us, words)};
            }};
    }

    FakeAudioRecorders recorders;
    // transcribeAs() installs a function that refers to this fixture, so the earlier hooks have to
    // come back when the test ends.
    ScopedRestore<LocalTranscripts::Hooks> localHooks{LocalTranscripts::hooks};
    std::shared_ptr<TextController> composer = std::make_shared<TextController>();
    QPointer<QWidget> page;
    QPointer<QWidget> bar;
    QStringList said;
    QString recorded;  // the file of the last recording
    std::vector<qint64> shared;
    qsizetype sharedBytes = 0;
    // One finished piece of writing leaves two entries with the same id, first true and then
    // false, so waiting for two marks means waiting until the writing has stopped.
    std::vector<std::pair<qint64, bool>> marks;
    // Runs first whenever a note's words start or stop being written.
    std::function<void(bool on)> whenWriting;
    int transcribed = 0;  // files the transcriber was asked to write down
};

// The device speech channel played by a script on the process's channels: it starts, takes
// what it is fed, and answers `final` when stopped. `hears` is a word heard meanwhile.
class ScriptedDeviceEngine {
public:
    // The handler refers to this object, which is why the destructor removes it from the shared
    // channels.
    ScriptedDeviceEngine() {
        PlatformChannels::instance().setHandler(channel, [this](QString method, Json arguments) { return answer(method, arguments); });
    }
    ~ScriptedDeviceEngine() { PlatformChannels::instance().removeHandler(channel); }
    // Each delivery carries all the words so far and replaces the earlier ones: "meet me" is
    // followed by "meet me by the", not by "by the".
    void hears(const QString& words) {
        PlatformChannels::instance().deliver(channel, QStringLiteral("liveWords"), Json(words.toStdString()));
    }

    // Left empty, it makes the stop answer hold no segments, which is how a test plays an engine
    // that understood nothing.
    QString final;
    // Bytes, not samples: 16-bit sound at 16 kHz comes to 32000 for each second.
    qint64 fed = 0;
    int stops = 0;

private:
    QCoro::Task<Json> answer(QString method, Json arguments) {
        if (method == "liveStart") co_return Json(true);
        if (method == "liveFeed" && arguments.is_binary()) fed += qint64(arguments.get_binary().size());
        // A fed block is counted above and then gets this empty answer, as does any method the
        // script does not know.
        if (method != "liveStop") co_return Json();
        ++stops;
        if (final.isEmpty()) co_return Json{{"segments", Json::array()}};
        co_return Json{{"segments", Json::array({Json{{"text", final.toStdString()}}})}};
    }

    const QString channel = PlatformChannels::deviceTranscriber;
};

// Voice notes recorded with the live-words transcript the start-up sequence gives: the fake
// recorder streams a tone as its microphone, and the script plays the device engine.
class LiveVoiceNotesTest : public VoiceNotesTest {
protected:
    LiveVoiceNotesTest() {
        // The `hooks` member has already saved the earlier setting, because members are
        // initialized before this body runs.
        VoiceNotes::hooks.liveTranscript = [] { return LiveRecordingTranscript::forVoiceNotes(); };
        recorders.next.chunk = [](int) {
            QByteArray tone(9600, Qt::Uninitialized);  // 100 ms at 48 kHz
            auto* samples = reinterpret_cast<qint16*>(tone.data());
            // A block of 4800 samples holds exactly 44 waves of the 440 Hz tone (4800 × 440 /
            // 48000), so repeated blocks join without a jump in the sound.
            for (int i = 0; i < 4800; ++i) samples[i] = qint16(8000 * std::sin(i * 2 * M_PI * 440 / 48000));
            return tone;
        };
        // These differ from the words the engine is given, so the stored transcript shows which of
        // the two wrote it.
        transcribeAs("written here");
    }

    // Starts a note in the composer bar and waits until it records with live words.
    VoiceNoteBar* recordLive() {
        startTask("voice note", recordVoiceNote(page, composerHandle()));
        // Null if the bar or the recorder does not come up in time, so callers assert the result
        // before they use it.
        if (!waitFor([this] { return bar && recorders.last() && recorders.last()->recording(); })) return nullptr;
        return qobject_cast<VoiceNoteBar*>(bar.data());
    }

    ScriptedDeviceEngine engine;
    ScopedRestore<VoiceNotes::Hooks> hooks{VoiceNotes::hooks};
};

TEST_F(LiveVoiceNotesTest, TheBarShowsTheWordsHeardAndTheSentNoteTakesThemAsItsTranscript) {
    // "river" appears only in this final answer and not in the words heard on the way, so finding
    // it in the transcript proves that the text given at the stop was used.
    engine.final = QStringLiteral("meet me by the river");
    VoiceNoteBar* shown = recordLive();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->words()->isVisible()) << "nothing heard yet";
    engine.hears(QStringLiteral("meet me"));
    ASSERT_TRUE(waitFor([&] { return shown->words()->isVisible() && shown->words()->shown() == "meet me"; }));
    engine.hears(QStringLiteral("meet me by the"));
    EXPECT_EQ(shown->words()->shown(), "meet me by the");
    time.advance(5s);
    // The shown words change at once, but the accessible name is checked only after some seconds
    // have passed, as it may follow later.
    EXPECT_EQ(shown->words()->accessibleName(), "meet me by the") << "read within a few seconds";
    EXPECT_TRUE(ScreenProbe(root.get()).find("Recording, 0:05"));

    // The file sent, kept aside while its words are being written.
    const QString sent = QDir(AppFolders::temporary()).filePath("sent.m4a");
    // The note's file is gone by the end of the test, so it is copied at the moment the writing
    // starts. QFile::copy does not overwrite, so a second match would leave the first copy in
    // place.
    whenWriting = [&](bool on) {
        const QDir folder(AppFolders::temporary());
        for (const QString& name : folder.entryList({"voice-*.m4a"}))
            if (on) QFile::copy(folder.filePath(name), sent);
    };
    ASSERT_TRUE(press(sendName));
    ASSERT_TRUE(waitFor([this] { return transcriptWrites() == 1; }, 20s));
    // The first letter is left out of the comparison, so the check holds whether or not the
    // sentence was given a capital.
    EXPECT_TRUE(transcriptTexts()[0].contains("eet me by the river")) << transcriptTexts()[0].toStdString();
    EXPECT_EQ(transcribed, 0) << "no on-device transcription after live words";
    EXPECT_EQ(lastForm()["seconds"].value, "5");
    // The microphone gives 480000 bytes in 5 seconds at 48 kHz, and the engine must receive
    // 160000, a third of that. The exact match also shows that no block was lost or sent twice.
    EXPECT_EQ(engine.fed, 5 * 32000) << "5 s at 16 kHz";
    ASSERT_TRUE(QFile::exists(sent));
    const std::optional<double> length = waitForTask(MinuteTranscriber::instance().secondsOf(sent));
    ASSERT_TRUE(length) << QFileInfo(sent).size();
    EXPECT_NEAR(*length, 5.0, 0.15) << "the whole recording, as an .m4a";
    // Sending must stop the engine exactly once.
    EXPECT_EQ(engine.stops, 1);
    ASSERT_TRUE(waitFor([this] { return marks.size() == 2; }));
    EXPECT_TRUE(QDir(AppFolders::temporary()).entryList({"voice-*"}).isEmpty()) << "neither the tap nor the note is left";
}

TEST_F(LiveVoiceNotesTest, SilenceGivesNoLiveWordsAndTheNoteFallsBackToTheWordsWrittenHereOrShared) {
    // The microphone still streams its tone here; the silence lies in the engine, which reports no
    // words and ends with an empty answer.
    VoiceNoteBar* shown = recordLive();
    ASSERT_TRUE(shown);
    time.advance(3s);
    EXPECT_FALSE(shown->words()->isVisible());
    ASSERT_TRUE(press(sendName));
    ASSERT_TRUE(waitFor([this] { return transcriptWrites() == 1; }, 20s));
    EXPECT_TRUE(transcriptTexts()[0].contains("ritten here")) << transcriptTexts()[0].toStdString();
    EXPECT_EQ(transcribed, 1);

    ASSERT_TRUE(recordLive());
    // One second past the minute, so with no live words the note is shared instead of being
    // written down here.
    time.advance(61s);
    ASSERT_TRUE(press(sendName));
    // The minute of sound is written out in real time, which a loaded machine takes long over:
    // the clock stands still meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shared.empty(); }, 120000));
    // Gives a transcription that should not happen the time to show itself; the counts below are
    // still those of the first note.
    settle();
    EXPECT_EQ(transcribed, 1) << "past a minute the shared transcription writes them";
    EXPECT_EQ(transcriptWrites(), 1);
}

TEST(VoiceNoteBarParts, MeterLightsBarsForTheLevelAndTheClockCountsMinutes) {
    // The scale runs evenly from -45 for no bars to 0 for all 16: -22.5 is halfway and gives 8,
    // and -2 gives 43 / 45 × 16, about 15.3, so 15. Levels outside that range stay at 0 or 16.
    const std::vector<std::pair<double, int>> levels{{-60, 0}, {-45, 0}, {-22.5, 8}, {-2, 15}, {0, 16}, {6, 16}};
    for (const auto& [level, lit] : levels) EXPECT_EQ(VoiceNoteMeter::litFor(level), lit) << level;
    // Minutes are not padded and seconds have two digits: 750 is 12 × 60 + 30, so "12:30".
    const std::vector<std::pair<qint64, QString>> clocks{{0, "0:00"}, {7, "0:07"}, {65, "1:05"}, {750, "12:30"}};
    for (const auto& [seconds, shown] : clocks) EXPECT_EQ(voiceNoteClock(seconds), shown) << seconds;
}

TEST(VoiceNoteBarParts, MeterBarsFadeBetweenMutedAndLitOnTheClock) {
    VirtualTime time;
    // The switch is shared by the whole process, so its value is kept here and put back at the
    // end.
    const bool animated = Animations::enabled();
    Animations::setEnabled(true);
    VoiceNoteMeter meter;
    meter.resize(160, 16);
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };

    meter.setLevel(0);
    // The count of lit bars changes at once and only the glow follows the clock: half after 75 ms
    // and full after 150, for the first and the last bar together.
    EXPECT_EQ(meter.lit(), 16);
    EXPECT_TRUE(near(meter.glow(0), 0));
    time.advance(75ms);
    EXPECT_TRUE(near(meter.glow(0), 0.5)) << meter.glow(0);
    EXPECT_TRUE(near(meter.glow(15), 0.5)) << meter.glow(15);
    time.advance(75ms);
    EXPECT_TRUE(near(meter.glow(15), 1));

    // Half the bars go out; turned back partway, a bar goes on from where it was.
    meter.setLevel(-22.5);
    EXPECT_EQ(meter.lit(), 8);
    time.advance(30ms);
    EXPECT_TRUE(near(meter.glow(7), 1));
    // Bars 8 to 15 are going out: 30 of 150 ms leave 1 - 0.2 = 0.8.
    EXPECT_TRUE(near(meter.glow(15), 0.8)) << meter.glow(15);
    meter.setLevel(0);
    time.advance(75ms);
    // Back from 0.8, the way to 1 again takes the full 150 ms, so after 75 ms half of the missing
    // 0.2 is made up and the glow is 0.9.
    EXPECT_TRUE(near(meter.glow(15), 0.9)) << meter.glow(15);
    time.advance(75ms);
    EXPECT_TRUE(near(meter.glow(15), 1));
    EXPECT_FALSE(meter.grab().isNull());

    // Without animations the bars jump.
    Animations::setEnabled(false);
    meter.setLevel(-60);
    // No time has passed since the level changed, so a fade would still show the old glow here.
    EXPECT_EQ(meter.glow(0), 0);
    Animations::setEnabled(animated);
}

TEST_F(VoiceNotesTest, TheComposerBarShowsTheClockAndLevelAndSendsTheNoteAtOnce) {
    composer->setText("half a thought");
    ChatHandle handle = composerHandle();
    // The fixture's composer holds text, but this handle gets an empty one. With words in it, the
    // send button would lead to a choice between sending and attaching first.
    handle.composerText = std::make_shared<TextController>();  // nothing typed
    startTask("voice note", recordVoiceNote(page, handle));
    ASSERT_TRUE(waitFor([this] { return bar && recorders.last() && recorders.last()->recording(); }));
    time.advance(65s);
    auto* shown = qobject_cast<VoiceNoteBar*>(bar.data());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->clock(), "1:05");
    EXPECT_TRUE(ScreenProbe(root.get()).find("Recording, 1:05"));
    // The fake recorder is expected to report a level of -20, which the meter has to turn into
    // bars by its own scale.
    EXPECT_EQ(shown->meter()->lit(), VoiceNoteMeter::litFor(-20.0));
    const QString path = recorders.last()->path();
    EXPECT_EQ(recorders.last()->config()->bitRate, 64000);
    EXPECT_EQ(recorders.last()->config()->channels, 2);

    ASSERT_TRUE(press(sendName));
    // The message is posted before its recording is shared, so both have to be waited for.
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1 && !shared.empty(); }));
    EXPECT_FALSE(bar);  // the composer box is back
    EXPECT_EQ(lastForm()["seconds"].value, "65");
    EXPECT_EQ(lastForm()["audio"].fileName.isEmpty(), false);
    EXPECT_EQ(sentText(), "");
    // Over a minute: shared transcription of the sent note, nothing written here.
    EXPECT_GT(shared[0], 0);
    // The same 4096 bytes the fake recorder was given, so the whole file was handed over.
    EXPECT_EQ(sharedBytes, 4096);
    EXPECT_TRUE(marks.empty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
}

TEST_F(VoiceNotesTest, ShortAndEmptyRecordingsAreRefusedAndDeleted) {
    // The file holds enough bytes, so its length of 0.9 seconds is the one reason to refuse it.
    // The second recording is the reverse: long enough, but with too few bytes.
    record(composerHandle(), 900ms, sendName);
    ASSERT_TRUE(waitFor([this] { return !said.isEmpty(); }));
    EXPECT_EQ(said.last(), "Too short to send.");
    EXPECT_FALSE(QFile::exists(recorded));

    recorders.next.recorded = QByteArray(400, 'a');
    record(composerHandle(), 3s, sendName);
    ASSERT_TRUE(waitFor([this] { return said.size() == 2; }));
    EXPECT_EQ(said.last(), "The recording came out empty: something else had the microphone. Try again.");
    EXPECT_FALSE(QFile::exists(recorded));
    // Lets any late send come through before the check that nothing was posted.
    settle();
    EXPECT_TRUE(posted().isEmpty());
}

TEST_F(VoiceNotesTest, TheComposersWordsGoWithTheNoteOnlyWhenAttached) {
    composer->setText("  see you at eight  ");
    record(composerHandle(), 3s, sendName);
    // With words in the composer the send button does not post yet; it leads to this choice.
    // Sending now leaves the typed text untouched, spaces included, while attaching takes it
    // trimmed and empties the composer.
    ASSERT_TRUE(press("Send it now"));
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1; }));
    EXPECT_EQ(sentText(), "");
    EXPECT_EQ(composer->text(), "  see you at eight  ");

    record(composerHandle(), 3s, sendName);
    ASSERT_TRUE(press("Attach it to your message"));
    ASSERT_TRUE(waitFor([this] { return posted().size() == 2; }));
    EXPECT_EQ(sentText(), "see you at eight");
    EXPECT_TRUE(composer->text().isEmpty());
    EXPECT_TRUE(shared.empty());
}

TEST_F(VoiceNotesTest, ANoteOfAMinuteGetsItsWordsHereAndOneOverItIsShared) {
    transcribeAs("meet me by the river");
    // Exactly a minute still counts as short enough to be written down here; the second note, at
    // 61 seconds, is the first that is shared.
    record(composerHandle(), 60s, sendName);
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1; }));
    const QString path = recorded;
    ASSERT_TRUE(waitFor([this] { return marks.size() == 2; }, 20s));
    EXPECT_TRUE(marks[0].second);
    EXPECT_FALSE(marks[1].second);
    EXPECT_EQ(marks[0].first, marks[1].first);
    EXPECT_EQ(transcriptWrites(), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(shared.empty());

    record(composerHandle(), 61s, sendName);
    ASSERT_TRUE(waitFor([this] { return !shared.empty(); }));
    // Unchanged since the first note, so the longer one started no writing of its own.
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_EQ(transcriptWrites(), 1);
}

TEST_F(VoiceNotesTest, TypedWordsBeginTheirSentencesWithCapitals) {
    record(composerHandle(), 4s, "Review");
    VoiceNoteSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = root->findChild<VoiceNoteSheet*>()) != nullptr; }));
    sheet->field()->setFocus();
    // The keys are pressed one by one because the capitals are made while typing; text set with
    // setPlainText stays as it is, as the voicemail test shows. A capital follows a full stop, a
    // question or exclamation mark and a new line, also after several spaces, but not a comma.
    QTest::keyClicks(sheet->field(), "call me. it is late");
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    QTest::keyClicks(sheet->field(), "bring bread? yes!   ok, fine");
    EXPECT_EQ(sheet->field()->toPlainText(), "Call me. It is late\nBring bread? Yes!   Ok, fine");
    ASSERT_TRUE(press(sendName));
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1; }));
    EXPECT_EQ(sentText(), "Call me. It is late\nBring bread? Yes!   Ok, fine");
}

TEST_F(VoiceNotesTest, AReviewedNoteTakesTheWordsWrittenOrTyped) {
    transcribeAs("the words heard");
    record(composerHandle(), 4s, "Review");
    VoiceNoteSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = root->findChild<VoiceNoteSheet*>()) != nullptr; }));
    // Seen during the transcriber's pause, after it has reported 50 percent and before it gives
    // its words.
    EXPECT_TRUE(sheet->progressText().startsWith("Transcribing audio… 50%")) << sheet->progressText().toStdString();
    ASSERT_TRUE(waitFor([&] { return sheet->field()->toPlainText() == "the words heard"; }, 20s));
    EXPECT_TRUE(sheet->progressText().isEmpty());
    // Replaces the words that were heard. The spaces at both ends are there to show that the text
    // is trimmed before it is sent.
    sheet->field()->setPlainText("  the words I fixed ");
    ASSERT_TRUE(press(sendName));
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1; }));
    EXPECT_EQ(sentText(), "the words I fixed");
    EXPECT_TRUE(marks.empty());  // typed words travel as the text: no transcript from here

    record(composerHandle(), 4s, "Review");
    ASSERT_TRUE(waitFor([&] { return root->findChild<VoiceNoteSheet*>() != nullptr; }));
    // The first press asks and the second confirms. Both buttons have the same label, hence
    // confirm(), which passes over the one in the sheet.
    ASSERT_TRUE(press("Discard"));
    ASSERT_TRUE(confirm("Discard"));
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(recorded); }));
    settle();
    EXPECT_EQ(posted().size(), 1);
}

TEST_F(VoiceNotesTest, AReviewedNoteSentBeforeItsWordsGetsThemLaterAndAMissingFileSendsNothing) {
    transcribeAs("words that follow");
    record(composerHandle(), 4s, "Review");
    ASSERT_TRUE(waitFor([&] { return root->findChild<VoiceNoteSheet*>() != nullptr; }));
    ASSERT_TRUE(press(sendName));  // while the words are still being written
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1; }));
    // The note goes out without text, and its words follow as a transcript once the transcriber is
    // done, which is when the second mark arrives.
    EXPECT_EQ(sentText(), "");
    ASSERT_TRUE(waitFor([this] { return marks.size() == 2; }, 20s));
    EXPECT_TRUE(marks[0].second);
    EXPECT_FALSE(marks[1].second);
    EXPECT_EQ(transcriptWrites(), 1);
    EXPECT_FALSE(QFile::exists(recorded));

    // This file was never made. The call has to end quietly, with no message posted and nothing
    // said to the user.
    startTask("voice note", sendRecordingToChat(composerHandle(), folder.filePath("gone.m4a"), "Lunch"));
    settle();
    EXPECT_EQ(posted().size(), 1);
    EXPECT_TRUE(said.isEmpty());
}

TEST_F(VoiceNotesTest, AVoicemailCarriesItsLabelAndTheReviewedWords) {
    record(sheetHandle(), 3s, sendName, QStringLiteral("Voicemail"));
    ASSERT_TRUE(waitFor([this] { return posted().size() == 1; }));
    // Without reviewed words the label stands alone; with them it comes first, followed by a colon
    // and the text.
    EXPECT_EQ(sentText(), "Voicemail");

    record(sheetHandle(), 3s, "Review", QStringLiteral("Voicemail"));
    VoiceNoteSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = root->findChild<VoiceNoteSheet*>()) != nullptr; }));
    sheet->field()->setPlainText("call me");
    ASSERT_TRUE(press(sendName));
    ASSERT_TRUE(waitFor([this] { return posted().size() == 2; }));
    EXPECT_EQ(sentText(), "Voicemail: call me");
}

TEST_F(VoiceNotesTest, AFailedSendKeepsTheFileAndSaysSo) {
    // The refusal applies to one request, so a second attempt to post would succeed, and the note
    // would not be reported as unsent.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(403, Json{{"error", "Not friends"}}).times(1));
    record(composerHandle(), 3s, sendName);
    ASSERT_TRUE(waitFor([this] { return !said.isEmpty(); }, 20s));
    EXPECT_TRUE(said.last().startsWith("The voice note was not sent: ")) << said.last().toStdString();
    EXPECT_TRUE(QFile::exists(recorded));
    // The code under test keeps the file after a failed send, so the test has to remove it.
    QFile::remove(recorded);
}

TEST_F(VoiceNotesTest, LeavingThePageWhileRecordingThrowsTheRecordingAway) {
    // Held by the test itself, so that the count can still be read after the recorder has gone
    // with the page.
    const std::shared_ptr<FakeAudioRecorder::Counts> counts = recorders.next.counts;
    startTask("voice note", recordVoiceNote(page, composerHandle()));
    ASSERT_TRUE(waitFor([this] { return bar && recorders.last() && recorders.last()->recording(); }));
    recorded = recorders.last()->path();
    time.advance(5s);
    // Leaving the page is the only signal given: neither the send nor the discard button is
    // pressed.
    root->pop();
    ASSERT_TRUE(waitFor([&] { return counts->cancels == 1; }));
    EXPECT_FALSE(QFile::exists(recorded));
    settle();
    EXPECT_TRUE(posted().isEmpty());
}

// A voice note under the private PulseAudio source that speaks a sentence, with the real
// recorder, the app's own device engine and the start-up sequence's live-words hook.
class VoiceNotesUnderPulseAudio : public VoiceNotesTest {
protected:
    VoiceNotesUnderPulseAudio() {
        VoiceNotes::hooks.liveTranscript = [] { return LiveRecordingTranscript::forVoiceNotes(); };
        transcribeAs("written here");
    }
    ScopedRestore<VoiceNotes::Hooks> hooks{VoiceNotes::hooks};
    // The base fixture has put the fake recorder in place; the empty factory sets that aside for
    // as long as this object lives.
    AudioRecorder::FactoryScope microphone{{}};  // the computer's own recorder
    // Takes the place of the scripted engine, so the words heard here come from real recognition
    // of the sound.
    DeviceSpeechEngine engine{PlatformChannels::instance(), LiveTranscriber::instance()};
};

TEST_F(VoiceNotesUnderPulseAudio, TheBarShowsTheWordsHeardAndTheNoteIsSentWithThemAsItsTranscript) {
    // Needs the variable that marks a run with the private sound source, because the test waits
    // for a word from its spoken sentence.
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    QElapsedTimer recording;
    recording.start();
    startTask("voice note", recordVoiceNote(page, composerHandle()));
    // Real time for the microphone; the project clock follows it by hand.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* shown = qobject_cast<VoiceNoteBar*>(bar.data());
        return shown && shown->words()->isVisible() && shown->words()->shown().contains("weather");
    }, 20000)) << (bar ? qobject_cast<VoiceNoteBar*>(bar.data())->words()->shown().toStdString() : "no bar");
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording.elapsed() >= 5000; }, 6000));
    // The recording ran in real time while the project clock stood still. Moving the clock by the
    // same amount gives the note its length, which the check of its seconds relies on.
    time.advance(std::chrono::milliseconds(recording.elapsed()));
    ASSERT_TRUE(press(sendName));
    // The last words are decoded on real time, slower on a busy machine; the clock follows.
    QElapsedTimer decoding;
    decoding.start();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // restart() returns the time since the last round and begins anew, so the project clock
        // gains just what really passed and timers in the code under test run at their usual pace.
        time.advance(std::chrono::milliseconds(decoding.restart()));
        return transcriptWrites() == 1;
    }, 120000));
    EXPECT_EQ(transcribed, 0) << "the live words, without the transcription made here";
    // Recognition may vary, so a number of words is asked for and not an exact sentence.
    EXPECT_GE(transcriptTexts()[0].split(' ').size(), 3) << transcriptTexts()[0].toStdString();
    EXPECT_GE(lastForm()["seconds"].value.toInt(), 5);
}

TEST_F(VoiceNotesUnderPulseAudio, WithoutTheHookTheRecorderWritesTheM4aItself) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    // Cleared before the recording starts, undoing what the fixture's constructor set; the saved
    // hooks come back afterwards all the same.
    VoiceNotes::hooks.liveTranscript = {};
    QElapsedTimer recording;
    recording.start();
    startTask("voice note", recordVoiceNote(page, composerHandle()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar != nullptr && recording.elapsed() >= 3000; }, 10000));
    time.advance(3s);
    EXPECT_FALSE(qobject_cast<VoiceNoteBar*>(bar.data())->words()->isVisible());
    EXPECT_FALSE(LiveTranscriber::instance().recording()) << "no live words";
    ASSERT_TRUE(press(sendName));
    ASSERT_TRUE(waitFor([this] { return transcriptWrites() == 1; }, 60s));
    // The opposite of the test above: with no live words the file itself is transcribed, once.
    EXPECT_EQ(transcribed, 1) << "words written here from the file";
}

}  // namespace
}  // namespace velto::testing
