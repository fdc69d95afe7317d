/*
 * Runs the whole editing page as a member would use it: buttons are pressed by name, files come
 * from replaced dialogs, and the outcome is read from the project, the stored draft and the page's
 * answer. PageSetup opens the page through editVideoAdvanced and records what it returns. Players
 * are fakes on virtual time, but probing and exporting work on real generated files, so a test
 * waits for a condition before it checks what such work leads to. Drafts live in a store that all
 * tests share, which is why each setup clears the page's draft first.
 */
#include "app/video_editor_advanced/test/edited_media.h"
#include "screen_probe.h"
#include "video_editor_advanced/src/ui/crop_overlay.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"
#include "video_editor_advanced/src/ui/media_edit_page.h"
#include "video_editor_advanced/src/ui/media_edit_preview.h"

#include "media/src/fake_media_player.h"
#include "media/src/media_drafts.h"
#include "media/src/ui/open_file_dialog.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QApplication>
#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The page pushed through editVideoAdvanced on a navigator of its own, with fake players on
// virtual time and real probes and exports of generated media.
struct PageSetup {
    VirtualTime time;
    FakeMediaPlayers players{{seconds(2), QSize(160, 120)}};
    Navigator navigator;
    ScreenProbe probe{&navigator};
    // The outer optional is empty while the page is open. Once it closes, the inner one holds the
    // saved path, or nothing when the member left without a video.
    std::optional<std::optional<QString>> answer;
    std::vector<QString> chosen;  // what the file dialog answers, in turn
    QStringList photos;           // what the dialog for several files answers
    // Declared as members so that the hooks are saved before the constructor's body replaces them.
    // Without the restore, later tests would call lambdas that point to a destroyed setup.
    ScopedRestore<OpenFileDialog::Hooks> dialogs{OpenFileDialog::hooks};
    ScopedRestore<MediaEditPage::Hooks> editors{MediaEditPage::hooks};

    PageSetup() {
        navigator.resize(420, 800);
        navigator.show();
        // A plain page at the bottom, so the editor has something to return to when it closes.
        navigator.push(PageRoute::of([] { return new QWidget; }));
        OpenFileDialog::hooks.chooser = [this](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
            // An empty list stands for a member who closes the dialog without choosing.
            if (chosen.empty()) co_return std::nullopt;
            const QString next = chosen.front();
            chosen.erase(chosen.begin());
            co_return next;
        };
        OpenFileDialog::hooks.severalChooser = [this](FileTypeGroup, QString) -> QCoro::Task<std::optional<QStringList>> {
            // Unlike `chosen`, this list is not used up: each dialog for several files gets the
            // same answer until the test sets another.
            co_return photos;
        };
        // A draft left by an earlier test would otherwise still be in the store when the page
        // opens.
        waitForTask(MediaDrafts::instance().clear(MediaEditPage::draftKind, MediaEditPage::draftKey));
    }
    void open(const QString& path) {
        // Setup and path are passed as parameters, not captured: a coroutine copies its parameters
        // into its own frame, while captures would die with the temporary lambda at the end of
        // this statement. The task then waits for the page, so the setup must outlive it.
        startTask(QStringLiteral("test"), [](PageSetup* setup, QString file) -> QCoro::Task<> {
            auto editing = editVideoAdvanced(&setup->navigator, file);
            setup->answer = co_await editing;
        }(this, path));
        settle();
    }
    // Runs what is due now without letting virtual time pass. The second advance is for work that
    // the event loop itself has just made due.
    void settle() {
        time.advance(milliseconds(0));
        settleEventLoop();
        time.advance(milliseconds(0));
    }
    // Looked up anew each time, and null while no editor is open, so a wait checks it before using
    // it.
    MediaEditPage* page() const { return navigator.findChild<MediaEditPage*>(); }
    // The limit is generous because real probes and exports run behind many of these conditions.
    bool waitFor(const std::function<bool()>& condition) { return probe.waitFor(condition, seconds(60)); }
    // Waits for the control to appear, then clicks it and lets the effects run. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void press(const QString& name) {
        ASSERT_TRUE(waitFor([&] { return probe.find(name) != nullptr; })) << name.toStdString() << "\n"
                                                                           << probe.describe().toStdString();
        ASSERT_TRUE(probe.click(name)) << name.toStdString();
        settle();
    }
    // Types over the whole text of a field, as a member does after choosing all of it.
    void retype(const QString& name, const QString& text) {
        // Asks for the editable role, so a label with the same name is not taken for the field.
        auto* field = qobject_cast<QLineEdit*>(probe.widget(name, QAccessible::EditableText));
        ASSERT_TRUE(field) << name.toStdString() << "\n" << probe.describe().toStdString();
        field->selectAll();
        QTest::keyClicks(field, text);
        settle();
    }
    std::optional<Json> draft() {
        return waitForTask(MediaDrafts::instance().load(MediaEditPage::draftKind, MediaEditPage::draftKey));
    }
    // Empty both when there is no draft and when the draft has no video, so a wait for 0.0 cannot
    // succeed before a draft with a video is really there.
    std::optional<double> draftVideoStart() {
        const std::optional<Json> kept = draft();
        if (!kept || !kept->contains("video") || !(*kept)["video"].is_object()) return std::nullopt;
        return json::numberOr((*kept)["video"], "start");
    }
    // Like a pointer drag in ten steps. `midway` runs after the fifth, with the button still down,
    // to look at the state during a drag.
    void dragTimeline(QPointF from, double dx, const std::function<void()>& midway = {}) {
        EditTimeline* timeline = page()->timeline();
        QTest::mousePress(timeline, Qt::LeftButton, {}, from.toPoint());
        for (int i = 1; i <= 10; ++i) {
            QMouseEvent move(QEvent::MouseMove, from + QPointF(dx * i / 10, 0), timeline->mapToGlobal(from), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(timeline, &move);
            if (i == 5 && midway) midway();
        }
        QTest::mouseRelease(timeline, Qt::LeftButton, {}, (from + QPointF(dx, 0)).toPoint());
        settle();
    }
};

// Made once and shared by the tests below, so its files stay until the program ends. As they share
// it, each test gives its files names of their own.
GeneratedMedia& media() {
    static GeneratedMedia made;
    return made;
}

}  // namespace

TEST(MediaEditPage, OpensOnAVideoWithItsSoundAndKeepsTheDraftOncePerDrag) {
    const QString clip = media().video("opening.mp4", 2);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video.has_value(); }))
        << setup.probe.describe().toStdString();
    const EditProject& project = setup.page()->project();
    ASSERT_EQ(project.audio.size(), 1u);
    EXPECT_TRUE(project.audio[0].linked);
    EXPECT_NEAR(project.video->length, 2, 0.1);
    EXPECT_TRUE(setup.page()->hasUnsavedWork());
    EXPECT_EQ(setup.page()->selectedTrack(), project.video->id);
    EXPECT_TRUE(setup.probe.shows("opening.mp4  ·  0:02.0")) << setup.probe.describe().toStdString();
    // The draft is written some time after the change, so it is waited for, not read at once.
    ASSERT_TRUE(setup.waitFor([&] { return setup.draftVideoStart() == 0.0; }))
        << (setup.draft() ? json::dump(*setup.draft()).toStdString() : std::string("no draft"));
    EXPECT_EQ(setup.players.made().size(), 1u);
    EXPECT_EQ(setup.players.last()->volume(), 0) << "the video plays muted: its sound is a track";

    std::optional<double> midway;
    const QPointF onVideo = setup.page()->timeline()->blockRect(*project.video).center();
    // At the halfway point the block has already moved, and settling gives a draft write its
    // chance to happen. The stored start must still be the old 0.
    setup.dragTimeline(onVideo, 40, [&] {
        setup.settle();
        midway = setup.draftVideoStart();
    });
    EXPECT_EQ(midway, 0.0) << "no draft during the drag";
    // 40 px at 40 px per second are 1 s.
    EXPECT_NEAR(project.video->start, 1, 1e-6);
    EXPECT_NEAR(project.audio[0].start, 1, 1e-6);
    ASSERT_TRUE(setup.waitFor([&] { return setup.draftVideoStart() && std::abs(*setup.draftVideoStart() - 1) < 1e-6; }));

    setup.press("Remove this track");
    EXPECT_TRUE(project.isEmpty()) << "the video goes with its own sound";
    EXPECT_TRUE(setup.probe.shows("Add a video or a sound to start"));
    EXPECT_TRUE(setup.waitFor([&] { return !setup.draft(); })) << "an empty project keeps no draft";
}

TEST(MediaEditPage, ASecondVideoReplacesTheFirstOnlyWhenConfirmedAndLengthsAreSettled) {
    const QString first = media().video("first.mp4", 2);
    const QString tone = media().tone("tone.wav", 5);
    const QString second = media().video("second.mp4", 3);
    PageSetup setup;
    setup.open(first);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video.has_value(); }));
    const EditProject& project = setup.page()->project();

    // Set before the press, because the replaced dialog answers as soon as it is opened.
    setup.chosen = {tone};
    setup.press("Add sound");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("The lengths differ"); })) << setup.probe.describe().toStdString();
    EXPECT_TRUE(setup.probe.shows("\"tone.wav\" runs 0:05.0, the video runs 0:02.0."));
    setup.press("Leave them");
    ASSERT_EQ(project.audio.size(), 2u);
    // An unset extendedTo means that the video ends with its own last frame.
    EXPECT_FALSE(project.video->extendedTo) << "left as they are";

    setup.chosen = {second};
    setup.press("Video");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Replace the video?"); }));
    setup.press("Cancel");
    EXPECT_EQ(project.video->name, "first.mp4");
    EXPECT_EQ(project.audio.size(), 2u);

    // The file is chosen again because the cancelled attempt used up the answer.
    setup.chosen = {second};
    setup.press("Video");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Replace the video?"); }));
    setup.press("OK");
    // The new video runs 3 s against the tone's 5, so the question comes up once more.
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("The lengths differ"); }));
    EXPECT_EQ(project.video->name, "second.mp4");
    ASSERT_EQ(project.audio.size(), 2u) << "the old video's sound went, the new one's came";
    // The old linked sound was taken out, which moves the tone to the front, and the new one was
    // added at the end.
    EXPECT_EQ(project.audio[0].name, "tone.wav");
    EXPECT_TRUE(project.audio[1].linked);
    setup.press("Extend the video (hold the last frame)");
    ASSERT_TRUE(project.video->extendedTo);
    // The extension holds the total length, 5 s, not the 2 s added to the 3 s file.
    EXPECT_NEAR(*project.video->extendedTo, 5, 0.1);
}

TEST(MediaEditPage, SavesTheNamedVideoAndAStopKeepsTheWork) {
    const QString clip = media().video("saved.mp4", 4);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video.has_value(); }));
    setup.press("Trim");
    ASSERT_EQ(setup.page()->project().cuts.size(), 1u);
    // On a 4 s clip the offered section is 0 to 3 s, which leaves the 1 s that the saved file is
    // measured for below.
    EXPECT_TRUE(setup.probe.shows("Trim section 0:00.0 to 0:03.0 is cut out")) << setup.probe.describe().toStdString();

    setup.press("Save");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Name this MP4"); }));
    setup.probe.press(Qt::Key_Return);
    setup.settle();
    // Waits until the export is really running, so that Stop interrupts it and does not come too
    // early.
    ASSERT_TRUE(setup.waitFor([&] { return setup.page()->busyText() == QStringLiteral("Making the video…"); }));
    setup.press("Stop");
    ASSERT_TRUE(setup.waitFor([&] { return !setup.page()->busyText(); }));
    EXPECT_FALSE(setup.answer) << "a stopped save keeps the page";
    EXPECT_TRUE(setup.page()->hasUnsavedWork());

    setup.press("Save");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Name this MP4"); }));
    setup.probe.press(Qt::Key_Return);
    ASSERT_TRUE(setup.waitFor([&] { return setup.answer.has_value(); })) << setup.probe.describe().toStdString();
    // The outer value says that the page has closed, and this checks the inner one, which must
    // hold a path before it is read.
    ASSERT_TRUE(*setup.answer);
    const QString saved = **setup.answer;
    // Enter took the suggested name as it stood.
    EXPECT_EQ(QFileInfo(saved).fileName(), "video.mp4");
    EXPECT_NEAR(durationOf(saved), 1, 0.2) << "the trim section is cut out";
    EXPECT_TRUE(setup.waitFor([&] { return !setup.draft(); }));
}

TEST(MediaEditPage, UnreadableFilesAndEmptySavesSaySoAndLeavingAsksFirst) {
    const QString junk = media().path("junk.mp4");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a video");
    }
    PageSetup setup;
    setup.open(junk);
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("That is not a video or sound this editor can read."); }))
        << setup.probe.describe().toStdString();
    EXPECT_TRUE(setup.page()->project().isEmpty());
    setup.press("Save");
    EXPECT_TRUE(setup.waitFor([&] { return setup.probe.shows("Add a video or a sound first."); }));
    setup.page()->leave();
    setup.settle();
    // The page has answered, and the answer is empty: two different states of the nested optional.
    ASSERT_TRUE(setup.answer) << "nothing unsaved: it leaves at once";
    EXPECT_FALSE(*setup.answer);

    const QString clip = media().video("left.mp4", 1);
    // Emptied so that the second opening's answer can be told from the first one's.
    setup.answer.reset();
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video.has_value(); }));
    ASSERT_TRUE(setup.waitFor([&] { return setup.draft().has_value(); }));
    setup.page()->leave();
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Save your work?"); }));
    setup.press("Cancel");
    EXPECT_FALSE(setup.answer);
    setup.page()->leave();
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Save your work?"); }));
    setup.press("Discard");
    ASSERT_TRUE(setup.waitFor([&] { return setup.answer.has_value(); }));
    EXPECT_FALSE(*setup.answer);
    // Checked without a wait: the draft must be gone by the time the page answers.
    EXPECT_FALSE(setup.draft());
}

TEST(MediaEditPage, TimesReadAsMinutesAndTenths) {
    EXPECT_EQ(MediaEditPage::time(3), "0:03.0");
    EXPECT_EQ(MediaEditPage::time(65.4), "1:05.4");
    EXPECT_EQ(MediaEditPage::time(600), "10:00.0");
    // Negative times are shown as zero.
    EXPECT_EQ(MediaEditPage::time(-2), "0:00.0");
    // Rounding to tenths comes before the split into minutes: 59.96 becomes 60.0 and so 1:00.0,
    // where rounding last would give 0:60.0.
    EXPECT_EQ(MediaEditPage::time(59.96), "1:00.0");
    // The extension is matched without regard to case.
    EXPECT_TRUE(MediaEditPage::isImage("Photo.PNG"));
    EXPECT_FALSE(MediaEditPage::isImage("clip.mp4"));
}

TEST(MediaEditPage, OpeningOnAPhotoAsksItsLengthAndMakesItTheVideo) {
    const QString photo = media().path("Photo.PNG");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(photo, "PNG"));
    PageSetup setup;
    setup.open(photo);
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("How long does the photo show?"); }))
        << setup.probe.describe().toStdString();
    // Enter accepts the suggested length, which is the 5 s checked below.
    setup.probe.press(Qt::Key_Return);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page()->project().video.has_value(); }));
    const EditTrack& still = *setup.page()->project().video;
    EXPECT_TRUE(still.isStill);
    EXPECT_EQ(still.length, 5);
    EXPECT_EQ(still.name, "Photo.PNG");
    EXPECT_TRUE(setup.players.made().empty()) << "a still needs no player";
}

TEST(MediaEditPage, NewProjectEmptiesTheWorkButKeepsCountingIds) {
    const QString clip = media().video("fresh.mp4", 1);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video.has_value(); }));
    ASSERT_TRUE(setup.waitFor([&] { return setup.draft().has_value(); }));
    const int ids = setup.page()->project().ids;
    setup.press("New project");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Start a new project?"); }));
    setup.press("OK");
    const EditProject& project = setup.page()->project();
    EXPECT_TRUE(project.isEmpty());
    // The counter is not set back, so a track in the new project does not get an id that an
    // earlier one had.
    EXPECT_EQ(project.ids, ids);
    EXPECT_FALSE(setup.page()->hasUnsavedWork());
    EXPECT_FALSE(setup.probe.find("New project")) << "offered only while there is work";
    EXPECT_TRUE(setup.waitFor([&] { return !setup.draft(); }));
    setup.page()->leave();
    setup.settle();
    EXPECT_TRUE(setup.answer) << "nothing unsaved: no question";
}

TEST(MediaEditPage, KeysMoveABlockWithOneDraftWriteAndDeleteRemovesTheSelectedTrack) {
    const QString clip = media().video("keys.mp4", 2);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video.has_value(); }));
    ASSERT_TRUE(setup.waitFor([&] { return setup.draftVideoStart() == 0.0; }));
    const EditProject& project = setup.page()->project();
    EditTimeline* timeline = setup.page()->timeline();
    timeline->setFocus(Qt::TabFocusReason);
    QTest::keyClick(timeline, Qt::Key_Tab);  // from the ruler to the video
    for (int i = 0; i < 5; ++i) {
        // As with a held key, presses after the first are marked as auto-repeat. Settling after
        // each would let a draft write through if one were asked for.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(timeline, &press);
        setup.settle();
    }
    EXPECT_EQ(setup.draftVideoStart(), 0.0) << "no draft while the key is held";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(timeline, &release);
    setup.settle();
    // Five steps of 0.1 s, with the linked sound moving along.
    EXPECT_NEAR(project.video->start, 0.5, 1e-6);
    EXPECT_NEAR(project.audio[0].start, 0.5, 1e-6);
    ASSERT_TRUE(setup.waitFor([&] { return setup.draftVideoStart() && std::abs(*setup.draftVideoStart() - 0.5) < 1e-6; }));

    QTest::keyClick(timeline, Qt::Key_Tab);  // the video's sound
    QTest::keyClick(timeline, Qt::Key_Return);
    setup.settle();
    EXPECT_EQ(setup.page()->selectedTrack(), project.audio[0].id);
    QTest::keyClick(timeline, Qt::Key_Delete);
    setup.settle();
    EXPECT_TRUE(project.audio.empty());
    EXPECT_TRUE(project.video.has_value()) << "only the selected sound goes";
    // Removing the sound left nothing selected, so a second Delete must not fall back to the
    // video, even though it is the one track left.
    QTest::keyClick(timeline, Qt::Key_Delete);
    setup.settle();
    EXPECT_TRUE(project.video.has_value()) << "nothing is selected now";
}

TEST(MediaEditPage, CropModeEditsACopyThatDoneOrResetHandToTheProject) {
    const QString clip = media().video("crop.mp4", 2);
    PageSetup setup;
    setup.open(clip);
    // The player and the end of the busy state are both waited for, since cropping works on the
    // picture shown.
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->videoPlayer() && !setup.page()->busyText(); }));
    MediaEditPage* page = setup.page();
    const EditProject& project = page->project();
    MediaEditPreview* preview = page->preview();
    EXPECT_EQ(preview->height(), MediaEditPreview::shortHeight);

    setup.press("Crop");
    EXPECT_TRUE(page->cropping());
    EXPECT_EQ(preview->height(), MediaEditPreview::tallHeight);
    ASSERT_TRUE(preview->cropOverlay()->isVisible());
    setup.press("Done");
    EXPECT_FALSE(page->cropping());
    EXPECT_FALSE(project.crop) << "an untouched crop keeps the whole picture";
    EXPECT_FALSE(preview->cropOverlay()->isVisible());

    setup.press("Crop");
    CropHandle* corner = preview->cropOverlay()->handle(crop::Corner::topLeft);
    for (int i = 0; i < 10; ++i) QTest::keyClick(corner, Qt::Key_Right);
    setup.settle();
    // Edges are fractions of the picture and each arrow press moves a corner by 0.01, so ten
    // presses give 0.1.
    EXPECT_NEAR(page->cropEdit().left, 0.1, 1e-9);
    EXPECT_FALSE(project.crop) << "only Done hands the edit over";
    // While cropping, the same button leaves the mode without touching the project.
    setup.press("Crop");
    EXPECT_FALSE(page->cropping()) << "the tool's button drops the edit";
    EXPECT_FALSE(project.crop);

    setup.press("Crop");
    EXPECT_EQ(page->cropEdit().left, 0) << "a new edit starts from the project's crop";
    // One step up from the bottom edge at 1 gives 0.99.
    QTest::keyClick(preview->cropOverlay()->handle(crop::Corner::bottomRight), Qt::Key_Up);
    setup.press("Done");
    ASSERT_TRUE(project.crop);
    EXPECT_NEAR(project.crop->bottom, 0.99, 1e-9);
    // A crop entry may be there with a null value, so both its presence and its content are
    // checked.
    ASSERT_TRUE(setup.waitFor([&] { return setup.draft() && (*setup.draft()).contains("crop") && !(*setup.draft())["crop"].is_null(); }))
        << "the crop is kept in the draft";

    setup.press("Crop");
    EXPECT_NEAR(page->cropEdit().bottom, 0.99, 1e-9);
    setup.press("Reset");
    EXPECT_TRUE(page->cropping()) << "Reset stays in crop mode";
    EXPECT_FALSE(project.crop);
    // The edit is back at the whole picture as well, so pressing Done now would not bring the old
    // crop back.
    EXPECT_EQ(page->cropEdit().bottom, 1);
}

TEST(MediaEditPage, PhotosJoinAVideoAsLayersAndTheSheetMovesThemAtOnce) {
    const QString clip = media().video("layers.mp4", 12);
    const QString red = picture(media(), "red.png", QSize(40, 30), Qt::red);
    const QString green = picture(media(), "green.png", QSize(40, 30), Qt::green);
    const QString blue = picture(media(), "blue.png", QSize(40, 30), Qt::blue);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video && !setup.page()->busyText(); }));
    MediaEditPage* page = setup.page();
    const EditProject& project = page->project();
    EditTimeline* timeline = page->timeline();
    timeline->setFocus(Qt::TabFocusReason);  // the ruler: each arrow moves the playhead by 1 s
    for (int i = 0; i < 3; ++i) QTest::keyClick(timeline, Qt::Key_Right);
    setup.settle();
    // Here the page carries out the seeks that the timeline asks for, so the steps add up to 3 s.
    ASSERT_NEAR(page->playhead(), 3, 1e-6);

    setup.photos = {red, green, blue};
    setup.press("Add photo");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("How long does each photo show?"); }));
    // From the playhead at 3 to the end at 12 there are 9 s, shared by three photos: 3 s each,
    // starting at 3, 6 and 9.
    setup.press("Until the end of the video");
    setup.press("Next");
    ASSERT_EQ(project.overlays.size(), 3u) << "the first layer needs no question";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(project.overlays[i].layer, 1);
        EXPECT_NEAR(project.overlays[i].start, 3 + 3.0 * double(i), 1e-6);
        EXPECT_NEAR(project.overlays[i].length, 3, 1e-6);
        EXPECT_TRUE(project.overlays[i].isStill);
    }
    EXPECT_EQ(page->selectedTrack(), project.overlays[2].id);
    EXPECT_TRUE(setup.probe.shows("#1  blue.png  ·  0:03.0"));

    setup.photos = {red};
    setup.press("Add photo");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("How long does the photo show?"); }));
    // A comma is accepted as the decimal sign, so this is 2.5 s.
    setup.retype("Length", "2,5");
    setup.press("Next");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Where do they go?"); }));
    auto subtitle = [&](const QString& row) {
        auto* tile = qobject_cast<VeltoMenuTile*>(setup.probe.widget(row));
        return tile ? tile->item().subtitle : QString();
    };
    EXPECT_EQ(subtitle("After the photos on layer #1"), "3 there, ending at 0:12.0");
    EXPECT_EQ(subtitle("A new photo layer"), "#2, on top, from the playhead");
    setup.press("After the photos on layer #1");
    ASSERT_EQ(project.overlays.size(), 4u);
    EXPECT_EQ(project.overlays[3].layer, 1);
    // The layer's last photo ends at 12 s, which is also the video's end, so this one runs past it
    // to 14.5.
    EXPECT_NEAR(project.overlays[3].start, 12, 1e-6) << "after the layer's last photo";
    EXPECT_NEAR(project.overlays[3].length, 2.5, 1e-6);

    setup.photos = {green};
    setup.press("Add photo");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("How long does the photo show?"); }));
    // The length is left as suggested, which gives the 5 s below.
    setup.press("Next");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Where do they go?"); }));
    setup.press("A new photo layer");
    ASSERT_EQ(project.overlays.size(), 5u);
    // A reference to the stored track, so the checks below see the sheet's changes. It holds only
    // as long as no photo is added or removed.
    const EditTrack& top = project.overlays[4];
    EXPECT_EQ(top.layer, 2);
    EXPECT_NEAR(top.start, 3, 1e-6) << "a new layer starts at the playhead";
    EXPECT_NEAR(top.length, 5, 1e-6);
    // At 4 s the red photo on layer 1 (3 to 6 s) and this one on layer 2 (3 to 8 s) both show; the
    // list runs from the bottom up.
    EXPECT_EQ(layersAt(project, 4).back().id, top.id) << "the higher layer is drawn last";

    setup.press("Edit this layer");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("Photo layer #2: green.png"); }));
    EXPECT_TRUE(setup.probe.shows("Less opacity lets the layers under it show through."));
    setup.press("Lower (under the next)");
    EXPECT_EQ(top.layer, 1) << "a layer move takes effect at once";
    // The two layers trade numbers: the photos that were on layer 1 are now on 2, and so drawn on
    // top.
    EXPECT_EQ(project.overlays[0].layer, 2);
    setup.press("Cancel");
    EXPECT_EQ(top.layer, 1) << "and stays after Cancel";
    EXPECT_EQ(layersAt(project, 4).back().id, project.overlays[0].id);
}

TEST(MediaEditPage, TheTrackSheetMovesTheVideoWithItsSoundAndItsEditorRepointsBoth) {
    const QString clip = media().video("sheet.mp4", 2);
    const QString edited = media().video("sheet edited.mp4", 3);
    PageSetup setup;
    std::vector<QString> handed;
    // Takes the place of the video editor: it notes the path it was given and answers at once with
    // a file that is 3 s long.
    MediaEditPage::hooks.editVideo = [&](QWidget*, QString path) -> QCoro::Task<std::optional<QString>> {
        handed.push_back(path);
        co_return edited;
    };
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video && !setup.page()->busyText(); }));
    const EditProject& project = setup.page()->project();

    setup.press("Edit this layer");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("sheet.mp4"); }));
    EXPECT_TRUE(setup.probe.shows("Less opacity fades the video toward black."));
    setup.retype("Start", "1,5");
    setup.retype("Length", "4");
    setup.press("Done");
    EXPECT_NEAR(project.video->start, 1.5, 1e-6);
    EXPECT_NEAR(project.audio[0].start, 1.5, 1e-6) << "the video's own sound moves with it";
    // The file has only 2 s, so a longer length is kept as an extension to 4 s and not as the
    // track's own length.
    ASSERT_TRUE(project.video->extendedTo);
    EXPECT_NEAR(*project.video->extendedTo, 4, 1e-6);

    setup.press("Edit this layer");
    setup.press("Edit the video (text, captions, crop, trim)…");
    ASSERT_TRUE(setup.waitFor([&] { return project.video->path == edited; })) << setup.probe.describe().toStdString();
    EXPECT_EQ(handed, std::vector<QString>{clip});
    // The length is measured again from the new file, and the extension to 4 s that was set for
    // the old one is dropped.
    EXPECT_NEAR(project.video->length, 3, 0.1);
    EXPECT_FALSE(project.video->extendedTo) << "the edited file plays as it is";
    ASSERT_EQ(project.audio.size(), 1u);
    EXPECT_EQ(project.audio[0].path, edited) << "its sound points at the edited file too";
    EXPECT_TRUE(project.audio[0].linked);
    EXPECT_NEAR(project.audio[0].length, 3, 0.1);
}

TEST(MediaEditPage, ToolsFollowWhatTheProjectHolds) {
    const QString tone = media().tone("tools.wav", 2);
    PageSetup setup;
    setup.open(tone);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && !setup.page()->project().audio.empty(); }));
    EXPECT_FALSE(setup.probe.widget("Crop")->isEnabled()) << "a sound alone has no picture to crop";
    EXPECT_TRUE(setup.probe.widget("Trim")->isEnabled());
    EXPECT_TRUE(setup.probe.widget("Add photo")->isEnabled());
    EXPECT_EQ(setup.page()->preview()->placeholderLine(), "Sound only");
    // This action is found on the track's sheet, not among the page's tools.
    EXPECT_FALSE(setup.probe.find("Edit the sound…"));
}

TEST(MediaEditPage, OwnEditorsOfAStillAndASoundAnswerNewFiles) {
    const QString photo = picture(media(), "own still.png", QSize(64, 48), Qt::darkCyan);
    const QString longer = media().tone("own tone edited.wav", 3);
    PageSetup setup;
    QImage edited(32, 24, QImage::Format_RGB32);
    edited.fill(Qt::yellow);
    QByteArray editedBytes;
    {
        QBuffer buffer(&editedBytes);
        buffer.open(QIODevice::WriteOnly);
        edited.save(&buffer, "PNG");
    }
    std::optional<QByteArray> handed;
    MediaEditPage::hooks.editPhoto = [&](QWidget*, QByteArray bytes) -> QCoro::Task<std::optional<QByteArray>> {
        handed = bytes;
        co_return editedBytes;
    };
    MediaEditPage::hooks.editAudioRecording = [&](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
        co_return longer;
    };
    setup.open(photo);
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("How long does the photo show?"); }));
    setup.probe.press(Qt::Key_Return);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page()->project().video.has_value(); }));
    const EditProject& project = setup.page()->project();

    setup.press("Edit this layer");
    setup.press("Edit the photo…");
    // The edited picture goes to a file of its own, so a changed path is the sign that the edit
    // has arrived.
    ASSERT_TRUE(setup.waitFor([&] { return project.video->path != photo; })) << setup.probe.describe().toStdString();
    ASSERT_TRUE(handed);
    EXPECT_FALSE(QImage::fromData(*handed).isNull()) << "the photo editor gets the picture's bytes";
    const QFileInfo written(project.video->path);
    EXPECT_TRUE(QRegularExpression("^layer_[0-9]+\\.png$").match(written.fileName()).hasMatch()) << written.fileName().toStdString();
    // 32x24 is the size of the editor's answer; the photo that was opened is 64x48.
    EXPECT_EQ(QImage(written.filePath()).size(), QSize(32, 24));

    const QString tone = media().tone("own tone.wav", 2);
    setup.chosen = {tone};
    setup.press("Add sound");
    ASSERT_TRUE(setup.waitFor([&] { return project.audio.size() == 1 && !setup.page()->busyText(); }));
    // The still runs 5 s and the tone 2, so a question about the lengths may be open; it is
    // answered here so that it does not cover the page.
    if (setup.probe.find("Leave them")) setup.press("Leave them");
    ASSERT_EQ(setup.page()->selectedTrack(), project.audio[0].id);
    setup.press("Edit this layer");
    setup.press("Edit the sound…");
    ASSERT_TRUE(setup.waitFor([&] { return project.audio[0].path == longer; }));
    EXPECT_NEAR(project.audio[0].length, 3, 0.1);
}

TEST(MediaEditPage, PhotosUntilTheEndKeepHalfASecondEach) {
    const QString clip = media().video("floor.mp4", 2);
    const QString one = picture(media(), "floor one.png", QSize(40, 30), Qt::red);
    const QString two = picture(media(), "floor two.png", QSize(40, 30), Qt::blue);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video && !setup.page()->busyText(); }));
    EditTimeline* timeline = setup.page()->timeline();
    timeline->setFocus(Qt::TabFocusReason);
    // End puts the playhead at the end of the video, so no time is left to share out.
    QTest::keyClick(timeline, Qt::Key_End);
    setup.settle();
    setup.photos = {one, two};
    setup.press("Add photo");
    ASSERT_TRUE(setup.waitFor([&] { return setup.probe.shows("How long does each photo show?"); }));
    setup.press("Until the end of the video");
    setup.press("Next");
    const EditProject& project = setup.page()->project();
    ASSERT_EQ(project.overlays.size(), 2u);
    // An equal share of nothing would be 0 s per photo, so each gets the floor of 0.5 s and runs
    // past the video's end.
    EXPECT_NEAR(project.overlays[0].length, 0.5, 1e-9);
    EXPECT_NEAR(project.overlays[1].start, project.overlays[0].end(), 1e-9) << "one after another";
}

// Playing moves the playhead alone: each tick repaints the timeline's strips around it, not the
// whole timeline, so a tick costs the same however many tracks the project holds.
TEST(MediaEditPage, APlayingTickRepaintsOnlyThePlayheadOfTheTimeline) {
    const QString clip = media().video("ticking.mp4", 2);
    PageSetup setup;
    setup.open(clip);
    ASSERT_TRUE(setup.waitFor([&] { return setup.page() && setup.page()->project().video && !setup.page()->busyText(); }))
        << setup.probe.describe().toStdString();
    setup.press("Play");
    setup.time.advance(EditPlayback::tickEvery);  // the first pass starts the players
    setup.settle();

    // Notes the bounding box of each repaint. Returning false lets the event go on, so the
    // timeline still paints as usual.
    struct PaintWatch : QObject {
        std::vector<QRect> painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
            return false;
        }
    } watch;
    EditTimeline* timeline = setup.page()->timeline();
    // Put in place after the start of playing, so repaints caused by pressing Play are not
    // counted.
    timeline->installEventFilter(&watch);
    for (int tick = 0; tick < 3; ++tick) {
        setup.time.advance(EditPlayback::tickEvery);
        // Settling after each tick delivers its repaint before the next one; Qt would otherwise
        // merge waiting updates into one larger area.
        setup.settle();
    }
    timeline->removeEventFilter(&watch);
    // Without this check, a timeline that did not repaint at all would pass the loop below.
    ASSERT_FALSE(watch.painted.empty()) << "the playhead moved on the timeline";
    for (const QRect& area : watch.painted) EXPECT_LE(area.width(), 24) << area.x() << " to " << area.right();
}
