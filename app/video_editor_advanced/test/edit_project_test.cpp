/*
 * Checks the arithmetic of EditProject and EditTrack without any players or files: times derived
 * from the tracks, cuts, play lengths, linked sounds, photo layers and the saved JSON. Each test
 * builds a project in memory from the two helpers and compares exact results, mostly on either
 * side of a limit. Tables of cases carry a short name that is printed when a case fails.
 */
#include "video_editor_advanced/src/edit_project.h"

#include "platform/src/json.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// The id keeps its default, so a test that depends on ids assigns them with nextId.
EditTrack track(TrackKind kind, double start, double length, bool still = false) {
    EditTrack made;
    made.kind = kind;
    made.start = start;
    made.length = length;
    made.isStill = still;
    made.path = kind == TrackKind::video ? "clip.mp4" : "song.mp3";
    made.name = made.path;
    return made;
}

// A photo is a track of the video kind with isStill set; the layer number also goes into its file
// name, so two photos on one layer share a name.
EditTrack photo(int layer, double start, double length) {
    EditTrack made = track(TrackKind::video, start, length, true);
    made.layer = layer;
    made.path = made.name = QStringLiteral("photo%1.png").arg(layer);
    return made;
}

}  // namespace

// The origin is the earliest start and the end is the latest end as played, not as recorded. The
// saved length is the span less the cuts: the extended project spans 14 s and loses the cut from 1
// to 3, which leaves 12.
TEST(EditProject, DerivedTimes) {
    struct Case {
        const char* what;
        EditProject project;
        double origin, end, span, saved;
    };
    EditProject late;
    late.video = track(TrackKind::video, 7, 5);
    EditProject extended;
    extended.video = track(TrackKind::video, 0, 10);
    extended.video->extendedTo = 14;
    extended.audio.push_back(track(TrackKind::audio, 2, 6));
    extended.cuts = {{1, 3}};
    EditProject trimmed;
    trimmed.video = track(TrackKind::video, 1, 10);
    trimmed.video->trimmedTo = 4;
    // This photo runs from 3 to 4, inside the trimmed video's 1 to 5, so it moves neither the
    // origin nor the end.
    trimmed.overlays.push_back(photo(1, 3, 1));
    const Case cases[] = {{"empty", EditProject(), 0, 0, 0, 0},
                          {"late start", late, 7, 12, 5, 5},
                          {"extended", extended, 0, 14, 14, 12},
                          {"trimmed", trimmed, 1, 5, 4, 4}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.project.origin(), c.origin) << c.what;
        EXPECT_DOUBLE_EQ(c.project.endTime(), c.end) << c.what;
        EXPECT_DOUBLE_EQ(c.project.span(), c.span) << c.what;
        EXPECT_DOUBLE_EQ(c.project.savedLength(), c.saved) << c.what;
    }
    EXPECT_TRUE(EditProject().isEmpty());
    EXPECT_FALSE(late.isEmpty());
}

// The video runs from 7 to 17. Kept cuts are in project time, while the expression counts from the
// origin: a cut from 5 to 8 is clamped to 7 to 8 and written as 0 to 1. Cuts that merely touch are
// joined, and empty ones vanish.
TEST(EditProject, KeptCutsAreClampedSortedAndMerged) {
    struct Case {
        const char* what;
        std::vector<TrimSection> cuts;
        std::vector<TrimSection> kept;
        QString expression;
    };
    const Case cases[] = {
        {"before the origin", {{5, 8}}, {{7, 8}}, "between(t,0.000,1.000)"},
        {"wholly outside", {{1, 6}, {20, 30}}, {}, ""},
        {"zero length", {{9, 9}}, {}, ""},
        {"touching", {{10, 11}, {8, 10}}, {{8, 11}}, "between(t,1.000,4.000)"},
        {"inside another", {{8, 12}, {9, 10}}, {{8, 12}}, "between(t,1.000,5.000)"},
        {"apart", {{15, 16.5}, {8, 9}}, {{8, 9}, {15, 16.5}}, "between(t,1.000,2.000)+between(t,8.000,9.500)"},
        {"past the end", {{16, 40}}, {{16, 17}}, "between(t,9.000,10.000)"},
    };
    for (const Case& c : cases) {
        EditProject project;
        project.video = track(TrackKind::video, 7, 10);
        project.cuts = c.cuts;
        EXPECT_EQ(project.keptCuts(), c.kept) << c.what;
        EXPECT_EQ(project.cutExpression(), c.expression) << c.what;
        // Clamping and merging work on a copy; the cuts as entered must stay untouched.
        EXPECT_EQ(project.cuts, c.cuts) << c.what;
    }
}

// A new cut is 3 s long and is shifted, not shortened, to fit: asked for at 9.5 in a 10 s project,
// it becomes 7 to 10.
TEST(EditProject, AddCutStaysInsideTheProject) {
    EditProject project;
    project.video = track(TrackKind::video, 0, 10);
    EXPECT_EQ(project.addCut(9.5), (TrimSection{7, 10}));
    EXPECT_EQ(project.addCut(-4), (TrimSection{0, 3}));
    EXPECT_EQ(project.addCut(4), (TrimSection{4, 7}));
    // Overlapping cuts are stored separately here; merging is left to keptCuts.
    EXPECT_EQ(project.cuts.size(), 3u);

    EditProject shortOne;
    shortOne.video = track(TrackKind::video, 2, 0.3);
    // In a project of 0.3 s the cut still gets 0.5 s and passes the end at 2.3. keptCuts brings it
    // back to 2.3, so the whole project is cut and nothing is left to save.
    EXPECT_EQ(shortOne.addCut(2.2), (TrimSection{2, 2.5}));
    EXPECT_EQ(shortOne.keptCuts(), (std::vector<TrimSection>{{2, 2.3}}));
    EXPECT_DOUBLE_EQ(shortOne.savedLength(), 0);
    EXPECT_EQ(shortOne.problem(), "Everything would be cut out.");
}

// A photo has no natural length, so its length itself changes. Other media keep theirs and record
// the difference as trimmedTo or extendedTo. An answer within a hair of the natural length, such
// as 10.005 for 10, sets neither, and 0.2 s is the shortest result.
TEST(EditProject, SetPlayLength) {
    struct Case {
        const char* what;
        bool still;
        double asked;
        double length;
        std::optional<double> trimmed, extended;
    };
    const Case cases[] = {
        {"still grows", true, 8, 8, std::nullopt, std::nullopt},
        {"still shortest", true, 0.05, 0.2, std::nullopt, std::nullopt},
        {"media natural", false, 10.005, 10, std::nullopt, std::nullopt},
        {"media longer", false, 12, 10, std::nullopt, 12},
        {"media shorter", false, 4, 10, 4, std::nullopt},
        {"media shortest", false, 0.05, 10, 0.2, std::nullopt},
    };
    for (const Case& c : cases) {
        EditTrack made = track(TrackKind::video, 0, 10, c.still);
        made.trimmedTo = 3;  // every case replaces what was set before
        made.setPlayLength(c.asked);
        EXPECT_DOUBLE_EQ(made.length, c.length) << c.what;
        EXPECT_EQ(made.trimmedTo, c.trimmed) << c.what;
        EXPECT_EQ(made.extendedTo, c.extended) << c.what;
    }
}

TEST(EditProject, LengthMismatchAndFixBothWays) {
    EditProject project;
    project.video = track(TrackKind::video, 0, 10);
    project.video->id = project.nextId();
    // Against the 10 s video, 0.7 s too long is still tolerated and 0.75 s is not. The third sound
    // is shorter, which tests the opposite order.
    for (double length : {10.7, 10.75, 8.0}) {
        EditTrack sound = track(TrackKind::audio, 0, length);
        sound.id = project.nextId();
        project.audio.push_back(sound);
    }
    EXPECT_EQ(project.lengthMismatch(project.audio[0]), std::nullopt);
    EXPECT_EQ(project.lengthMismatch(*project.video), std::nullopt);

    auto longerSound = project.lengthMismatch(project.audio[1]);
    ASSERT_TRUE(longerSound);
    // The pair holds pointers into the project, longer track first, so the audio vector must not
    // grow between lengthMismatch and fixLength.
    EXPECT_EQ(longerSound->first, &project.audio[1]);
    EXPECT_EQ(longerSound->second, &*project.video);
    EditProject::fixLength(*longerSound, LengthFix::trimLonger);
    EXPECT_EQ(project.audio[1].trimmedTo, 10);

    auto longerVideo = project.lengthMismatch(project.audio[2]);
    ASSERT_TRUE(longerVideo);
    EXPECT_EQ(longerVideo->first, &*project.video);
    // A leftover trim must be cleared when the sound is extended, or the track would carry both at
    // once.
    project.audio[2].trimmedTo = 7;
    EditProject::fixLength(*longerVideo, LengthFix::extendShorter);
    EXPECT_EQ(project.audio[2].extendedTo, 10);
    EXPECT_EQ(project.audio[2].trimmedTo, std::nullopt);

    // With no video there is nothing to compare a sound with.
    EditProject soundOnly;
    soundOnly.audio.push_back(track(TrackKind::audio, 0, 3));
    EXPECT_EQ(soundOnly.lengthMismatch(soundOnly.audio[0]), std::nullopt);
}

TEST(EditProject, MoveVideoCarriesLinkedSounds) {
    EditProject project;
    // Without a video the move does nothing.
    EXPECT_NO_THROW(project.moveVideo(3));
    EditTrack video = track(TrackKind::video, 2, 10);
    video.id = project.nextId();
    project.video = video;
    // The checks on own stand before the next push_back, because growing the audio vector could
    // leave a reference into it dangling.
    const EditTrack& own = project.addVideoSound(video);
    EXPECT_EQ(own.id, 2);
    EXPECT_EQ(own.name, "Sound of clip.mp4");
    EXPECT_TRUE(own.linked);
    EXPECT_EQ(own.kind, TrackKind::audio);
    project.audio.push_back(track(TrackKind::audio, 1, 4));
    project.audio[0].start = 2.5;  // the member moved it a little
    // Linked sounds shift by the same distance as the video and are not aligned with it: the move
    // from 2 to 5 takes the sound from 2.5 to 5.5. The unlinked sound stays at 1.
    project.moveVideo(5);
    EXPECT_DOUBLE_EQ(project.video->start, 5);
    EXPECT_DOUBLE_EQ(project.audio[0].start, 5.5);
    EXPECT_DOUBLE_EQ(project.audio[1].start, 1);
}

TEST(EditProject, LayersMoveAndTidy) {
    EditProject project;
    project.overlays = {photo(1, 0, 1), photo(2, 5, 1), photo(2, 1, 1), photo(3, 0, 1)};
    EXPECT_EQ(project.layers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(project.newLayer(), 4);
    // Layer 2 holds photos starting at 5 and at 1, in that order; onLayer returns them sorted by
    // start.
    const auto second = project.onLayer(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_DOUBLE_EQ(second[0].start, 1);

    // Moving the top layer up, the bottom one down or a layer that does not exist returns false
    // and changes nothing.
    EXPECT_FALSE(project.moveLayer(3, true));
    EXPECT_FALSE(project.moveLayer(1, false));
    EXPECT_FALSE(project.moveLayer(7, true));
    EXPECT_EQ(project.overlays[0].layer, 1);
    // The two layers trade numbers as wholes: the photo on layer 1 goes to 2, and both photos on 2
    // go to 1.
    EXPECT_TRUE(project.moveLayer(1, true));
    EXPECT_EQ(project.overlays[0].layer, 2);
    EXPECT_EQ(project.overlays[1].layer, 1);
    EXPECT_EQ(project.overlays[2].layer, 1);

    project.overlays.erase(project.overlays.begin());  // the only photo on layer 2
    // Without that photo, layers 1 and 3 remain; tidying closes the gap, so 3 becomes 2 and the
    // order is kept.
    project.tidyLayers();
    EXPECT_EQ(project.layers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(project.overlays.back().layer, 2);
    EXPECT_EQ(EditProject().newLayer(), 1);
}

TEST(EditProject, ProblemSentences) {
    EditProject soundOnly;
    soundOnly.audio.push_back(track(TrackKind::audio, 0, 3));
    EXPECT_EQ(EditProject().problem(), "There is no video to save. Load a video, or save the sound as MP3.");
    EXPECT_EQ(soundOnly.problem(), "There is no video to save. Load a video, or save the sound as MP3.");
    EditProject allCut;
    allCut.video = track(TrackKind::video, 0, 3);
    // Of the 3 s, this cut leaves 0.1 s, which counts as nothing; the next one leaves 0.2 s, which
    // is enough to save.
    allCut.cuts = {{0, 2.9}};
    EXPECT_EQ(allCut.problem(), "Everything would be cut out.");
    allCut.cuts = {{0, 2.8}};
    EXPECT_EQ(allCut.problem(), std::nullopt);
}

// A missing video is written as null and empty audio and cuts as empty lists, but overlays and
// crop are left out when unset. Opacity and layer are written for the photo and not for the video.
// The ids value is the last number handed out, 2 after two calls of nextId.
TEST(EditProject, JsonKeysPresentAndAbsent) {
    EditProject bare;
    EXPECT_EQ(json::dump(bare.toJson()), R"({"video":null,"audio":[],"cuts":[],"ids":0})");

    EditProject full;
    EditTrack video = track(TrackKind::video, 0.5, 12.25);
    video.id = full.nextId();
    video.trimmedTo = 10;
    full.video = video;
    EditTrack layer = photo(2, 1, 3);
    layer.id = full.nextId();
    layer.opacity = 0.5;
    full.overlays.push_back(layer);
    full.cuts = {{1, 2.5}};
    full.crop = EditCrop{0.1, 0.2, 0.9, 1};
    EXPECT_EQ(json::dump(full.toJson()),
              R"({"video":{"id":1,"kind":"video","path":"clip.mp4","name":"clip.mp4","length":12.25,"start":0.5,)"
              R"("volume":1.0,"trimmedTo":10.0,"extendedTo":null,"linked":false,"isStill":false},"audio":[],)"
              R"("overlays":[{"id":2,"kind":"video","path":"photo2.png","name":"photo2.png","length":3.0,"start":1.0,)"
              R"("volume":1.0,"trimmedTo":null,"extendedTo":null,"linked":false,"isStill":true,"opacity":0.5,"layer":2}],)"
              R"("cuts":[[1.0,2.5]],"ids":2,"crop":[0.1,0.2,0.9,1.0]})");
}
