/*
 * Checks how files and albums are sent: their type, their sealing, the form posted to the service
 * and the line that results. The engine sends to the local service, and the tests read the posted
 * form back with lastForm and compare it with the returned line. A listener collects what the
 * engine reports as sent, in plain bytes even when the upload was sealed. The fileLocks hook
 * answers with sealFiles, which starts out true here, so a test for plain uploads has to turn it
 * off first.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "chat_simple/src/models/locked_media.h"
#include "e2e/src/velto_e2e.h"

using namespace velto;
using namespace velto::testing;

namespace {

class ChatFilesTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->fileLocks = [this](QString, qint64) -> QCoro::Task<bool> { co_return sealFiles; };
        chat->sentFileListeners.push_back([this](const SentFile& file) { sent.push_back(file); });
        chat->conversationWith(5);
    }

    std::unique_ptr<VeltoChat> chat;
    bool sealFiles = true;
    std::vector<SentFile> sent;
};

}  // namespace

TEST_F(ChatFilesTest, FilesAreTypedByTheEndingOfTheirName) {
    // The last ending decides, in upper or lower case: "a.b.opus" counts as opus. An unknown
    // ending or none at all falls back to a plain file of octet-stream type.
    const std::vector<std::pair<QString, FileType>> cases{
        {"IMG_1.JPG", {"image", "image/jpeg"}},      {"clip.M4V", {"video", "video/mp4"}},
        {"photo.heif", {"image", "image/heic"}},     {"a.b.opus", {"audio", "audio/ogg"}},
        {"notes.txt", {"file", "text/plain"}},       {"README", {"file", "application/octet-stream"}},
        {"archive.zip", {"file", "application/octet-stream"}},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(FileSender::typeOf(name), type) << name.toStdString();
    EXPECT_TRUE(FileSender::isMedia("Holiday.MOV"));
    // Pictures and videos are media unless their name marks them as a selfie or a call recording.
    // Sound is not media, and "jpg" without a dot is a name, not an ending.
    EXPECT_FALSE(FileSender::isMedia("selfie-1.jpg"));
    EXPECT_FALSE(FileSender::isMedia("Call-Recording-2.mp4"));
    EXPECT_FALSE(FileSender::isMedia("song.mp3"));
    EXPECT_FALSE(FileSender::isMedia("jpg"));
}

TEST_F(ChatFilesTest, SealedFileTravelsUnderAPlainUploadNameAndOpensWithItsKey) {
    const QByteArray bytes = QByteArray("%PDF-1.7 ") + QByteArray(200000, 'p');
    std::vector<std::pair<qint64, qint64>> progress;
    FileSendOptions options;
    options.caption = " the plan ";
    options.onProgress = [&](qint64 done, qint64 total) { progress.emplace_back(done, total); };
    const auto line = waitForTask(chat->files().sendAttachment("u5", bytes, "plan.pdf", options));
    ASSERT_TRUE(line);

    const auto form = lastForm();
    // The real name must not show in the form. It travels inside the sealed body instead, next to
    // the type and the file's key.
    EXPECT_EQ(form["file"].fileName, "locked.bin");
    EXPECT_TRUE(VeltoE2e::isSealedFile(form["file"].value));
    // The magic line and the nonce before, the tag after: the sealed file's form whole.
    EXPECT_EQ(form["file"].value.size(), bytes.size() + 8 + 12 + 16);
    const QString body = QString::fromUtf8(form["body"].value);
    ASSERT_TRUE(body.startsWith("BWE2E1 u5:"));
    // "BWE2E1 u5:" is 10 characters long; what follows is the reference to the locked file.
    const auto reference = LockedMedia::parse(body.mid(10));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->name, "plan.pdf");
    // The caption keeps its outer spaces on this path, in the reference as well as on the line.
    EXPECT_EQ(reference->text, " the plan ");
    EXPECT_EQ(reference->mime, "application/pdf");

    EXPECT_EQ(line->id, "s" + QString::number(line->serverId));
    EXPECT_EQ(line->text, " the plan ");
    EXPECT_EQ(line->attachment->name, "plan.pdf");
    // The line carries the size of the plain file, not of the sealed upload.
    EXPECT_EQ(line->attachment->bytes, bytes.size());
    EXPECT_EQ(line->attachment->fileKey, reference->fileKey);
    ASSERT_FALSE(progress.empty());
    // The amounts on the way are left open; what must hold is that the last report says all is
    // done.
    EXPECT_EQ(progress.back().first, progress.back().second);

    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytes);
    EXPECT_EQ(sent[0].serverId, line->serverId);
    EXPECT_EQ(sent[0].mime, "application/pdf");
    EXPECT_EQ(waitForTask(chat->downloads().downloadAttachment(*line)), bytes);
}

TEST_F(ChatFilesTest, SealingFollowsTheRuleAndRecordingsGetTheirOwnUploadName) {
    sealFiles = false;
    waitForTask(chat->files().sendAttachment("u5", QByteArray(1000, 'x'), "big.pdf"));
    EXPECT_EQ(lastForm()["file"].fileName, "big.pdf");
    EXPECT_EQ(lastForm()["file"].value, QByteArray(1000, 'x'));

    FileSendOptions always;
    // alwaysLock seals although the rule has just answered no. The recording also gets an upload
    // name of its own, not the locked.bin of other sealed files.
    always.alwaysLock = true;
    waitForTask(chat->files().sendAttachment("u5", QByteArray("sound"), "talk.m4a", always));
    EXPECT_EQ(lastForm()["file"].fileName, "locked-recording.bin");

    // A chat's own devices can be sealed for; the recipient of the self chat is the member.
    sealFiles = true;
    chat->yourself();
    const auto own = waitForTask(chat->files().sendAttachment("self", QByteArray("own"), "call-recording-1.bin"));
    EXPECT_EQ(lastForm()["file"].fileName, "locked-recording.bin");
    // 7 is the member's own id: a file in the self chat is addressed to the member and lands in
    // the thread for their other devices.
    EXPECT_EQ(lastForm()["to"].value, "7");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->threads, QStringList{ChatThread::otherDevices});
}

TEST_F(ChatFilesTest, SelfieModeMarksMediaSentToAFriendAsReactionPictures) {
    // In such a chat media gets the prefix "reaction-picture-". selfie-2.jpg is left alone because
    // a selfie does not count as media, and doc.pdf because it is a document.
    chat->selfieChats.insert("u5");
    const auto picture = waitForTask(chat->files().sendAttachment("u5", QByteArray("jpeg"), "IMG_1.jpg"));
    EXPECT_EQ(picture->attachment->name, "reaction-picture-IMG_1.jpg");
    const auto selfie = waitForTask(chat->files().sendAttachment("u5", QByteArray("jpeg"), "selfie-2.jpg"));
    EXPECT_EQ(selfie->attachment->name, "selfie-2.jpg");
    const auto document = waitForTask(chat->files().sendAttachment("u5", QByteArray("pdf"), "doc.pdf"));
    EXPECT_EQ(document->attachment->name, "doc.pdf");
}

TEST_F(ChatFilesTest, AlbumWhoseFirstItemFailsHandsCaptionAndReplyToTheNext) {
    putLines(*chat, "u5", {lineOf("r40", 1, 40)});
    const ChatLine answered = chat->conversation("u5")->lines()[0];
    // The fault is good for one request, so a.jpg fails and b.jpg and c.jpg go through.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"message", "too big"}}).times(1));
    std::vector<int> failures;
    std::vector<int> done;
    AlbumSendOptions options;
    options.replyTo = answered;
    options.onSent = [&](int index, const ChatLine&) { done.push_back(index); };
    std::vector<AlbumUpload> items{AlbumUpload::of("a.jpg", "a"), AlbumUpload::of("b.jpg", "b"), AlbumUpload::of("c.jpg", "c")};
    const auto lines = waitForTask(
        chat->files().sendAlbum("u5", items, "trip", [&](int index, std::exception_ptr) { failures.push_back(index); }, false, options));
    // The result has a place for every item in the order given, with none where the send failed,
    // so an index means the same here and in both callbacks.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0]);
    ASSERT_TRUE(lines[1] && lines[2]);
    EXPECT_EQ(lines[1]->text, "trip");
    EXPECT_EQ(lines[1]->replyTo->serverId, 40);
    // The first item that gets through leads the album: it takes the caption and the reply and has
    // addTo 0. The items after it point to its server id.
    EXPECT_EQ(lines[1]->extras().addTo, 0);
    EXPECT_EQ(lines[2]->text, "");
    EXPECT_FALSE(lines[2]->replyTo);
    EXPECT_EQ(lines[2]->extras().addTo, lines[1]->serverId);
    EXPECT_EQ(failures, std::vector<int>{0});
    EXPECT_EQ(done, (std::vector<int>{1, 2}));

    // Here the album stops at the first failure, which comes from reading e.jpg and not from the
    // service. That lambda is no coroutine, so it throws as soon as it is called. f.jpg is neither
    // sent nor reported.
    const auto stopped = waitForTask(chat->files().sendAlbum(
        "u5", {AlbumUpload::of("d.jpg", "d"), AlbumUpload{"e.jpg", []() -> QCoro::Task<QByteArray> { throw std::runtime_error("gone"); }},
               AlbumUpload::of("f.jpg", "f")},
        "", [&](int index, std::exception_ptr) { failures.push_back(index); }, true));
    ASSERT_EQ(stopped.size(), 3u);
    EXPECT_TRUE(stopped[0]);
    EXPECT_FALSE(stopped[1]);
    EXPECT_FALSE(stopped[2]);
    // The list still holds the 0 of the first album; the second added the 1.
    EXPECT_EQ(failures, (std::vector<int>{0, 1}));
}

TEST_F(ChatFilesTest, FileLineThatArrivedFirstIsNotAddedTwice) {
    // The same message again (the service drops the repeated client id and answers with it).
    FileSendOptions again;
    again.clientId = QStringLiteral("0123456789abcdef");
    const auto a = waitForTask(chat->files().sendAttachment("u5", QByteArray("two"), "two.txt", again));
    const auto b = waitForTask(chat->files().sendAttachment("u5", QByteArray("two"), "two.txt", again));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->serverId, b->serverId);
    int holding = 0;
    // Lines are matched by server id, and each match adds one. A second line for the same message
    // would make it 2.
    for (const ChatLine& line : chat->conversation("u5")->lines()) holding += line.serverId == a->serverId;
    EXPECT_EQ(holding, 1);
}

TEST_F(ChatFilesTest, FileInTheHereChatStaysOnThisDevice) {
    chat->here();
    int progressCalls = 0;
    FileSendOptions options;
    options.caption = "  kept  ";
    // Nothing is uploaded, so there is a single report, with done already equal to total.
    options.onProgress = [&](qint64 done, qint64 total) {
        ++progressCalls;
        EXPECT_EQ(done, total);
    };
    // Counted before and after, so the test does not depend on what was posted earlier.
    const int posts = int(service.requestsTo("POST", "/api/messages").size());
    const auto line = waitForTask(chat->files().sendAttachment("here", QByteArray("local"), "note.txt", options));
    ASSERT_TRUE(line);
    // Lines kept on this device get negative ids, which can't clash with those of the service.
    EXPECT_LT(line->serverId, 0);
    // Unlike in the friend's chat above, the caption is trimmed here.
    EXPECT_EQ(line->text, "kept");
    EXPECT_EQ(line->attachment->mime, "text/plain");
    EXPECT_EQ(progressCalls, 1);
    EXPECT_EQ(int(service.requestsTo("POST", "/api/messages").size()), posts);
    // Listeners hear of a file kept here just as of one sent, under its local id.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].serverId, line->serverId);
    // The bytes were never on the service, so asking for them there throws.
    EXPECT_THROW(waitForTask(chat->downloads().downloadAttachment(*line)), std::runtime_error);
    // No chat "u99" is open: the send gives no line instead of throwing.
    EXPECT_FALSE(waitForTask(chat->files().sendAttachment("u99", QByteArray("x"), "x.txt")));
}
