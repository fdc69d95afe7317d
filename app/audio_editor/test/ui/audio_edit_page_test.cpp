/*
 * Drives the whole audio editor page as a user would, with real ffmpeg renders: buttons are
 * pressed by their captions, then the page's state, its shown texts and the files on disk are
 * checked. An edit renders a new state into the work folder and moves the history on; leaving
 * keeps what can be resumed, and Done gives back a path and clears the folder. setup.press serves
 * where a step should be over before the next line, probe.click where the test must act while it
 * still runs.
 */
#include "audio_edit_test_support.h"

#include "ffmpeg/src/ffmpeg_runner.h"
#include "platform/src/app_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace velto;
using namespace velto::testing;

TEST(AudioEditPage, DeleteUndoAndRedoWalkTheRenderedStates) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    EXPECT_EQ(page->length(), 10000);
    EXPECT_EQ(page->view(), (MsRange{0, 10000}));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("0:00.0 of 0:10.0")));

    page->setSelection(MsRange{1000, 3000});
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Selected 0:01.0 – 0:03.0 (0:02.0)")));
    setup.press(QStringLiteral("Delete"));
    // 2000 of 10000 ms are cut out, and the play line lands where the cut was made.
    EXPECT_EQ(page->length(), 8000);
    EXPECT_EQ(page->selection(), std::nullopt);
    EXPECT_EQ(page->playLine(), 1000);
    EXPECT_EQ(page->view(), (MsRange{0, 8000}));  // the whole sound was shown: the whole new one is
    EXPECT_EQ(page->history().size(), 2);

    setup.press(QStringLiteral("Undo"));
    EXPECT_EQ(page->length(), 10000);
    EXPECT_EQ(page->currentIndex(), 0);
    setup.press(QStringLiteral("Redo"));
    EXPECT_EQ(page->length(), 8000);
    EXPECT_EQ(page->errorText(), std::nullopt);

    // A step after an undo drops the state after the current one and deletes its file.
    setup.press(QStringLiteral("Undo"));
    // Kept before the next step, which takes it out of the list.
    const QString dropped = page->history()[1];
    page->setSelection(MsRange{0, 5000});
    setup.press(QStringLiteral("Keep only the selection"));
    EXPECT_EQ(page->length(), 5000);
    EXPECT_EQ(page->history().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(dropped));
}

TEST(AudioEditPage, LeavingKeepsTheDraftAndDoneWritesTheResult) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    page->setSelection(MsRange{2000, 4000});
    setup.press(QStringLiteral("Copy"));
    ASSERT_TRUE(page->clip());
    const QString clip = *page->clip();
    setup.press(QStringLiteral("Delete"));
    // Volume and pitch must travel in the draft beside the rendered sound.
    OutputSettings louder = page->output();
    louder.volume = 1.5;
    louder.keepPitch = false;
    page->setOutput(louder);
    page->keepDraft();
    const QString work = page->workFolder();
    setup.leave();
    // The answer is an optional in an optional: the outer one says that the page has closed, the
    // inner one holds a path. Leaving closes it without a path.
    EXPECT_EQ(*setup.answer, std::nullopt);
    EXPECT_TRUE(QFileInfo(work).isDir());

    setup.open();
    // The pointer from before belongs to the page that was left, so it is fetched anew.
    page = setup.page();
    EXPECT_EQ(page->length(), 8000);
    EXPECT_EQ(page->clip(), clip);
    EXPECT_EQ(page->output().volume, 1.5);
    EXPECT_FALSE(page->output().keepPitch);
    // Undo does not reach back past a resume: the sound after the deletion is the only state.
    EXPECT_EQ(page->history().size(), 1);

    setup.press(QStringLiteral("Done"));
    ASSERT_TRUE(setup.settle([&] { return setup.answer.has_value(); }));
    ASSERT_TRUE(*setup.answer);
    const QString result = **setup.answer;
    EXPECT_TRUE(result.endsWith(QStringLiteral(".m4a")));
    // Volume does not change the length. The 100 ms allow for the encoder's padding.
    EXPECT_NEAR(probedMs(result), 8000, 100);
    // With the result handed over there is nothing to resume, so folder and draft both go.
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(waitForTask(MediaDrafts::instance().load(QStringLiteral("audio_edit"), setup.tone)), std::nullopt);
}

TEST(AudioEditPage, DoneWithNothingChangedGivesThePathBack) {
    EditorSetup setup;
    setup.open();
    const QString work = setup.page()->workFolder();
    const QDir camera(QDir(AppFolders::temporary()).filePath(QStringLiteral("camera")));
    // Counted so that a needless encode into that folder would show.
    const qsizetype before = camera.entryList(QDir::Files).size();
    setup.press(QStringLiteral("Done"));
    ASSERT_TRUE(setup.settle([&] { return setup.answer.has_value(); }));
    EXPECT_EQ(*setup.answer, setup.tone);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(camera.entryList(QDir::Files).size(), before);
}

TEST(AudioEditPage, CancelDuringARenderChangesNothingAndStopsNoOtherRun) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    page->setSelection(MsRange{1000, 3000});
    // A place other than the selection's start, so that a play line moved by the deletion would be
    // noticed.
    page->moveTo(500);
    // Clicked and not waited for, as the render must still be running for what follows.
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Delete"), QAccessible::Button));
    ASSERT_TRUE(page->isBusy());
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Deleting…")));
    // Elsewhere in the app a file is probed and a voice note encoded at the same moment.
    const QString other = setup.dir.filePath(QStringLiteral("other.m4a"));
    // Both are started while the render runs and awaited only after the cancel, so a cancel that
    // stopped more than its own run would make them fail.
    auto probing = FFmpegRunner::instance().probe(setup.tone);
    auto encoding = FFmpegRunner::instance().run({QStringLiteral("-y"), QStringLiteral("-i"), setup.tone,
                                                  QStringLiteral("-c:a"), QStringLiteral("aac"), other});
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Cancel"), QAccessible::Button));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Cancelling…")));
    ASSERT_TRUE(setup.settle([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText(), QStringLiteral("Cancelled. Nothing was changed."));
    EXPECT_EQ(page->history().size(), 1);
    EXPECT_EQ(page->length(), 10000);
    EXPECT_EQ(page->selection(), (MsRange{1000, 3000}));
    EXPECT_EQ(page->playLine(), 500);
    EXPECT_TRUE(waitForTask(std::move(encoding)).succeeded());
    EXPECT_EQ(waitForTask(std::move(probing)).streams.size(), 1u);
    EXPECT_NEAR(probedMs(other), 10000, 100);
}

TEST(AudioEditPage, ACancelledStepLeavesNoFileInTheWorkFolder) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    // A clip that never ends: ffmpeg has begun the step's file by the time Cancel stops it.
    const QString endless = setup.dir.filePath(QStringLiteral("endless.wav"));
    const EndlessSound clip(endless, setup.tone);
    ASSERT_TRUE(clip.fed());
    // Put straight into the history, so the next Paste renders from it.
    page->work().setClip(endless);
    const QDir work(page->workFolder());
    const QStringList before = work.entryList(QDir::Files);

    ASSERT_TRUE(setup.probe.click(QStringLiteral("Paste"), QAccessible::Button));
    // Cancelling before the file exists would prove nothing, so the test waits until a new one
    // shows up in the folder.
    ASSERT_TRUE(setup.settle([&] { return work.entryList(QDir::Files).size() > before.size(); }));
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Cancel"), QAccessible::Button));
    ASSERT_TRUE(setup.settle([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText(), QStringLiteral("Cancelled. Nothing was changed."));
    EXPECT_EQ(page->history().size(), 1);
    EXPECT_EQ(work.entryList(QDir::Files), before);
}

TEST(AudioEditPage, LeavingWithNothingToResumeLeavesNoWorkFolder) {
    EditorSetup setup;
    setup.open();
    const QString work = setup.page()->workFolder();
    ASSERT_TRUE(QFileInfo(work).isDir());
    setup.leave();
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(waitForTask(MediaDrafts::instance().load(QStringLiteral("audio_edit"), setup.tone)), std::nullopt);
}

TEST(AudioEditPage, StartUpRemovesTheWorkFoldersNoDraftUses) {
    EditorSetup setup;
    setup.open();
    setup.page()->setSelection(MsRange{1000, 3000});
    setup.press(QStringLiteral("Copy"));  // a clip: something to resume
    ASSERT_TRUE(setup.page()->clip());
    const QString used = setup.page()->workFolder();
    setup.leave();
    ASSERT_TRUE(QFileInfo(used).isDir());
    const QDir root(QDir(AppFolders::support()).filePath(QStringLiteral("audio_edit")));
    // A folder name of the same form as the 16 hex digits of a work fingerprint, with no draft
    // that points to it.
    const QString orphan = root.filePath(QStringLiteral("0123456789abcdef"));
    ASSERT_TRUE(QDir().mkpath(orphan));
    QFile copy(QDir(orphan).filePath(QStringLiteral("step-1-0.wav")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QByteArray(1000, '\0'));
    copy.close();

    waitForTask(removeUnusedAudioEditWork());
    EXPECT_FALSE(QFileInfo::exists(orphan));
    // This folder has a draft, so it must survive the same sweep.
    EXPECT_TRUE(QFileInfo(used).isDir());
}

TEST(AudioEditPage, AStepWithoutRoomForItIsRefusedAndChangesNothing) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    const qint64 copy = QFileInfo(page->currentWav()).size();
    // One byte short of what a step asks for here, which is twice the size of the current sound.
    AudioEditPage::freeBytes = [copy](const QString&) { return 2 * copy - 1; };
    page->setSelection(MsRange{1000, 3000});
    // Copy also writes a file, so it is refused in the same way as a deletion.
    for (const QString& action : {QStringLiteral("Delete"), QStringLiteral("Copy")}) {
        setup.press(action);
        EXPECT_EQ(page->errorText(), QStringLiteral("There is not enough free space on this computer for this edit."))
            << action.toStdString();
        EXPECT_TRUE(setup.probe.shows(QStringLiteral("There is not enough free space on this computer for this edit.")));
        EXPECT_EQ(page->history().size(), 1);
        EXPECT_EQ(page->length(), 10000);
        EXPECT_EQ(page->clip(), std::nullopt);
        // Only the starting copy is there: a refused step leaves no file.
        EXPECT_EQ(QDir(page->workFolder()).entryList(QDir::Files).size(), 1);
    }
    AudioEditPage::freeBytes = [copy](const QString&) { return 2 * copy; };
    setup.press(QStringLiteral("Delete"));
    // The hook is static and would otherwise stay set for the tests after this one.
    AudioEditPage::freeBytes = {};
    EXPECT_EQ(page->errorText(), std::nullopt);
    EXPECT_EQ(page->length(), 8000);
}

TEST(AudioEditPage, AFileFFmpegCannotReadSaysSo) {
    EditorSetup setup;
    const QString broken = setup.dir.filePath(QStringLiteral("broken.m4a"));
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    file.write("not a sound at all");
    file.close();
    setup.open({}, broken);
    ASSERT_TRUE(setup.page()->errorText());
    EXPECT_TRUE(setup.page()->errorText()->startsWith(QStringLiteral("Could not open the sound: ")));
    EXPECT_FALSE(setup.page()->isReady());
}

TEST(AudioEditPage, ZoomAndTheWaveformsGestures) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    setup.press(QStringLiteral("Zoom in"));
    EXPECT_EQ(page->view(), (MsRange{2500, 7500}));
    SoundWaveform* wave = page->waveform();
    const double w = wave->width();
    // The wheel keeps the time under the pointer in place.
    const qint64 under = wave->msAt(w / 4);
    // A negative step zooms in, here to four fifths: 5000 ms become 4000. The time a quarter along
    // is 3750 before and after, so the view now starts near 2750.
    wave->wheel(w / 4, -1);
    EXPECT_NEAR(double(wave->msAt(w / 4)), double(under), 2);
    EXPECT_EQ(page->view().length(), 4000);
    // A drag selects and puts the play line at the selection's start; one near an edge moves it.
    setup.press(QStringLiteral("Zoom out"));
    // 8000 ms doubled would pass the sound's 10000, so this step lands on the whole.
    setup.press(QStringLiteral("Zoom out"));
    ASSERT_EQ(page->view(), (MsRange{0, 10000}));
    // With the whole sound in view, 0.1 of the width is 1000 ms and 0.3 is 3000.
    wave->dragStart(w * 0.1);
    wave->dragUpdate(w * 0.3);
    wave->dragEnd();
    EXPECT_EQ(page->selection(), (MsRange{1000, 3000}));
    EXPECT_EQ(page->playLine(), 1000);
    // Ten pixels from the start edge is near enough to grab it, so the end at 3000 stays as the
    // anchor while the start goes to 2000.
    wave->dragStart(w * 0.1 + 10);
    wave->dragUpdate(w * 0.2);
    wave->dragEnd();
    EXPECT_EQ(page->selection(), (MsRange{2000, 3000}));
    EXPECT_EQ(page->playLine(), 2000);
    // Less than 20 ms is no selection; a click clears it and seeks.
    wave->dragStart(w * 0.5);
    // Half a pixel is under 20 ms once the waveform is wider than 250 pixels, as 10000 / 250 × 0.5
    // is 20.
    wave->dragUpdate(w * 0.5 + 0.5);
    wave->dragEnd();
    EXPECT_EQ(page->selection(), std::nullopt);
    wave->tap(w * 0.75);
    EXPECT_EQ(page->playLine(), 7500);
    // The overview moves the view, keeping its length.
    setup.press(QStringLiteral("Zoom in"));
    page->overview()->moveTo(page->overview()->width() * 0.9);
    // Centred on 9000 a view of 5000 would run to 11500, so it slides back to end at 10000.
    EXPECT_EQ(page->view(), (MsRange{5000, 10000}));
}

TEST(AudioEditPage, ATouchPinchZoomsAboutTheFingersMiddleAndOneFingerSelects) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    SoundWaveform* wave = page->waveform();
    QPointingDevice* screen = QTest::createTouchDevice();
    const double w = wave->width();
    const int y = wave->height() / 2;
    // The fingers start 0.2 of the width apart and end 0.4 apart, with their middle fixed at 0.4.
    const QPoint left(int(w * 0.3), y), right(int(w * 0.5), y);
    const qint64 middle = wave->msAt(w * 0.4);
    QTest::touchEvent(wave, screen).press(0, left).press(1, right);
    QTest::touchEvent(wave, screen).move(0, QPoint(int(w * 0.2), y)).move(1, QPoint(int(w * 0.6), y));
    QTest::touchEvent(wave, screen).release(0, QPoint(int(w * 0.2), y)).release(1, QPoint(int(w * 0.6), y));
    // The fingers moved twice as far apart: half as much shows, the time between them in place.
    EXPECT_NEAR(double(page->view().length()), 5000, 60);
    EXPECT_NEAR(double(wave->msAt(w * 0.4)), double(middle), 30);
    // Neither finger may have left a selection from its own press.
    EXPECT_EQ(page->selection(), std::nullopt);

    setup.press(QStringLiteral("Zoom out"));
    ASSERT_EQ(page->view(), (MsRange{0, 10000}));
    QTest::touchEvent(wave, screen).press(0, QPoint(int(w * 0.1), y));
    QTest::touchEvent(wave, screen).move(0, QPoint(int(w * 0.3), y));
    QTest::touchEvent(wave, screen).release(0, QPoint(int(w * 0.3), y));
    ASSERT_TRUE(page->selection());
    EXPECT_NEAR(double(page->selection()->start), 1000, 30);
    EXPECT_NEAR(double(page->selection()->end), 3000, 30);
    // A drag with one finger must neither pan nor zoom.
    EXPECT_EQ(page->view(), (MsRange{0, 10000}));
}
