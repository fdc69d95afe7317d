/*
 * Checks the plain functions behind the audio editor by their results alone: times and
 * fingerprints as text, the settings' subtitle, settings read from a draft, and the arithmetic of
 * the visible range. No widget, sound file or ffmpeg run is needed.
 */
#include "audio_editor/src/audio_edit_rules.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(AudioEditRules, TimesAndFingerprints) {
    EXPECT_EQ(editTime(65432), "1:05.4");
    EXPECT_EQ(editTime(900), "0:00.9");
    EXPECT_EQ(editTime(0), "0:00.0");
    EXPECT_EQ(editTime(5000), "0:05.0");
    // FNV-1a 64 of nothing is its offset basis; of "a" a known value.
    EXPECT_EQ(workFingerprint(""), "cbf29ce484222325");
    EXPECT_EQ(workFingerprint("a"), "af63dc4c8601ec8c");
}

TEST(AudioEditRules, SettingTexts) {
    struct Case {
        OutputSettings settings;
        QString subtitle;
    };
    const Case cases[] = {
        {{}, "100% · 1× · As recorded"},
        {{.volume = 1.5, .speed = 1.25, .semitones = -2}, "150% · 1.25× · −2 semitones"},
        {{.volume = 0.1, .speed = 0.75, .semitones = 1}, "10% · 0.75× · +1 semitone"},
        {{.volume = 3.0, .speed = 2.0, .semitones = 12}, "300% · 2× · +12 semitones"},
        {{.speed = 1.5, .semitones = -1}, "100% · 1.5× · −1 semitone"},
    };
    for (const Case& c : cases) EXPECT_EQ(outputSubtitle(c.settings), c.subtitle);
}

TEST(AudioEditRules, DraftSettingsAreHeldToTheirRanges) {
    EXPECT_EQ(OutputSettings::fromDraft(Json::object()), OutputSettings{});
    // Numbers past a limit come back as that limit: 9 becomes 3.0, 0.1 becomes 0.5 and -40 becomes
    // -12.
    const OutputSettings far = OutputSettings::fromDraft(
        Json{{"volume", 9}, {"speed", 0.1}, {"keepPitch", false}, {"semitones", -40}});
    EXPECT_EQ(far, (OutputSettings{.volume = 3.0, .speed = 0.5, .keepPitch = false, .semitones = -12}));
    // A value of the wrong type gives way to its default, and the good speed beside it is still
    // read.
    const OutputSettings odd = OutputSettings::fromDraft(Json{{"volume", "loud"}, {"keepPitch", "no"}, {"speed", 1.5}});
    EXPECT_EQ(odd, (OutputSettings{.volume = 1.0, .speed = 1.5, .keepPitch = true}));
}

TEST(AudioEditRules, ZoomStaysWithinTheSound) {
    struct Case {
        MsRange view;
        double factor;
        qint64 length;
        MsRange zoomed;
    };
    // The range grows or shrinks about its middle and is then held to the sound: 8000 to 10000
    // doubled about 9000 is 7000 to 11000, which slides back to 6000 to 10000.
    const Case cases[] = {
        {{0, 10000}, 0.5, 10000, {2500, 7500}},
        {{0, 150}, 0.5, 150, {0, 150}},     // shorter than 200 ms: the whole sound stays
        {{1000, 1300}, 0.5, 10000, {1050, 1250}},  // never under 200 ms
        {{8000, 10000}, 2, 10000, {6000, 10000}},  // held to the end
        {{0, 8000}, 2, 10000, {0, 10000}},         // never more than the whole
    };
    for (const Case& c : cases) EXPECT_EQ(zoomedView(c.view, c.factor, c.length), c.zoomed);
    // The place in the strip becomes the middle of the view, whose length stays: 50 of 100 over
    // 10000 ms is 5000, so 4000 to 6000.
    EXPECT_EQ(overviewView(50, 100, {0, 2000}, 10000), (MsRange{4000, 6000}));
    EXPECT_EQ(overviewView(0, 100, {3000, 5000}, 10000), (MsRange{0, 2000}));
    EXPECT_EQ(overviewView(100, 0, {3000, 5000}, 10000), (MsRange{8000, 10000}));
}
