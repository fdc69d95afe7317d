// The studio page on a real draft: the canvas and its gestures, the strip, the chips and tools,
// and the edits behind them, with fake pickers and photo editor.
#include "create/src/create_frame_paint.h"
#include "create/src/create_studio_canvas.h"
#include "create/src/ui/create_frame_view.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_page.h"
#include "create/src/ui/create_studio_strip.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "media/src/fake_media_player.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/pop_button.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Tests fill `project` first and then call open(); from there on the page's own project() is what
// they read, and reread() shows what was stored. The fixture follows one page at a time through
// `page`.
struct StudioPages : StudioSheet {
    StudioPages() {
        // Counts the reports of a changed draft, so a test can tell one save per gesture from one
        // save per mouse move.
        drafts->hooks.changed = [this](const QString&) { ++saves; };
    }

    // Stores the draft before asking for its folder, then pushes a page built on both. `page` is
    // set inside the route's builder, so it points at the new page once the route has been built.
    // `action` is the start action handed to the page; without one the studio just opens.
    CreateStudioPage* open(std::optional<QString> action = std::nullopt) {
        waitForTask(drafts->save(project));
        folder = waitForTask(drafts->folderOf(project.id));
        nav->push(PageRoute::of([this, action] { return page = new CreateStudioPage(project, folder, action, *drafts); }));
        settleEvents();
        // Saving the draft above may have been counted already; from here on `saves` counts what
        // the test itself causes.
        saves = 0;
        return page;
    }
    // Appends photos with the ids p0, p1 and so on, which all name the same p.jpg. That file is
    // not written here: a test that needs its bytes has to write it into the draft's folder
    // itself. Has no effect on a page that is already open, so call it before open().
    void photos(int count, double seconds = 3) {
        for (int i = 0; i < count; ++i)
            project.clips.push_back(CreateClip{.id = QStringLiteral("p%1").arg(i), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg"),
                                               .seconds = seconds});
    }
    // The order on the page, which after a reorder differs from the order in the fixture's
    // `project`.
    QStringList clipIds() const {
        QStringList ids;
        for (const CreateClip& clip : page->project().clips) ids << clip.id;
        return ids;
    }
    // Hidden tools are left out, so the list is what a user could press at that moment. Without
    // `inside` the whole page is searched.
    QStringList toolLabels(QWidget* inside = nullptr) {
        QStringList labels;
        for (VeltoToolButton* tool : (inside ? inside : page)->findChildren<VeltoToolButton*>())
            if (tool->isVisible()) labels << tool->label();
        return labels;
    }
    // Takes the first visible tool with this label. Where two share one, as "Cover" does for a
    // selected clip and for the post, the later one can't be reached this way. False means that no
    // such tool is visible, so callers assert on the result.
    bool pressTool(const QString& label) {
        for (VeltoToolButton* tool : page->findChildren<VeltoToolButton*>())
            if (tool->isVisible() && tool->label() == label) {
                QTest::mouseClick(tool, Qt::LeftButton);
                settleEvents();
                // Leaving at once matters: handling the click may rebuild the tools, and the rest
                // of the list could then hold pointers to deleted ones.
                return true;
            }
        return false;
    }
    // `held` is the state of the buttons after the event: left for the press and the moves, none
    // for the release. sendEvent delivers at once, so the target has handled the event when this
    // returns.
    static void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // A press at `from`, moves to `to` in steps, and the release there.
    void drag(QPointF from, QPointF to) {
        QWidget* layer = page->canvas()->inputLayer();
        mouse(layer, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Four equal steps: a drag of 36 pixels passes 9, 18, 27 and 36. The last move is already
        // at `to`, so the release adds no distance of its own.
        for (int step = 1; step <= 4; ++step) mouse(layer, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
        mouse(layer, QEvent::MouseButtonRelease, to, Qt::NoButton);
        settleEvents();
    }
    // Press and release at the same point with no move between them, which is what sets a tap
    // apart from a drag here.
    void tap(QPointF at) {
        QWidget* layer = page->canvas()->inputLayer();
        mouse(layer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(layer, QEvent::MouseButtonRelease, at, Qt::NoButton);
        settleEvents();
    }
    // In the input layer's coordinates, so the points can go straight into tap() and drag(). Work
    // it out again after a move, as it follows the place stored in the overlay passed in.
    QRectF boxOf(const CreateOverlay& overlay) { return createOverlayRect(page->canvas()->inputLayer()->size(), overlay); }
    // Joins the texts of all the banner's labels, so tests look for their sentence with
    // contains(). Empty when no banner is up.
    QString bannerText() {
        QWidget* banner = NotificationBar::currentWidget();
        if (!banner) return {};
        QStringList texts;
        for (QLabel* label : banner->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char('|'));
    }
    // Null when no menu sheet is shown, so tests assert on it before they read its rows.
    VeltoMenuSheet* menu() { return shown<VeltoMenuSheet>().value(0); }

    // Members are initialised before the constructor's body runs, so this takes hold of the hooks
    // before `changed` is replaced there.
    ScopedRestore<CreateDrafts::Hooks> draftHooks{CreateDrafts::hooks};
    // Several tests install lambdas that refer to their own local variables, so those hooks must
    // not outlive the test.
    ScopedRestore<CreateHooks::Hooks> studioHooks{CreateHooks::hooks};
    QString folder;
    // Set by the route's builder. After closePages() it must not be used until the next page has
    // been opened.
    CreateStudioPage* page = nullptr;
    int saves = 0;
};

}  // namespace

TEST_F(StudioPages, TheCanvasTakesTheShapeAsLargeAsTheSpaceAllows) {
    photos(1);
    for (const QSize window : {QSize(360, 800), QSize(1280, 720)}) {
        for (CreateShape shape : createShapes) {
            SCOPED_TRACE(nameOf(shape).toStdString() + " in " + std::to_string(window.width()));
            project.shape = shape;
            // `this->` is needed because the loop's `window` size hides the fixture's window.
            this->window.resize(window);
            open();
            const QRect frame = page->canvas()->frameRect();
            const QSize space = page->canvas()->size();
            // The frame has whole pixels, so its ratio can't be exact: at 9:16 a height of 401
            // asks for a width of 225.6, and 226 / 401 is 0.5636 instead of 0.5625.
            EXPECT_NEAR(double(frame.width()) / frame.height(), aspect(shape), 0.02);
            // Touching the space on one side, together with the two limits below, is what makes
            // the frame the largest that fits.
            EXPECT_TRUE(frame.width() == space.width() || frame.height() == space.height());
            EXPECT_LE(frame.width(), space.width());
            EXPECT_LE(frame.height(), space.height());
            EXPECT_EQ(page->canvas()->frameView()->geometry(), frame);
            closePages();
        }
    }
}

TEST_F(StudioPages, AnEmptyStudioOffersTheFirstClip) {
    open();
    EXPECT_TRUE(probe.shows(QStringLiteral("Trip")));
    EXPECT_TRUE(probe.widget(QStringLiteral("Add the first clip"), QAccessible::Button));
    EXPECT_TRUE(toolLabels().contains(QStringLiteral("Shape")));
    // Split needs a clip to work on, while Shape belongs to the post and is there from the start.
    EXPECT_FALSE(toolLabels().contains(QStringLiteral("Split")));
    ASSERT_TRUE(probe.click(QStringLiteral("Add the first clip"), QAccessible::Button));
    settleEvents();
    ASSERT_TRUE(menu());
    // With no picker and no camera only the text screen is offered.
    EXPECT_EQ(menu()->rowTitles(), QStringList({"Text screen"}));
    closePages();

    // It is enough that the two hooks are set for their rows to appear. They would answer with
    // nothing, but the test reads the rows and chooses none.
    CreateHooks::hooks.pickMedia = [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList(); };
    CreateHooks::hooks.camera = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    open();
    ASSERT_TRUE(probe.click(QStringLiteral("Add"), QAccessible::Button));
    settleEvents();
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->rowTitles(), QStringList({"Photos and videos", "Camera", "Text screen"}));
}

TEST_F(StudioPages, TapsOpenTheTopMostOverlayAndDragsMoveItWithOneSave) {
    photos(1);
    // Both overlays sit on the same spot, so the choice between them depends on their order alone:
    // the later one in the list lies on top.
    project.overlays = {CreateOverlay{.id = QStringLiteral("low"), .text = QStringLiteral("Below"), .x = 0.5, .y = 0.5},
                        CreateOverlay{.id = QStringLiteral("high"), .text = QStringLiteral("Above"), .x = 0.5, .y = 0.5}};
    open();
    const QRectF box = boxOf(page->project().overlays[1]);

    tap(box.center());
    ASSERT_TRUE(probe.widget(QStringLiteral("Delete"), QAccessible::Button) || probe.shows(QStringLiteral("Above")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Style")) || probe.shows(QStringLiteral("Above")));
    closePages();

    open();
    // Ten pixels above the box: no tap there, but a drag takes the top overlay.
    const QPointF near(box.center().x(), box.top() - 10);
    tap(near);
    // The page is still the current one, so the tap opened no sheet.
    EXPECT_EQ(nav->current()->widget(), page);
    drag(near, near + QPointF(36, 64));
    const QSizeF frame = page->canvas()->frameRect().size();
    // Places are fractions of the frame, not pixels: in a frame 360 wide, 36 pixels are 0.1, and x
    // would go from 0.5 to 0.6.
    EXPECT_NEAR(page->project().overlays[1].x, 0.5 + 36 / frame.width(), 1e-6);
    EXPECT_NEAR(page->project().overlays[1].y, 0.5 + 64 / frame.height(), 1e-6);
    EXPECT_EQ(page->project().overlays[0].x, 0.5);
    // The drag sent four moves, yet the draft was saved once.
    EXPECT_EQ(saves, 1);

    // Far past the edges it stops at 2 % and 98 %.
    const QPointF from = boxOf(page->project().overlays[1]).center();
    // Starts from the box where the first drag left it, since the overlay is no longer in the
    // middle. The distance is larger than the frame, so both limits are reached in one drag.
    drag(from, from + QPointF(-5000, 5000));
    EXPECT_DOUBLE_EQ(page->project().overlays[1].x, 0.02);
    EXPECT_DOUBLE_EQ(page->project().overlays[1].y, 0.98);
    EXPECT_EQ(saves, 2);
    settle();
    // Looks at the stored draft and not at the page, which is why settle() comes first.
    EXPECT_DOUBLE_EQ(reread()->overlays[1].x, 0.02);

    // While the drag goes on, the frame's picture and its other overlays are not drawn again.
    const CreateFrameView& view = *page->canvas()->frameView();
    const QPointF start = boxOf(page->project().overlays[1]).center();
    mouse(page->canvas()->inputLayer(), QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(page->canvas()->inputLayer(), QEvent::MouseMove, start - QPointF(30, 30), Qt::LeftButton);
    settleEvents();
    // Counted after the first move, so whatever is drawn when the overlay is lifted out of the
    // frame stays out of the comparison.
    const int pictureDraws = view.clipLayer().drawCount();
    const int overlayDraws = view.overlayLayer().drawCount();
    for (int step = 1; step <= 5; ++step) {
        mouse(page->canvas()->inputLayer(), QEvent::MouseMove, start - QPointF(30 + step * 10, 30), Qt::LeftButton);
        // Events are settled after each move, so that a repaint asked for by one step really
        // happens and is counted, and is not merged with those of the next steps.
        settleEvents();
    }
    EXPECT_EQ(view.clipLayer().drawCount(), pictureDraws);
    EXPECT_EQ(view.overlayLayer().drawCount(), overlayDraws);
    EXPECT_TRUE(page->canvas()->dragLayer()->isVisible());
    // Released where the last move was: 30 + 5 * 10 = 80 pixels to the left. x was already at its
    // lower limit of 0.02, so the 30 pixels upwards are what changes the overlay.
    mouse(page->canvas()->inputLayer(), QEvent::MouseButtonRelease, start - QPointF(80, 30), Qt::NoButton);
    settleEvents();
    EXPECT_FALSE(page->canvas()->dragLayer()->isVisible());
    EXPECT_EQ(saves, 3);

    // A drag that starts on nothing moves nothing and saves nothing.
    drag(QPointF(4, 4), QPointF(60, 60));
    EXPECT_EQ(saves, 3);
}

TEST_F(StudioPages, OverlaysAreButtonsForTheKeyboard) {
    photos(1);
    project.overlays = {CreateOverlay{.id = QStringLiteral("s"), .text = QStringLiteral("😂"), .sticker = true, .x = 0.5, .y = 0.5}};
    open();
    auto* sticker = probe.widget(QStringLiteral("Sticker 😂"), QAccessible::Button);
    ASSERT_TRUE(sticker);
    sticker->setFocus(Qt::TabFocusReason);
    QTest::keyPress(sticker, Qt::Key_Right);
    // Two presses and one release, as with a key held down. A press moves the sticker by 0.01, so
    // x ends at 0.52. The save belongs to the release: the run to the right and the step up make
    // two saves for three presses.
    QTest::keyPress(sticker, Qt::Key_Right);
    QTest::keyRelease(sticker, Qt::Key_Right);
    QTest::keyPress(sticker, Qt::Key_Up);
    QTest::keyRelease(sticker, Qt::Key_Up);
    settleEvents();
    EXPECT_NEAR(page->project().overlays[0].x, 0.52, 1e-3);
    EXPECT_NEAR(page->project().overlays[0].y, 0.49, 1e-3);
    EXPECT_EQ(saves, 2);
    QTest::keyClick(sticker, Qt::Key_Return);
    settleEvents();
    // Return does for the keyboard what a tap does for the mouse: it opens a sheet over the
    // studio.
    EXPECT_NE(nav->current()->widget(), page);
}

TEST_F(StudioPages, TilesReorderByHoldingAndDraggingAndByCtrlArrows) {
    photos(3);
    open();
    auto tiles = page->strip()->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0]->accessibleName(), QStringLiteral("Photo 1 of 3, 3.0 s"));

    // Press and hold the first tile, then let go over the third.
    CreateStudioTile* first = tiles[0];
    // Ten pixels past the middle of the third tile, so the drop counts as behind it. The point is
    // in the coordinates of the tiles' parent; the release goes to the pressed tile and is
    // therefore mapped into that tile's own.
    const QPoint over = tiles[2]->geometry().center() + QPoint(10, 0);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(30, 30));
    // The hold is timed on the fixture's clock, which is moved 10 ms past the platform's interval
    // instead of waiting for it.
    time.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 10));
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFromParent(over));
    settleEvents();
    EXPECT_EQ(clipIds(), QStringList({"p1", "p2", "p0"}));
    EXPECT_EQ(saves, 1);

    // A short tap selects instead.
    QTest::mouseClick(page->strip()->tiles()[1], Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(page->selectedClipId(), QStringLiteral("p2"));
    // p2 is now second, behind one photo of 3 s, so selecting it puts the play head at its start,
    // 0 + 3.
    EXPECT_DOUBLE_EQ(page->playHead(), 3);
    EXPECT_EQ(clipIds(), QStringList({"p1", "p2", "p0"}));

    // No key is sent here; the tile has to have the focus for the presses that follow.
    keys(page->strip()->tiles()[1], {});
    probe.press(Qt::Key_Left, Qt::ControlModifier);
    settleEvents();
    EXPECT_EQ(clipIds(), QStringList({"p2", "p1", "p0"}));
    // The tile is not looked up again between the presses, so the focus has to travel with the
    // moved clip. From the first of three places, two presses reach the end.
    probe.press(Qt::Key_Right, Qt::ControlModifier);
    probe.press(Qt::Key_Right, Qt::ControlModifier);
    probe.press(Qt::Key_Right, Qt::ControlModifier);
    settleEvents();
    // The last press finds the clip already at the end.
    EXPECT_EQ(clipIds(), QStringList({"p1", "p0", "p2"}));
    // One save for the drag, one for Ctrl+Left and two for Ctrl+Right. The tap and the press at
    // the end changed no order and saved nothing.
    EXPECT_EQ(saves, 4);
    settle();
    EXPECT_EQ(reread()->clips.back().id, QStringLiteral("p2"));
}

TEST_F(StudioPages, EachClipKindShowsItsTools) {
    project.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")},
                     CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("v.mp4"), .trimEnd = 4},
                     CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi")}};
    open();
    // These follow the clip's own tools whichever kind is selected.
    const QStringList post{"Text", "Sticker", "Music", "Captions", "Words, links", "Shape", "Cover"};
    const struct {
        int tile;
        QStringList clip;
    } cases[] = {
        {0, {"Length", "Split", "Filter", "Full edit", "Cover", "Copy", "Delete"}},
        {1, {"Cut", "Sound, fit", "Split", "Filter", "Cover", "Copy", "Delete"}},
        {2, {"Words", "Length", "Split", "Cover", "Copy", "Delete"}},
    };
    for (const auto& row : cases) {
        QTest::mouseClick(page->strip()->tiles()[row.tile], Qt::LeftButton);
        settleEvents();
        // Compares the whole row including its order. "Cover" is in it twice, once for the clip
        // and once for the post.
        EXPECT_EQ(toolLabels(), row.clip + post);
    }
}

TEST_F(StudioPages, ChipsStandForTheLayersAndMusicTurnsIntoSound) {
    photos(2);
    // With two photos of 3 s, a start of 3 is where the second photo begins. It differs from the
    // play head's first place, so the jump below can be seen.
    project.overlays = {CreateOverlay{.id = QStringLiteral("o"), .text = QStringLiteral("Hello"), .start = 3}};
    project.music = CreateMusic{.file = QStringLiteral("s.mp3"), .name = QStringLiteral("Summer")};
    // An empty link is enough, as the chip shows the number of links.
    project.links = {CreateLink{}};
    open();
    EXPECT_TRUE(probe.widget(QStringLiteral("Hello"), QAccessible::Button));
    EXPECT_TRUE(probe.widget(QStringLiteral("Summer"), QAccessible::Button));
    EXPECT_TRUE(probe.widget(QStringLiteral("Words · 1 link"), QAccessible::Button));
    EXPECT_TRUE(toolLabels().contains(QStringLiteral("Sound")));
    ASSERT_TRUE(probe.click(QStringLiteral("Hello"), QAccessible::Button));
    settleEvents();
    // One click on the chip does two things: it moves the play head to the overlay's start and
    // opens its sheet.
    EXPECT_DOUBLE_EQ(page->playHead(), 3);
    EXPECT_NE(nav->current()->widget(), page);
}

TEST_F(StudioPages, SaveSaysSoAndRenameTakesTheTrimmedName) {
    photos(1);
    open();
    ASSERT_TRUE(probe.click(QStringLiteral("Save")));
    settleEvents();
    EXPECT_TRUE(bannerText().contains(QStringLiteral("Saved in Drafts.")));

    ASSERT_TRUE(probe.click(QStringLiteral("Rename")));
    settleEvents();
    // Nothing is left of this answer after trimming, so the old name stays.
    ASSERT_TRUE(answer(QStringLiteral("   ")));
    EXPECT_EQ(page->project().name, QStringLiteral("Trip"));
    ASSERT_TRUE(probe.click(QStringLiteral("Rename")));
    settleEvents();
    ASSERT_TRUE(answer(QStringLiteral("  Beach day ")));
    EXPECT_EQ(page->project().name, QStringLiteral("Beach day"));
    EXPECT_TRUE(probe.shows(QStringLiteral("Beach day")));
    settle();
    EXPECT_EQ(reread()->name, QStringLiteral("Beach day"));
}

TEST_F(StudioPages, PickedFilesComeInAndTheUndoOfDeleteIsOnTheBanner) {
    QTemporaryDir picked;
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString beach = QDir(picked.path()).filePath(QStringLiteral("beach.png"));
    picture.save(beach);
    // An empty file beside the real picture: it is refused with a message, and the picture still
    // comes in.
    const QString notes = QDir(picked.path()).filePath(QStringLiteral("notes.pdf"));
    QFile(notes).open(QIODevice::WriteOnly);
    CreateHooks::hooks.pickMedia = [beach, notes](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList{beach, notes}; };
    // The start action goes straight to the picker, so no menu has to be clicked.
    open(QStringLiteral("pick"));
    // Both conditions are needed, as the clip could be in the list while the add is still
    // finishing.
    ASSERT_TRUE(probe.waitFor([&] { return page->project().clips.size() == 1 && !page->adding(); }, 20s));
    settleEvents();
    EXPECT_TRUE(bannerText().contains(QStringLiteral("Only pictures and videos can be added.")));
    // Clips hold file names relative to the draft's folder, so the picked picture must have been
    // copied there.
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(page->project().clips[0].file)));
    const QString added = page->project().clips[0].id;

    // No tile is clicked in between: a clip just added is selected, and so is a fresh copy. That
    // is why the Delete below takes out the copy and leaves the first clip.
    ASSERT_TRUE(pressTool(QStringLiteral("Copy")));
    EXPECT_EQ(page->project().clips.size(), 2u);
    ASSERT_TRUE(pressTool(QStringLiteral("Delete")));
    EXPECT_EQ(clipIds(), QStringList({added}));
    EXPECT_TRUE(bannerText().contains(QStringLiteral("Clip taken out.")));
    PopButton* undo = nullptr;
    for (PopButton* button : NotificationBar::currentWidget()->findChildren<PopButton*>())
        if (button->label() == QStringLiteral("Undo")) undo = button;
    ASSERT_TRUE(undo);
    // The click goes to the button's surface and not to the PopButton itself.
    QTest::mouseClick(undo->surface(), Qt::LeftButton);
    settleEvents();
    ASSERT_EQ(page->project().clips.size(), 2u);
    // Undo puts the clip back in its old place and selects it again, so the next Delete finds the
    // same clip.
    EXPECT_EQ(page->selectedClipId(), page->project().clips[1].id);
    settle();
    EXPECT_EQ(reread()->clips.size(), 2u);

    // The keyboard reaches the banner's Undo too.
    ASSERT_TRUE(pressTool(QStringLiteral("Delete")));
    ASSERT_EQ(page->project().clips.size(), 1u);
    PopButton* again = nullptr;
    for (PopButton* button : NotificationBar::currentWidget()->findChildren<PopButton*>())
        if (button->label() == QStringLiteral("Undo")) again = button;
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->focusPolicy() & Qt::TabFocus);
    keys(again, {Qt::Key_Space});
    settleEvents();
    EXPECT_EQ(page->project().clips.size(), 2u);
}

// While a picked video is still coming in (its length is being read) the strip shows the busy
// dot, and no second add can start, not even from the empty canvas.
TEST_F(StudioPages, WhileFilesComeInTheBusyDotStandsForAddAndNoSecondAddStarts) {
    QTemporaryDir picked;
    const QString clip = QDir(picked.path()).filePath(QStringLiteral("clip.mp4"));
    QFile written(clip);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("not read by the fake player");
    written.close();
    // Opening takes 2 s, so the video's length isn't known at once and the page stays in the
    // adding state long enough to be looked at.
    FakeMediaPlayers players({.length = 4s, .videoSize = QSize(64, 36), .openTime = 2s});
    int picks = 0;
    CreateHooks::hooks.pickMedia = [&](QWidget*) -> QCoro::Task<QStringList> {
        ++picks;
        co_return QStringList{clip};
    };
    open();
    ASSERT_TRUE(probe.click(QStringLiteral("Add"), QAccessible::Button));
    settleEvents();
    ASSERT_TRUE(probe.click(QStringLiteral("Photos and videos")));
    // The copy runs on a worker: wait for it on real events, with the clock standing still.
    QEventLoop loop;
    ASSERT_TRUE(probe.waitFor([&] { return page->adding(); }));
    while (!players.last() && page->adding()) loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
    settleEvents();
    // The wait above also ends when the add is over, so this makes sure it ended because the
    // player had appeared.
    ASSERT_TRUE(page->adding());
    EXPECT_TRUE(probe.shows(QStringLiteral("Adding")));
    EXPECT_FALSE(probe.find(QStringLiteral("Add"), QAccessible::Button));
    // The button on the empty canvas can still be clicked while the add is running; it just opens
    // no menu.
    ASSERT_TRUE(probe.click(QStringLiteral("Add the first clip"), QAccessible::Button));
    settleEvents();
    EXPECT_FALSE(menu());
    // Counts calls of the picker itself, so a second add would show even if it had brought in no
    // clip.
    EXPECT_EQ(picks, 1);

    ASSERT_TRUE(probe.waitFor([&] { return !page->adding(); }, 20s));
    settleEvents();
    ASSERT_EQ(page->project().clips.size(), 1u);
    EXPECT_EQ(page->project().clips[0].kind, ClipKind::video);
    EXPECT_FALSE(probe.shows(QStringLiteral("Adding")));
    EXPECT_TRUE(probe.find(QStringLiteral("Add"), QAccessible::Button));
    EXPECT_EQ(picks, 1);
}

TEST_F(StudioPages, SplitAndTheMessagesAtThePlayHead) {
    photos(1);
    open();
    // 0.2 s lies inside the photo of 3 s but too near its start for a split. At 1 s both parts are
    // long enough.
    page->setPlayHead(0.2);
    ASSERT_TRUE(pressTool(QStringLiteral("Split")));
    EXPECT_TRUE(bannerText().contains(QStringLiteral("Move the play head into the clip to split it there.")));
    EXPECT_EQ(page->project().clips.size(), 1u);
    page->setPlayHead(1);
    ASSERT_TRUE(pressTool(QStringLiteral("Split")));
    ASSERT_EQ(page->project().clips.size(), 2u);
    EXPECT_EQ(page->selectedClipId(), page->project().clips[1].id);
    // The refused split saved nothing.
    EXPECT_EQ(saves, 1);
    // This presses the clip's own "Cover", the first one found. The cover becomes the part behind
    // the cut, because the split had selected it.
    ASSERT_TRUE(pressTool(QStringLiteral("Cover")));
    EXPECT_TRUE(bannerText().contains(QStringLiteral("Cover chosen.")));
    EXPECT_EQ(page->project().coverClip, page->project().clips[1].id);
    closePages();

    project.clips.clear();
    open();
    // The tool is there without a clip, but it answers with a message and adds no overlay.
    ASSERT_TRUE(pressTool(QStringLiteral("Sticker")));
    EXPECT_TRUE(bannerText().contains(QStringLiteral("Add a clip first.")));
    EXPECT_TRUE(page->project().overlays.empty());
}

// Photo and video tiles show the clip's picture through the start-up's thumbnail; a text screen
// keeps its own look. A tile's picture is made once, and again only when its file changes.
TEST_F(StudioPages, PhotoAndVideoTilesShowTheirPictures) {
    // One flat colour, so a single pixel tells whether the tile shows the picture.
    const QColor shown(200, 30, 90);
    QStringList made;
    CreateHooks::hooks.thumbnail = [&](const QString& path, bool isVideo, int size, QWidget* parent) -> QWidget* {
        // Notes each call with the file's name and kind, so both the number of pictures made and
        // their order can be checked.
        made << QFileInfo(path).fileName() + (isVideo ? QStringLiteral(" video") : QString());
        QPixmap picture(size, size);
        picture.fill(shown);
        auto* thumb = new QLabel(parent);
        thumb->setPixmap(picture);
        thumb->resize(size, size);
        return thumb;
    };
    photos(1);
    project.clips.push_back(CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("Hi")});
    project.clips.push_back(CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("v.mp4"),
                                       .sourceLength = 2, .trimEnd = 2});
    open();
    auto tiles = page->strip()->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    // Grabs the tile with its child widgets, so a thumbnail lying on it is in the picture that is
    // sampled.
    const auto middle = [](CreateStudioTile* tile) {
        const QImage picture = tile->grab().toImage();
        return picture.pixelColor(CreateStudioTile::side / 2, CreateStudioTile::side / 2);
    };
    EXPECT_EQ(middle(tiles[0]), shown);
    EXPECT_NE(middle(tiles[1]), shown) << "a text screen keeps its words on its colour";
    EXPECT_EQ(middle(tiles[2]), shown);
    // One call for each clip with a file, and none for the text screen.
    EXPECT_EQ(made, QStringList({"p.jpg", "v.mp4 video"}));
    EXPECT_EQ(tiles[0]->accessibleName(), QStringLiteral("Photo 1 of 3, 3.0 s"));

    // Selecting redraws the strip without making the pictures again; a tap still reaches the tile.
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(page->selectedClipId(), QStringLiteral("v"));
    EXPECT_EQ(made.size(), 2);

    CreateHooks::hooks.editPhoto = [](QWidget*, QByteArray) -> QCoro::Task<std::optional<QByteArray>> {
        co_return QByteArray::fromHex("89504e470d0a1a0a00");
    };
    // Full edit reads the clip's file, and photos() only named it, so it has to exist before the
    // tool is pressed.
    QFile photo(QDir(folder).filePath(QStringLiteral("p.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("original");
    photo.close();
    // The video is still selected from the tap above, and a video has no "Full edit".
    QTest::mouseClick(page->strip()->tiles()[0], Qt::LeftButton);
    settleEvents();
    ASSERT_TRUE(pressTool(QStringLiteral("Full edit")));
    // The edited photo is kept under a new name, so exactly its tile asks for a new picture: two
    // calls before, three now. The video's picture is not made again.
    ASSERT_TRUE(probe.waitFor([&] { return made.size() == 3; }, 10s));
    EXPECT_TRUE(made.last().endsWith(QStringLiteral(".png"))) << made.last().toStdString();
}

TEST_F(StudioPages, FullEditKeepsTheAnsweredBytesByTheirKind) {
    const struct {
        QByteArray bytes;
        const char* ending;
    } cases[] = {{QByteArray::fromHex("89504e470d0a1a0a00"), ".png"}, {QByteArray::fromHex("ffd8ffe000104a46"), ".jpg"}};
    for (const auto& row : cases) {
        // The draft is saved without clips first, because the photo can't be written until the
        // draft's folder is known.
        project.clips.clear();
        waitForTask(drafts->save(project));
        const QString where = waitForTask(drafts->folderOf(project.id));
        // Gives p.png.jpg and p.jpg.jpg, so the cases don't share a file. The old ending is .jpg
        // in both, so the .png case shows that the new ending comes from the answered bytes.
        const QString name = QStringLiteral("p%1.jpg").arg(row.ending);
        QFile photo(QDir(where).filePath(name));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("original");
        photo.close();
        project.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = name}};
        QByteArray handed;
        // What a coroutine lambda captures lives in the lambda and not in the coroutine, so the
        // hook must stay in place while the edit runs. The wait below covers that.
        CreateHooks::hooks.editPhoto = [&handed, bytes = row.bytes](QWidget*, QByteArray given) -> QCoro::Task<std::optional<QByteArray>> {
            handed = given;
            co_return bytes;
        };
        open();
        ASSERT_TRUE(pressTool(QStringLiteral("Full edit")));
        // The clip moving to another file name is the sign that the edit is finished.
        ASSERT_TRUE(probe.waitFor([&] { return page->project().clips[0].file != name; }, 10s));
        EXPECT_EQ(handed, QByteArray("original"));
        EXPECT_TRUE(page->project().clips[0].file.endsWith(QString::fromUtf8(row.ending)));
        closePages();
        // The closed page tidies its folder off the UI loop: the photo it no longer uses goes
        // then, and so would the next case's file if it were written before.
        ASSERT_TRUE(probe.waitFor([&] { return !QFile::exists(QDir(where).filePath(name)); }, 10s));
    }
}

TEST_F(StudioPages, TheCoverAndShapeMenus) {
    photos(1);
    open();
    // The post tool "Cover" is the last tool.
    QList<VeltoToolButton*> covers;
    for (VeltoToolButton* tool : page->findChildren<VeltoToolButton*>())
        if (tool->isVisible() && tool->label() == QStringLiteral("Cover")) covers << tool;
    // The photo is selected, so its own "Cover" is visible beside the post's. pressTool() would
    // take the first, hence the list.
    ASSERT_EQ(covers.size(), 2);
    QTest::mouseClick(covers.back(), Qt::LeftButton);
    settleEvents();
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->rowTitles(), QStringList({"Open on the cover"}));
    EXPECT_TRUE(probe.shows(QStringLiteral("The draft's picture. Choose a clip and move the play head to the moment, then \"Cover\" under it.")));
    closePages();

    open();
    ASSERT_TRUE(pressTool(QStringLiteral("Shape")));
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->rowTitles(), QStringList({"Tall 9:16", "Portrait 4:5", "Square 1:1", "Wide 16:9"}));
    ASSERT_TRUE(probe.click(QStringLiteral("Square 1:1")));
    settleEvents();
    EXPECT_EQ(page->project().shape, CreateShape::square);
    const QRect frame = page->canvas()->frameRect();
    // One pixel of difference is allowed for rounding to whole pixels.
    EXPECT_NEAR(frame.width(), frame.height(), 1);
}

TEST_F(StudioPages, TheStartActionRunsOnceAfterTheFirstFrameAndATextScreenWithoutWordsGoes) {
    photos(1);
    open(QStringLiteral("text"));
    // The text screen is in the strip while its sheet is open over the studio.
    ASSERT_TRUE(probe.waitFor([&] { return page->project().clips.size() == 2; }, 5s));
    EXPECT_EQ(page->project().clips[1].kind, ClipKind::text);
    EXPECT_NE(nav->current()->widget(), page);
    // Closes the sheet with no words entered, which takes the new text screen out again.
    nav->pop();
    settleEvents();
    EXPECT_EQ(clipIds(), QStringList({"p0"}));
    // The selected clip is gone, so the selection falls back to the one before it.
    EXPECT_EQ(page->selectedClipId(), QStringLiteral("p0"));
    // Shown again after the sheet, the studio does not start over.
    page->hide();
    page->show();
    settleEvents();
    EXPECT_EQ(page->project().clips.size(), 1u);
    settle();
    EXPECT_EQ(reread()->clips.size(), 1u);

    // A studio closed before its first frame never runs its start action.
    closePages();
    bool asked = false;
    CreateHooks::hooks.pickMedia = [&asked](QWidget*) -> QCoro::Task<QStringList> {
        asked = true;
        co_return QStringList();
    };
    // Pushed by hand and not through open(), which settles events and would let the first frame
    // come. The pop follows with no events handled in between. `folder` is still the one from the
    // open() above.
    nav->push(PageRoute::of([this] { return page = new CreateStudioPage(project, folder, QStringLiteral("pick"), *drafts); }));
    nav->pop();
    settleEvents();
    EXPECT_FALSE(asked);
}
