#include "video_editor_advanced/src/ui/edit_timeline.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {

EditTrack track(int id, TrackKind kind, double start, double length, int layer = 0, bool still = false) {
    EditTrack made;
    made.id = id;
    made.kind = kind;
    made.start = start;
    made.length = length;
    made.layer = layer;
    made.isStill = still;
    made.name = QStringLiteral("t%1").arg(id);
    return made;
}

// A timeline with counters for what it reports.
struct TimelineSetup {
    EditProject project;
    int holds = 0;
    int releases = 0;
    std::optional<int> selected;
    std::optional<size_t> cut;
    std::vector<double> seeks;
    std::unique_ptr<EditTimeline> timeline;

    void make() {
        timeline = std::make_unique<EditTimeline>(
            project, EditTimeline::Callbacks{.hold = [this] { ++holds; },
                                             .release = [this] { ++releases; },
                                             .moved = [] {},
                                             .selectTrack = [this](int id) { selected = id; },
                                             .selectCut = [this](size_t index, bool) { cut = index; },
                                             .seek = [this](double t) { seeks.push_back(t); }});
        timeline->resize(timeline->contentSize());
    }
    void drag(QPointF from, double dx) {
        QTest::mousePress(timeline.get(), Qt::LeftButton, {}, from.toPoint());
        // Small steps, as a pointer moves.
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            QMouseEvent move(QEvent::MouseMove, from + QPointF(dx * i / steps, 0), timeline->mapToGlobal(from),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(timeline.get(), &move);
        }
        QTest::mouseRelease(timeline.get(), Qt::LeftButton, {}, (from + QPointF(dx, 0)).toPoint());
    }
};

}  // namespace

TEST(EditTimeline, LanesFollowTheVideoTheLayerNumbersInUseAndTheSounds) {
    EditProject withVideo;
    withVideo.video = track(1, TrackKind::video, 0, 10);
    withVideo.overlays = {track(2, TrackKind::video, 0, 2, 1, true), track(3, TrackKind::video, 2, 2, 3, true),
                          track(4, TrackKind::video, 4, 2, 1, true)};
    withVideo.audio = {track(5, TrackKind::audio, 0, 10), track(6, TrackKind::audio, 0, 4)};
    EditProject without = withVideo;
    without.video.reset();
    struct Case {
        const char* what;
        const EditProject& project;
        std::vector<std::pair<int, int>> lanes;  // track id, lane
        int count;
    };
    const std::vector<Case> cases{
        {"with a video", withVideo, {{1, 0}, {2, 1}, {4, 1}, {3, 2}, {5, 3}, {6, 4}}, 5},
        {"without", without, {{2, 0}, {4, 0}, {3, 1}, {5, 2}, {6, 3}}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeline::laneCount(c.project), c.count) << c.what;
        for (auto [id, lane] : c.lanes) {
            const std::vector<EditTrack> tracks = c.project.tracks();
            const auto found = std::find_if(tracks.begin(), tracks.end(), [id](const EditTrack& t) { return t.id == id; });
            ASSERT_NE(found, tracks.end());
            EXPECT_EQ(timeline::laneOf(c.project, *found), lane) << c.what << " track " << id;
        }
    }
}

TEST(EditTimeline, RulerStepsLabelsAndZoomToFit) {
    const std::vector<std::pair<double, double>> steps{{40, 2}, {56, 1}, {160, 1}, {10, 10}, {1, 60}, {0.2, 300}, {0.05, 600}};
    for (auto [pps, step] : steps) EXPECT_EQ(timeline::rulerStep(pps), step) << pps;
    EXPECT_EQ(timeline::rulerLabel(0), "0:00");
    EXPECT_EQ(timeline::rulerLabel(30), "0:30");
    EXPECT_EQ(timeline::rulerLabel(90), "1:30");
    EXPECT_EQ(timeline::rulerLabel(725), "12:05");

    EditProject second;
    second.audio = {track(1, TrackKind::audio, 4, 1)};
    EXPECT_DOUBLE_EQ(timeline::fitPps(second, 1000), 872) << "no upper bound";
    EditProject still;
    still.video = track(1, TrackKind::video, 0, 0);
    EXPECT_EQ(timeline::fitPps(still, 1000), 8) << "no span";
    EditProject hour;
    hour.video = track(1, TrackKind::video, 0, 3600);
    EXPECT_EQ(timeline::fitPps(hour, 300), 1) << "at least 1";
}

TEST(EditTimeline, BlocksSitFromTheOriginAtTheirFloors) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 12, 10);
    setup.project.audio = {track(2, TrackKind::audio, 14, 0.2)};
    setup.make();
    const QRectF video = setup.timeline->blockRect(*setup.project.video);
    EXPECT_EQ(video, QRectF(96, 28 + 4, 400, 44)) << "the earliest start is at the lead-in";
    const QRectF sound = setup.timeline->blockRect(setup.project.audio[0]);
    EXPECT_EQ(sound, QRectF(96 + 80, 28 + 52 + 4, 24, 44)) << "0.2 s is drawn 24 wide";
    EXPECT_EQ(setup.timeline->contentSize(), QSize(96 + 400 + 160, 2 * 52 + 28 + 8));
}

TEST(EditTimeline, DraggingTheVideoTakesItsLinkedSoundAndStopsAtTheLeadIn) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 10, 10);
    setup.project.ids = 1;
    setup.project.addVideoSound(*setup.project.video);
    setup.project.audio.push_back(track(3, TrackKind::audio, 10, 10));
    setup.make();
    const QPointF onVideo = setup.timeline->blockRect(*setup.project.video).center();
    setup.drag(onVideo, 80);
    EXPECT_NEAR(setup.project.video->start, 12, 1e-9);
    EXPECT_NEAR(setup.project.audio[0].start, 12, 1e-9) << "the linked sound goes with it";
    EXPECT_EQ(setup.project.audio[1].start, 10);
    EXPECT_EQ(setup.holds, 1);
    EXPECT_EQ(setup.releases, 1);
    EXPECT_EQ(setup.selected, 1);
    EXPECT_FALSE(setup.timeline->pinnedOrigin());

    // The origin is now the other sound's 10 s: the video stops 96 px' worth before it.
    setup.drag(setup.timeline->blockRect(*setup.project.video).center(), -2000);
    EXPECT_NEAR(setup.project.video->start, 10 - 96.0 / 40, 1e-9);
    EXPECT_NEAR(setup.timeline->blockRect(*setup.project.video).left(), 96, 1e-9) << "the view follows after release";

    const QPointF onLinked = setup.timeline->blockRect(setup.project.audio[0]).center();
    setup.drag(onLinked, 40);
    EXPECT_NEAR(setup.project.audio[0].start, 10 - 96.0 / 40 + 1, 1e-9);
    EXPECT_NEAR(setup.project.video->start, 10 - 96.0 / 40, 1e-9) << "a linked sound moves alone";
}

TEST(EditTimeline, CutHandlesKeepTheFloorAndTheViewOrigin) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 0, 20);
    setup.project.cuts = {{5, 5.3}};
    setup.make();
    QRectF area = setup.timeline->cutRect(setup.project.cuts[0]);
    EXPECT_EQ(area.width(), 16) << "0.3 s at 40 px/s is drawn 16 wide";
    // Left handle towards the end stops 0.2 s before it.
    setup.drag(QPointF(area.left() + 2, area.center().y()), 200);
    EXPECT_NEAR(setup.project.cuts[0].start, 5.1, 1e-9);
    // Right handle left stops 0.2 s after the start.
    area = setup.timeline->cutRect(setup.project.cuts[0]);
    setup.drag(QPointF(area.right() - 2, area.center().y()), -200);
    EXPECT_NEAR(setup.project.cuts[0].end, 5.3, 1e-9);
    // The body dragged far left stops at the view origin and keeps its length.
    setup.project.cuts[0] = {5, 8};
    setup.timeline->refresh();
    area = setup.timeline->cutRect(setup.project.cuts[0]);
    setup.drag(area.center(), -1000);
    EXPECT_NEAR(setup.project.cuts[0].start, 0, 1e-9);
    EXPECT_NEAR(setup.project.cuts[0].end, 3, 1e-9);
    // A section that ends before the view origin keeps still under its left handle.
    setup.project.video->start = 10;
    setup.project.cuts[0] = {9.5, 10.1};
    setup.timeline->refresh();
    area = setup.timeline->cutRect(setup.project.cuts[0]);
    setup.drag(QPointF(area.left() + 2, area.center().y()), 100);
    EXPECT_EQ(setup.project.cuts[0], (TrimSection{9.5, 10.1}));
    EXPECT_EQ(setup.holds, setup.releases);
}

TEST(EditTimeline, TheRulerSeeksFromTheViewOrigin) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 12, 10);
    setup.make();
    QTest::mouseClick(setup.timeline.get(), Qt::LeftButton, {}, QPoint(96 + 80, 10));
    ASSERT_EQ(setup.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(setup.seeks[0], 14);
}
