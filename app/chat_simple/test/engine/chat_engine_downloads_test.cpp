/*
 * Checks how attachments and posters come back from the service and how copies are kept on disk.
 * One fixture serves two bases: the local service for real transfers, and the fake service for
 * work that stays on the device. Most service tests first send a file through the engine itself,
 * then treat the resulting line as one from a friend and download or save it. Whether files are
 * sealed hangs on sealFiles, which the engine's fileLocks hook reads at the time of the send.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "e2e/src/velto_e2e.h"

#include <QFileInfo>

using namespace velto;
using namespace velto::testing;

namespace {

// Base is a template parameter, so its members are reached through this-> or Base::; plain names
// would not be looked up there.
template <typename Base>
class DownloadsFixture : public Base {
protected:
    void SetUp() override {
        // The chat with member 5 has to be open before a test sends to "u5", since a send to a
        // chat that is not there gives no line.
        chat = this->makeEngine();
        chat->fileLocks = [this](QString, qint64) -> QCoro::Task<bool> { co_return sealFiles; };
        chat->conversationWith(5);
    }

    // A file on the service, as the line that a friend's device would receive for it.
    ChatLine received(const QByteArray& bytes, const QString& name) {
        // A real send gives the line a server id the service knows and, when sealed, the file key.
        // Changing fromMe is all that makes it a friend's line.
        const auto sent = waitForTask(chat->files().sendAttachment("u5", bytes, name));
        EXPECT_TRUE(sent);
        ChatLine line = *sent;
        line.fromMe = false;
        return line;
    }

    // A file that can't be opened reads as empty, so comparing with bytes that are not empty also
    // proves the file is there.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Destroyed before the members of the base, so the engine goes while its service, keys and
    // store folder still exist.
    std::unique_ptr<VeltoChat> chat;
    bool sealFiles = false;
};

// Files streamed from the local service, and posters stored on it.
using ChatDownloadsServiceTest = DownloadsFixture<ChatEngineTest>;
// Copies kept on this device, on the fake service and the virtual clock.
using ChatDownloadsTest = DownloadsFixture<ChatEngineFakeTest>;

}  // namespace

TEST_F(ChatDownloadsServiceTest, SavedFileLandsInsideTheSupportFolderUnderAPlainName) {
    const QByteArray bytes(300000, 'z');
    for (const QString& name : {QStringLiteral("../../x"), QStringLiteral("..\\..\\evil.exe"), QStringLiteral("/etc/passwd"),
                                QStringLiteral("..")}) {
        const ChatLine line = received(bytes, name);
        const QString path = waitForTask(chat->downloads().saveAttachment(line));
        const QFileInfo saved(path);
        // The parent must be chat_files itself. The server id in front matters for the name "..",
        // which alone would mean the folder above.
        EXPECT_EQ(saved.absolutePath(), folder.filePath("chat_files")) << name.toStdString();
        EXPECT_EQ(saved.fileName(), ChatDownloads::plainFileName(line.serverId, name));
        EXPECT_EQ(contentOf(path), bytes);
    }
    // Slashes, spaces and brackets each become an underscore while dots stay, so " (" turns into
    // two underscores.
    EXPECT_EQ(ChatDownloads::plainFileName(5, "../../x"), "5_.._.._x");
    EXPECT_EQ(ChatDownloads::plainFileName(123, "my photo (1).jpg"), "123_my_photo__1_.jpg");
    EXPECT_FALSE(QDir(folder.filePath("chat_files")).exists("x"));
}

TEST_F(ChatDownloadsServiceTest, SealedFilesOpenWithTheirKeyAndFailClearlyWithout) {
    sealFiles = true;
    const QByteArray bytes("the secret bytes");
    const ChatLine line = received(bytes, "secret.txt");
    ASSERT_FALSE(line.attachment->fileKey.isEmpty());
    EXPECT_EQ(waitForTask(chat->downloads().downloadAttachment(line)), bytes);
    EXPECT_EQ(contentOf(waitForTask(chat->downloads().saveAttachment(line))), bytes);

    // Gives the message of the failure, or an empty string when the download worked, which then
    // fails the comparison.
    const auto failure = [&](std::optional<QString> key) {
        try {
            waitForTask(chat->downloads().downloadAttachment(line, key));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // A null key passed in means there is no key. Leaving the argument out, as above, uses the key
    // on the line.
    EXPECT_EQ(failure(QString()), "This file is locked, and its key is not here.");
    // This key has the right form but is the wrong one, and the member is told something else than
    // for a missing key.
    EXPECT_EQ(failure(VeltoE2e::b64(QByteArray(32, 'k'))), "This file couldn't be opened.");
    EXPECT_THROW(waitForTask(chat->downloads().saveAttachment(line, QString())), std::runtime_error);
    // A save that fails must not leave its partial file behind. The finished copy from the earlier
    // save is not what is checked here.
    EXPECT_FALSE(QFile::exists(folder.filePath("chat_files/" + ChatDownloads::plainFileName(line.serverId, "secret.txt") + ".part")));

    ChatLine local = line;
    // A negative server id marks a line that was never on the service, so the failure speaks of
    // this device and not of a key.
    local.serverId = -3;
    try {
        waitForTask(chat->downloads().downloadAudio(local, QString()));
        ADD_FAILURE() << "a line kept here only has nothing on the service";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "It was kept on this device only, and is not here now.");
    }
}

TEST_F(ChatDownloadsServiceTest, UnsealedFileComesBackByteForByteAndAMissingOneFailsWithTheServiceError) {
    // The size is given because the bytes hold a zero, where a plain C string would end. 15 is the
    // 14 bytes written plus the closing zero of the literal.
    const QByteArray bytes("plain \x00\x01 bytes", 15);
    const ChatLine line = received(bytes, "plain.bin");
    EXPECT_EQ(waitForTask(chat->downloads().downloadAttachment(line)), bytes);
    ChatLine missing = line;
    missing.serverId = 999;
    EXPECT_THROW(waitForTask(chat->downloads().saveAttachment(missing)), ApiException);
}

TEST_F(ChatDownloadsServiceTest, PostersAreSealedWithTheVideosKey) {
    const ChatLine video = received("video", "clip.mp4");
    const QString key = VeltoE2e::b64(QByteArray(32, 'v'));
    waitForTask(chat->downloads().uploadPoster(video.serverId, "poster picture", key));
    EXPECT_EQ(waitForTask(chat->downloads().downloadPoster(video.serverId, key)), QByteArray("poster picture"));
    EXPECT_FALSE(waitForTask(chat->downloads().downloadPoster(video.serverId, QString())));  // sealed, no key: none
    // Server id 0 means the message is not on the service: a download gives none, and an upload
    // sends no request, as the unchanged count shows.
    EXPECT_FALSE(waitForTask(chat->downloads().downloadPoster(0, key)));

    const int puts = int(service.requestsTo("PUT", QStringLiteral("/api/messages/0/poster")).size());
    waitForTask(chat->downloads().uploadPoster(0, "nothing", key));
    EXPECT_EQ(int(service.requestsTo("PUT", QStringLiteral("/api/messages/0/poster")).size()), puts);
}

TEST_F(ChatDownloadsTest, OwnCopyIsKeptInTheSelfiesFolderAndTheLinePointsAtIt) {
    ChatLine line = lineOf("s123", 1, 123, true);
    line.attachment = ChatAttachment{"image", "my photo (1).jpg", "image/jpeg", 4};
    putLines(*chat, "u5", {line});
    chat->downloads().keepOwnCopy("u5", line, "jpeg");
    const QString path = folder.filePath("selfies/123_my_photo__1_.jpg");
    EXPECT_EQ(contentOf(path), QByteArray("jpeg"));
    EXPECT_EQ(QDir::fromNativeSeparators(chat->conversation("u5")->lines()[0].attachment->path), path);
    // The member's own photo is open to them only, also where an older copy was open to all.
    constexpr auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask drops Qt's separate flags for the current user, which would otherwise make the
    // comparison fail.
    EXPECT_EQ(QFileInfo(path).permissions() & everyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Opens the file for reading to group and others, so the second copy must narrow the rights of
    // an existing file as well as replace its bytes.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
    chat->downloads().keepOwnCopy("u5", line, "jpeg2");
    EXPECT_EQ(contentOf(path), QByteArray("jpeg2"));
    EXPECT_EQ(QFileInfo(path).permissions() & everyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
