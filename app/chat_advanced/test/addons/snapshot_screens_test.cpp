// The chat export's text (against a golden text, with a fixed clock and time zone) and its file
// name, and opening a snapshot file from a chat: the read-only page for a snapshot, nothing for
// a file that is not one.
#include "chat_advanced/src/addons/ui/snapshot_screens.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "media/src/platform_sharing.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <ctime>

namespace velto::testing {
namespace {

// The clock starts at 2024-01-01 00:00 UTC; the lines are from the evening before.
const QString goldenExport = QStringLiteral(
    "Velto  -  conversation with Anna\n"
    "Exported Today 12:00 am\n"
    "\n"
    "[Yesterday 10:00 pm] Anna: Hi\n"
    "[Yesterday 10:01 pm] You [replying to \"Hi\"]: Hello\n"
    "[Yesterday 10:02 pm] You: Later (not sent)\n"
    "[Yesterday 10:03 pm] Anna: 📍 Location · Here\n"
    "    https://www.google.com/maps/search/?api=1&query=51.5,-0.12\n");

// Fixes what the export text depends on: the time zone is UTC, every user is labelled "Anna" and
// the conversation is with user 5. The zone is process-wide, so the destructor puts it back for
// the tests that follow.
class SnapshotScreensTest : public ChatPageTest {
protected:
    SnapshotScreensTest() {
        qputenv("TZ", "UTC");
        // Changing the environment is not enough by itself; tzset() makes the C library take up
        // the new zone. The destructor needs it for the same reason.
        tzset();
        VeltoChat::hooks.labelOf = [](qint64) { return QStringLiteral("Anna"); };
        chat->conversationWith(5);
    }
    ~SnapshotScreensTest() override {
        // qgetenv() gives an empty array both for an unset and for an empty TZ, and either one
        // ends up unset here.
        if (zone.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", zone);
        tzset();
    }
    // Derives the service id and the time from one number, so lines with rising minutes are in
    // order by both. Minute 1 gives id 11 and 22:01 UTC.
    static ChatLine line(const QString& id, bool fromMe, int minute, const QString& text) {
        ChatLine made;
        made.id = id;
        made.fromMe = fromMe;
        made.serverId = 10 + minute;
        made.text = text;
        made.at = Timestamp::fromMillis(1704060000000 + minute * 60000);  // 2023-12-31 22:00 UTC
        return made;
    }
    // Initialised before the constructor body runs, so it holds the zone from before the switch to
    // UTC.
    QByteArray zone = qgetenv("TZ");
    ScopedRestore<VeltoChat::Hooks> engineHooks{VeltoChat::hooks};
    ScopedRestore<ShareSheet::Hooks> sheet{ShareSheet::hooks};
};

// Each line exercises one rule of the text: a plain message, a reply with its quote, a failed one
// marked "(not sent)", and a location with its map link. The fifth is hidden and must not appear
// in the golden text.
TEST_F(SnapshotScreensTest, TheExportOfAFixtureChatEqualsTheGoldenTextAndIsShared) {
    ChatLine hi = line("a", false, 0, "Hi");
    ChatLine hello = line("b", true, 1, "Hello");
    ChatReply reply;
    reply.text = QStringLiteral("Hi");
    hello.replyTo = reply;
    ChatLine later = line("c", true, 2, "Later");
    later.status = ChatStatus::failed;
    ChatLine here = line("d", false, 3, "Here");
    ChatLocation location;
    location.latitude = 51.5;
    location.longitude = -0.12;
    here.location = location;
    ChatLine secret = line("e", false, 4, "Secret");
    secret.hidden = true;
    chat->updateConversation("u5", [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(std::vector<ChatLine>{hi, hello, later, here, secret});
        return conversation.copyWith(changes);
    });
    EXPECT_EQ(exportText(*chat, *chat->conversation("u5")), goldenExport) << exportText(*chat, *chat->conversation("u5")).toStdString();

    ChatHandle handle = ChatHandle::outsideChat("u5", root.get());
    // The handle is made outside a chat page, so the test supplies its chat and collects what
    // would be said to the member.
    handle.chat = chat.get();
    QStringList said;
    handle.say = [&said](const QString& text) { said << text; };
    // Removes a leftover from an earlier run, or the check below could not tell it from a file
    // this export left behind.
    QFile::remove(QDir(AppFolders::temporary()).filePath("Chat with Anna.txt"));
    // No sharing backend is set yet, so this run must fail with a message and clean up the file it
    // wrote.
    waitForTask(exportChat(root.get(), handle));
    EXPECT_EQ(said, QStringList{"Could not export: " + ShareSheet::unavailable}) << said.join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(AppFolders::temporary()).filePath("Chat with Anna.txt"))) << "no sheet, no file left";

    std::vector<SharedFile> shared;
    QString subject;
    // With a backend in place the same call succeeds. It keeps what it was given, so the file can
    // be read back after the export is done.
    ShareSheet::hooks.backend = [&](std::vector<SharedFile> files, QString text) -> QCoro::Task<> {
        shared = files;
        subject = text;
        co_return;
    };
    waitForTask(exportChat(root.get(), handle));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(QFileInfo(shared.front().path).fileName(), "Chat with Anna.txt");
    EXPECT_EQ(shared.front().mime, "text/plain");
    EXPECT_EQ(subject, "Conversation with Anna");
    QFile written(shared.front().path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), goldenExport);

    // Slashes turn into spaces, so "../../etc" becomes ".. .. etc". When nothing usable remains,
    // as with "/:*" or an empty name, the file is named after "them".
    for (const auto& [name, file] : std::vector<std::pair<QString, QString>>{
             {"../../etc", "Chat with .. .. etc.txt"}, {"/:*", "Chat with them.txt"}, {"", "Chat with them.txt"}})
        EXPECT_EQ(exportFileName(name), file) << name.toStdString();
}

TEST_F(SnapshotScreensTest, ASnapshotFileOpensReadOnlyAndAnyOtherFileDoesNot) {
    // The file is flushed and closed when it goes out of scope, before the caller hands the path
    // on.
    const auto written = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    ChatLine carrier = line("f", false, 5, "");
    carrier.fromUserId = 5;
    // Three ways not to be a snapshot: the right extension with lines that are not a list, a list
    // under the wrong extension, and the right extension over bytes that are not JSON.
    for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
             {"broken.veltochat", "{\"lines\":3}"}, {"notes.txt", "{\"lines\":[]}"}, {"garbage.veltochat", "\x01\x02"}}) {
        // Starts as true so that the wait below ends only when openSnapshotFile() has really
        // answered false.
        bool opened = true;
        // The coroutine takes everything as parameters and captures nothing. Parameters are kept
        // in the coroutine's own frame, while captures would live in the temporary lambda, which
        // is gone once this statement ends.
        startTask("open", [](bool* into, QWidget* context, QString name, QString path, ChatLine line) -> QCoro::Task<> {
            *into = co_await openSnapshotFile(context, name, path, line);
        }(&opened, root.get(), name, written(name, bytes), carrier));
        ASSERT_TRUE(ScreenProbe(root.get()).waitFor([&] { return !opened; })) << name.toStdString();
    }

    ConversationSnapshot snapshot;
    snapshot.title = QStringLiteral("Anna");
    // Differs from the chat's label on purpose: the page must name Anna, who sent the file, and
    // not the owner the file claims.
    snapshot.owner = QStringLiteral("Someone");
    snapshot.takenAt = QDateTime::fromMSecsSinceEpoch(1704067200000);
    SnapshotLine mine;
    mine.mine = true;
    mine.kind = QStringLiteral("voice");
    mine.count = 3;
    mine.at = snapshot.takenAt.addSecs(-60);
    mine.status = QStringLiteral("Seen");
    SnapshotLine theirs;
    theirs.text = QStringLiteral("See you");
    theirs.at = snapshot.takenAt.addSecs(-30);
    snapshot.lines = {mine, theirs};
    // An optional separates "page still open" from "finished with an answer", which a plain bool
    // could not do.
    std::optional<bool> opened;
    startTask("open", [](std::optional<bool>* into, QWidget* context, QString path, ChatLine line) -> QCoro::Task<> {
        *into = co_await openSnapshotFile(context, QStringLiteral("Anna - Velto Chat.VeltoChat"), path, line);
    }(&opened, root.get(), written("snap.veltochat", snapshot.encode()), carrier));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("🎤 3 Voice messages sent"); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.shows("See you"));
    EXPECT_TRUE(probe.waitFor([&] {
        for (const QString& text : probe.texts())
            if (text.startsWith("Read only. This is how the conversation looked on Anna's phone on ")) return true;
        return false;
    })) << "the sender's name, not the owner written in the file";
    EXPECT_FALSE(opened) << "open until the page is closed";
    // Closing the page is what lets openSnapshotFile() return; until then the optional stays
    // empty.
    root->pop();
    ASSERT_TRUE(probe.waitFor([&] { return opened.has_value(); }));
    EXPECT_TRUE(*opened);
}

TEST_F(SnapshotScreensTest, ASnapshotFileFromARowOutsideAnyNavigatorOpensNothing) {
    ConversationSnapshot snapshot;
    snapshot.title = QStringLiteral("Anna");
    snapshot.takenAt = QDateTime::fromMSecsSinceEpoch(1704067200000);
    const QString path = folder.filePath("loose.veltochat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(snapshot.encode());
    // Closed by hand because the QFile lives until the end of the test, and buffered bytes would
    // otherwise not be on disk when the snapshot is read.
    file.close();
    QWidget loose;  // a row in no navigator, with no root navigator to fall back on
    Navigator::setRoot(nullptr);
    // A failed ASSERT returns early from the test, so a guard puts the root navigator back on
    // every way out.
    const auto restoreRoot = qScopeGuard([&] { Navigator::setRoot(root.get()); });
    std::optional<bool> opened;
    startTask("open", [](std::optional<bool>* into, QWidget* context, QString path) -> QCoro::Task<> {
        *into = co_await openSnapshotFile(context, QStringLiteral("loose.veltochat"), path, ChatLine());
    }(&opened, &loose, path));
    ASSERT_TRUE(ScreenProbe(root.get()).waitFor([&] { return opened.has_value(); }));
    // The file is a proper snapshot, so false here comes from having no navigator to show it in.
    EXPECT_FALSE(*opened);
}

TEST_F(SnapshotScreensTest, ShareThisConversationSendsTheSnapshotFileToThem) {
    chat->updateConversation("u5", [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(std::vector<ChatLine>{line("a", false, 0, "Hi"), line("b", true, 1, "Hello")});
        changes.historyDone = true;
        return conversation.copyWith(changes);
    });
    ChatHandle handle = ChatHandle::outsideChat("u5", root.get());
    handle.chat = chat.get();
    QStringList said;
    handle.say = [&said](const QString& text) { said << text; };
    const std::vector<ChatMenuItem> items = exportMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "Share this conversation…");
    EXPECT_EQ(items[1].label, "Export chat");
    bool done = false;
    // The menu item's task asks questions on its way, so it runs in the background and sets the
    // flag at its end while the test presses the answers.
    startTask("share", [](bool* done, ChatMenuItem item, QWidget* context, ChatHandle handle) -> QCoro::Task<> {
        co_await item.run(context, handle);
        *done = true;
    }(&done, items[0], root.get(), handle));
    ScreenProbe probe(root.get());
    // Waits for the label before clicking, because each question appears only after the previous
    // step has finished.
    const auto press = [&](const QString& label) {
        return probe.waitFor([&] { return probe.find(label) != nullptr; }) && probe.click(label);
    };
    ASSERT_TRUE(press("Send to Anna")) << probe.describe().toStdString();
    ASSERT_TRUE(press("All of it")) << probe.describe().toStdString();
    ASSERT_TRUE(probe.waitFor([&] { return done; }, std::chrono::seconds(20)));
    // value() gives an empty string for a missing entry, so a message that was not said fails the
    // comparison and does not read past the list.
    EXPECT_EQ(said.value(0), "Reading the conversation…");
    EXPECT_EQ(said.value(1), "Sending the conversation…");
    EXPECT_EQ(said.value(2), "Sent to Anna.") << said.join("|").toStdString();
    // The snapshot goes out as an ordinary message with an attachment, so it must be the last line
    // of the same conversation.
    const ChatLine sent = chat->conversation("u5")->lines().back();
    ASSERT_TRUE(sent.attachment);
    EXPECT_EQ(sent.attachment->name, "Anna - Velto Chat.veltochat");
}

}  // namespace
}  // namespace velto::testing
