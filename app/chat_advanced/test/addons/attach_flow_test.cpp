// The attach flow against the test service: the size rule with and without a friend, the
// caption and photo dialogs, pending attachments on a page, uploads at once under the banner,
// a failing upload, and several files going as one album.
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/ui/attach_screens.h"
#include "chat_advanced/src/addons/uploads.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "media/src/ui/open_file_dialog.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QImage>

namespace velto::testing {
namespace {

// A store that is not an array reads as an empty one, so tests can take its size while they wait
// for the first post.
Json postedMessages(TestService& service) {
    Json all = service.store("messages");
    return all.is_array() ? all : Json::array();
}

// The name a file's post carries in its sealed description.
QString fileNameOf(const Json& message) {
    const QString body = json::text(message, "body");
    // The literal is split because a hex escape takes in every hex digit that follows, and the B
    // would otherwise become part of the character.
    const QString media = QStringLiteral("\x01" "BWMEDIA1 ");
    if (!body.startsWith(media)) return QString();
    // The description is the JSON after the marker. A body without the marker gives an empty name,
    // so it cannot match an expected file.
    return json::text(Json::parse(body.mid(media.size()).toStdString()), "name");
}

// Adds to the chat page fixture a handle that works without a page, files made on demand in the
// test's folder, and a record of what the member is told.
class AttachFlowTest : public ChatPageTest {
protected:
    // Gives the uploads their window before a test reaches for Uploads::instance(), which is not
    // told of one.
    AttachFlowTest() { Uploads::of(root.get()); }

    // A handle with no composer, as features outside a page make, whose words are kept.
    ChatHandle outside(const QString& key) {
        ChatHandle handle = ChatHandle::outsideChat(key, root.get());
        // Set so that the flow uses the fixture's chat, the one that talks to the test service.
        handle.chat = chat.get();
        handle.say = [this](const QString& text) { said << text; };
        return handle;
    }

    QString picture(const QString& name) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = folder.filePath(name);
        // The format follows the ending of the name, so "one.png" and "two.jpg" become real files
        // of two kinds.
        image.save(path);
        return path;
    }

    // A file of that length that takes no room on disk until written.
    QString sparse(const QString& name, qint64 size) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }

    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(20)) {
        return ScreenProbe(root.get()).waitFor(condition, within);
    }

    // Presses the button of whatever dialog is up.
    bool press(const QString& label) {
        ScreenProbe probe(root.get());
        // Waits first because a dialog comes up some steps after its task was started; false means
        // that the button never came or could not be clicked.
        return probe.waitFor([&] { return probe.find(label, QAccessible::Button) != nullptr; }) &&
               probe.click(label, QAccessible::Button);
    }

    QStringList said;
    ScopedRestore<ChatAttachments::Hooks> attachments{ChatAttachments::hooks};
    ScopedRestore<OpenFileDialog::Hooks> dialogs{OpenFileDialog::hooks};
};

TEST_F(AttachFlowTest, ATooBigFileIsLeftOutOfAGroupAndAFileAtTheLimitIsUploaded) {
    const ChatHandle group = outside(QStringLiteral("g3"));
    // 62,914,560 is 60 times 1,048,576, which is why the sentence below says 60.0 MB.
    startTask("attach", sendPicked(root.get(), group, {PickedFile::of(sparse("huge.bin", 62'914'560))}));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said, QStringList{"\"huge.bin\" (60.0 MB) is over 50 MB, too big for a chat. In a one-to-one chat it can go directly."});
    // Lets work still under way come to an end, as a post sent late would otherwise go unseen by
    // the next check.
    settle();
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty());

    chat->conversationWith(5);
    const ChatHandle friendChat = outside(QStringLiteral("u5"));
    // Exactly the limit still has to go through; only a larger file is too big.
    startTask("attach", sendPicked(root.get(), friendChat, {PickedFile::of(sparse("exact.bin", chatFileLimit))}));
    ASSERT_TRUE(press("Attach")) << "the caption dialog of one file";
    // The 50 MB are read off the UI loop in real time while the wait moves the clock: a wide
    // window, so a busy machine's slow read is not taken for a send that never came.
    ASSERT_TRUE(waitUntil([&] { return postedMessages(service).size() == 1; }, std::chrono::minutes(10)));
    EXPECT_EQ(fileNameOf(postedMessages(service).at(0)), "exact.bin");
    // The message is stored before the upload leaves the list, so the banner is looked at only
    // after the list is empty.
    ASSERT_TRUE(waitUntil([] { return Uploads::instance().uploads().empty(); }));
    EXPECT_FALSE(Uploads::instance().bannerWidget()) << "the banner goes with the last upload";
}

TEST_F(AttachFlowTest, OneTooBigFileInAFriendChatIsOfferedAsATransferWithItsCaptionAndReply) {
    chat->conversationWith(5);
    ChatHandle handle = outside(QStringLiteral("u5"));
    // The blanks on both sides show that the offer carries the trimmed caption.
    handle.composerText->setText(QStringLiteral("  the whole trip  "));
    // Only the id is filled in, which is enough to recognise the line again in the offer.
    ChatLine answered;
    answered.id = QStringLiteral("line-1");
    handle.replyingTo = [answered] { return std::optional<ChatLine>(answered); };
    bool replyCleared = false;
    handle.clearReply = [&] { replyCleared = true; };
    std::optional<BeamOffer> offered;
    // Takes the place of the real transfer and keeps the offer. Answering true says the transfer
    // started, and that is what lets the flow clear the caption and the reply checked below.
    ChatAttachments::hooks.offerBeam = [&](QWidget*, BeamOffer offer) -> QCoro::Task<bool> {
        offered = offer;
        co_return true;
    };
    // 70,000,000 bytes are about 66.8 MB, over the 50 MB a chat takes.
    const QString path = sparse("trip.mp4", 70'000'000);
    startTask("attach", sendPicked(root.get(), handle, {PickedFile::of(path, QStringLiteral("video/mp4"))}));
    ASSERT_TRUE(waitUntil([&] { return offered.has_value(); }));
    EXPECT_EQ(offered->caption, "the whole trip");
    EXPECT_EQ(offered->chatKey, "u5");
    EXPECT_EQ(offered->name, "trip.mp4");
    EXPECT_EQ(offered->path, path);
    EXPECT_EQ(offered->size, 70'000'000);
    EXPECT_EQ(offered->mime.value_or(""), "video/mp4");
    ASSERT_TRUE(offered->replyTo);
    EXPECT_EQ(offered->replyTo->id, "line-1");
    EXPECT_TRUE(handle.composerText->text().isEmpty()) << "a started transfer takes the caption";
    EXPECT_TRUE(replyCleared);
    EXPECT_TRUE(said.isEmpty());
}

TEST_F(AttachFlowTest, TwoFilesOnAPageWaitInTheComposerWithTheCaption) {
    ChatPageView* view = openPage(friendPage(42));
    ChatHandle handle = view->handle();
    handle.say = [this](const QString& text) { said << text; };
    handle.composerText->setText(QStringLiteral("from the weekend"));
    // Stands in for the system's dialog. It checks that pictures and videos can be chosen
    // together, then answers with two pictures in a fixed order, which the pending list has to
    // keep.
    OpenFileDialog::hooks.severalChooser = [&](FileTypeGroup types, QString) -> QCoro::Task<std::optional<QStringList>> {
        EXPECT_TRUE(types.extensions.contains("jpg") && types.extensions.contains("mp4"));
        co_return QStringList{picture("one.png"), picture("two.jpg")};
    };
    startTask("photos", pickPhotos(view, handle));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Attach 2 files as an album?"); }));
    EXPECT_TRUE(probe.shows("Caption (goes with the first)"));
    ASSERT_TRUE(press("Attach"));
    ASSERT_TRUE(waitUntil([&] { return handle.composer->pending().size() == 2; }));
    EXPECT_EQ(handle.composer->pending()[0].name, "one.png");
    EXPECT_EQ(handle.composer->pending()[1].name, "two.jpg");
    // The caption returns to the composer, as the files are only waiting and go with the next
    // Send.
    EXPECT_EQ(handle.composerText->text(), "from the weekend");
    EXPECT_EQ(said, QStringList{"2 attached. Press Send to send them."});
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty()) << "nothing goes before Send";
}

TEST_F(AttachFlowTest, OnePictureGetsThePhotoDialogAndItsEditGoesAsJpeg) {
    ChatPageView* view = openPage(friendPage(42));
    ChatHandle handle = view->handle();
    handle.say = [this](const QString& text) { said << text; };
    // These bytes are no real picture, so the check on the pending file holds only if the editor's
    // answer is passed on unchanged.
    const QByteArray editedBytes("edited picture");
    int edits = 0;
    VeltoChatHooks::hooks.editPicture = [&](QWidget*, QByteArray) -> QCoro::Task<std::optional<QByteArray>> {
        ++edits;
        co_return editedBytes;
    };
    startTask("attach", sendFiles(view, handle, {PickedFile::of(picture("IMG_1.png"))}));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Attach this photo?"); }));
    ASSERT_TRUE(probe.type("Caption", "  sunset  "));
    ASSERT_TRUE(probe.click("Edit", QAccessible::Button));
    // The count goes up as the editor is entered, before its answer is back in the dialog; settle
    // gives the dialog time to take the edited bytes before Attach is pressed.
    ASSERT_TRUE(probe.waitFor([&] { return edits == 1; }));
    settle();
    ASSERT_TRUE(probe.click("Attach", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return handle.composer->pending().size() == 1; }));
    // The name takes the ending of the new format, from IMG_1.png to IMG_1.jpg.
    EXPECT_EQ(handle.composer->pending()[0].name, "IMG_1.jpg");
    EXPECT_EQ(handle.composer->pending()[0].bytes, editedBytes);
    EXPECT_EQ(handle.composerText->text(), "sunset");
    EXPECT_EQ(said, QStringList{"Attached. Press Send to send it."});
}

// The caption takes one to four lines and then scrolls; Shift+Enter starts a line and Enter
// attaches, as it always did in the dialog.
TEST_F(AttachFlowTest, ThePhotoCaptionGrowsToFourLinesThenScrollsAndEnterAttaches) {
    ChatPageView* view = openPage(friendPage(42));
    ChatHandle handle = view->handle();
    handle.say = [this](const QString& text) { said << text; };
    startTask("attach", sendFiles(view, handle, {PickedFile::of(picture("IMG_1.png"))}));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Attach this photo?"); }));
    // The cast gives null for a field of a single line, so it also checks the kind of field.
    auto* field = qobject_cast<QPlainTextEdit*>(probe.widget("Caption", QAccessible::EditableText));
    ASSERT_TRUE(field) << "a field of several lines";
    field->setFocus();
    // The height of the empty field, measured before typing, is what one line has to match.
    const int oneLine = field->height();
    std::vector<int> heights;
    for (const char* line : {"first", "second", "third", "fourth", "fifth", "sixth"}) {
        // No line break before the first word, so the round that types word n leaves exactly n
        // lines, and heights[n - 1] is the height for n lines.
        if (!heights.empty()) QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field, line);
        heights.push_back(field->height());
        // heights has one entry a line, so this covers one to four lines. A field that grew too
        // late would have scrolled its first line away by then.
        if (heights.size() <= 4) {
            EXPECT_EQ(field->verticalScrollBar()->value(), 0) << "every line shows, from the first";
        }
    }
    EXPECT_EQ(heights[0], oneLine);
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[2], heights[1]);
    EXPECT_GT(heights[3], heights[2]);
    // The fifth and sixth lines must add no height; both are compared with the height of four
    // lines.
    EXPECT_EQ(heights[4], heights[3]) << "four lines at most";
    EXPECT_EQ(heights[5], heights[3]);
    EXPECT_GT(field->verticalScrollBar()->maximum(), 0) << "the rest scrolls";
    EXPECT_TRUE(probe.shows("Attach this photo?")) << "Shift+Enter only starts a line";

    // A caption of three lines given to the dialog shows whole, from its first line.
    PhotoDialog given(PickedFile::of(picture("IMG_2.png")), "one\ntwo\nthree", root.get());
    given.show();
    settle();
    auto* threeLines = given.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(threeLines);
    // heights[2] was measured with three typed lines, so a caption given at the start has to lead
    // to the same height as one typed in.
    EXPECT_EQ(threeLines->height(), heights[2]);
    EXPECT_EQ(threeLines->verticalScrollBar()->value(), 0);
    // Out of the way before Enter is pressed in the first dialog, which is still open.
    given.hide();

    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return handle.composer->pending().size() == 1; }));
    // All six lines arrive, including the two that had scrolled out of the four visible ones.
    EXPECT_EQ(handle.composerText->text(), "first\nsecond\nthird\nfourth\nfifth\nsixth");
}

TEST_F(AttachFlowTest, AFileThatCannotBeReadAttachesNothing) {
    ChatPageView* view = openPage(friendPage(42));
    ChatHandle handle = view->handle();
    handle.say = [this](const QString& text) { said << text; };
    // Filled in by hand with a path where no file was made. The dialog still opens, and the
    // reading fails only after Attach is pressed.
    PickedFile gone;
    gone.path = folder.filePath(QStringLiteral("gone.pdf"));
    gone.name = QStringLiteral("gone.pdf");
    startTask("attach", sendFiles(view, handle, {gone}));
    ASSERT_TRUE(press("Attach"));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    // Only the beginning is compared, as the rest is the reason given for the failed read.
    EXPECT_TRUE(said.front().startsWith("Could not read it: ")) << said.front().toStdString();
    EXPECT_TRUE(handle.composer->pending().empty());
}

TEST_F(AttachFlowTest, APickerThatFailsSaysSo) {
    const ChatHandle handle = outside(QStringLiteral("u5"));
    OpenFileDialog::hooks.chooser = [](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("no dialog here");
        // Never reached, but it makes the lambda a coroutine. Without it the error would be thrown
        // by the call itself, not when the flow awaits the answer.
        co_return std::nullopt;
    };
    startTask("attach", attachChosen(root.get(), handle, AttachChoice::document));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said, QStringList{"Could not open it: no dialog here"});
}

TEST_F(AttachFlowTest, AFailingUploadSaysItsNameAndTheBannerGoes) {
    chat->conversationWith(5);
    const ChatHandle handle = outside(QStringLiteral("u5"));
    // The service refuses the post itself, so the failure comes after the upload was listed and
    // its banner could show.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(403, Json{{"error", "Not allowed here."}}));
    startTask("attach", sendFiles(root.get(), handle, {PickedFile::of(sparse("notes.pdf", 2048))}));
    ASSERT_TRUE(press("Attach"));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    EXPECT_TRUE(said.front().startsWith("notes.pdf was not sent: ")) << said.front().toStdString();
    // Checked without a further wait: the entry and its banner have to be gone once the failure
    // has been told.
    EXPECT_TRUE(Uploads::instance().uploads().empty());
    EXPECT_FALSE(Uploads::instance().bannerWidget());
}

TEST_F(AttachFlowTest, SeveralFilesWithoutAComposerGoAsOneAlbum) {
    chat->conversationWith(5);
    const ChatHandle handle = outside(QStringLiteral("u5"));
    handle.composerText->setText(QStringLiteral("both"));
    // The sizes differ and both are far below the limit, so nothing is left out and no transfer is
    // offered.
    startTask("attach", sendFiles(root.get(), handle, {PickedFile::of(sparse("a.pdf", 1500)), PickedFile::of(sparse("b.pdf", 2500))}));
    ASSERT_TRUE(press("Attach"));
    ASSERT_TRUE(waitUntil([&] { return postedMessages(service).size() == 2; }));
    const QList<LoggedRequest> posts = service.requestsTo("POST", "/api/messages");
    ASSERT_EQ(posts.size(), 2);
    // The first post has nothing to join yet. The files must go one after the other, in the order
    // chosen, for this pair of checks to hold.
    EXPECT_FALSE(posts[0].body.contains("name=\"addTo\""));
    EXPECT_TRUE(posts[1].body.contains("name=\"addTo\"")) << "the second joins the first as one album";
    EXPECT_EQ(fileNameOf(postedMessages(service).at(0)), "a.pdf");
    EXPECT_EQ(fileNameOf(postedMessages(service).at(1)), "b.pdf");
    EXPECT_TRUE(handle.composerText->text().isEmpty());
    // Outside a page the files go at once, so there is no sentence about pressing Send.
    EXPECT_TRUE(said.isEmpty());
}

TEST(UploadBanner, FollowsTheFirstUploadAndCountsTheRest) {
    auto first = std::make_shared<Upload>(Upload{QStringLiteral("a.jpg"), 40, 100});
    // Only the name is given, so no total is known for this upload and its text has no percent.
    auto second = std::make_shared<Upload>(Upload{QStringLiteral("b.jpg")});
    // 40 of 100 gives 40%, and the one other upload is counted as "1 more".
    EXPECT_EQ(uploadBannerText({first, second}), "Sending a.jpg (40%), 1 more");
    EXPECT_EQ(uploadBannerShare({first, second}), 0.4);
    EXPECT_EQ(uploadBannerText({second}), "Sending b.jpg");
    EXPECT_FALSE(uploadBannerShare({second})) << "no total yet: the bar runs on";
    first->sent = 2;
    first->total = 3;
    // 2 of 3 is 66.7 percent, which has to be rounded to 67 and not cut to 66.
    EXPECT_EQ(uploadBannerText({first}), "Sending a.jpg (67%)");
}

TEST_F(AttachFlowTest, TwoUploadsShareOneBannerUntilBothAreDone) {
    Uploads& uploads = Uploads::of(root.get());
    const UploadItem first = uploads.add(QStringLiteral("a.jpg"));
    const UploadItem second = uploads.add(QStringLiteral("b.jpg"));
    // Only the first upload gets a report, so the second still has no total when the banner moves
    // on to it.
    uploads.progress(first, 40, 100);
    auto* banner = qobject_cast<UploadBanner*>(uploads.bannerWidget());
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text(), "Sending a.jpg (40%), 1 more");
    EXPECT_FALSE(banner->bar()->isIndeterminate());
    EXPECT_EQ(banner->geometry().top(), Uploads::bannerTop);
    // The same banner goes on to the next upload: the pointer taken above is used again, so the
    // widget must not be replaced here.
    uploads.done(first);
    EXPECT_EQ(banner->text(), "Sending b.jpg");
    EXPECT_TRUE(banner->bar()->isIndeterminate());
    // The last upload takes the banner with it, so the earlier pointer is not used after this.
    uploads.done(second);
    EXPECT_FALSE(uploads.bannerWidget());
}

}  // namespace
}  // namespace velto::testing

namespace velto {
namespace {

TEST(UploadProgress, TheBannerHearsAtMostOneReportAFrameAndTheLastAtOnce) {
    // Time moves only by the advance calls below, so the frames do not depend on how fast the
    // machine is.
    VirtualTime time;
    Uploads& uploads = Uploads::instance();
    const UploadItem item = std::make_shared<Upload>(Upload{QStringLiteral("big.bin")});
    int told = 0;
    // The lambda counts in a local variable while the uploads outlive the test, so the connection
    // has to be cut before the end.
    const QMetaObject::Connection counting = QObject::connect(&uploads, &Listenable::changed, [&told] { ++told; });
    const auto progress = progressByFrames(uploads, item);

    // One part of sixteen: 65,536 of 1,048,576 bytes.
    progress(65536, 1 << 20);
    EXPECT_EQ(told, 1) << "the first report shows at once";
    // Seven more reports in the same frame, of which only the last, 524,288 bytes, may be told.
    for (qint64 sent = 2; sent <= 8; ++sent) progress(sent * 65536, 1 << 20);
    EXPECT_EQ(told, 1) << "the rest of the frame waits";
    // Completes the frame, and the held report goes out as the second one told.
    time.advance(std::chrono::milliseconds(16));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(item->sent, 8 * 65536) << "the latest of the frame";
    // With no new report there is nothing to repeat, however many frames pass.
    time.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(told, 2) << "a quiet frame tells nothing";

    // The ninth part is told at once and makes three, the tenth is held, and the full size is told
    // without waiting and makes four.
    progress(9 * 65536, 1 << 20);
    progress(10 * 65536, 1 << 20);
    progress(1 << 20, 1 << 20);
    EXPECT_EQ(told, 4) << "the next report at once, the held one dropped, the end at once";
    EXPECT_EQ(item->sent, 1 << 20);
    // If the tenth part were still held, it would go out now, raise the count to five and set the
    // upload back to 655,360 bytes.
    time.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(told, 4);
    QObject::disconnect(counting);
}

}  // namespace
}  // namespace velto
