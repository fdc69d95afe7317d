/*
 * Drives the timeline widget with real mouse, key and accessibility calls and checks both the
 * project it edits and the signals it sends. TimelineSetup holds the project and the recorded
 * signals; a test fills the project, calls make() or show(), and then acts on the widget.
 * KeyboardSetup puts the same widget in a shown window, because walking with Tab needs focus.
 * Drags and keys write straight into the shared project, while seeks and removals are only asked
 * for. Most numbers follow from 40 px per second and a lead-in of 96 px before the earliest start.
 */
#include "video_editor_advanced/src/ui/edit_timeline.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// The name comes from the id, so track 3 is called t3 in any output. Photos pass a layer from 1 up
// and still = true; the video and the sounds keep the defaults.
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
    int removes = 0;
    std::unique_ptr<EditTimeline> timeline;

    // Call this once the project is filled: the widget's size is taken from its contents at this
    // moment. A later direct change to the project needs refresh() before the next drag.
    void make() {
        timeline = std::make_unique<EditTimeline>(project);
        EditTimeline* t = timeline.get();
        QObject::connect(t, &EditTimeline::held, [this] { ++holds; });
        QObject::connect(t, &EditTimeline::letGo, [this] { ++releases; });
        QObject::connect(t, &EditTimeline::trackSelected, [this](int id) { selected = id; });
        QObject::connect(t, &EditTimeline::cutSelected, [this](size_t index, bool) { cut = index; });
        QObject::connect(t, &EditTimeline::seekAsked, [this](double at) { seeks.push_back(at); });
        QObject::connect(t, &EditTimeline::removeAsked, [this] { ++removes; });
        timeline->resize(timeline->contentSize());
    }
    // Presses at `from`, moves dx pixels to the right (left when negative) and releases there. At
    // 40 px per second, a dx of 80 asks for a move of 2 s.
    void drag(QPointF from, double dx) {
        QTest::mousePress(timeline.get(), Qt::LeftButton, {}, from.toPoint());
        // Small steps, as a pointer moves.
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            // A move event has no button as its cause but lists Left among those held down, which
            // is what tells a drag from hovering.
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
        // A reference, so the two projects must outlive the list of cases.
        const EditProject& project;
        std::vector<std::pair<int, int>> lanes;  // track id, lane
        int count;
    };
    // Layers 1 and 3 are in use and lanes leave no gap for layer 2: below the video, layer 1 is
    // lane 1 and layer 3 is lane 2. Photos on the same layer share a lane, while each sound has
    // its own. Without a video everything moves up by one.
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
    // Pairs of pixels per second and the seconds between marks. At 40 px/s, marks every second
    // would be 40 px apart, so the step is 2 s, or 80 px; at 56 px/s one second is wide enough. At
    // 0.05 px/s the step is 600 s, although that leaves only 30 px between marks.
    const std::vector<std::pair<double, double>> steps{{40, 2}, {56, 1}, {160, 1}, {10, 10}, {1, 60}, {0.2, 300}, {0.05, 600}};
    for (auto [pps, step] : steps) EXPECT_EQ(timeline::rulerStep(pps), step) << pps;
    EXPECT_EQ(timeline::rulerLabel(0), "0:00");
    EXPECT_EQ(timeline::rulerLabel(30), "0:30");
    EXPECT_EQ(timeline::rulerLabel(90), "1:30");
    EXPECT_EQ(timeline::rulerLabel(725), "12:05");

    EditProject second;
    second.audio = {track(1, TrackKind::audio, 4, 1)};
    // The sound starts at 4 s but spans just 1 s, and the span is what counts: 872 px for it
    // leaves 128 of the 1000 px free.
    EXPECT_DOUBLE_EQ(timeline::fitPps(second, 1000), 872) << "no upper bound";
    EditProject still;
    still.video = track(1, TrackKind::video, 0, 0);
    // With a length of 0 there is no span to divide by, so a fixed zoom is the answer.
    EXPECT_EQ(timeline::fitPps(still, 1000), 8) << "no span";
    EditProject hour;
    hour.video = track(1, TrackKind::video, 0, 3600);
    // An hour in 300 px would need less than 0.1 px per second, which is raised to 1.
    EXPECT_EQ(timeline::fitPps(hour, 300), 1) << "at least 1";
}

TEST(EditTimeline, BlocksSitFromTheOriginAtTheirFloors) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 12, 10);
    setup.project.audio = {track(2, TrackKind::audio, 14, 0.2)};
    setup.make();
    const QRectF video = setup.timeline->blockRect(*setup.project.video);
    // The 96 is the lead-in, 28 the ruler's height and 4 the gap above a block in its lane. 10 s
    // at 40 px/s make the width of 400.
    EXPECT_EQ(video, QRectF(96, 28 + 4, 400, 44)) << "the earliest start is at the lead-in";
    const QRectF sound = setup.timeline->blockRect(setup.project.audio[0]);
    // It starts 2 s after the video, hence 80 px further right, and one lane of 52 px lower. Its
    // true width would be 0.2 x 40 = 8 px.
    EXPECT_EQ(sound, QRectF(96 + 80, 28 + 52 + 4, 24, 44)) << "0.2 s is drawn 24 wide";
    // The width is the lead-in, the 400 px of video and 160 px of room after it; the height is two
    // lanes, the ruler and 8 px.
    EXPECT_EQ(setup.timeline->contentSize(), QSize(96 + 400 + 160, 2 * 52 + 28 + 8));
}

TEST(EditTimeline, DraggingTheVideoTakesItsLinkedSoundAndStopsAtTheLeadIn) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 10, 10);
    // The video got id 1 by hand, so the counter is set to match before addVideoSound makes
    // another track. The free sound below takes 3 to stay clear of both.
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
    // The origin is held still while a drag runs, so the view does not slide under the pointer,
    // and must be free again after the release.
    EXPECT_FALSE(setup.timeline->pinnedOrigin());

    // The origin is now the other sound's 10 s: the video stops 96 px' worth before it.
    setup.drag(setup.timeline->blockRect(*setup.project.video).center(), -2000);
    // The drag asks for 50 s to the left, but the lead-in is worth 96 / 40 = 2.4 s, so the video
    // stops at 7.6 s. After the release that is the earliest start, and it is drawn at the lead-in
    // again.
    EXPECT_NEAR(setup.project.video->start, 10 - 96.0 / 40, 1e-9);
    EXPECT_NEAR(setup.timeline->blockRect(*setup.project.video).left(), 96, 1e-9) << "the view follows after release";

    const QPointF onLinked = setup.timeline->blockRect(setup.project.audio[0]).center();
    setup.drag(onLinked, 40);
    // 40 px are 1 s, so the sound goes from 7.6 to 8.6 s. The link works one way: the video takes
    // its sound along, but not the reverse.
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
    // The section is now 5.1 to 5.3, already as short as allowed, so the end cannot move left at
    // all.
    setup.drag(QPointF(area.right() - 2, area.center().y()), -200);
    EXPECT_NEAR(setup.project.cuts[0].end, 5.3, 1e-9);
    // The body dragged far left stops at the view origin and keeps its length.
    setup.project.cuts[0] = {5, 8};
    // The cut was written straight into the project, so the timeline has to be told before its
    // rectangles are asked for.
    setup.timeline->refresh();
    area = setup.timeline->cutRect(setup.project.cuts[0]);
    setup.drag(area.center(), -1000);
    // -1000 px ask for 25 s back. The start is held at 0 and the end follows at 3, rather than the
    // section being squeezed.
    EXPECT_NEAR(setup.project.cuts[0].start, 0, 1e-9);
    EXPECT_NEAR(setup.project.cuts[0].end, 3, 1e-9);
    // A section that ends before the view origin keeps still under its left handle.
    setup.project.video->start = 10;
    setup.project.cuts[0] = {9.5, 10.1};
    setup.timeline->refresh();
    area = setup.timeline->cutRect(setup.project.cuts[0]);
    // The 0.2 s floor allows a start up to 10.1 - 0.2 = 9.9, which is still before the video's
    // start at 10. The handle has nowhere valid to go, so the section must not change.
    setup.drag(QPointF(area.left() + 2, area.center().y()), 100);
    EXPECT_EQ(setup.project.cuts[0], (TrimSection{9.5, 10.1}));
    // Each hold is matched by a release, even for a drag that changed nothing.
    EXPECT_EQ(setup.holds, setup.releases);
}

TEST(EditTimeline, TheRulerSeeksFromTheViewOrigin) {
    TimelineSetup setup;
    setup.project.video = track(1, TrackKind::video, 12, 10);
    setup.make();
    // x = 176 is 80 px past the lead-in, so 2 s after the origin at 12; y = 10 lies within the 28
    // px of the ruler.
    QTest::mouseClick(setup.timeline.get(), Qt::LeftButton, {}, QPoint(96 + 80, 10));
    ASSERT_EQ(setup.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(setup.seeks[0], 14);
}

namespace {

// The timeline in a shown window between two buttons, to walk it with Tab.
struct KeyboardSetup : TimelineSetup {
    QWidget window;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
    EditTimeline* shown = nullptr;

    void show() {
        make();
        auto* layout = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"), &window);
        layout->addWidget(before);
        // The pointer gives up the widget before it gets a parent; otherwise both would delete it.
        shown = timeline.release();
        shown->setParent(&window);
        layout->addWidget(shown);
        after = new QPushButton(QStringLiteral("After"), &window);
        layout->addWidget(after);
        window.show();
        // Qt gives keyboard focus only within the active window, so without this the hasFocus()
        // checks could fail.
        QApplication::setActiveWindow(&window);
        before->setFocus(Qt::OtherFocusReason);
    }
    // Left or Right held for `repeats` steps, then let go.
    void hold(Qt::Key key, int repeats, Qt::KeyboardModifiers modifiers = {}) {
        for (int i = 0; i < repeats; ++i) {
            // The first press is a real one and the rest are marked as auto-repeat, with a single
            // real release at the end. That is how the timeline can tell one held key from several
            // presses, and so report one hold and one release.
            QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), i > 0);
            QApplication::sendEvent(shown, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), false);
        QApplication::sendEvent(shown, &release);
    }
};

}  // namespace

TEST(EditTimeline, TabWalksTheRulerBlocksAndCutsInLaneOrderAndEnterSelects) {
    KeyboardSetup setup;
    setup.project.video = track(1, TrackKind::video, 0, 10);
    setup.project.audio = {track(3, TrackKind::audio, 0, 4)};
    setup.project.overlays = {track(2, TrackKind::video, 1, 2, 1, true)};
    setup.project.cuts = {{2, 3}};
    setup.show();
    using Item = EditTimeline::Item;
    using Kind = EditTimeline::ItemKind;
    // The default item is the ruler. Track items carry the track's id, while the cut item carries
    // its index in `cuts`. Blocks come in lane order, whatever their ids, and cuts come last.
    const std::vector<Item> order{{}, {Kind::track, 1, 0}, {Kind::track, 2, 0}, {Kind::track, 3, 0}, {Kind::cut, 0, 0}};
    QTest::keyClick(setup.before, Qt::Key_Tab);
    ASSERT_TRUE(setup.shown->hasFocus());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(setup.shown->focusedItem() == order[i]) << "item " << i;
        if (i + 1 < order.size()) QTest::keyClick(setup.shown, Qt::Key_Tab);
    }
    QTest::keyClick(setup.shown, Qt::Key_Tab);
    EXPECT_TRUE(setup.after->hasFocus()) << "Tab leaves after the last item";
    QTest::keyClick(setup.after, Qt::Key_Backtab);
    ASSERT_TRUE(setup.shown->hasFocus());
    EXPECT_TRUE(setup.shown->focusedItem() == order.back()) << "Shift+Tab comes back in at the last item";

    QTest::keyClick(setup.shown, Qt::Key_Return);
    EXPECT_EQ(setup.cut, 0u);
    // One step back from the cut is the sound, the last block; Space selects just as Enter does.
    QTest::keyClick(setup.shown, Qt::Key_Backtab);
    QTest::keyClick(setup.shown, Qt::Key_Space);
    EXPECT_EQ(setup.selected, 3);
    QTest::keyClick(setup.shown, Qt::Key_Delete);
    EXPECT_EQ(setup.removes, 1);
    EXPECT_EQ(setup.holds, 0) << "nothing moved";

    QTest::mouseClick(setup.shown, Qt::LeftButton, {}, setup.shown->blockRect(*setup.project.video).topLeft().toPoint() + QPoint(8, 8));
    EXPECT_TRUE(setup.shown->focusedItem() == (Item{Kind::track, 1, 0})) << "the keyboard carries on from a click";
}

TEST(EditTimeline, ArrowsMoveTheFocusedItemAsOneDragAndTheRulerSeeks) {
    KeyboardSetup setup;
    setup.project.video = track(1, TrackKind::video, 10, 10);
    setup.project.ids = 1;
    setup.project.addVideoSound(*setup.project.video);
    setup.project.cuts = {{12, 13}};
    setup.show();
    setup.shown->setFocus(Qt::TabFocusReason);
    setup.shown->setPlayhead(15);
    QTest::keyClick(setup.shown, Qt::Key_Right);
    QTest::keyClick(setup.shown, Qt::Key_Left, Qt::ShiftModifier);
    // Both steps count from 15, not from each other: the timeline only asks for a seek, and
    // nothing here moves the playhead in answer. Shift makes no difference on the ruler.
    EXPECT_EQ(setup.seeks, (std::vector<double>{16, 14})) << "the ruler moves the playhead by a second";
    QTest::keyClick(setup.shown, Qt::Key_Home);
    // Home goes to the earliest start, not to 0.
    EXPECT_EQ(setup.seeks.back(), 10);

    QTest::keyClick(setup.shown, Qt::Key_Tab);
    // Each press moves the block by 0.1 s, so five make 0.5 s.
    setup.hold(Qt::Key_Right, 5);
    EXPECT_NEAR(setup.project.video->start, 10.5, 1e-9);
    EXPECT_NEAR(setup.project.audio[0].start, 10.5, 1e-9) << "the linked sound goes with the video";
    EXPECT_EQ(setup.holds, 1) << "a held key is one drag";
    EXPECT_EQ(setup.releases, 1);
    EXPECT_EQ(setup.selected, 1);
    EXPECT_FALSE(setup.shown->pinnedOrigin());

    QTest::keyClick(setup.shown, Qt::Key_Tab);  // the linked sound
    QTest::keyClick(setup.shown, Qt::Key_Tab);  // the cut section
    setup.hold(Qt::Key_Right, 3, Qt::ShiftModifier);
    EXPECT_NEAR(setup.project.cuts[0].start, 12, 1e-9);
    EXPECT_NEAR(setup.project.cuts[0].end, 13.3, 1e-9) << "Shift moves the end";
    // Twenty steps ask for 13.3 - 2 = 11.3, but the end stops at 12 + 0.2.
    setup.hold(Qt::Key_Left, 20, Qt::ShiftModifier);
    EXPECT_NEAR(setup.project.cuts[0].end, 12.2, 1e-9) << "and keeps the section 0.2 s long";
    // Forty steps ask for 12 - 4 = 8. The limit is 10.5 because the video, now the earliest item,
    // was moved there above.
    setup.hold(Qt::Key_Left, 40);
    EXPECT_NEAR(setup.project.cuts[0].start, 10.5, 1e-9) << "the section stops at the view origin";
    EXPECT_NEAR(setup.project.cuts[0].length(), 0.2, 1e-9);
    EXPECT_EQ(setup.cut, 0u);
    // One for the video and three for the cut section. The ruler's keys seek without holding
    // anything.
    EXPECT_EQ(setup.holds, 4);
    EXPECT_EQ(setup.releases, 4);
}

TEST(EditTimeline, ScreenReadersMeetTheRulerAndEachBlockAndCutByName) {
    KeyboardSetup setup;
    setup.project.video = track(1, TrackKind::video, 2, 10);
    setup.project.video->name = QStringLiteral("beach.mp4");
    setup.project.overlays = {track(2, TrackKind::video, 3, 2.5, 2, true)};
    setup.project.overlays[0].name = QStringLiteral("sun.png");
    setup.project.audio = {track(3, TrackKind::audio, 2, 4)};
    setup.project.audio[0].name = QStringLiteral("song.m4a");
    setup.project.cuts = {{4, 5.2}};
    setup.show();
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(setup.shown);
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->childCount(), 5);
    // Times are read out from the view origin at 2 s, so the photo from 3 to 5.5 s is announced as
    // 1.0 to 3.5. The photo's number is its layer, not its lane. The order is the one Tab follows.
    const std::vector<std::pair<QString, QAccessible::Role>> children{
        {"Playhead", QAccessible::Slider},
        {"Video beach.mp4, from 0.0 s to 10.0 s", QAccessible::Button},
        {"Photo layer 2 sun.png, from 1.0 s to 3.5 s", QAccessible::Button},
        {"Sound song.m4a, from 0.0 s to 4.0 s", QAccessible::Button},
        {"Trim section, from 2.0 s to 3.2 s", QAccessible::Button},
    };
    for (int i = 0; i < 5; ++i) {
        QAccessibleInterface* child = pane->child(i);
        ASSERT_TRUE(child) << i;
        EXPECT_EQ(child->text(QAccessible::Name), children[size_t(i)].first);
        EXPECT_EQ(child->role(), children[size_t(i)].second);
        // A child must be the same object each time it is asked for, since readers compare
        // pointers to find their place.
        EXPECT_EQ(pane->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), pane);
    }
    EXPECT_FALSE(pane->child(-1));
    EXPECT_FALSE(pane->child(5));

    // The cut section lies over the sound's middle; its start is the sound's own.
    const QRectF onSound = setup.shown->blockRect(setup.project.audio[0]);
    const QPoint soundStart = setup.shown->mapToGlobal(QPointF(onSound.left() + 20, onSound.center().y()).toPoint());
    const QPoint soundMiddle = setup.shown->mapToGlobal(onSound.center().toPoint());
    // The sound is drawn from x = 96 to 256, with its middle at 176, exactly where the cut section
    // begins. Where both cover a point, the cut wins.
    EXPECT_EQ(pane->childAt(soundMiddle.x(), soundMiddle.y()), pane->child(4));
    QAccessibleInterface* sound = pane->childAt(soundStart.x(), soundStart.y());
    ASSERT_EQ(sound, pane->child(3));
    ASSERT_TRUE(sound->actionInterface());
    sound->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(setup.selected, 3);

    QAccessibleValueInterface* slider = pane->child(0)->valueInterface();
    ASSERT_TRUE(slider);
    setup.shown->setPlayhead(7);
    // The slider counts from the origin as well: 7 - 2 = 5, up to the last end, 12 - 2 = 10.
    // Setting it adds the origin back, so 1.5 asks for a seek to 3.5.
    EXPECT_DOUBLE_EQ(slider->currentValue().toDouble(), 5);
    EXPECT_DOUBLE_EQ(slider->maximumValue().toDouble(), 10);
    EXPECT_EQ(pane->child(0)->text(QAccessible::Value), "0:05");
    slider->setCurrentValue(1.5);
    EXPECT_EQ(setup.seeks.back(), 3.5);

    // A cut taken away leaves its item invalid and the children one fewer.
    QAccessibleInterface* cut = pane->child(4);
    setup.project.cuts.clear();
    setup.shown->refresh();
    EXPECT_FALSE(cut->isValid());
    EXPECT_EQ(cut->text(QAccessible::Name), "");
    EXPECT_EQ(pane->childCount(), 4);
    EXPECT_FALSE(pane->child(4));

    setup.shown->setFocus(Qt::TabFocusReason);
    // Focus by Tab starts on the ruler, so one more Tab reaches the video, child 1.
    QTest::keyClick(setup.shown, Qt::Key_Tab);
    ASSERT_TRUE(pane->focusChild());
    EXPECT_EQ(pane->focusChild(), pane->child(1));
    EXPECT_TRUE(pane->child(1)->state().focused);
}
