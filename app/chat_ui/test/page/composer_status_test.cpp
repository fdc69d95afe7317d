// What stands over the composer box: the waiting files with their tiles, the chips for drafts
// and Guarantee read, and the drafts sheet that puts a saved draft back in the box.
#include "chat_page_fixture.h"

#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/chat_composer_status.h"
#include "chat_ui/src/page/composer/chat_drafts_sheet.h"
#include "chat_ui/src/page/composer/pending_attachments_tray.h"
#include "tests/support/least_time.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <algorithm>
#include <limits>

namespace velto::testing {
namespace {

// The look follows from the extension in the file's name, whatever its case, and for videos also
// from whether a poster came with it. None of these files has bytes, so the choice can't depend on
// decoding.
TEST(PendingAttachmentTile, ShowsEachKindOfFileByItsName) {
    struct Case {
        const char* name;
        bool poster;
        PendingAttachmentTile::Look look;
    };
    // The same video name comes twice because the poster alone decides between the two video
    // looks. README has no extension and falls to the plain file look, as does an extension that
    // is neither picture nor video.
    const std::vector<Case> cases{{"clip.MOV", true, PendingAttachmentTile::Look::videoPoster},
                                  {"clip.MOV", false, PendingAttachmentTile::Look::videoIcon},
                                  {"photo.JPG", false, PendingAttachmentTile::Look::picture},
                                  {"README", false, PendingAttachmentTile::Look::file},
                                  {"notes.pdf", false, PendingAttachmentTile::Look::file}};
    for (const Case& tileCase : cases) {
        PendingAttachment file;
        file.name = tileCase.name;
        if (tileCase.poster) file.poster = QByteArray("poster");
        PendingAttachmentTile tile(file, [] {});
        EXPECT_EQ(tile.look(), tileCase.look) << tileCase.name;
    }
    EXPECT_EQ(pendingExtension("README"), "");
    // Only what follows the last dot counts, in lower case: "a.b.MKV" gives "mkv", not "b.mkv".
    EXPECT_EQ(pendingExtension("a.b.MKV"), "mkv");
}

// The least time of a few runs of `paint`, in microseconds.
template <typename Paint>
double leastMicros(Paint paint) {
    // One paint is too short to time well, so each timed run holds 50 of them.
    constexpr int frames = 50;
    // The time of a whole run is brought from nanoseconds to microseconds and then to one paint:
    // 500000 ns is 500 µs, or 10 µs a paint. The least of five runs is taken because other work on
    // the machine can only add time.
    return leastNanos(5, [&] {
        for (int frame = 0; frame < frames; ++frame) paint();
    }) / 1e3 / frames;
}

// A waiting photo's tile is painted on every frame of the composer, while lines arrive and the
// member types: a frame draws the picture as it is kept at the tile's size, no dearer than drawing
// a tile-sized picture, and never scales the decoded one again.
TEST(PendingAttachmentTile, APhotosTileFrameCostsNoMoreThanDrawingATileSizedPicture) {
    // Six million pixels, with colours that change from one to the next, make scaling this picture
    // far dearer than drawing one of tile size. A frame that scaled it again would stand out in
    // the timing.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    PendingAttachment file;
    file.name = QStringLiteral("photo.jpg");
    file.bytes = bytes;
    PendingAttachmentTile tile(file, [] {});
    // The picture isn't there as soon as the tile is made. Its size stays empty until then, and
    // timing earlier would measure a tile with no picture to draw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tile.pictureSize().isEmpty(); }, 10000));

    // The tile alone, without its remove button.
    QImage frame(tile.size(), QImage::Format_ARGB32_Premultiplied);
    // Empty render flags leave out DrawChildren, which is part of the default, and that keeps
    // child widgets out of the measured time.
    const double tileMicros = leastMicros([&] { tile.render(&frame, QPoint(), QRegion(), QWidget::RenderFlags()); });
    // Scaled once, outside the timed part, so the yardstick pays for drawing only. Expanding keeps
    // the proportions and fills the whole tile, with one side possibly reaching past it.
    const QImage cover = photo.scaled(tile.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const double plainMicros = leastMicros([&] {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(frame.rect()), 12, 12);
        painter.setClipPath(clip);
        painter.fillRect(frame.rect(), Qt::gray);
        // Centres the cover over the frame. Where the cover is larger the offset is negative: one
        // 40 pixels wider starts at -20, and the clip cuts both edges evenly.
        painter.drawImage(QPointF((frame.width() - cover.width()) / 2.0, (frame.height() - cover.height()) / 2.0), cover);
    });
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    // Timed in optimised builds only: in the others the tile's own share is many times slower.
    EXPECT_LT(tileMicros, plainMicros) << tileMicros << " µs against " << plainMicros << " µs";
#endif
}

TEST_F(ChatPageTest, WaitingPicturesDecodeOnceAtTileSizeAndTheirTilesOutliveOtherChanges) {
    ChatPageView* page = openPage(friendPage(42));
    ChatComposerState& composer = *page->state().composer;
    ChatComposerStatus* status = page->findChild<ChatComposerStatus*>();
    ASSERT_TRUE(status);
    const auto photo = [](const QString& name) {
        QImage image(3000, 2000, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        PendingAttachment file;
        file.name = name;
        file.bytes = bytes;
        return file;
    };
    composer.attach({photo("one.png")});
    ScreenProbe probe(root.get());
    // The tray, its tile and the tile's picture may each come later than the attaching. The
    // conditions are tested in that order, so front() is never called on an empty row.
    ASSERT_TRUE(probe.waitFor([&] {
        return status->pendingTray() && !status->pendingTray()->tiles().empty() &&
               !status->pendingTray()->tiles().front()->pictureSize().isEmpty();
    }));
    PendingAttachmentTile* first = status->pendingTray()->tiles().front();
    // The 3:2 shape is kept: at 200 wide the height is 200 × 2000 / 3000 = 133.3, so 133.
    EXPECT_EQ(first->pictureSize(), QSize(200, 133));

    // Other changes of the composer and of the chats leave the tiles as they are.
    composer.setSecure(true);
    chat->conversationWith(43);
    settle();
    ASSERT_TRUE(status->pendingTray());
    // Compares the pointers, not the looks: it has to be the very same tile, not an equal one made
    // in its place.
    EXPECT_EQ(status->pendingTray()->tiles().front(), first);

    // A second file makes the row again; the first picture is not decoded anew.
    composer.attach({photo("two.png")});
    // Events are handled once here, with no wait for a picture as above. The first file's picture
    // has to be at hand when the row is made again.
    QCoreApplication::processEvents();
    ASSERT_TRUE(status->pendingTray());
    const std::vector<PendingAttachmentTile*> tiles = status->pendingTray()->tiles();
    ASSERT_EQ(tiles.size(), 2u);
    // Finds a tile by its accessible name, which is the file's name, so the check doesn't depend
    // on the order of the row.
    const auto named = [&](const QString& name) {
        return *std::find_if(tiles.begin(), tiles.end(), [&](PendingAttachmentTile* tile) { return tile->accessibleName() == name; });
    };
    EXPECT_EQ(named("one.png")->pictureSize(), QSize(200, 133));
}

TEST_F(ChatPageTest, WaitingFilesShowAsTilesThatCanBeRemovedOnce) {
    ChatPageView* page = openPage(friendPage(42));
    ChatComposerState& composer = *page->state().composer;
    ScreenProbe probe(root.get());
    EXPECT_FALSE(probe.shows("Remove big.mov")) << "nothing waits: the row takes no room";
    // A list rather than a single flag, so that a second call of onSent would show as a second
    // entry.
    std::vector<bool> heard;
    PendingAttachment video;
    video.name = "big.mov";
    video.poster = QByteArray("poster");
    video.length = std::chrono::seconds(75);
    video.onSent = [&](bool sent) { heard.push_back(sent); };
    composer.attach({video});
    settle();
    ASSERT_TRUE(probe.shows("Remove big.mov"));
    // No words were typed in this test, so a waiting file alone is enough for Send to show.
    EXPECT_TRUE(probe.shows("Send"));
    probe.click("Remove big.mov");
    settle();
    EXPECT_TRUE(composer.pending().empty());
    // The list holds exactly one false: removing the file reports it as not sent, and does so
    // once.
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(probe.shows("Remove big.mov"));
}

TEST_F(ChatPageTest, TheGuaranteeReadChipShowsOnlyWhereItCountsAndTurnsItOff) {
    ChatPageView* page = openPage(friendPage(42));
    page->state().composer->setSecure(true);
    settle();
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.shows("Turn Guarantee read off"));
    probe.click("Turn Guarantee read off");
    settle();
    EXPECT_FALSE(page->state().composer->secure());
    EXPECT_TRUE(probe.shows("Guarantee read off."));

    VeltoChatPage here;
    here.here = true;
    ChatPageView* herePage = openPage(here);
    // The flag is on here just as it was in the friend's chat, so the missing chip comes from the
    // kind of page and not from the state.
    herePage->state().composer->setSecure(true);
    settle();
    EXPECT_FALSE(ScreenProbe(root.get()).shows("Turn Guarantee read off")) << "kept on this device: nobody to read it";
}

class DraftsSheetTest : public ChatPageTest {
protected:
    // The key "u42" belongs to the chat that friendPage(42) opens. A draft saved under another key
    // wouldn't count in that page's chip or sheet.
    ChatDraft savedDraft(const QString& text, bool secure) { return drafts.saveAside("u42", text, secure); }
    // Its own coroutine, so the answer's place lives in its frame rather than in a lambda gone once started.
    static QCoro::Task<> openedInto(QCoro::Task<bool> opening, bool& opened) { opened = co_await std::move(opening); }
};

TEST_F(DraftsSheetTest, TheChipCountsSavedDraftsAndGoesWithTheLast) {
    ChatPageView* page = openPage(friendPage(42));
    ScreenProbe probe(root.get());
    EXPECT_FALSE(probe.shows("1 draft saved"));
    const ChatDraft first = savedDraft("one", false);
    savedDraft("two", false);
    settle();
    EXPECT_TRUE(probe.shows("2 drafts saved"));
    drafts.remove(first.id);
    settle();
    EXPECT_TRUE(probe.shows("1 draft saved"));
    // One draft is left at this point, so the first entry is "two".
    drafts.remove(drafts.saved("u42")[0].id);
    settle();
    EXPECT_FALSE(probe.shows("1 draft saved"));
    EXPECT_FALSE(page->composerArea()->findChild<ChatComposerStatus*>()->isVisible()) << "nothing left to show";
}

TEST_F(DraftsSheetTest, OpeningADraftOverTheSameOrBlankWordsAsksNothing) {
    ChatPageView* page = openPage(friendPage(42));
    ChatPageState& state = page->state();
    // Neither text would be a loss if replaced: one equals the draft, the other is only spaces.
    // Opening may therefore go ahead without a question.
    for (const QString& typed : {QString("same words"), QString("    ")}) {
        const ChatDraft draft = savedDraft("same words", true);
        state.composerText->setText(typed);
        bool opened = false;
        // The task writes its answer into a local of this round, so it has to finish within the
        // settling below, before that local goes out of scope.
        startTask("open", openedInto(openChatDraft(page, page->handle(), state.composer, draft), opened));
        settle();
        EXPECT_TRUE(opened);
        EXPECT_EQ(state.composerText->text(), "same words");
        EXPECT_TRUE(state.composer->secure()) << "the draft's Guarantee read comes with it";
        // Opening moves the draft rather than copying it: once its words are in the box it is no
        // longer among the saved ones.
        EXPECT_TRUE(drafts.saved("u42").isEmpty());
        // Turned off again so that the second round starts without it. Otherwise the check above
        // would pass there even if the draft brought nothing along.
        state.composer->setSecure(false);
    }
}

TEST_F(DraftsSheetTest, SavingTheBoxFirstKeepsItAsADraftAndClosesTheSheet) {
    ChatPageView* page = openPage(friendPage(42));
    ChatPageState& state = page->state();
    savedDraft("the old plan", false);
    state.composerText->setText("what I was writing");
    state.composer->setSecure(true);
    // The sheet runs as a task of its own, so the test can go on and click through it while it is
    // open.
    startTask("sheet", showChatDrafts(page, page->handle(), state.composer));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("1 draft"); }));
    // The box holds other words than the draft, so this click leads to a question first. The
    // answer given below saves the box and then opens the chosen draft.
    probe.click("the old plan");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("The box has words in it"); }));
    probe.click("Save it first");
    settle();
    EXPECT_EQ(state.composerText->text(), "the old plan");
    // The box had Guarantee read on, but the opened draft was saved without it, and the draft's
    // setting takes over. The box's own setting goes into the new draft, as checked below.
    EXPECT_FALSE(state.composer->secure());
    const QList<ChatDraft> saved = drafts.saved("u42");
    // Still one draft: the box's words were added and the opened draft was taken out, 1 + 1 - 1.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].text, "what I was writing");
    EXPECT_TRUE(saved[0].secure);
    EXPECT_FALSE(probe.shows("Delete this draft")) << "the sheet closed";
}

TEST_F(DraftsSheetTest, CancelKeepsEverythingAndDeletingAsksFirst) {
    ChatPageView* page = openPage(friendPage(42));
    ChatPageState& state = page->state();
    savedDraft("keep me", false);
    state.composerText->setText("typing");
    startTask("sheet", showChatDrafts(page, page->handle(), state.composer));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("keep me"); }));
    probe.click("keep me");
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("The box has words in it"); }));
    probe.click("Cancel");
    settle();
    // Cancel ends only the question. The box and the draft stay as they were, and the sheet stays
    // open, which the next click needs.
    EXPECT_EQ(state.composerText->text(), "typing");
    EXPECT_EQ(drafts.saved("u42").size(), 1);

    probe.click("Delete this draft");
    // The question ends in a question mark and the row's button doesn't, so this wait can't be met
    // by the button that was just clicked.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Delete this draft?"); }));
    probe.click("Delete");
    settle();
    EXPECT_TRUE(drafts.saved("u42").isEmpty());
    // Deleting the last draft leaves the sheet open, with this line in place of the rows.
    EXPECT_TRUE(probe.shows("No drafts saved in this chat."));
}

TEST_F(DraftsSheetTest, ADraftSavedMeanwhileLeavesTheOtherRowsAndTheFocus) {
    ChatPageView* page = openPage(friendPage(42));
    savedDraft("keep me", false);
    savedDraft("and me", false);
    startTask("sheet", showChatDrafts(page, page->handle(), page->state().composer));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("2 drafts"); }));
    // Turns null if the row's widget is deleted, which tells a row that was kept from a new one
    // with the same words.
    QPointer<QWidget> kept = probe.widget("keep me");
    ASSERT_TRUE(kept);
    kept->setFocus();
    // Makes sure the row really had the focus beforehand, since the last check would otherwise
    // prove nothing.
    ASSERT_TRUE(kept->hasFocus());

    // Saved straight to the store while the sheet is open, so the sheet has to notice the change
    // by itself.
    savedDraft("a third", false);
    settle();
    EXPECT_TRUE(probe.shows("3 drafts"));
    EXPECT_TRUE(probe.shows("a third"));
    ASSERT_TRUE(kept) << "the row was made anew";
    EXPECT_TRUE(kept->hasFocus());
}

}  // namespace
}  // namespace velto::testing
