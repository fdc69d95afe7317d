// "Next" in the studio on a real draft: the refusals, the making dialog with Stop and its
// failures, the ready sheet and its ways on, and the posted stamp, with fake posting hooks.
#include "create/src/create_frames.h"
#include "create/src/create_render.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_publish.h"
#include "create/src/ui/create_studio_page.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "toolkit/src/route.h"
#include "toolkit/src/ui/linear_progress.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QElapsedTimer>
#include <QPromise>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Runs the real publishing code on a real draft with only the posting hooks faked. A test fills
// project, then calls open, next and press in that order, and reads the outcome from the banner,
// the page's project and the stored draft.
struct StudioNext : StudioSheet {
    StudioNext() {
        CreateHooks::hooks.publish = publishCreateStudio;
        CreateHooks::hooks.posting = &ways;
        // The picker answers at once with the feed alone, and picks shows whether a test got as
        // far as choosing an audience.
        ways.whenPicking = [this](QWidget*, QString, bool) -> QCoro::Task<std::optional<CreateAudience>> {
            ++picks;
            co_return CreateAudience{.feed = true};
        };
        ways.whenPosting = [this](QStringList files, QString, QString title, std::shared_ptr<const void>) -> QCoro::Task<> {
            // Noted before the failure is thrown, so a failed attempt counts in posted too.
            posted << QStringLiteral("%1 file(s), %2").arg(files.size()).arg(title);
            if (feedFails) throw std::runtime_error("the feed is down");
            co_return;
        };
        forgetSaid();
    }

    // Saves the project before the page is made, so its clips and title must be set before this
    // call. The saved draft is also what storedPublished reads back.
    CreateStudioPage* open() {
        waitForTask(drafts->save(project));
        const QString folder = waitForTask(drafts->folderOf(project.id));
        nav->push(PageRoute::of([this, folder] { return page = new CreateStudioPage(project, folder, std::nullopt, *drafts); }));
        settleEvents();
        return page;
    }
    void next() {
        // A failed ASSERT in a helper leaves only the helper, so the test itself goes on to its
        // next check.
        ASSERT_TRUE(probe.click(QStringLiteral("Next")));
        settleEvents();
    }
    // Makings paint and write on workers: the loop runs until their answers are in.
    template <typename Done>
    bool until(Done done) {
        // Measures real time with a limit of 20 seconds. The condition is asked once more after
        // settling, so true means that it still holds then.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        settleEvents();
        return done();
    }
    // Null when no such sheet is on screen, which the tests use as their check for absence.
    CreateReadySheet* ready() { return shown<CreateReadySheet>().value(0); }
    CreateMakingContent* making() { return shown<CreateMakingContent>().value(0); }
    // Gives an empty list when the ready sheet is not shown.
    QStringList readyTexts() {
        QStringList texts;
        if (CreateReadySheet* sheet = ready())
            for (QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
        return texts;
    }
    // Clicks the first visible button whose text matches exactly, and gives false if there is
    // none. It returns right after the click, because the click may destroy buttons that the list
    // still points to.
    bool press(const QString& label) {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == label) {
                QTest::mouseClick(button, Qt::LeftButton);
                settleEvents();
                return true;
            }
        return false;
    }
    // Reads the stored draft and not the open page. The draft must have been saved by open, since
    // the result of reread is dereferenced unchecked.
    std::optional<QDateTime> storedPublished() { return reread()->published; }
    // Adds to the clips already there, with ids t0, t1 and so on.
    void textScreens(int count, const QString& words = QStringLiteral("Hi")) {
        for (int i = 0; i < count; ++i)
            project.clips.push_back(CreateClip{.id = QStringLiteral("t%1").arg(i), .kind = ClipKind::text, .text = words});
    }

    ScopedRestore<CreateHooks::Hooks> hooks{CreateHooks::hooks};
    FakePostingWays ways;
    CreateStudioPage* page = nullptr;
    int picks = 0;
    QStringList posted;
    bool feedFails = false;
};

}  // namespace

// A refusal happens before any making: one banner, no dialog and no ready sheet. Text of only
// spaces and a line break counts as having no words.
TEST_F(StudioNext, EmptyPostsAndWordlessTextScreensAreRefused) {
    struct Case {
        const char* name;
        std::vector<CreateClip> clips;
        QString banner;
    };
    const std::vector<Case> cases{
        {"nothing at all", {}, QStringLiteral("Add a clip, or some words, first.")},
        {"a blank text screen", {CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .text = QStringLiteral("  \n")}},
         QStringLiteral("A text screen has no words yet.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.clips = c.clips;
        open();
        next();
        EXPECT_EQ(said(), c.banner);
        EXPECT_FALSE(making());
        EXPECT_FALSE(ready());
        // Clears the pages away so that the next case opens its own studio.
        closePages();
    }
}

// Without clips there is nothing to make, so the ready sheet comes straight after Next, and the
// post goes out with 0 files and its title trimmed to "Hello".
TEST_F(StudioNext, AWordsOnlyPostSkipsMakingAndIsStampedWhenPosted) {
    project.title = QStringLiteral(" Hello ");
    open();
    next();
    EXPECT_FALSE(making());
    ASSERT_TRUE(ready());
    EXPECT_EQ(readyTexts(), (QStringList{QStringLiteral("Words only"), QStringLiteral("Your title, words and links.")}));
    ASSERT_TRUE(press(QStringLiteral("Send to…")));
    EXPECT_EQ(posted, QStringList{QStringLiteral("0 file(s), Hello")});
    EXPECT_EQ(said(), QStringLiteral("Posted to your Feed."));
    // The stamp has to be both on the page's project and in the stored draft.
    EXPECT_TRUE(page->project().published);
    EXPECT_TRUE(storedPublished());
}

TEST_F(StudioNext, TheReadySheetShowsWhatWasMadeAndAFailedPostLeavesNoStamp) {
    // One photo and one video make "2 items". The tiles are numbered across both kinds, so the
    // video is "Video 2" and not "Video 1".
    project.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")},
                     CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("clip.mp4"),
                                .sourceLength = 2, .trimEnd = 2}};
    // The picker still answers and the feed hook is still called once; only then does the posting
    // fail, and neither the page nor the store may be stamped.
    feedFails = true;
    open();
    next();
    ASSERT_TRUE(until([&] { return ready() != nullptr; }));
    EXPECT_FALSE(making());
    EXPECT_EQ(readyTexts(), (QStringList{QStringLiteral("Ready"), QStringLiteral("2 items. Tap one to look."),
                                         QStringLiteral("Not in it here: video cuts, sound and words. Make it on your phone for those.")}));
    EXPECT_TRUE(probe.widget(QStringLiteral("Picture 1")));
    EXPECT_TRUE(probe.widget(QStringLiteral("Video 2")));
    ASSERT_TRUE(press(QStringLiteral("Send to…")));
    EXPECT_EQ(posted.size(), 1);
    // Only the start is compared, which leaves the rest of the message free to change.
    EXPECT_TRUE(said().startsWith(QStringLiteral("Not posted: ")));
    EXPECT_FALSE(page->project().published);
    EXPECT_FALSE(storedPublished());
}

// The ready sheet's made files show through the start-up's thumbnail, inside tiles that keep
// their names and taps.
TEST_F(StudioNext, TheReadySheetShowsTheMadeFilesThroughTheThumbnail) {
    QStringList made;
    // Notes each file it is asked to show and returns a plain label, which can then be looked for
    // inside the tile.
    CreateHooks::hooks.thumbnail = [&](const QString& path, bool isVideo, int size, QWidget* parent) -> QWidget* {
        made << QFileInfo(path).fileName() + (isVideo ? QStringLiteral(" video") : QString());
        auto* thumb = new QLabel(parent);
        thumb->resize(size, size);
        return thumb;
    };
    project.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")},
                     CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("clip.mp4"),
                                .sourceLength = 2, .trimEnd = 2}};
    open();
    made.clear();  // the strip's tiles
    next();
    ASSERT_TRUE(until([&] { return ready() != nullptr; }));
    // The photo is shown as a newly made png, while the video appears under its own file name.
    EXPECT_EQ(made, QStringList({"made_1.png", "clip.mp4 video"}));
    QWidget* picture = probe.widget(QStringLiteral("Picture 1"));
    ASSERT_TRUE(picture);
    // Finding the label below "Picture 1" shows that the thumbnail sits inside the named tile and
    // does not replace it.
    EXPECT_TRUE(picture->findChild<QLabel*>());
    EXPECT_TRUE(probe.widget(QStringLiteral("Video 2")));
}

// Both rounds use the same open page, so the second also shows that Next works again after the
// sheet was left once.
TEST_F(StudioNext, KeepEditingOrDismissingTheReadySheetGoesBack) {
    textScreens(1);
    open();
    for (const bool dismiss : {false, true}) {
        SCOPED_TRACE(dismiss ? "dismissed" : "keep editing");
        next();
        ASSERT_TRUE(until([&] { return ready() != nullptr; }));
        if (dismiss) nav->pop();
        else ASSERT_TRUE(press(QStringLiteral("Keep editing")));
        settleEvents();
        EXPECT_FALSE(ready());
        // Going back must not have opened the audience picker.
        EXPECT_EQ(picks, 0);
        EXPECT_EQ(nav->current()->widget(), page);
    }
}

// The picture read is held open by a promise, so the making stays at its first item for as long as
// the test needs.
TEST_F(StudioNext, StopDuringAHeldMakingEndsQuietly) {
    project.clips = {CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg")}};
    textScreens(1);
    // Shared between the reader and the test, because the test answers the read long after the
    // reader has returned its future.
    auto held = std::make_shared<QPromise<CreatePictureRead>>();
    CreateFrames frames([held](const QString&) {
        held->start();
        return held->future();
    });
    open()->useFrames(frames);
    next();
    ASSERT_TRUE(making());
    // The total of 2 is the photo plus the text screen, and the photo's read is the one being
    // held.
    EXPECT_EQ(making()->words(), QStringLiteral("Making 1 of 2…"));
    EXPECT_EQ(making()->bar()->value(), 0.0);
    // Neither back nor a tap outside closes it.
    EXPECT_FALSE(nav->maybePop());
    ASSERT_TRUE(modal());
    // Both ways of leaving are tried in turn. modal() is asked for again in between, which relies
    // on the first one leaving the dialog open.
    modal()->dismiss();
    modal()->escape();
    settleEvents();
    ASSERT_TRUE(making());
    ASSERT_TRUE(press(QStringLiteral("Stop")));
    // The read is answered only after Stop was pressed. The answer is an empty picture, yet
    // nothing may be said about it, because the stop decides how the making ends.
    held->addResult(CreatePictureRead{});
    held->finish();
    EXPECT_TRUE(until([&] { return !making(); }));
    EXPECT_FALSE(ready());
    EXPECT_EQ(said(), nothingSaid);
    EXPECT_EQ(nav->current()->widget(), page);
}

// Eleven text screens are more than one post may hold. Unlike an empty post, this is reported as a
// failure to make it, with the reason from CreateRender.
TEST_F(StudioNext, TooManyClipsSaysWhyItCouldNotBeMade) {
    textScreens(11);
    open();
    next();
    EXPECT_TRUE(until([&] { return !making(); }));
    EXPECT_FALSE(ready());
    EXPECT_EQ(said(), QStringLiteral("Could not make it: ") + CreateRender::tooManyClips);
}
