#include "broadcast/src/services/post_messages.h"

#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>

using namespace velto;
using namespace velto::testing;

namespace {

// The chat engine against the local test service, with files sent unsealed so that the service
// sees their names, and the other services as small stand-ins the test reads back.
class PostMessagesTest : public ChatEngineTest {
protected:
    void SetUp() override {
        chat = makeEngine();
        chat->fileLocks = [](QString, qint64) -> QCoro::Task<bool> { co_return false; };
    }

    // Hides from the ids in hiddenFrom, names each "Friend <id>", and notes refusals and logs.
    struct Recipients final : PostRecipients {
        explicit Recipients(PostMessagesTest& test) : test(test) {}
        bool hidesFrom(qint64 userId) const override { return test.hiddenFrom.contains(userId); }
        QCoro::Task<> refusedBy(qint64 userId) override {
            test.refused.append(userId);
            co_return;
        }
        QString labelOf(qint64 userId) const override { return QStringLiteral("Friend %1").arg(userId); }
        QCoro::Task<> logFor(QList<qint64> people, QString kind, QString text) override {
            test.logged.append({people, kind, text});
            co_return;
        }
        PostMessagesTest& test;
    };

    // Points at the fixture's engine, so SetUp must have made chat before this is called.
    PostMessageServices services() { return PostMessageServices{*chat, &recipients}; }
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is closed when out leaves its scope, so the bytes are on disk before anyone
        // opens the returned path.
        out.write(bytes);
        return path;
    }
    // The person must have a conversation with at least one line; back() on an empty list is
    // undefined.
    const ChatLine& lastLineWith(qint64 userId) {
        return chat->conversation(chat->conversationWith(userId).key())->lines().back();
    }

    struct Logged {
        QList<qint64> people;
        QString kind;
        QString text;
    };
    std::unique_ptr<VeltoChat> chat;
    QList<qint64> hiddenFrom;
    QList<qint64> refused;
    QList<Logged> logged;
    Recipients recipients{*this};
};

}  // namespace

TEST_F(PostMessagesTest, EachPersonGetsTheAlbumOrIsSkippedOrNamed) {
    // Person 3 is dropped before any request, so the three faults meet 4, 5 and 6, and the four
    // requests counted below are theirs and 8's.
    hiddenFrom = {3};
    // The sends of people 4, 5 and 6, in that order; 8 is answered as usual.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(409, Json{{"appearOffline", true}}).times(1));
    // The appearOffline flag makes a skip, not the 409: person 5 gets a 409 without it and ends
    // among the failed.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(409, Json{{"message", "busy"}}).times(1));
    service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"message", "too big"}}).times(1));
    const QString picture = file("beach.jpg", "jpeg bytes");
    DebugLineCapture lines;
    const PostMessagesResult result =
        waitForTask(sendPostAsMessages(services(), {picture}, {3, 4, 5, 6, 8}, "  The sea  ", " Trip "));

    EXPECT_EQ(result.sent, QList<qint64>{8});
    // Person 3, hidden beforehand, and person 4, refused by the service.
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(result.failed, (QStringList{"Friend 5", "Friend 6"}));
    EXPECT_EQ(refused, QList<qint64>{4});
    EXPECT_EQ(result.words(),
              "Sent to 1 person, each in your own chat with them. 2 skipped: you appear offline to those people. "
              "Not sent to Friend 5, Friend 6: try again.");
    EXPECT_EQ(service.requestsTo("POST", "/api/messages").size(), 4);
    EXPECT_EQ(lastForm()["to"].value, "8");
    EXPECT_EQ(lastForm()["file"].fileName, "beach.jpg");
    EXPECT_EQ(lastForm()["file"].value, "jpeg bytes");
    const ChatLine& sent = lastLineWith(8);
    // Title and text are trimmed and joined by a blank line: " Trip " and "  The sea  " give
    // "Trip\n\nThe sea".
    EXPECT_EQ(sent.text, "Trip\n\nThe sea");
    EXPECT_EQ(sent.attachment->name, "beach.jpg");

    // One entry covers the whole send and names just the person reached.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].people, QList<qint64>{8});
    EXPECT_EQ(logged[0].kind, "sent");
    EXPECT_EQ(logged[0].text, "Sent as a direct message: Trip");
    EXPECT_TRUE(lines.lines().join("\n").contains("post as a direct message to 6: "));
}

TEST_F(PostMessagesTest, WordsAloneGoAsOneLineToEveryone) {
    const PostMessagesResult result = waitForTask(sendPostAsMessages(services(), {}, {5, 9}, "", "Trip"));
    EXPECT_EQ(result.sent, (QList<qint64>{5, 9}));
    EXPECT_EQ(result.words(), "Sent to 2 people, each in your own chat with them.");
    EXPECT_EQ(lastLineWith(5).text, "Trip");
    EXPECT_EQ(lastLineWith(9).text, "Trip");
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].people, (QList<qint64>{5, 9}));
}

TEST_F(PostMessagesTest, AnUnreadableFileSendsNothing) {
    const QString good = file("a.jpg", "a");
    try {
        // The readable file comes first, so zero requests show that the files are read before the
        // first send.
        waitForTask(sendPostAsMessages(services(), {good, folder.filePath("gone.mp4")}, {5}, "hello", ""));
        ADD_FAILURE() << "sent";
    } catch (const PostMediaUnreadable& unreadable) {
        EXPECT_EQ(unreadable.cause, "gone.mp4 could not be read.");
        EXPECT_STREQ(unreadable.what(), "A picture or video could not be read: gone.mp4 could not be read.");
    }
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty());
    // Passes with no conversation or an empty one: no line of the unsent message may stay behind.
    EXPECT_FALSE(chat->conversation("u5") && !chat->conversation("u5")->lines().empty());
    EXPECT_TRUE(logged.isEmpty());
}

TEST(PostMessagesWordsTest, LogTextAndResultWords) {
    // Words win over the file count, and their first line is taken. A line of 80 characters stays
    // whole; one of 100 is cut to 80 plus an ellipsis.
    const std::vector<std::tuple<QString, int, QString>> logs{
        {"", 1, "1 picture or video"},
        {"", 3, "3 pictures and videos"},
        {"Trip\n\nThe sea", 2, "Trip"},
        {QString(100, 'x'), 0, QString(80, 'x') + "…"},
        {QString(80, 'y'), 0, QString(80, 'y')},
    };
    for (const auto& [words, files, text] : logs)
        EXPECT_EQ(postMessagesLogText(words, files), "Sent as a direct message: " + text) << words.toStdString();

    PostMessagesResult nobody;
    nobody.skipped = 1;
    EXPECT_EQ(nobody.words(), "Not sent to anyone. 1 skipped: you appear offline to that person.");
    nobody.failed = {"Sam"};
    EXPECT_EQ(nobody.words(), "Not sent to anyone. 1 skipped: you appear offline to that person. Not sent to Sam: try again.");
}
