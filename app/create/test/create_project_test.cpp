/*
 * Checks the timing, text, file and id rules of a CreateProject, plus the small helpers for clock
 * text, paths and frame shapes. Small builders make clips, overlays and captions, and threeClips()
 * supplies a 6 s project that the lookup tests share as a starting point. Most tests are tables of
 * an input and its exact result, with rows placed just before, on and just after an edge. The
 * rules lean on one another: clip lengths add up to the total, and the total then decides where
 * open-ended overlays stop and what tidy() cuts away. A change to the length rule therefore shows
 * up in several tests at once.
 */
#include "create/src/create_helpers.h"
#include "create/src/create_project.h"
#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace std::chrono_literals;

namespace {

// C++ accepts designated initialisers only in the order the struct declares its fields, so
// reordering the fields of CreateClip breaks these builders at compile time.
CreateClip photo(const QString& id, double seconds, const QString& file = {}) {
    return CreateClip{.id = id, .kind = ClipKind::photo, .file = file, .seconds = seconds};
}
CreateClip video(const QString& id, double from, double to, const QString& file = {}) {
    return CreateClip{.id = id, .kind = ClipKind::video, .file = file, .trimStart = from, .trimEnd = to};
}
CreateClip textScreen(const QString& id, double seconds) {
    return CreateClip{.id = id, .kind = ClipKind::text, .seconds = seconds, .text = QStringLiteral("Hi")};
}
// The id doubles as the text. Leaving out `end` makes an overlay that lasts until the project's
// total, wherever that lies.
CreateOverlay overlay(const QString& id, double start, std::optional<double> end = std::nullopt) {
    return CreateOverlay{.id = id, .text = id, .start = start, .end = end};
}
TimedWords caption(qint64 fromMs, qint64 toMs, const QString& text) {
    return TimedWords(std::chrono::milliseconds(fromMs), std::chrono::milliseconds(toMs), text);
}
QStringList idsOf(const std::vector<CreateOverlay>& overlays) {
    QStringList ids;
    for (const CreateOverlay& each : overlays) ids << each.id;
    return ids;
}

// Clips of 3 s, 2 s and 1 s: a photo, a video cut and a text screen.
CreateProject threeClips() {
    // The starts are 0, 3 and 5 s and the total is 6 s. The video adds 2 s because its length is
    // the cut from 4 to 6, not the length of its source.
    CreateProject project(QStringLiteral("d1"), QStringLiteral("Draft 1"));
    project.clips = {photo("a", 3), video("b", 4, 6), textScreen("c", 1)};
    return project;
}

}  // namespace

TEST(CreateProject, ClipsLastTheirLengthButNeverLessThanTheirFloor) {
    // Photos and text screens have a floor of 0.5 s, videos one of 0.1 s. A cut from 5 back to 3
    // would give -2 s, and the floor turns that into 0.1, so no clip has a zero or negative
    // length.
    const struct {
        CreateClip clip;
        double length;
    } cases[] = {
        {photo("p", 0.2), 0.5}, {photo("p", 0.5), 0.5}, {photo("p", 4), 4},
        {textScreen("t", 0.3), 0.5}, {textScreen("t", 2.5), 2.5},
        {video("v", 4, 4), 0.1}, {video("v", 1, 1.05), 0.1}, {video("v", 5, 3), 0.1}, {video("v", 2, 7.5), 5.5},
    };
    for (const auto& row : cases) EXPECT_DOUBLE_EQ(row.clip.length(), row.length) << row.clip.id.toStdString();

    // The total adds the lengths after their floors: 0.5 for the photo and 0.1 for the empty cut
    // make 0.6, where the raw values would give 0.2.
    CreateProject pair(QStringLiteral("d"), QStringLiteral("n"));
    EXPECT_EQ(pair.total(), 0);
    pair.clips = {photo("p", 0.2), video("v", 4, 4)};
    EXPECT_DOUBLE_EQ(pair.total(), 0.6);
}

TEST(CreateProject, StartOfMatchesByIdentityOrIdAndGivesTheTotalForStrangers) {
    const CreateProject project = threeClips();
    EXPECT_EQ(project.startOf(project.clips[0]), 0);
    EXPECT_EQ(project.startOf(project.clips[1]), 3);
    // A new clip that shares just the id "c" is still found, at 3 + 2 = 5 s. An unknown id matches
    // nothing, so the sum runs through all three clips and gives 6.
    EXPECT_EQ(project.startOf(CreateClip{.id = QStringLiteral("c")}), 5);
    EXPECT_EQ(project.startOf(CreateClip{.id = QStringLiteral("elsewhere")}), 6);
}

TEST(CreateProject, ClipAtFindsTheClipThatEndsAfterTheMoment) {
    const CreateProject project = threeClips();
    // A moment on a border belongs to the later clip: 3 gives clip 1 at offset 0. Times outside
    // the project are held to its ends: -1 becomes the start of the first clip, and 9 becomes the
    // last clip at offset 1, its full length.
    const struct {
        double t;
        int index;
        double offset;
    } cases[] = {
        {-1, 0, 0}, {0, 0, 0}, {2.999, 0, 2.999}, {3, 1, 0}, {4.5, 1, 1.5},
        {5, 2, 0}, {6, 2, 1}, {9, 2, 1},
    };
    for (const auto& row : cases) {
        const std::optional<CreateClipAt> at = project.clipAt(row.t);
        ASSERT_TRUE(at) << row.t;
        EXPECT_EQ(at->index, row.index) << row.t;
        // The result points at the element inside project.clips rather than at a copy, so it must
        // not be kept across a change to that vector.
        EXPECT_EQ(at->clip, &project.clips[row.index]) << row.t;
        EXPECT_NEAR(at->offset, row.offset, 1e-9) << row.t;
    }
    EXPECT_FALSE(CreateProject(QStringLiteral("d"), QStringLiteral("n")).clipAt(0));
}

TEST(CreateProject, OverlaysAtAllowAMillisecondAtEitherEnd) {
    CreateProject project = threeClips();  // 6 s
    // The later overlay is listed first on purpose of order: results must keep the order of
    // project.overlays, not that of their starts.
    project.overlays = {overlay("untilTheEnd", 2), overlay("oneToThree", 1, 3)};
    // The window is widened by 1 ms on both sides, so an overlay from 1 to 3 s shows from 0.999 to
    // 3.001. The overlay without an end takes the total, 6 s, as its end and gets the same margin,
    // which is why 6.0009 still shows it and 6.0012 does not.
    const struct {
        double t;
        QStringList shown;
    } cases[] = {
        {0.9985, {}},
        {0.9995, {"oneToThree"}},
        {1.9985, {"oneToThree"}},
        {1.999, {"untilTheEnd", "oneToThree"}},
        {3.0009, {"untilTheEnd", "oneToThree"}},
        {3.0012, {"untilTheEnd"}},
        {6.0009, {"untilTheEnd"}},
        {6.0012, {}},
    };
    for (const auto& row : cases) EXPECT_EQ(idsOf(project.overlaysAt(row.t)), row.shown) << row.t;
}

TEST(CreateProject, CaptionAtComparesWholeMilliseconds) {
    CreateProject project = threeClips();
    // "one" and "two" share the moment 2000 ms, and the earlier entry wins there. The third
    // caption has parts of a millisecond that are cut off: 4000.6 becomes 4000 and 4500.9 becomes
    // 4500.
    project.captions = {caption(1000, 2000, "one"), caption(2000, 3000, "two"),
                        TimedWords(std::chrono::microseconds(4000600), std::chrono::microseconds(4500900), "three")};
    // The asked time is rounded while the caption's bounds are cut down. So 0.9996 s becomes 1000
    // ms and finds "one", 4.5004 becomes 4500 and still finds "three", and 4.5006 becomes 4501 and
    // finds nothing. Both bounds count as inside.
    const struct {
        double t;
        std::optional<QString> shown;
    } cases[] = {
        {0.9994, std::nullopt}, {0.9996, "one"}, {1.0, "one"}, {2.0, "one"}, {2.0004, "one"},
        {2.0006, "two"}, {3.0006, std::nullopt}, {4.0, "three"}, {4.5004, "three"}, {4.5006, std::nullopt},
    };
    for (const auto& row : cases) {
        const std::optional<TimedWords> found = project.captionAt(row.t);
        EXPECT_EQ(found ? std::optional(found->text()) : std::nullopt, row.shown) << row.t;
    }
}

TEST(CreateProject, WordsJoinTheTrimmedTextAndTheLinkLines) {
    CreateProject project = threeClips();
    // Text that is blank after trimming must add no line, so the result starts directly with the
    // first link.
    project.text = QStringLiteral("  ");
    // A link's name is trimmed too. When nothing is left of it, the line holds the address alone,
    // without the colon.
    project.links = {{QStringLiteral("https://shop.example"), QStringLiteral(" Shop ")},
                     {QStringLiteral("https://b.example"), QStringLiteral("  ")},
                     {QStringLiteral("https://c.example"), QString()}};
    EXPECT_EQ(project.words(), QStringLiteral("🔗 Shop: https://shop.example\n🔗 https://b.example\n🔗 https://c.example"));
    project.text = QStringLiteral("  Look at this \n");
    project.links.resize(1);
    EXPECT_EQ(project.words(), QStringLiteral("Look at this\n🔗 Shop: https://shop.example"));
    project.links.clear();
    EXPECT_EQ(project.words(), QStringLiteral("Look at this"));
}

TEST(CreateProject, FilesListEveryReferenceInOrderWithRepeats) {
    CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
    // "m1.jpg" is used twice and must be listed twice, so a caller that wants distinct files has
    // to remove repeats itself. The text screen refers to no file and adds no entry.
    project.clips = {photo("a", 3, "m1.jpg"), textScreen("t", 2), video("b", 0, 2, "m1.jpg"),
                     video("c", 0, 2, "blob:https://x/1#clip.mp4")};
    EXPECT_EQ(project.files(), QStringList({"m1.jpg", "m1.jpg", "blob:https://x/1#clip.mp4"}));
    // Music comes after the clips and the voices come last. The second voice names "m1.jpg" again,
    // which gives a third entry for it.
    project.music = CreateMusic{.file = QStringLiteral("song.mp3"), .name = QStringLiteral("Song")};
    project.voices = {{QStringLiteral("v1"), QStringLiteral("v1.m4a")}, {QStringLiteral("v2"), QStringLiteral("m1.jpg")}};
    EXPECT_EQ(project.files(), QStringList({"m1.jpg", "m1.jpg", "blob:https://x/1#clip.mp4", "song.mp3", "v1.m4a", "m1.jpg"}));
}

TEST(CreateProject, EmptyMeansNoClipsNoTitleAndNoWords) {
    // Each change is applied to a fresh project, so one row cannot make another pass.
    const auto emptyWith = [](const std::function<void(CreateProject&)>& change) {
        CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
        change(project);
        return project.isEmpty();
    };
    EXPECT_TRUE(emptyWith([](CreateProject&) {}));
    // Title and text are judged after trimming, so white space alone still counts as empty.
    EXPECT_TRUE(emptyWith([](CreateProject& p) { p.title = QStringLiteral(" \n "); p.text = QStringLiteral("\t"); }));
    EXPECT_FALSE(emptyWith([](CreateProject& p) { p.title = QStringLiteral("Trip"); }));
    EXPECT_FALSE(emptyWith([](CreateProject& p) { p.text = QStringLiteral(" x "); }));
    // A link without a name is enough to make the project non-empty, since words() gives a line
    // for it.
    EXPECT_FALSE(emptyWith([](CreateProject& p) { p.links = {{QStringLiteral("https://a.example"), {}}}; }));
    EXPECT_FALSE(emptyWith([](CreateProject& p) { p.clips = {textScreen("t", 1)}; }));
}

TEST(CreateProject, NextIdIsNowAndTheNextCount) {
    // Must exist before the first nextId(), because the expected ids depend on the virtual clock,
    // which stands at 1704067200000 ms until advance() moves it.
    VirtualTime time;
    CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
    EXPECT_EQ(project.nextId(), QStringLiteral("1704067200000-1"));
    time.advance(1500ms);
    EXPECT_EQ(project.nextId(), QStringLiteral("1704067201500-2"));
    EXPECT_EQ(project.ids, 2);
    // The counter is part of the project's state and is raised before use, so a stored 41 gives
    // 42. Two ids made in the same millisecond still differ through it.
    project.ids = 41;
    EXPECT_EQ(project.nextId(), QStringLiteral("1704067201500-42"));
}

TEST(CreateProject, TidyBringsTimedPartsIntoAShortenedPost) {
    CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
    project.clips = {photo("a", 5)};
    // With a total of 5 s, an overlay that starts at 5 or later is dropped. One that starts in
    // time but ends at 7 loses its end and so lasts until the total.
    project.overlays = {overlay("startsAfter", 6), overlay("startsAtTheEnd", 5), overlay("endsAfter", 1, 7),
                        overlay("inside", 1, 4)};
    // The last two numbers are length and start. A voice starting at 6 is past the total, so it
    // moves to 5 - 3 = 2; the 10 s voice would land at -5 and is held at 0. The third starts at 4,
    // before the total, and stays put although 4 + 3 runs past 5.
    project.voices = {{"late", "v.m4a", 3, 6}, {"long", "w.m4a", 10, 6}, {"inside", "x.m4a", 3, 4}};
    // The start alone decides: 4999 ms lies within the 5 s, 5000 ms does not.
    project.captions = {caption(4999, 6000, "kept"), caption(5000, 6000, "gone")};
    project.coverClip = QStringLiteral("a");
    project.coverAt = 1.5;
    project.tidy();

    EXPECT_EQ(idsOf(project.overlays), QStringList({"endsAfter", "inside"}));
    EXPECT_EQ(project.overlays[0].end, std::nullopt);
    EXPECT_EQ(project.overlays[1].end, 4);
    EXPECT_EQ(project.voices[0].start, 2);
    EXPECT_EQ(project.voices[1].start, 0);
    EXPECT_EQ(project.voices[2].start, 4);
    ASSERT_EQ(project.captions.size(), 1u);
    EXPECT_EQ(project.captions[0].text(), QStringLiteral("kept"));
    EXPECT_EQ(project.coverClip, QStringLiteral("a"));
    EXPECT_EQ(project.coverAt, 1.5);

    // The cover refers to clip "a" by id. Once that clip is gone, tidy() must clear both the
    // reference and the moment within it.
    project.clips = {photo("b", 5)};
    project.tidy();
    EXPECT_EQ(project.coverClip, std::nullopt);
    EXPECT_EQ(project.coverAt, 0);
}

TEST(CreateProject, TidyWithoutClipsKeepsEveryOverlayAndCaption) {
    CreateProject project(QStringLiteral("d"), QStringLiteral("n"));
    // Without clips the total is 0, and the usual cut would drop everything that starts at 0 or
    // later. tidy() therefore leaves overlays and captions alone until there is a clip.
    project.overlays = {overlay("a", 6), overlay("b", 1, 7)};
    project.captions = {caption(5000, 6000, "kept")};
    project.tidy();
    EXPECT_EQ(idsOf(project.overlays), QStringList({"a", "b"}));
    EXPECT_EQ(project.captions.size(), 1u);
}

TEST(CreateHelpers, CreateTimeWritesMinutesAndTwoDigitSeconds) {
    // Time is cut down, never rounded up: 59.96 reads 0:59.9, not 1:00.0. Negative values read as
    // zero, and minutes do not roll over into hours, so 4503 s is 75 × 60 + 3, or 75:03. The 2.3
    // row guards against taking tenths from 2.3 - 2, which in floating point falls just short of
    // 0.3.
    const struct {
        double seconds;
        bool tenths;
        const char* shown;
    } cases[] = {
        {-3, false, "0:00"}, {-0.5, true, "0:00.0"}, {0, false, "0:00"}, {7, false, "0:07"},
        {65.98, false, "1:05"}, {65.98, true, "1:05.9"}, {64.99, true, "1:04.9"}, {2.3, true, "0:02.3"},
        {59.96, true, "0:59.9"}, {4503, false, "75:03"}, {360000.25, true, "6000:00.2"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(createTime(row.seconds, row.tenths), QString::fromUtf8(row.shown)) << row.seconds;
}

TEST(CreateHelpers, CreatePathJoinsOnlyPlainNamesToAFolder) {
    // An empty folder leaves a plain name as it is. A blob reference comes back unchanged with or
    // without a folder, although it contains slashes. A refused name gives an empty string, which
    // callers have to handle.
    const struct {
        const char* folder;
        const char* file;
        const char* path;
    } cases[] = {
        {"", "m1.jpg", "m1.jpg"},
        {"/s/create_drafts/d1", "m1.jpg", "/s/create_drafts/d1/m1.jpg"},
        {"/s/create_drafts/d1", "blob:https://app/4f2#clip.mp4", "blob:https://app/4f2#clip.mp4"},
        {"", "blob:https://app/4f2#clip.mp4", "blob:https://app/4f2#clip.mp4"},
        // Only plain names: a project from the account must not reach outside its draft.
        {"/s/create_drafts/d1", "/home/me/private.jpg", ""},
        {"/s/create_drafts/d1", "../x", ""},
        {"/s/create_drafts/d1", "media/m1.jpg", ""},
        {"/s/create_drafts/d1", "..\\x.jpg", ""},
        {"/s/create_drafts/d1", "..", ""},
        {"/s/create_drafts/d1", ".", ""},
    };
    for (const auto& row : cases) EXPECT_EQ(createPath(row.folder, row.file), QString::fromUtf8(row.path)) << row.file;
}

TEST(CreateKinds, ShapesCarryTheirLabelsRatiosAndFrameSizes) {
    EXPECT_EQ(pickerRow(CreateShape::tall), QStringLiteral("Tall 9:16"));
    EXPECT_EQ(pickerRow(CreateShape::wide), QStringLiteral("Wide 16:9"));
    EXPECT_EQ(frameSize(CreateShape::portrait), QSize(720, 900));
    EXPECT_DOUBLE_EQ(aspect(CreateShape::wide), 1280.0 / 720.0);
    EXPECT_EQ(label(OverlayStyle::outline), QStringLiteral("Outline"));
    // nameOf() and createShapeNamed() must undo each other for all shapes. The next line shows
    // that the label's word "Tall" is not accepted as a name.
    for (CreateShape shape : createShapes) EXPECT_EQ(createShapeNamed(nameOf(shape)), shape);
    EXPECT_EQ(createShapeNamed(QStringLiteral("Tall")), std::nullopt);
}
