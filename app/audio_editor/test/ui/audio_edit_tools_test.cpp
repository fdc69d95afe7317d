/*
 * Drives the editor page through its on-screen buttons and checks the lengths, play line,
 * selection, clip, history and files that result. The tests build an EditorSetup, open the page
 * and then read its state directly. press() returns once the page is idle, so the checks after it
 * see a finished edit. Tests that act in the middle of an edit, or answer a dialog, click through
 * a probe and settle for themselves. Positions and lengths are in milliseconds.
 */
#include "audio_edit_test_support.h"

#include "media/src/ui/open_file_dialog.h"
#include "toolkit_core/src/hooks.h"

#include <QAbstractSlider>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

using namespace velto;
using namespace velto::testing;

TEST(AudioEditTools, CutThenPastePutsTheClipBack) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    page->setSelection(MsRange{2000, 5000});
    setup.press(QStringLiteral("Cut"));
    ASSERT_TRUE(page->clip());
    // The clip's own file is measured, with 5 ms of slack, while the page's length must be exact:
    // 10000 − 3000 = 7000.
    EXPECT_NEAR(probedMs(*page->clip()), 3000, 5);
    EXPECT_EQ(page->length(), 7000);
    EXPECT_EQ(page->playLine(), 2000);
    EXPECT_EQ(page->selection(), std::nullopt);
    setup.press(QStringLiteral("Paste"));
    EXPECT_EQ(page->length(), 10000);
    // The play line stays at the start of the pasted part, not at its end.
    EXPECT_EQ(page->playLine(), 2000);

    // Paste over a selection replaces it; a second Copy deletes the clip it replaces.
    const QString first = *page->clip();
    page->setSelection(MsRange{0, 1000});
    setup.press(QStringLiteral("Copy"));
    // The path was copied out before this Copy, because clip() names the new file afterwards.
    EXPECT_FALSE(QFileInfo::exists(first));
    page->setSelection(MsRange{5000, 8000});
    setup.press(QStringLiteral("Paste"));
    // 10000 − 3000 selected + 1000 from the clip = 8000.
    EXPECT_EQ(page->length(), 8000);
    EXPECT_EQ(page->playLine(), 5000);
}

TEST(AudioEditTools, ACancelledCopyLeavesNoClipInTheWorkFolder) {
    EditorSetup setup;
    setup.open();
    AudioEditPage* page = setup.page();
    // The sound being edited never ends: ffmpeg has begun the clip by the time Cancel stops it.
    const QString current = page->currentWav();
    // mkfifo fails on a path that exists, so the real file has to go before the pipe can take its
    // name.
    ASSERT_TRUE(QFile::remove(current));
    const EndlessSound endless(current, setup.tone);
    ASSERT_TRUE(endless.fed());
    const QDir work(page->workFolder());
    // Listed once the pipe is in place: one more file then means the clip was begun, and an equal
    // list at the end means it was deleted.
    const QStringList before = work.entryList(QDir::Files);

    // To the end, past what the pipe holds.
    page->setSelection(MsRange{1000, 10000});
    // Clicked through the probe because press() would wait for the copy to finish, and this copy
    // runs until Cancel is clicked.
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Copy"), QAccessible::Button));
    ASSERT_TRUE(setup.settle([&] { return work.entryList(QDir::Files).size() > before.size(); }));
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Cancel"), QAccessible::Button));
    ASSERT_TRUE(setup.settle([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->errorText(), QStringLiteral("Cancelled. Nothing was changed."));
    EXPECT_EQ(page->clip(), std::nullopt);
    EXPECT_EQ(work.entryList(QDir::Files), before);
}

TEST(AudioEditTools, SplitAndSelectionAsNewHandOverFilesOfTheRightLength) {
    EditorSetup setup;
    QStringList kept;
    // The callback only notes the path and leaves the file where it is, so its length can be
    // measured later.
    setup.open([&kept](QString path) -> QCoro::Task<> {
        kept << path;
        co_return;
    });
    AudioEditPage* page = setup.page();
    // A split only 50 ms from the start is expected to hand over no file.
    page->moveTo(50);
    setup.press(QStringLiteral("Split at the play line"));
    EXPECT_TRUE(kept.isEmpty());
    page->setSelection(MsRange{1000, 2500});
    setup.press(QStringLiteral("Selection as a new sound"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_NEAR(probedMs(kept[0]), 1500, 60);
    // The selection is copied out, not cut: the 1500 ms go to the callback and the page keeps its
    // full length.
    EXPECT_EQ(page->length(), 10000);

    page->setSelection(std::nullopt);
    page->moveTo(6000);
    setup.press(QStringLiteral("Split at the play line"));
    ASSERT_EQ(kept.size(), 2);
    // The part after the play line is handed over, 10000 − 6000 = 4000 ms; the page keeps the
    // first 6000 and its play line goes back to 0.
    EXPECT_NEAR(probedMs(kept[1]), 4000, 60);
    EXPECT_EQ(page->length(), 6000);
    EXPECT_EQ(page->playLine(), 0);
}

// Opens a mono tone without a callback, so the two tools that hand over a file are not shown, nor
// is the one that needs two channels.
TEST(AudioEditTools, SplitAndSelectionAsNewNeedTheCallbackAndMonoTwoChannels) {
    EditorSetup setup(2, 1);
    setup.open();
    EXPECT_FALSE(setup.probe.shows(QStringLiteral("Split at the play line")));
    EXPECT_FALSE(setup.probe.shows(QStringLiteral("Selection as a new sound")));
    EXPECT_FALSE(setup.probe.shows(QStringLiteral("Make mono")));
    // Shows that the tools are unfolded, so the buttons above are missing for their own reasons
    // and not because a card is closed.
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Reverse")));
}

TEST(AudioEditTools, EveryEffectRunsThroughFFmpeg) {
    EditorSetup setup(3);
    setup.open();
    AudioEditPage* page = setup.page();
    const QStringList effects{"Fade in", "Fade out", "Normalize", "Even out loudness", "Reduce noise",
                              "Reduce noise (strong)", "Remove rumble", "Remove hiss", "Clearer voice", "Echo",
                              "Room", "Reverse", "Remove pauses"};
    // Set once and checked after each effect: the effects pile up on one another's results, and
    // none may move or clear the selection.
    page->setSelection(MsRange{500, 1500});
    for (const QString& effect : effects) {
        const int before = page->currentIndex();
        setup.press(effect);
        // One press adds exactly one state to the history; a failed effect would leave the index
        // where it was.
        EXPECT_EQ(page->currentIndex(), before + 1) << effect.toStdString();
        EXPECT_EQ(page->errorText(), std::nullopt) << effect.toStdString();
        EXPECT_EQ(page->selection(), (MsRange{500, 1500})) << effect.toStdString();
    }
    EXPECT_EQ(page->channels(), 2);
    setup.press(QStringLiteral("Make mono"));
    EXPECT_EQ(page->channels(), 1);
    EXPECT_FALSE(setup.probe.shows(QStringLiteral("Make mono")));
}

TEST(AudioEditTools, NumberDialogsApplyOnlyAChange) {
    EditorSetup setup(2);
    setup.open();
    AudioEditPage* page = setup.page();
    // Not tied to the navigator, unlike setup.probe; it finds the dialog's slider and buttons.
    ScreenProbe anywhere;
    // Opens the tool, moves its slider by `steps` from the value it opens with, presses `button`
    // and waits until the dialog is gone and the page idle.
    const auto answer = [&](const QString& tool, const QString& slider, int steps, const QString& button) {
        ASSERT_TRUE(setup.probe.click(tool, QAccessible::Button));
        ASSERT_TRUE(setup.settle([&] { return anywhere.find(slider) != nullptr; })) << tool.toStdString();
        auto* bar = qobject_cast<QAbstractSlider*>(anywhere.widget(slider));
        ASSERT_TRUE(bar);
        bar->setValue(bar->value() + steps);
        ASSERT_TRUE(anywhere.click(button, QAccessible::Button));
        ASSERT_TRUE(setup.settle([&] { return !page->isBusy() && anywhere.find(slider) == nullptr; }));
    };
    // Speed from 1.25 down to 1.00 does nothing; 0.95 does.
    answer(QStringLiteral("Speed"), QStringLiteral("Play the whole sound at, the pitch kept"), -5, QStringLiteral("Apply"));
    // Five steps take off 0.25, so a step is 0.05; the sixth gives 0.95 and a real edit.
    EXPECT_EQ(page->currentIndex(), 0);
    answer(QStringLiteral("Speed"), QStringLiteral("Play the whole sound at, the pitch kept"), -6, QStringLiteral("Apply"));
    ASSERT_TRUE(setup.settle([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->currentIndex(), 1);
    // Slower playing makes the sound longer: 2000 ÷ 0.95 is about 2105 ms.
    EXPECT_NEAR(page->length(), 2000 / 0.95, 30);
    // Louder or quieter at 0 dB does nothing; Cancel does nothing.
    answer(QStringLiteral("Louder or quieter"), QStringLiteral("Change the whole sound by"), -6, QStringLiteral("Apply"));
    // The slider stays where it opens, six steps above 0 dB, so it is Cancel alone that keeps the
    // sound unchanged.
    answer(QStringLiteral("Louder or quieter"), QStringLiteral("Change the whole sound by"), 0, QStringLiteral("Cancel"));
    EXPECT_EQ(page->currentIndex(), 1);
    // Put in silence: 1.5 s at the play line becomes the selection.
    page->moveTo(1000);
    answer(QStringLiteral("Put in silence"), QStringLiteral("Seconds of silence at the play line"), 1, QStringLiteral("Apply"));
    ASSERT_TRUE(setup.settle([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->selection(), (MsRange{1000, 2500}));
    EXPECT_EQ(page->playLine(), 1000);
}

TEST(AudioEditTools, AddASoundInsertsTheChosenFile) {
    EditorSetup setup(2);
    const QString other = setup.dir.filePath(QStringLiteral("other.wav"));
    // One channel against the edited tone's two, so the insert has to join unlike sounds.
    ASSERT_TRUE(makeTone(other, 1, 1, 22050));
    // Answers in place of the file dialog, and has to be set before the button is pressed.
    ScopedRestore restore(OpenFileDialog::hooks, [&](OpenFileDialog::Hooks& hooks) {
        hooks.chooser = [other](FileTypeGroup types, QString) -> QCoro::Task<std::optional<QString>> {
            EXPECT_EQ(types.label, QStringLiteral("Sounds"));
            co_return other;
        };
    });
    setup.open();
    AudioEditPage* page = setup.page();
    page->moveTo(1000);
    setup.press(QStringLiteral("Add a sound"));
    // Waits for the new state as well as for an idle page, since a page that has not begun the
    // insert is idle too.
    ASSERT_TRUE(setup.settle([&] { return page->currentIndex() == 1 && !page->isBusy(); }));
    EXPECT_EQ(page->length(), 3000);
    EXPECT_EQ(page->playLine(), 1000);
}

TEST(AudioEditTools, TheHistoryKeepsThirtyStatesAndDeletesWhatItDrops) {
    EditorSetup setup(1);
    setup.open();
    AudioEditPage* page = setup.page();
    const QString first = page->history().first();
    page->setSelection(MsRange{0, 300});
    setup.press(QStringLiteral("Copy"));
    const QString clip = *page->clip();
    QStringList made;
    // With the opening state, 31 edits make 32 states, two more than are kept. The opening state
    // and made[0] drop out, and made[1] becomes the oldest.
    for (int i = 0; i < 31; ++i) {
        setup.press(QStringLiteral("Silence"));
        made << page->currentWav();
    }
    EXPECT_EQ(page->history().size(), 30);
    EXPECT_EQ(page->history().last(), made.last());
    // The opening sound's file outlives its place in the history, and the clip is no state at all,
    // so dropping states must not delete either.
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(clip));
    EXPECT_FALSE(QFileInfo::exists(made[0]));
    EXPECT_TRUE(QFileInfo::exists(made[1]));
}

TEST(AudioEditTools, ToolsThatNeedASelectionSaySo) {
    EditorSetup setup(1);
    setup.open();
    setup.press(QStringLiteral("Delete"));
    EXPECT_TRUE(ScreenProbe().shows(QStringLiteral("Select part of the sound first: drag across the waveform.")));
    setup.press(QStringLiteral("Paste"));
    EXPECT_TRUE(ScreenProbe().shows(QStringLiteral("Nothing copied yet: Copy or Cut first.")));
    // A refused tool adds no state.
    EXPECT_EQ(setup.page()->currentIndex(), 0);
}
