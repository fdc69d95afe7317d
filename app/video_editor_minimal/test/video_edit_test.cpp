/*
 * Pins down the plain-value half of a video edit and the geometry of its crop box, with no video
 * decoded. The edit tests check the filter text, the time labels, which fields count as a change
 * and which of them need a render, and then take an edit through its JSON draft and back, both
 * whole and damaged. The crop tests work in view pixels for presses and drags but in fractions of
 * the view for boxes. Most tests are tables, and a failing row prints its own input, so a new rule
 * is usually one more row.
 */
#include "video_editor_minimal/src/video_edit.h"
#include "video_editor_minimal/src/crop_box.h"

#include "platform/src/json.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

using Mirror = VideoEdit::Mirror;

// The parse result is dereferenced unchecked, so a draft in these tests must be valid JSON,
// however odd its values are.
Json parsed(const char* text) { return *json::parse(QByteArray(text)); }

}  // namespace

// The order of the chain is the rule here: mirror first, then the turns, the crop last. The crop
// fractions therefore refer to the picture as it stands after mirroring and turning, and swapping
// two steps would cut out another part.
TEST(VideoEdit, ShapeChainForMirrorsTurnsAndCrops) {
    struct Case {
        Mirror mirror;
        int turns;
        std::optional<QRectF> crop;
        QString chain;
    };
    // Parts that do nothing add no text, so an untouched edit gives an empty chain. Mirror and
    // half turn are not folded together, hence the double hflip. Crop sizes are halved, cut and
    // doubled to stay even: a width of 101 at 0.5 gives 50.5, then 25.25, cut to 25, so 50 pixels.
    // The offsets are only cut to whole pixels.
    const std::vector<Case> cases{
        {Mirror::none, 0, std::nullopt, ""},
        {Mirror::selfie, 0, std::nullopt, "hflip"},
        {Mirror::vertical, 0, std::nullopt, "vflip"},
        {Mirror::none, 1, std::nullopt, "transpose=1"},
        {Mirror::none, 2, std::nullopt, "hflip,vflip"},
        {Mirror::none, 3, std::nullopt, "transpose=2"},
        {Mirror::selfie, 2, std::nullopt, "hflip,hflip,vflip"},
        {Mirror::none, 0, QRectF(0.1, 0.2, 0.5, 0.25),
         "crop=trunc(iw*0.5000/2)*2:trunc(ih*0.2500/2)*2:trunc(iw*0.1000):trunc(ih*0.2000)"},
        {Mirror::vertical, 3, QRectF(0, 0, 1.0 / 3, 1),
         "vflip,transpose=2,crop=trunc(iw*0.3333/2)*2:trunc(ih*1.0000/2)*2:trunc(iw*0.0000):trunc(ih*0.0000)"},
    };
    for (const Case& c : cases) EXPECT_EQ(shapeChain(c.mirror, c.turns, c.crop), c.chain) << c.chain.toStdString();
}

// German writes a decimal comma, and a comma separates filters in a chain, so 0,2500 would break
// the filter text apart.
TEST(VideoEdit, FilterNumbersIgnoreTheLocale) {
    // The default locale belongs to the whole process. It is remembered here and put back at the
    // end, or the tests that run later would inherit the German one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(filterNumber(0.25), "0.2500");
    QLocale::setDefault(before);
}

TEST(VideoEdit, TimeLabels) {
    const std::vector<std::pair<double, QString>> cases{
        {0, "0:00.0"},        {83456, "1:23.4"},     {10000, "0:10.0"},   {999.6, "0:01.0"},
        {59999, "0:59.9"},    {3'600'000, "60:00.0"}, {3'725'100, "62:05.1"}, {-3, "0:00.0"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(editTime(ms), text) << ms;
}

// Two questions are kept apart: whether the edit differs from a freshly opened one, and whether
// that difference needs a render. Mirror, turns, crop and spoken captions are changes that need
// none.
TEST(VideoEdit, WhatCountsAsAChange) {
    const VideoEdit fresh = VideoEdit::opened(10'000);
    EXPECT_FALSE(fresh.changed());
    EXPECT_FALSE(fresh.needsRender());

    struct Case {
        const char* what;
        std::function<void(VideoEdit&)> change;
        bool render;
    };
    // One millisecond off either end of the range is enough for a render. An empty list of spoken
    // captions still differs from none at all, so it counts as a change. Switching keepSound off
    // with no song set counts as neither.
    const std::vector<Case> cases{
        {"mute", [](VideoEdit& e) { e.mute = true; }, true},
        {"start", [](VideoEdit& e) { e.range->start = 1; }, true},
        {"end", [](VideoEdit& e) { e.range->end = 9'999; }, true},
        {"song", [](VideoEdit& e) { e.song = "/tmp/song.mp3"; }, true},
        {"words", [](VideoEdit& e) { e.captions.push_back({"hi"}); }, true},
        {"mirror", [](VideoEdit& e) { e.mirror = Mirror::selfie; }, false},
        {"turns", [](VideoEdit& e) { e.turns = 1; }, false},
        {"crop", [](VideoEdit& e) { e.crop = QRectF(0, 0, 0.5, 0.5); }, false},
        {"captions", [](VideoEdit& e) { e.spoken = std::vector<TimedWords>{}; }, false},
        {"keep sound alone", [](VideoEdit& e) { e.keepSound = false; }, false},
    };
    for (const Case& c : cases) {
        // Every row starts from its own copy of the fresh edit, so changes do not add up from row
        // to row.
        VideoEdit edit = fresh;
        c.change(edit);
        EXPECT_EQ(edit.needsRender(), c.render) << c.what;
        EXPECT_EQ(edit.changed(), std::string(c.what) != "keep sound alone") << c.what;
    }
}

TEST(VideoEditDraft, WrittenAndReadBackWhole) {
    QTemporaryDir folder;
    const QString song = folder.filePath("song.m4a");
    // The file has to exist, though it may be empty: reading a draft drops a song whose file is
    // gone, as the end of this test shows.
    QFile(song).open(QIODevice::WriteOnly);
    VideoEdit edit = VideoEdit::opened(10'000);
    edit.range = VideoEdit::Range{1500.5, 8000};
    edit.mute = true;
    edit.mirror = Mirror::vertical;
    edit.turns = 3;
    edit.crop = QRectF(0.1, 0.2, 0.5, 0.25);
    edit.song = song;
    edit.songName = "song.m4a";
    edit.keepSound = false;
    edit.songVolume = 0.4;
    edit.captions = {{"Hello", 0xFF112233, true, 1.5, 0.2, 0.9}};
    edit.spoken = std::vector<TimedWords>{TimedWords(std::chrono::seconds(1), std::chrono::seconds(2), "one")};

    const Json draft = edit.toDraft();
    // Compares the text only up to the songName key, which fixes the order of the keys and the
    // form of the numbers: a whole 8000 is written as 8000.0.
    EXPECT_EQ(QString::fromUtf8(json::dump(draft)).section(",\"songName\"", 0, 0),
              QStringLiteral("{\"start\":1500.5,\"end\":8000.0,\"mute\":true,\"mirror\":\"vertical\",\"turns\":3,"
                             "\"crop\":[0.1,0.2,0.5,0.25],\"song\":\"") + song + "\"");
    // Goes through text and back, not just through the Json value, so a loss in writing the
    // numbers would show as well.
    EXPECT_EQ(VideoEdit::fromDraft(*json::parse(json::dump(draft)), 10'000), edit);

    // The same draft read after the file has gone loses the song and its name together.
    QFile::remove(song);
    const VideoEdit songGone = VideoEdit::fromDraft(draft, 10'000);
    EXPECT_FALSE(songGone.song);
    EXPECT_EQ(songGone.songName, "");
    // Optional parts that are not set leave out their key altogether.
    EXPECT_FALSE(VideoEdit::opened(10'000).toDraft().contains("crop"));
    EXPECT_FALSE(VideoEdit::opened(10'000).toDraft().contains("spoken"));
}

TEST(VideoEditDraft, ReadLeniently) {
    struct Case {
        const char* draft;
        std::function<bool(const VideoEdit&)> holds;
    };
    // A wrong value costs only its own field. Times are held within 0 to 10000, and an end before
    // the start moves up to it: 6000 and 2000 give 6000 and 6000. Turns wrap by four, so 6 becomes
    // 2 and -1 becomes 3, but 1.0 is no integer and counts as 0.
    const std::vector<Case> cases{
        {R"({})", [](const VideoEdit& e) { return e == VideoEdit::opened(10'000); }},
        {R"({"start":-5,"end":20000})", [](const VideoEdit& e) { return *e.range == VideoEdit::Range{0, 10'000}; }},
        {R"({"start":6000,"end":2000})", [](const VideoEdit& e) { return *e.range == VideoEdit::Range{6000, 6000}; }},
        {R"({"start":"1","end":null})", [](const VideoEdit& e) { return *e.range == VideoEdit::Range{0, 10'000}; }},
        {R"({"mute":1})", [](const VideoEdit& e) { return !e.mute; }},
        {R"({"mirror":"selfie"})", [](const VideoEdit& e) { return e.mirror == Mirror::selfie; }},
        {R"({"mirror":"Selfie"})", [](const VideoEdit& e) { return e.mirror == Mirror::none; }},
        {R"({"mirror":2})", [](const VideoEdit& e) { return e.mirror == Mirror::none; }},
        {R"({"turns":6})", [](const VideoEdit& e) { return e.turns == 2; }},
        {R"({"turns":-1})", [](const VideoEdit& e) { return e.turns == 3; }},
        {R"({"turns":1.0})", [](const VideoEdit& e) { return e.turns == 0; }},
        {R"({"crop":[0.1,0.2,0.3]})", [](const VideoEdit& e) { return !e.crop; }},
        {R"({"crop":[0.1,0.2,0.3,"x"]})", [](const VideoEdit& e) { return !e.crop; }},
        {R"({"crop":[0,0,1,0.5]})", [](const VideoEdit& e) { return e.crop == QRectF(0, 0, 1, 0.5); }},
        {R"({"song":5,"songName":"x"})", [](const VideoEdit& e) { return !e.song && e.songName.isEmpty(); }},
        {R"({"keepSound":0})", [](const VideoEdit& e) { return e.keepSound; }},
        {R"({"keepSound":false})", [](const VideoEdit& e) { return !e.keepSound; }},
        {R"({"songVolume":3})", [](const VideoEdit& e) { return e.songVolume == 1; }},
        {R"({"songVolume":-1})", [](const VideoEdit& e) { return e.songVolume == 0; }},
        {R"({"songVolume":"loud"})", [](const VideoEdit& e) { return e.songVolume == 1; }},
        {R"({"captions":{"text":"a"}})", [](const VideoEdit& e) { return e.captions.empty(); }},
        {R"({"captions":[5,{"text":7},{"text":"a","color":"red","boxed":1,"size":"big","x":3,"y":-2}]})",
         [](const VideoEdit& e) {
             // The 5 and the entry whose text is a number are dropped. The third entry stays,
             // since its text is good: colour, box and size fall back to their defaults, while x
             // and y are numbers and are clamped, 3 to 1 and -2 to 0.
             return e.captions.size() == 1 && e.captions[0] == VideoEdit::Caption{"a", 0xFFFFFFFF, false, 1, 1, 0};
         }},
        {R"({"captions":[{"text":"b"}]})",
         [](const VideoEdit& e) { return e.captions == std::vector<VideoEdit::Caption>{{"b"}}; }},
        {R"({"spoken":"words"})", [](const VideoEdit& e) { return !e.spoken; }},
        {R"({"spoken":[{"start":0,"end":1000,"text":"hi"},{"start":"0","end":5,"text":"no"},7]})",
         [](const VideoEdit& e) { return e.spoken && e.spoken->size() == 1 && e.spoken->front().text() == "hi"; }},
    };
    for (const Case& c : cases) {
        const VideoEdit read = VideoEdit::fromDraft(parsed(c.draft), 10'000);
        EXPECT_TRUE(c.holds(read)) << c.draft;
    }
}

TEST(CropBox, PressesTakeTheNearestGripInOrder) {
    const QSizeF size(400, 200);
    const QRectF box = CropBox::initial();  // 40..360 by 20..180 pixels
    struct Case {
        QPointF point;
        std::optional<CropGrip> grip;
    };
    // Corners win over moving and reach outside the box as well: 380,190 lies about 22 pixels from
    // the corner at 360,180 and still takes it. Away from the corners the box can be moved from up
    // to 8 pixels outside its edge, so 12 down from the top of the view hits and 11 misses.
    const std::vector<Case> cases{
        {{40 + 30, 20}, CropGrip::topLeft},          {{360, 20 + 36}, CropGrip::topRight},
        {{40, 180}, CropGrip::bottomLeft},           {{380, 190}, CropGrip::bottomRight},
        {{200, 100}, CropGrip::move},                {{200, 20 - 8}, CropGrip::move},
        {{200, 20 - 9}, std::nullopt},               {{360 + 7.5, 100}, CropGrip::move},
        {{0, 100}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CropBox::gripAt(box, c.point, size), c.grip) << c.point.x() << "," << c.point.y();
    // Corners that lie within reach of each other go to the first in order.
    EXPECT_EQ(CropBox::gripAt(QRectF(0.5, 0.5, 0.02, 0.02), QPointF(202, 100), size), CropGrip::topLeft);
}

// Deltas come in pixels and are divided by the view's size, so 40 of 400 across and 20 of 200 down
// are both 0.1. A move keeps the box's size and stops at the view's edges. A corner drag leaves
// the opposite corner where it is and stops at the view's edge or at a side of 0.1: a left edge
// pushed towards 0.6 halts at 0.5.
TEST(CropBox, DragsStopAtEveryLimit) {
    const QSizeF size(400, 200);
    const QRectF box(QPointF(0.2, 0.2), QPointF(0.6, 0.8));
    struct Case {
        CropGrip grip;
        QPointF delta;
        QRectF expected;  // left, top, right, bottom as points
    };
    const std::vector<Case> cases{
        {CropGrip::move, {40, 20}, QRectF(QPointF(0.3, 0.3), QPointF(0.7, 0.9))},
        {CropGrip::move, {-1000, 1000}, QRectF(QPointF(0, 0.4), QPointF(0.4, 1))},
        {CropGrip::move, {1000, -1000}, QRectF(QPointF(0.6, 0), QPointF(1, 0.6))},
        {CropGrip::topLeft, {1000, 1000}, QRectF(QPointF(0.5, 0.7), QPointF(0.6, 0.8))},
        {CropGrip::topLeft, {-1000, -1000}, QRectF(QPointF(0, 0), QPointF(0.6, 0.8))},
        {CropGrip::topRight, {-1000, -1000}, QRectF(QPointF(0.2, 0), QPointF(0.3, 0.8))},
        {CropGrip::topRight, {1000, 1000}, QRectF(QPointF(0.2, 0.7), QPointF(1, 0.8))},
        {CropGrip::bottomLeft, {1000, -1000}, QRectF(QPointF(0.5, 0.2), QPointF(0.6, 0.3))},
        {CropGrip::bottomRight, {-1000, 1000}, QRectF(QPointF(0.2, 0.2), QPointF(0.3, 1))},
        {CropGrip::bottomRight, {40, -20}, QRectF(QPointF(0.2, 0.2), QPointF(0.7, 0.7))},
    };
    for (const Case& c : cases) {
        const QRectF moved = CropBox::dragged(box, c.grip, c.delta, size);
        // The four edges are compared one by one with a tolerance, since fractions such as 0.2 +
        // 0.1 are not exact in floating point.
        for (auto [got, want] : {std::pair{moved.left(), c.expected.left()}, {moved.top(), c.expected.top()},
                                 {moved.right(), c.expected.right()}, {moved.bottom(), c.expected.bottom()}})
            EXPECT_NEAR(got, want, 1e-9) << int(c.grip) << " " << c.delta.x() << "," << c.delta.y();
    }
}
