// The studio's quick look with fake players on the virtual clock: where it starts and ends, the
// song's place and volume, one video player per clip, and the member's actions that stop it.
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_page.h"
#include "create/src/ui/create_studio_play_row.h"
#include "create/src/ui/create_studio_strip.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "media/src/fake_media_player.h"
#include "toolkit/src/route.h"

#include <QMouseEvent>
#include <QToolButton>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Tests that need a song, an overlay or another shape set `project` before open(), because open()
// saves it and builds the page from it.
struct QuickLook : StudioSheet {
    // A photo lasts its `seconds`, a video what its cut leaves: v1 runs 3 - 1 = 2 s. Start times
    // are the sums before a clip, so the whole is 3 + 2 + 1 + 2 = 8 s, and the play heads and
    // waits in the tests are picked against these borders.
    QuickLook() {
        // Photo 0–3 s, video 3–5 s (cut from 1 s), photo 5–6 s, video 6–8 s.
        project.clips = {
            CreateClip{.id = QStringLiteral("p1"), .kind = ClipKind::photo, .file = QStringLiteral("a.jpg"), .seconds = 3},
            CreateClip{.id = QStringLiteral("v1"), .kind = ClipKind::video, .file = QStringLiteral("one.mp4"), .sourceLength = 4,
                       .trimStart = 1, .trimEnd = 3, .volume = 0.5},
            CreateClip{.id = QStringLiteral("p2"), .kind = ClipKind::photo, .file = QStringLiteral("b.jpg"), .seconds = 1},
            CreateClip{.id = QStringLiteral("v2"), .kind = ClipKind::video, .file = QStringLiteral("two.mp4"), .sourceLength = 2,
                       .trimEnd = 2},
        };
    }
    CreateStudioPage* open() {
        waitForTask(drafts->save(project));
        const QString folder = waitForTask(drafts->folderOf(project.id));
        // `page` is set by the route's builder, so the events are settled before it is returned.
        // The folder is captured by value, as the local is gone once open() returns.
        nav->push(PageRoute::of([this, folder] { return page = new CreateStudioPage(project, folder, std::nullopt, *drafts); }));
        settleEvents();
        return page;
    }
    // Moves the virtual clock first, then lets the events that this caused run, so a test reads
    // the state after both.
    void run(std::chrono::milliseconds by) {
        time.advance(by);
        settleEvents();
    }
    // The same button starts and stops the quick look, so a second call in a test is the stop.
    void pressPlay() {
        QTest::mouseClick(page->playRow()->button(), Qt::LeftButton);
        settleEvents();
    }
    // Cuts to whole milliseconds rather than rounding: 12250.9 ms would read as 12250.
    static qint64 ms(std::chrono::microseconds at) { return std::chrono::duration_cast<std::chrono::milliseconds>(at).count(); }

    ScopedRestore<CreateHooks::Hooks> hooks{CreateHooks::hooks};
    // Changes to `players.next` shape the players made after them, so tests set an opening time or
    // a picture size before they press play.
    FakeMediaPlayers players{FakeMediaPlayer::Script{.length = 30s}};
    CreateStudioPage* page = nullptr;
};

}  // namespace

TEST(CreateSongAt, ThePlaceInTheSongFollowsFromAndRepeat) {
    struct Case {
        double from, length;
        bool repeat;
        double playHead, expected;
    };
    // The first row by hand: the song repeats over 30 - 10 = 20 s, 45 s leaves a remainder of 5 s
    // after two rounds, and 10 + 5 = 15. Without repeat the same place is 10 + 45 = 55, past the
    // song's 30 s and not held back to them.
    const std::vector<Case> cases{
        {10, 30, true, 45, 15},     // around the 20 s after `from`
        {10, 30, false, 45, 55},    // straight on
        {29.5, 30, true, 2.3, 29.8},  // less than 1 s after `from` counts as 1 s
        {0, 0, true, 12, 12},       // no known length: straight on
        {5, 30, true, 0, 5},
    };
    for (const Case& c : cases) {
        const CreateMusic song{.file = QStringLiteral("m.mp3"), .length = c.length, .from = c.from, .repeat = c.repeat};
        EXPECT_NEAR(createSongAt(song, c.playHead), c.expected, 1e-9) << c.from << " " << c.length << " " << c.playHead;
    }
}

TEST_F(QuickLook, StartsAgainNearTheEndAndStopsAtZeroAtTheEnd) {
    open();
    // 0.03 s before the end of the 8 s: starting here would be over at once, so the play head is
    // expected to go back to 0.
    page->setPlayHead(7.97);
    pressPlay();
    EXPECT_TRUE(page->preview().playing());
    EXPECT_EQ(page->playHead(), 0);
    EXPECT_EQ(page->playRow()->button()->accessibleName(), QStringLiteral("Pause"));
    run(2500ms);
    EXPECT_NEAR(page->playHead(), 2.5, 0.02);
    // The tenths are left out, since within the 0.02 s margin the time may read 0:02.4 or 0:02.5.
    EXPECT_EQ(page->playRow()->timeText().left(5), QStringLiteral("0:02."));
    // 2.5 + 6 = 8.5 s, half a second past the end, so the stop has to come from the quick look
    // itself.
    run(6s);
    EXPECT_FALSE(page->preview().playing());
    EXPECT_EQ(page->playHead(), 0);
    EXPECT_EQ(page->playRow()->timeText(), QStringLiteral("0:00.0"));
    EXPECT_EQ(page->playRow()->lengthText(), QStringLiteral("0:08"));
    EXPECT_EQ(page->playRow()->button()->accessibleName(), QStringLiteral("Quick look"));
}

TEST_F(QuickLook, TheSongIsSeekedOnceFromItsPlaceAtMostAtFullVolume) {
    project.music = CreateMusic{.file = QStringLiteral("m.mp3"), .length = 30, .from = 10, .volume = 1.5, .repeat = true};
    open();
    // The song's place is its `from` plus the play head, 10 + 2.25 = 12.25 s. The seek is exact to
    // the millisecond because the clock has not moved since the start.
    page->setPlayHead(2.25);
    pressPlay();
    ASSERT_TRUE(page->preview().musicPlayer());
    // At 2.25 s a photo is shown and needs no player, so the first one made is the song's.
    auto* song = players.made().front().data();
    ASSERT_TRUE(song);
    EXPECT_EQ(song->volume(), 1.0);
    ASSERT_EQ(song->seeks().size(), 1u);
    EXPECT_EQ(ms(song->seeks()[0]), 12250);
    EXPECT_TRUE(song->isPlaying());
    // The player's own loop stays off although the song repeats: createSongAt comes round to
    // `from`, not to the start of the file.
    EXPECT_FALSE(song->looping());
    run(1s);
    // The running song keeps its own time; a seek per frame would show here as a higher count.
    EXPECT_EQ(song->seeks().size(), 1u);
    pressPlay();
    EXPECT_FALSE(song->isPlaying());
    // A second quick look reuses the song's player.
    pressPlay();
    EXPECT_EQ(page->preview().musicPlayer(), song);
    // The kept player is seeked anew on each start, as the play head may have moved in between.
    EXPECT_EQ(song->seeks().size(), 2u);
}

TEST_F(QuickLook, EachVideoClipGetsOnePlayerSeekedOnceAndAPhotoBetweenPausesIt) {
    open();
    page->setPlayHead(2.9);
    pressPlay();
    EXPECT_FALSE(page->preview().videoPlayer());
    run(200ms);  // 3.1 s: into the first video
    FakeMediaPlayer* first = qobject_cast<FakeMediaPlayer*>(page->preview().videoPlayer());
    ASSERT_TRUE(first);
    EXPECT_EQ(page->preview().videoKey(), QStringLiteral("v1:one.mp4"));
    EXPECT_EQ(first->volume(), 0.5);
    ASSERT_EQ(first->seeks().size(), 1u);
    // Made at the first frame inside the clip: its cut's start and the little the play head is in.
    const qint64 frame = CreateFrameClock::interval().count();
    // A place in the clip is its cut's start plus the time since the clip began. A first frame at
    // 3.01 s would ask for 1 + 0.01 s, that is 1010 ms; one frame's length is the most it can be
    // late.
    EXPECT_GE(ms(first->seeks()[0]), 1000);
    EXPECT_LE(ms(first->seeks()[0]), 1000 + frame);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(page->preview().showsLiveVideo());
    // 4.1 s, still inside the first video: the same player goes on without a new seek.
    run(1s);
    EXPECT_EQ(page->preview().videoPlayer(), first);
    EXPECT_EQ(first->seeks().size(), 1u);
    run(1s);  // 5.1 s: the photo between the videos
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(page->preview().showsLiveVideo());
    // The photo pauses the player but does not let it go; it is replaced when the next video
    // comes.
    EXPECT_EQ(page->preview().videoPlayer(), first);
    run(1s);  // 6.1 s: the second video
    FakeMediaPlayer* second = qobject_cast<FakeMediaPlayer*>(page->preview().videoPlayer());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_LE(ms(second->seeks()[0]), frame);
    EXPECT_EQ(page->preview().videoKey(), QStringLiteral("v2:two.mp4"));
    EXPECT_TRUE(page->preview().showsLiveVideo());
    settleEvents();
    // The list of players made holds guarded pointers, which read as null once the player is
    // deleted. `first` is a plain pointer and must not be used from here on.
    EXPECT_FALSE(players.made()[0]);  // the first player was released
    pressPlay();
    EXPECT_FALSE(page->preview().showsLiveVideo());
    EXPECT_FALSE(second->isPlaying());
}

TEST_F(QuickLook, APlayerThatOpensLateForAClipNoLongerShownIsReleased) {
    open();
    players.next.openTime = 500ms;
    page->setPlayHead(4.8);
    pressPlay();
    run(20ms);
    ASSERT_EQ(players.made().size(), 1u);  // opening for the first video
    // The slider counts tenths of a second, so 62 is 6.2 s, inside the second video. Moving it
    // also stops the quick look, which is why play is pressed again.
    page->playRow()->slider()->setValue(62);  // the member jumps on while it opens
    pressPlay();
    players.next.openTime = 0ms;
    run(100ms);
    // 720 ms have passed since the first player began, more than its 500 ms of opening, so its
    // late answer has come. The play head is near 6.9 s and still in the second video.
    run(600ms);
    ASSERT_EQ(players.made().size(), 2u);
    EXPECT_EQ(page->preview().videoKey(), QStringLiteral("v2:two.mp4"));
    EXPECT_EQ(page->preview().videoPlayer(), players.made()[1].data());
    EXPECT_FALSE(players.made()[0]);
}

TEST_F(QuickLook, EveryActionOfTheMemberStopsIt) {
    project.overlays = {CreateOverlay{.id = QStringLiteral("o"), .text = QStringLiteral("Hi"), .x = 0.5, .y = 0.5}};
    struct Case {
        const char* name;
        // Takes the fixture as an argument and reads `page` when called: the table is built before
        // open(), while `page` is still null.
        std::function<void(QuickLook&)> act;
    };
    const std::vector<Case> cases{
        {"a tile tapped", [](QuickLook& t) { t.page->strip()->tiles()[2]->click(); }},
        {"the slider moved", [](QuickLook& t) { t.page->playRow()->slider()->setValue(40); }},
        {"an overlay dragged",
         [](QuickLook& t) {
             // The overlay sits at 0.5, 0.5, so a press in the middle of the layer lands on it.
             QWidget* layer = t.page->canvas()->inputLayer();
             const QPointF at(layer->width() / 2.0, layer->height() / 2.0);
             QMouseEvent press(QEvent::MouseButtonPress, at, layer->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(layer, &press);
             const QPointF to = at + QPointF(30, 30);
             QMouseEvent move(QEvent::MouseMove, to, layer->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(layer, &move);
             // The buttons still held are none here, as Qt reports the state after the release.
             QMouseEvent release(QEvent::MouseButtonRelease, to, layer->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(layer, &release);
         }},
        {"Space on the canvas", [](QuickLook& t) { t.keys(t.page->canvas()->inputLayer(), {Qt::Key_Space}); }},
        {"Save", [](QuickLook& t) { t.probe.click(QStringLiteral("Save")); }},
        {"another page over it", [](QuickLook& t) { t.nav->push(PageRoute::of([] { return new QLabel(QStringLiteral("Over")); })); }},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One page serves all the cases and some of them move the play head, so each starts from
        // 0.
        page->setPlayHead(0);
        pressPlay();
        ASSERT_TRUE(page->preview().playing());
        run(500ms);
        c.act(*this);
        settleEvents();
        EXPECT_FALSE(page->preview().playing());
        // The place is read instead of assumed, because an action may set it itself. That it stays
        // the same for another second shows that the clock no longer drives it.
        const double stoppedAt = page->playHead();
        run(1s);
        EXPECT_EQ(page->playHead(), stoppedAt);
        // Pops only what lies over the studio; without the check the other cases would close the
        // studio itself.
        if (nav->current()->widget() != page) nav->pop();
        settleEvents();
    }
    // Space on the canvas starts it too.
    keys(page->canvas()->inputLayer(), {Qt::Key_Space});
    EXPECT_TRUE(page->preview().playing());
}

// A wide video in a square post: filling the frame it covers the canvas to its edges, fitted
// inside it leaves black bars above and below.
TEST_F(QuickLook, ALiveVideoCoversTheFrameWhenItsClipFillsIt) {
    project.shape = CreateShape::square;
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "Fill the frame" : "Fit inside");
        project.clips = {CreateClip{.id = QStringLiteral("w"), .kind = ClipKind::video, .file = QStringLiteral("wide.mp4"),
                                    .sourceLength = 4, .trimEnd = 4, .fill = fill}};
        // At 320 by 90 the fitted picture is 90/320, about 28 %, of the square's height. That
        // leaves about 36 % above it, so a pixel near the top lies in the bar.
        players.next.videoSize = QSize(320, 90);
        open();
        pressPlay();
        run(100ms);
        ASSERT_TRUE(page->preview().showsLiveVideo());
        auto* live = probe.widget(QStringLiteral("Video playing"));
        ASSERT_TRUE(live);
        const QImage shown = live->grab().toImage();
        const QColor top = shown.pixelColor(shown.width() / 2, 2);
        const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_EQ(middle, QColor(40, 90, 160));
        // Checks both ways at once: filled, the top must have the video's colour; fitted, it must
        // not.
        EXPECT_EQ(top == QColor(40, 90, 160), fill) << "the top edge: " << top.name().toStdString();
        pressPlay();
        // The next pass opens a new page from the changed clips, so this one has to go first.
        closePages();
    }
}

