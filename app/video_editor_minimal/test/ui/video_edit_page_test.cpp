/*
 * Drives the editor page as a user would, pressing things by their visible names, and checks the
 * edit it holds, the draft it stores, the seeks and volumes of the fake players and the answered
 * path. Most tests use a path with no video file behind it and run on virtual time, with settle()
 * letting pending work finish after a step. The last two make real clips and let FFmpeg write the
 * copy. A draft that a test wants the page to start from has to be stored before open().
 */
#include "video_editor_minimal/src/ui/video_edit_page.h"
#include "video_editor_minimal/src/ui/crop_page.h"
#include "video_editor_minimal/src/ui/edit_preview.h"
#include "app/ffmpeg/test/generated_media.h"
#include "counted_ffmpeg.h"
#include "screen_probe.h"

#include "media/src/fake_media_player.h"
#include "media/src/media_drafts.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/video_controls.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/range_slider.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/overlays/overlay_text_sheet.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The editor pushed through editVideo on a navigator of its own, with fake players on virtual
// time; the video at `path` need not exist for the page itself.
struct EditorSetup {
    // Declared first because members are destroyed in reverse order: virtual time is in place
    // before the players and the navigator are made and goes away after them.
    VirtualTime time;
    FakeMediaPlayers players;
    Navigator navigator;
    ScreenProbe probe{&navigator};
    QString path;
    // Has three states: empty while the editor is still open, holding an empty optional when it
    // was left without a result, and holding a path when it answered one.
    std::optional<std::optional<QString>> answer;

    explicit EditorSetup(QString video, FakeMediaPlayer::Script script = {seconds(10), QSize(320, 240)})
        : players(script), path(std::move(video)) {
        navigator.resize(420, 800);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
    }
    void open() {
        answer.reset();
        // The coroutine takes the setup as a parameter and captures nothing. Parameters are copied
        // into the coroutine's frame, while captures would be gone with the temporary lambda once
        // this statement ends, though the task is still waiting for the editor.
        startTask(QStringLiteral("test"), [](EditorSetup* setup) -> QCoro::Task<> {
            auto editing = editVideo(&setup->navigator, setup->path);
            setup->answer = co_await editing;
        }(this));
        settle();
    }
    // Advances by zero on both sides of the event loop turn, so that work due right now runs first
    // and work the turn itself makes due runs as well. No virtual time passes, so playback does
    // not move on.
    void settle() {
        time.advance(milliseconds(0));
        settleEventLoop();
        time.advance(milliseconds(0));
    }
    VideoEditPage* page() const { return navigator.findChild<VideoEditPage*>(); }
    // The video's player is the first one made. front() needs at least one, so open() has to come
    // before this.
    FakeMediaPlayer* video() const { return players.made().front(); }
    // ASSERT_TRUE returns from this function alone: a press that finds nothing is reported with a
    // description of the screen, and the test goes on with its next line.
    void press(const QString& name) {
        ASSERT_TRUE(probe.click(name)) << name.toStdString() << "\n" << probe.describe().toStdString();
        settle();
    }
    void leave() {
        navigator.pop();
        settle();
    }
    // Waits for the store to answer; the result is empty when no draft is kept for the path.
    std::optional<Json> draft() { return waitForTask(MediaDrafts::instance().load(VideoEdit::draftKind, path)); }
    // The parsed value is dereferenced unchecked, so `text` has to be valid JSON.
    void keepDraft(const char* text) { MediaDrafts::instance().save(VideoEdit::draftKind, path, *json::parse(text)); }
};

// A transcriber that answers what the test tells it to.
struct FakeTranscriber {
    std::optional<QString> problem;
    std::vector<TimedWords> cues;
    std::optional<QString> failure;
    std::vector<int> progress;
    std::shared_ptr<Completion<>> gate = std::make_shared<Completion<>>();
    // Holds the page's hooks as they were before the constructor body replaces them. As the last
    // member it is destroyed first, so the hooks that use `this` are put back before the fields
    // they read are gone.
    ScopedRestore<VideoEditPage::Hooks> scope{VideoEditPage::hooks};

    FakeTranscriber() {
        VideoEditPage::hooks.transcriber = VideoEditTranscriber{
            [this]() -> QCoro::Task<std::optional<QString>> { co_return problem; },
            [this](QString, std::function<void(int)> onProgress) -> QCoro::Task<std::vector<TimedWords>> {
                // Reports all its progress first and then stops at the gate, so a test can look at
                // the page in the middle of the work. `failure` and `cues` are read after the gate
                // opens, so they can be set until then.
                for (int percent : progress) onProgress(percent);
                auto waiting = gate->wait();
                co_await waiting;
                if (failure) throw std::runtime_error(failure->toStdString());
                co_return cues;
            }};
    }
};

// Builds just a string, no file. Drafts are kept by path, so a name and a number for each setup
// keep one test's draft from turning up in another.
QString uniquePath(const char* name) { return QStringLiteral("/videos/%1-%2.mp4").arg(name).arg(std::rand()); }

}  // namespace

TEST(VideoEditPage, OpensOnTheWholeVideoAndDoneAtOnceAnswersTheSamePath) {
    EditorSetup setup(uniquePath("whole"));
    // 0 to 10,000 ms is the whole of the 10 s the fake player reports, so this draft changes
    // nothing and Done has no copy to make.
    setup.keepDraft(R"({"start":0,"end":10000})");
    setup.open();
    EXPECT_TRUE(setup.probe.shows("0:00.0 – 0:10.0")) << setup.probe.describe().toStdString();
    EXPECT_FALSE(setup.probe.shows("Add captions")) << "no transcriber, no captions tool";
    EXPECT_TRUE(setup.probe.shows("Remove the sound"));
    setup.press("Done");
    setup.probe.waitFor([&] { return setup.answer.has_value(); });
    ASSERT_TRUE(setup.answer && *setup.answer);
    EXPECT_EQ(**setup.answer, setup.path);
    // Removing the draft may finish later than the answer arrives, so it is waited for.
    setup.probe.waitFor([&] { return !setup.draft(); });
    EXPECT_FALSE(setup.draft());
}

TEST(VideoEditPage, AVideoThatCannotBeOpenedSaysWhy) {
    FakeMediaPlayer::Script broken;
    broken.failure = QStringLiteral("no such file");
    // A coroutine of GCC 12 that throws before it first waits destroys its arguments twice.
    broken.openTime = milliseconds(1);
    EditorSetup setup(uniquePath("broken"), broken);
    setup.open();
    // The script fails the opening after 1 ms of virtual time, and settle() moves the time by
    // nothing, so the step is made here.
    setup.time.advance(milliseconds(1));
    setup.settle();
    EXPECT_TRUE(setup.probe.shows("Could not open the video: no such file")) << setup.probe.describe().toStdString();
    EXPECT_FALSE(setup.probe.shows("Mirror"));
}

TEST(VideoEditPage, TrimsUnderHalfASecondAreRefusedAndTheArrowsMoveTenths) {
    EditorSetup setup(uniquePath("trim"));
    setup.open();
    RangeSlider* trim = setup.page()->trimSlider();
    QTest::mousePress(trim, Qt::LeftButton, {}, trim->pointOf(10'000));
    // An end at 300 ms would leave a range of 300 ms, less than the 500 allowed, so the range
    // stays as it was while the mouse button is still down.
    QTest::mouseMove(trim, trim->pointOf(300));
    EXPECT_EQ(*setup.page()->edit().range, (VideoEdit::Range{0, 10'000}));
    QTest::mouseMove(trim, trim->pointOf(4000));
    QTest::mouseRelease(trim, Qt::LeftButton, {}, trim->pointOf(4000));
    setup.settle();
    const double end = setup.page()->edit().range->end;
    // The drag lands on whole pixels, and 10 s across a slider in a window 420 pixels wide makes
    // about 24 ms or more a pixel, hence the wide tolerance.
    EXPECT_NEAR(end, 4000, 50);
    // The end may have a fraction of a millisecond. The seek is expected at the nearest whole
    // millisecond, while the draft below keeps the unrounded value.
    EXPECT_EQ(setup.video()->seeks().back(), microseconds(std::llround(end) * 1000)) << "the end moved, so it shows";
    ASSERT_TRUE(setup.draft());
    EXPECT_EQ(json::numberOr(*setup.draft(), "end"), end);

    trim->lowHandle()->setFocus();
    QTest::keyClick(trim->lowHandle(), Qt::Key_Right);
    EXPECT_EQ(setup.page()->edit().range->start, 100);
    EXPECT_EQ(setup.video()->seeks().back(), milliseconds(100));
    // The start is at 100 ms after the first key. Sixty more steps of 100 ms would take it to
    // 6,100, past the end near 4,000, so the handle has to stop while at least 500 ms are left.
    for (int i = 0; i < 60; ++i) QTest::keyClick(trim->lowHandle(), Qt::Key_Right);
    EXPECT_GE(setup.page()->edit().range->end - setup.page()->edit().range->start, 500);
    EXPECT_TRUE(setup.probe.shows(editTime(setup.page()->edit().range->start) + " – " + editTime(end)));
}

TEST(VideoEditPage, PlaysInsideTheRangeWithTheSongFromTheTrimmedStart) {
    GeneratedMedia media;
    const QString song = media.tone("song.m4a", 1);
    EditorSetup setup(uniquePath("play"));
    setup.keepDraft(QStringLiteral(R"({"start":2000,"end":5000,"song":"%1","songName":"song.m4a","songVolume":0.5})")
                        .arg(song)
                        .toUtf8()
                        .constData());
    setup.open();
    ASSERT_TRUE(setup.probe.shows("0:02.0 – 0:05.0")) << setup.probe.describe().toStdString();
    EXPECT_TRUE(setup.probe.shows("Keep the video's own sound under the song"));
    FakeMediaPlayer* video = setup.video();
    // 6 s lies outside the range of 2 to 5 s, so playing has to go back to the start of the range
    // first.
    video->seek(seconds(6));
    setup.page()->togglePlay();
    setup.settle();
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(video->seeks().back(), seconds(2));
    EXPECT_EQ(video->volume(), 1) << "the own sound stays under the song";
    ASSERT_EQ(setup.players.made().size(), 2u);
    // Players are listed in the order they were made, so the song's comes after the video's.
    FakeMediaPlayer* songPlayer = setup.players.made()[1];
    EXPECT_TRUE(songPlayer->isPlaying());
    EXPECT_EQ(songPlayer->seeks().back(), microseconds(0));
    EXPECT_EQ(songPlayer->volume(), 0.5);

    // From 2 s to the end of the range at 5 s is 3 s of playing, which fits in the wait of 4 s.
    // Both players stop there and the video returns to the start of the range.
    setup.probe.waitFor([&] { return !video->isPlaying(); }, seconds(4));
    EXPECT_FALSE(video->isPlaying());
    EXPECT_FALSE(songPlayer->isPlaying());
    EXPECT_EQ(video->position(), seconds(2));

    // Playing again from inside the range: the song starts as far in as the video is.
    video->seek(milliseconds(3500));
    setup.page()->togglePlay();
    setup.settle();
    EXPECT_EQ(video->seeks().back(), milliseconds(3500));
    // The song's place is the video's less the start of the range: 3,500 − 2,000 = 1,500 ms.
    EXPECT_EQ(songPlayer->seeks().back(), milliseconds(1500));
    setup.page()->togglePlay();

    struct Case {
        bool mute, keepSound;
        double volume;
    };
    // The cases build on each other: the first press stops keeping the own sound under the song,
    // and the second mutes the video on top of that. Each round begins and ends paused, so the
    // togglePlay() calls have to stay in pairs.
    for (const Case& c : {Case{false, false, 0}, Case{true, true, 0}}) {
        setup.page()->togglePlay();
        EXPECT_TRUE(video->isPlaying());
        setup.page()->togglePlay();
        if (c.mute) {
            setup.press("Remove the video's own sound");
        } else {
            setup.press("Keep the video's own sound under the song");
        }
        setup.page()->togglePlay();
        EXPECT_EQ(video->volume(), c.volume) << c.mute;
        setup.page()->togglePlay();
    }
    EXPECT_FALSE(setup.probe.shows("Keep the video's own sound under the song")) << "hidden while muted";
}

TEST(VideoEditPage, MirrorAndRotateDropTheCropOnlyOnARealChange) {
    EditorSetup setup(uniquePath("shape"));
    setup.keepDraft(R"({"turns":1,"crop":[0.1,0.1,0.5,0.5]})");
    setup.open();
    ASSERT_TRUE(setup.probe.shows("Crop: change"));
    ASSERT_TRUE(setup.probe.shows("Rotate: Right"));

    setup.press("Rotate: Right");
    ASSERT_TRUE(setup.probe.shows("Rotate the video"));
    // Choosing the turn that is already set is no change, so the crop stays. Going from one
    // quarter turn to three changes the picture the crop box was measured on, so the box no longer
    // fits and is dropped.
    setup.press("Right (90°)");
    EXPECT_TRUE(setup.page()->edit().crop);
    setup.press("Rotate: Right");
    setup.press("Left (90°)");
    EXPECT_EQ(setup.page()->edit().turns, 3);
    EXPECT_FALSE(setup.page()->edit().crop);
    EXPECT_TRUE(setup.probe.shows("Crop"));

    setup.press("Mirror");
    ASSERT_TRUE(setup.probe.shows("Mirror the video"));
    setup.press("Selfie (left to right)");
    EXPECT_EQ(setup.page()->edit().mirror, VideoEdit::Mirror::selfie);
    EXPECT_EQ(setup.page()->edit().turns, 3) << "the mirror tool takes only the mirror";
    setup.press("Mirror: Selfie");
    setup.press("No mirror");
    EXPECT_EQ(setup.page()->edit().mirror, VideoEdit::Mirror::none);
    // Having no mirror is written to the draft as a word of its own, unlike a removed crop, whose
    // key is left out.
    EXPECT_EQ(json::text(*setup.draft(), "mirror"), "none");
    EXPECT_EQ(json::integerOr(*setup.draft(), "turns"), 3);
}

TEST(VideoEditPage, TheCropPageAnswersItsBoxRemovesOrCancels) {
    EditorSetup setup(uniquePath("crop"));
    setup.open();
    setup.press("Crop");
    CropPage* crop = setup.navigator.findChild<CropPage*>();
    ASSERT_TRUE(crop);
    EXPECT_FALSE(crop->removeButton()->isEnabled()) << "nothing to remove yet";
    EXPECT_EQ(crop->view()->box(), CropBox::initial());
    crop->view()->setFocus();
    QTest::keyClick(crop->view(), Qt::Key_Left, Qt::ShiftModifier);
    setup.press("OK");
    ASSERT_TRUE(setup.page()->edit().crop);
    // The box is kept in shares of the frame, not in pixels: on a video 320 wide, a left of 0.1 is
    // 32 pixels and a width of 0.79 is 252.8. The small tolerance covers floating-point rounding
    // alone.
    EXPECT_NEAR(setup.page()->edit().crop->left(), 0.1, 1e-9);
    EXPECT_NEAR(setup.page()->edit().crop->width(), 0.79, 1e-9);
    EXPECT_TRUE(setup.probe.shows("Crop: change"));

    setup.press("Crop: change");
    // Looked up anew because the earlier pointer belongs to the page that OK closed.
    crop = setup.navigator.findChild<CropPage*>();
    ASSERT_TRUE(crop && crop->removeButton()->isEnabled());
    setup.press("Cancel");
    EXPECT_TRUE(setup.page()->edit().crop) << "Cancel keeps the crop";
    setup.press("Crop: change");
    setup.press("Remove crop");
    EXPECT_FALSE(setup.page()->edit().crop);
    EXPECT_FALSE(setup.draft()->contains("crop"));
}

TEST(VideoEditPage, WordsAreAddedChangedMovedAndRemoved) {
    EditorSetup setup(uniquePath("words"));
    setup.open();
    // Fills in the sheet that the press before it opened and confirms it. The same sheet serves
    // new words and words being changed, so the text replaces what the field held.
    const auto answerSheet = [&](const QString& text) {
        TextEntrySheet* sheet = setup.navigator.findChild<TextEntrySheet*>();
        ASSERT_TRUE(sheet);
        sheet->field()->setPlainText(text);
        setup.press("OK");
    };
    setup.press("Add text");
    answerSheet("Hello");
    ASSERT_EQ(setup.page()->edit().captions.size(), 1u);
    // New words start in the middle of the width and at three tenths of the height, as shares of
    // the frame.
    EXPECT_EQ(setup.page()->edit().captions[0].x, 0.5);
    EXPECT_EQ(setup.page()->edit().captions[0].y, 0.3);
    EXPECT_TRUE(setup.probe.shows("Drag the words to move them; tap them to change or remove them."));

    QWidget* chip = setup.probe.widget("Hello", QAccessible::Button);
    ASSERT_TRUE(chip);
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Right);
    // One arrow key moves the words by about a hundredth of the width, from 0.5 to 0.51, and the
    // stored draft follows at once.
    EXPECT_NEAR(setup.page()->edit().captions[0].x, 0.51, 0.002);
    EXPECT_NEAR(json::list(*setup.draft(), "captions")->at(0)["x"].get<double>(), 0.51, 0.002);

    setup.press("Hello");
    answerSheet("Hello there");
    EXPECT_EQ(setup.page()->edit().captions[0].text, "Hello there");
    setup.press("Hello there");
    // Confirming an empty field removes the words. These were the last ones, so the hint about
    // dragging goes too.
    answerSheet("");
    EXPECT_TRUE(setup.page()->edit().captions.empty());
    EXPECT_FALSE(setup.probe.shows("Drag the words to move them; tap them to change or remove them."));
}

TEST(VideoEditPage, ASongIsPickedAndRemoved) {
    GeneratedMedia media;
    const QString song = media.tone("tune.mp3", 1);
    // The chooser set below refers to variables of this test, so the dialog's own hooks have to be
    // back in place when the test ends.
    ScopedRestore<OpenFileDialog::Hooks> dialogs(OpenFileDialog::hooks);
    std::optional<FileTypeGroup> asked;
    OpenFileDialog::hooks.chooser = [&](FileTypeGroup types, QString) -> QCoro::Task<std::optional<QString>> {
        asked = types;
        co_return song;
    };
    EditorSetup setup(uniquePath("song"));
    setup.open();
    setup.press("Add a song");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->label, "Songs");
    EXPECT_EQ(asked->extensions, QStringList({"mp3", "m4a", "aac", "wav", "ogg", "flac", "opus"}));
    EXPECT_EQ(setup.page()->edit().song, song);
    EXPECT_TRUE(setup.probe.shows("Change song"));
    EXPECT_TRUE(setup.probe.shows("Remove the video's own sound"));
    EXPECT_EQ(json::text(*setup.draft(), "songName"), "tune.mp3");
    setup.press("Remove the song");
    EXPECT_FALSE(setup.page()->edit().song);
    EXPECT_TRUE(setup.probe.shows("Add a song"));
}

TEST(VideoEditPage, SpokenCaptionsThroughTheTranscriber) {
    // Made before the editor, so the page finds the hooks when it is built and they are still
    // there when it is destroyed.
    FakeTranscriber transcriber;
    EditorSetup setup(uniquePath("spoken"));
    setup.open();
    // With a problem set, the editor shows it as an error. The sentence is put into the page's own
    // text, which adds where to set the transcriber up.
    transcriber.problem = QStringLiteral("No speech model is installed.");
    setup.press("Add captions");
    EXPECT_TRUE(setup.probe.shows("The transcriber is not ready: No speech model is installed. Set it up under "
                                  "\u201CTranscriber\u201D in the settings."))
        << setup.probe.describe().toStdString();

    transcriber.problem.reset();
    transcriber.progress = {0, 40};
    transcriber.cues = {TimedWords(seconds(1), seconds(2), "one"), TimedWords(seconds(3), seconds(4), "two")};
    setup.press("Add captions");
    // The gate is still closed, so the page stays in the middle of the work and shows 40%, the
    // last progress reported.
    EXPECT_TRUE(setup.page()->isTranscribing());
    EXPECT_TRUE(setup.probe.shows("Writing down what is said… 40%"));
    EXPECT_FALSE(setup.probe.widget("Done")->isEnabled()) << "Done waits for the words";
    transcriber.gate->complete();
    setup.settle();
    EXPECT_FALSE(setup.page()->isTranscribing());
    EXPECT_TRUE(setup.probe.shows("Captions go on when you tap Done (2 lines)."));
    EXPECT_TRUE(setup.probe.shows("Captions added"));
    EXPECT_EQ(json::list(*setup.draft(), "spoken")->size(), 2u);
    setup.press("No captions");
    EXPECT_FALSE(setup.page()->edit().spoken);
    EXPECT_FALSE(setup.draft()->contains("spoken"));

    struct Case {
        std::vector<TimedWords> cues;
        std::optional<QString> failure;
        QString said;
    };
    for (const Case& c : {Case{{}, std::nullopt, "The transcriber heard no words in this video."},
                          Case{{}, QStringLiteral("it broke"), "Could not write it down: it broke"}}) {
        // Takes a new gate for each case and opens it beforehand, so that one press runs the
        // transcription to its end. An empty result without an error is told apart from an error,
        // and neither leaves captions in the edit.
        transcriber.gate = std::make_shared<Completion<>>();
        transcriber.gate->complete();
        transcriber.cues = c.cues;
        transcriber.failure = c.failure;
        setup.press("Add captions");
        EXPECT_TRUE(setup.probe.shows(c.said)) << c.said.toStdString();
        EXPECT_FALSE(setup.page()->edit().spoken);
    }
}

TEST(VideoEditPage, DraftSurvivesLeavingAndDoneMakesTheCopyOnce) {
    GeneratedMedia media;
    const QString video = media.video("clip.mp4", 3, "320x240");
    // The fake player reports the same length and size as the real clip, because the page plans
    // the edit from the player while FFmpeg works on the file.
    EditorSetup setup(video, {seconds(3), QSize(320, 240)});
    setup.open();
    setup.press("Mirror");
    setup.press("Vertical (top to bottom)");
    setup.leave();
    ASSERT_TRUE(setup.answer);
    EXPECT_FALSE(*setup.answer) << "leaving answers none";
    setup.open();
    ASSERT_TRUE(setup.probe.shows("Mirror: Vertical")) << "the draft came back";

    // Set up after the clip is made, so the runs that made it are not counted.
    CountedFFmpeg counted;
    setup.press("Done");
    EXPECT_TRUE(setup.page()->isBusy());
    // Checked before the wait below, while the pass is still under way: what would change the edit
    // is locked, and what just plays it is not.
    EXPECT_FALSE(setup.probe.widget("Mirror: Vertical")->isEnabled());
    EXPECT_FALSE(setup.probe.widget("Add text")->isEnabled());
    EXPECT_FALSE(setup.page()->trimSlider()->isEnabled());
    EXPECT_TRUE(setup.page()->scrubber()->slider()->isEnabled()) << "the seek bar stays";
    EXPECT_TRUE(setup.page()->preview()->playButton()->isEnabled()) << "and so does play";
    // FFmpeg is a real process that takes real time, hence the long limit.
    setup.probe.waitFor([&] { return setup.answer.has_value(); }, seconds(60));
    ASSERT_TRUE(setup.answer && *setup.answer);
    EXPECT_NE(**setup.answer, video);
    EXPECT_TRUE(QFileInfo(**setup.answer).isFile());
    EXPECT_EQ(counted.runs(), 1) << "a mirror alone is one pass";
    EXPECT_FALSE(setup.draft());
}

TEST(VideoEditPage, AFailedPassKeepsTheDraftAndASecondDoneRunsEveryPassAgain) {
    GeneratedMedia media;
    const QString video = media.video("clip.mp4", 3, "320x240");
    const QString song = media.tone("song.m4a", 2);
    EditorSetup setup(video, {seconds(3), QSize(320, 240)});
    // The mirror asks for the filter pass and the song for the render pass, so the first pass can
    // succeed before the second one fails.
    setup.keepDraft(QStringLiteral(R"({"mirror":"selfie","song":"%1","songName":"song"})").arg(song).toUtf8().constData());
    setup.open();
    ASSERT_TRUE(setup.probe.shows("Change song"));
    QFile::remove(song);  // the render pass cannot read it any more

    CountedFFmpeg counted;
    setup.press("Done");
    setup.probe.waitFor([&] { return !setup.page()->isBusy(); }, seconds(60));
    EXPECT_TRUE(setup.probe.shows("Could not make the video.")) << setup.probe.describe().toStdString();
    EXPECT_FALSE(setup.answer);
    EXPECT_EQ(json::text(*setup.draft(), "mirror"), "selfie");
    const int first = counted.runs();
    // At least one run for the filter pass and one for the failing render. The exact number is
    // left open, as the second Done is measured against it.
    EXPECT_GE(first, 2);

    setup.press("Done");
    setup.probe.waitFor([&] { return !setup.page()->isBusy(); }, seconds(60));
    // The first attempt left no finished step to go on from, so the second one costs the same runs
    // again.
    EXPECT_EQ(counted.runs(), 2 * first) << "the filter pass runs again too";
    EXPECT_TRUE(setup.draft());
}
