// The sound sheet: a song picked and measured, voice-overs recorded at the play head, and a
// file that cannot come in.
#include "create/src/create_media_seconds.h"
#include "create/src/ui/create_sheet_parts.h"
#include "create/src/ui/create_sound_sheet.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "media/src/fake_media_player.h"
#include "media/src/ui/open_file_dialog.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Sine tones made by ffmpeg once for all tests.
struct Tones {
    // Removed with its files when the object is destroyed, so the tones last as long as the shared
    // Tones does.
    QTemporaryDir dir;
    // ffmpeg picks the file format from the ending of the name, so "one.wav" and "slow.mp3" need
    // no further options. An existing file of that name is overwritten.
    QString make(const QString& name, double seconds) const {
        const QString path = QDir(dir.path()).filePath(name);
        QProcess ffmpeg;
        // The input is ffmpeg's own sine generator, so no sample file is needed.
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
        ffmpeg.waitForFinished(30000);
        return path;
    }
    // How long ffprobe says the file is, in seconds.
    static double probed(const QString& path) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        probe.waitForFinished(30000);
        // The output is a bare number and a line break, which trimmed removes. Text that is no
        // number gives 0.
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
    }
};

// Built at the first call and kept until the program ends, so all tests share one folder and
// should use different names for different tones.
const Tones& tones() {
    static const Tones made;
    return made;
}

// Test bed for the sound sheet: the open dialog answers from picks, the recorder is set by each
// test that needs one, and the files are really copied and measured. Two clocks matter here: spin
// waits in real time for work in the background, while time.advance moves the virtual clock.
struct SoundSheets : StudioSheet {
    // Done here and not in a constructor, because a failed ASSERT in SetUp keeps the test body
    // from running.
    void SetUp() override {
        folder = waitForTask(drafts->folderOf(project.id));
        ASSERT_FALSE(folder.isEmpty());
    }
    // Fills the post with photos of 5 seconds each, replacing earlier clips: 15 gives three, 10
    // gives two and 0 leaves the post empty. A length that is no multiple of 5 is rounded up, so
    // 12 would also give three.
    void clipsOf(int seconds) {
        project.clips.clear();
        for (int left = seconds, i = 0; left > 0; left -= 5, ++i)
            project.clips.push_back(CreateClip{.id = QString::number(i), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg"), .seconds = 5});
    }
    // Runs the loop on real time until the condition holds, for files copied and measured in
    // the background; the virtual clock stands still.
    bool spin(const std::function<bool()>& condition) {
        // Gives up after 15 seconds; the last look at the condition decides the result.
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    QPushButton* button(const QString& name) { return find<QPushButton>(name, QAccessible::Button); }
    // Gives a list, because the song and the voice-overs label their sliders with the same words,
    // "Volume" and "Starts at".
    QList<CreateSlider*> sliders(const QString& label) {
        QList<CreateSlider*> found;
        for (CreateSlider* slider : shown<CreateSlider>())
            if (slider->slider()->accessibleName() == label) found << slider;
        return found;
    }

    QString folder;
    std::vector<std::optional<QString>> picks;  // what the open dialog answers, in turn
    ScopedRestore<OpenFileDialog::Hooks> dialog{OpenFileDialog::hooks, [this](OpenFileDialog::Hooks& hooks) {
                                                    hooks.chooser = [this](FileTypeGroup types, QString) -> QCoro::Task<std::optional<QString>> {
                                                        asked.push_back(types);
                                                        // Once picks has run out the dialog answers with
                                                        // nothing, as if it was left without a choice. The
                                                        // answer is copied before the front entry is erased.
                                                        std::optional<QString> next = picks.empty() ? std::nullopt : picks.front();
                                                        if (!picks.empty()) picks.erase(picks.begin());
                                                        co_return next;
                                                    };
                                                }};
    // The file types asked for, one entry for each time the dialog opened.
    std::vector<FileTypeGroup> asked;
    // Puts the hooks back after each test, so a recorder set in one does not show up in the next.
    ScopedRestore<CreateSound::Hooks> sound{CreateSound::hooks};
};

}  // namespace

// Takes one song through picking, copying, measuring and its sliders, then picks another and
// checks that none of the first song's settings carry over.
TEST_F(SoundSheets, ASongIsCopiedInAndMeasuredAndAnotherSongResetsItsSettings) {
    clipsOf(10);
    const QString mp3 = tones().make(QStringLiteral("sea song.mp3"), 3);
    const QString wav = tones().make(QStringLiteral("one.wav"), 1);
    picks = {mp3, wav};
    bool closed = false;
    // The play head is at 4 seconds, which is where "0:04" in the record button's name would come
    // from. The returned task is held so that the sheet's coroutine lives through the test.
    auto open = doneInto(editCreateSound(home, project, folder, changed(), 4, *drafts), closed);
    EXPECT_TRUE(probe.shows(QStringLiteral("Sound")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Here the post is made as pictures: music and voice-overs go only into a video made on a phone.")));
    EXPECT_FALSE(button(QStringLiteral("Record at 0:04"))) << "nothing records without the recorder";

    ASSERT_TRUE(probe.click(QStringLiteral("Choose a song"), QAccessible::Button));
    ASSERT_TRUE(spin([&] { return project.music.has_value(); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], CreateSound::songTypes());
    EXPECT_EQ(asked[0].extensions, QStringList({"mp3", "m4a", "aac", "wav", "ogg", "flac", "opus"}));
    // A copy, so that the checks below keep the first song's values while project.music goes on
    // changing.
    const CreateMusic song = *project.music;
    EXPECT_EQ(song.name, QStringLiteral("sea song.mp3"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(song.file))) << "copied into the draft's folder";
    EXPECT_TRUE(song.file.endsWith(QStringLiteral(".mp3")));
    // Compared with what ffprobe says of the copied file and not with 3, because mp3 encoding can
    // make a file slightly longer than the tone.
    EXPECT_NEAR(song.length, Tones::probed(QDir(folder).filePath(song.file)), 0.1);
    // Only file, name and length are filled in here, so the comparison also requires every other
    // setting to be at its default.
    EXPECT_EQ(song, (CreateMusic{.file = song.file, .name = song.name, .length = song.length}));
    // The sheet shows the song once it has drawn itself again.
    ASSERT_TRUE(spin([&] { return probe.shows(QStringLiteral("sea song.mp3")); }));
    ASSERT_EQ(sliders(QStringLiteral("Starts at")).size(), 1);
    CreateSlider* volume = sliders(QStringLiteral("Volume")).value(0);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->valueText(), QStringLiteral("80%"));
    keys(volume->slider(), {Qt::Key_Right});
    // One key press takes the default 80% to 85%.
    EXPECT_NEAR(project.music->volume, 0.85, 1e-9) << "the song's volume moves by 0.05";
    keys(volume->slider(), {Qt::Key_End});
    EXPECT_EQ(volume->valueText(), QStringLiteral("150%"));
    ASSERT_TRUE(probe.click(QStringLiteral("Repeat")));
    EXPECT_FALSE(project.music->repeat);
    keys(sliders(QStringLiteral("Starts at"))[0]->slider(), {Qt::Key_End});
    // The latest start leaves one second to play: for a song of about 3 seconds that is about 2.
    EXPECT_NEAR(project.music->from, song.length - 1, 1e-3);

    ASSERT_TRUE(probe.click(QStringLiteral("Another song"), QAccessible::Button));
    ASSERT_TRUE(spin([&] { return project.music && project.music->name == QStringLiteral("one.wav"); }));
    // By now the first song had volume 150%, no repeat and a late start, so any of these carried
    // over would make the comparison fail.
    EXPECT_EQ(*project.music, (CreateMusic{.file = project.music->file, .name = QStringLiteral("one.wav"), .length = project.music->length}))
        << "another song starts from the defaults";
    EXPECT_NEAR(project.music->length, 1, 0.05);
    settleEvents();
    // The latest start is the length minus one second, which is about 0 here, so the slider is
    // left out.
    EXPECT_TRUE(sliders(QStringLiteral("Starts at")).isEmpty()) << "a song of a second has nowhere else to start";

    ASSERT_TRUE(probe.click(QStringLiteral("OK"), QAccessible::Button));
    ASSERT_TRUE(closed);
    // Read from the store, to show that the song was saved and not only set on the project in
    // memory.
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->music, project.music);
}

// A voice-over starts at the play head but no later than the end of the post. The loop covers a
// play head inside the post and a post without clips; the part after it covers a play head past
// the end.
TEST_F(SoundSheets, VoiceOversStartAtThePlayHeadInsideThePost) {
    const QString wav = tones().make(QStringLiteral("voice.wav"), 3);
    std::vector<std::optional<QString>> recordings = {wav, std::nullopt, wav};
    // Hands out the recordings in order, with nullopt for a cancelled one. The list is held by
    // reference, so each case can refill it.
    CreateSound::hooks.recordAudio = [&](const QWidget*) -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> next = recordings.front();
        recordings.erase(recordings.begin());
        co_return next;
    };
    struct Case {
        // The length of the post in seconds, as handed to clipsOf, and not a number of clips.
        int clips;
        double at;
        double start;
        const char* row;
        bool slider;
    };
    // In a post of 15 seconds the play head at 12.3 is kept, and the row shows it as 0:12. In an
    // empty post the start falls back to 0, and there is no slider because there is no other place
    // to move to.
    for (const Case& c : {Case{15, 12.3, 12.3, "From 0:12 · 3.0 s", true}, Case{0, 12.3, 0, "From 0:00 · 3.0 s", false}}) {
        SCOPED_TRACE(c.clips);
        clipsOf(c.clips);
        project.voices.clear();
        recordings = {wav, std::nullopt};
        bool closed = false;
        auto open = doneInto(editCreateSound(home, project, folder, changed(), c.at, *drafts), closed);
        // The button names the play head, so it says 0:12 even in the empty post, where the
        // voice-over starts at 0:00.
        ASSERT_TRUE(probe.click(QStringLiteral("Record at 0:12"), QAccessible::Button));
        ASSERT_TRUE(spin([&] { return !project.voices.empty(); }));
        // A copy with the values as first recorded; the volume is changed through the slider
        // further down.
        const CreateVoice voice = project.voices[0];
        EXPECT_DOUBLE_EQ(voice.start, c.start);
        EXPECT_EQ(voice.volume, 1);
        EXPECT_NEAR(voice.length, 3, 0.05);
        EXPECT_FALSE(voice.id.isEmpty());
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(voice.file)));
        settleEvents();
        EXPECT_TRUE(probe.shows(QString::fromUtf8(c.row)));
        EXPECT_EQ(sliders(QStringLiteral("Starts at")).size(), c.slider ? 1 : 0);
        if (c.slider) {
            EXPECT_EQ(sliders(QStringLiteral("Starts at"))[0]->valueText(), QStringLiteral("0:12.3"));
        }
        CreateSlider* volume = sliders(QStringLiteral("Volume")).value(0);
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->valueText(), QStringLiteral("100%"));
        keys(volume->slider(), {Qt::Key_Right});
        EXPECT_NEAR(project.voices[0].volume, 1.1, 1e-9) << "a voice-over's volume moves by 0.1";

        // A cancelled recording adds nothing.
        const int before = changes;
        ASSERT_TRUE(probe.click(QStringLiteral("Record at 0:12"), QAccessible::Button));
        settleEvents();
        // The second recording is the nullopt: neither the list nor the count of changes may move.
        EXPECT_EQ(project.voices.size(), 1u);
        EXPECT_EQ(changes, before);

        ASSERT_TRUE(probe.click(QStringLiteral("Delete"), QAccessible::Button));
        settleEvents();
        EXPECT_TRUE(project.voices.empty());
        EXPECT_FALSE(probe.shows(QString::fromUtf8(c.row)));
        // Leaves no sheet open for the next case, where the same button names are looked up again.
        closePages();
    }
    clipsOf(10);
    recordings = {wav};
    bool closed = false;
    // The play head is at 25 seconds in a post of 10, so the start is pulled back to 10.
    auto open = doneInto(editCreateSound(home, project, folder, changed(), 25, *drafts), closed);
    ASSERT_TRUE(probe.click(QStringLiteral("Record at 0:25"), QAccessible::Button));
    ASSERT_TRUE(spin([&] { return !project.voices.empty(); }));
    EXPECT_DOUBLE_EQ(project.voices[0].start, 10) << "a play head past the end starts at the end";
    // The sheet is closed without pressing OK, and the voice-over is still expected in the stored
    // draft.
    closePages();
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->voices, project.voices);
}

// The fake player opens only when the virtual clock is moved, which holds the sheet in its busy
// state for as long as the checks need.
TEST_F(SoundSheets, TheButtonsWaitWhileAFileComesInAndAFileThatCannotComeInSaysSo) {
    clipsOf(10);
    const QString mp3 = tones().make(QStringLiteral("slow.mp3"), 2);
    // The recorder is never used in this test, but without one the sheet has no record button
    // whose state could be checked.
    CreateSound::hooks.recordAudio = [](const QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    FakeMediaPlayers players({.length = 2s, .openTime = 2s});
    // The second name was never made into a file, so bringing it in must fail.
    picks = {mp3, QDir(tones().dir.path()).filePath(QStringLiteral("gone.mp3"))};
    bool closed = false;
    auto open = doneInto(editCreateSound(home, project, folder, changed(), 0, *drafts), closed);
    ASSERT_TRUE(probe.click(QStringLiteral("Choose a song"), QAccessible::Button));
    // A player turning up means that the measuring has begun, and it cannot end before the clock
    // is advanced.
    ASSERT_TRUE(spin([&] { return players.last() != nullptr; }));
    EXPECT_FALSE(button(QStringLiteral("Choose a song"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Record at 0:00"))->isEnabled());
    EXPECT_TRUE(probe.find(QStringLiteral("Busy")));
    // Matches the player's opening time, so the length arrives now and the buttons come back.
    time.advance(2s);
    ASSERT_TRUE(spin([&] { return project.music.has_value(); }));
    // Exactly 2, because the length comes from the fake player and not from the real file.
    EXPECT_EQ(project.music->length, 2);
    EXPECT_TRUE(button(QStringLiteral("Record at 0:00"))->isEnabled());

    ASSERT_TRUE(probe.click(QStringLiteral("No music"), QAccessible::Button));
    EXPECT_FALSE(project.music);
    settleEvents();
    // Counted after the music was removed, so that only changes made by the failing song would
    // show.
    const int before = changes;
    ASSERT_TRUE(probe.click(QStringLiteral("Choose a song"), QAccessible::Button));
    // Looks for one text that has both the opening words and the file's name, and leaves the
    // reason between or after them open.
    const auto failure = [&] {
        for (const QString& text : probe.texts())
            if (text.startsWith(QStringLiteral("Could not add it: ")) && text.contains(QStringLiteral("gone.mp3"))) return true;
        return false;
    };
    ASSERT_TRUE(spin(failure));
    EXPECT_FALSE(project.music) << "the project is unchanged";
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(button(QStringLiteral("Choose a song"))->isEnabled()) << "and busy is over";
}

// Covers two ways of getting no length: a player that takes too long to open and one that fails.
// Both answer 0, and both leave a debug line naming the file.
TEST_F(SoundSheets, ALengthThatDoesNotComeInTimeIsZero) {
    FakeMediaPlayers players({.length = 5s, .openTime = 11s});
    DebugLineCapture lines;
    // Starts at a value that is no valid answer, so the 0 below must have been written by the
    // measuring.
    double length = -1;
    auto measure = [](double& out) -> QCoro::Task<> { out = co_await createMediaSeconds(QStringLiteral("/drafts/late.m4a"), false); };
    auto running = measure(length);
    // The player would need 11 seconds to open, so at the end of the wait it has not answered and
    // the measuring gives up with 0.
    time.advance(createLengthWait);
    settleEvents();
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("create: length of /drafts/late.m4a: ")));
    time.advance(1s);
    settleEvents();

    // Takes over from the slow players while they still exist; being declared later, it is also
    // destroyed first.
    FakeMediaPlayers failing({.failure = QStringLiteral("no such file")});
    auto failed = measure(length);
    settleEvents();
    EXPECT_EQ(length, 0);
    // When the player gives a reason for the failure, that reason ends the line after the file's
    // path.
    EXPECT_TRUE(lines.contains(QStringLiteral("create: length of /drafts/late.m4a: no such file")));
}
