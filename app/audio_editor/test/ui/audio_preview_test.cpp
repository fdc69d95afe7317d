/*
 * Checks what the editor plays and shows while the output settings change. Playback runs on
 * virtual time, so setup.time.advance() moves the voice and the expected play line follows from
 * the start, the time passed and the speed. The silent engine still gives its pitch shift and its
 * samples, which lets two tests check the sound itself. The last test plays nothing and works the
 * output card's controls instead.
 */
#include "audio_edit_test_support.h"
#include "platform/test/tone_frequency.h"

#include "audio_editor/src/ui/audio_output_card.h"
#include "ffmpeg/src/audio_operations.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_panel.h"

#include "toolkit/src/ui/toggle_switch.h"

#include <QSlider>
#include <QTest>

using namespace velto;
using namespace velto::testing;
using std::chrono::milliseconds;

TEST(AudioPreview, PlayTheSelectionStopsAtItsEndAndReturnsToItsStart) {
    EditorSetup setup(4);
    setup.open();
    AudioEditPage* page = setup.page();
    page->setSelection(MsRange{1000, 2000});
    // Put outside the selection, so that the 1000 read below can only come from the selection's
    // start.
    page->moveTo(3000);
    setup.press(QStringLiteral("Play the selection"));
    EXPECT_TRUE(page->isPlaying());
    EXPECT_EQ(page->playLine(), 1000);
    setup.time.advance(milliseconds(500));
    EXPECT_NEAR(double(page->playLine()), 1500, 60);
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Pause")));
    // Done refuses while it plays.
    setup.press(QStringLiteral("Done"));
    EXPECT_EQ(page->errorText(), QStringLiteral("Stop the sound you are playing first, then tap Done."));
    // 500 + 700 = 1200 ms have now passed, more than the selection's 1000, so the voice has met
    // its end.
    setup.time.advance(milliseconds(700));
    EXPECT_FALSE(page->isPlaying());
    EXPECT_EQ(page->playLine(), 1000);
}

TEST(AudioPreview, PauseAndPlayAgainResumeTheSameVoice) {
    EditorSetup setup(4);
    setup.open();
    AudioEditPage* page = setup.page();
    page->moveTo(page->length() - 5);
    page->playPause();
    EXPECT_EQ(page->playLine(), 0);  // within 10 ms of the end: from the start
    // Kept to show that playing again resumes this voice instead of making another.
    const auto voice = page->voice();
    setup.time.advance(milliseconds(800));
    page->playPause();
    EXPECT_FALSE(page->isPlaying());
    const qint64 paused = page->playLine();
    EXPECT_NEAR(double(paused), 800, 60);
    // Time that passes during the pause must not move the play line.
    setup.time.advance(milliseconds(500));
    page->playPause();
    EXPECT_EQ(page->voice(), voice);
    EXPECT_EQ(page->playLine(), paused);
    // A tap while playing moves the voice too; the speed setting is heard at once.
    page->moveTo(2000);
    OutputSettings faster = page->output();
    faster.speed = 2;
    page->setOutput(faster);
    // Hands the new settings to the voice that is already playing.
    page->applyAll();
    setup.time.advance(milliseconds(500));
    // 2000 + 500 × 2 = 3000.
    EXPECT_NEAR(double(page->playLine()), 3000, 80);
    // Played to the end: playing stops where the last tick was.
    setup.time.advance(milliseconds(2000));
    EXPECT_FALSE(page->isPlaying());
}

TEST(AudioPreview, ThePitchShiftIsHeldToItsRange) {
    EditorSetup setup(2);
    setup.open();
    AudioEditPage* page = setup.page();
    // The shift is read from the playing voice, so one must exist before the cases run.
    page->playPause();
    struct Case {
        OutputSettings settings;
        double shift;
    };
    // Without keepPitch the shift is 2^(semitones ÷ 12) alone: −12 gives 0.5 at any speed. With
    // it, that is divided by the speed twice: 1 ÷ 2 ÷ 2 = 0.25.
    const Case cases[] = {
        {{}, 1.0},
        {{.speed = 2.0, .keepPitch = true}, 0.25},
        {{.speed = 0.5, .keepPitch = false, .semitones = -12}, 0.5},
        {{.speed = 0.5, .keepPitch = true, .semitones = 12}, 3.0},  // 2 ÷ 0.5 ÷ 0.5 = 8, held to 3
        {{.speed = 2.0, .keepPitch = true, .semitones = -12}, 0.125},
        {{.speed = 0.5, .keepPitch = true, .semitones = -12}, 2.0},
    };
    for (const Case& c : cases) {
        page->setOutput(c.settings);
        page->applyAll();
        EXPECT_NEAR(page->engine().pitchShift(*page->voice()), c.shift, 1e-9);
    }
}

TEST(AudioPreview, AtTwiceTheSpeedTheToneIsHeardAnOctaveDownWithThePitchKeptAndUpWithout) {
    struct Case {
        bool keepPitch;
        double heard;  // Hz, from the 440 Hz tone
    };
    for (const Case c : {Case{true, 220}, Case{false, 880}}) {
        EditorSetup setup(3);
        setup.open();
        AudioEditPage* page = setup.page();
        page->setOutput({.speed = 2.0, .keepPitch = c.keepPitch});
        std::vector<float> heard;
        // The samples are interleaved left and right, hence two floats for each frame.
        setup.engine.setSilentTap([&](const float* stereo, int frames) { heard.insert(heard.end(), stereo, stereo + frames * 2); });
        page->playPause();
        setup.time.advance(milliseconds(600));
        // The tap writes into `heard`, which is destroyed before `setup`, so it is taken off while
        // both still exist.
        setup.engine.setSilentTap({});
        EXPECT_NEAR(frequencyOf(heard), c.heard, c.heard * 0.02) << c.keepPitch;
    }
}

TEST(AudioPreview, TheCardFollowsItsSliders) {
    EditorSetup setup(10);
    // EditorSetup unfolds this card; it is folded again before open() so that the page starts with
    // it closed and the summary line can be read.
    VeltoFolds::instance().set(QStringLiteral("audio_edit.tools.output"), false);
    setup.open();
    AudioEditPage* page = setup.page();
    auto* card = page->findChild<AudioOutputCard*>();
    EXPECT_EQ(card->card()->panel()->statusText(), QStringLiteral("100% · 1× · As recorded"));
    card->volumeSlider()->setValue(14);  // 0.1 + 14 × 0.1
    card->speedSlider()->setValue(30);   // 2×
    card->pitchSlider()->setValue(10);   // −2
    EXPECT_EQ(card->card()->panel()->statusText(), QStringLiteral("150% · 2× · −2 semitones"));
    card->card()->toggle();
    // Ten seconds at 2× are saved as five.
    EXPECT_TRUE(setup.settle([&] { return setup.probe.shows(QStringLiteral("Saved length: 0:05.0.")); }));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Faster is lower: 2× is an octave lower, 0.5× an octave higher.")));
    QTest::mouseClick(page->findChild<ToggleSwitch*>(), Qt::LeftButton);
    EXPECT_FALSE(page->output().keepPitch);
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("The pitch moves with the speed: 2× is an octave higher, 0.5× an octave lower.")));
    EXPECT_TRUE(page->changed());
}
