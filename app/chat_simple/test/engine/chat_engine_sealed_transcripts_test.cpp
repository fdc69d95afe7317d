// Transcript pieces of a friend chat sealed with real device keys: this device's engine and the
// friend's device each seal their piece for the other against the local test service over real
// HTTP, and the engine reads every piece back into the merged transcript.
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/test/engine/chat_engine_fixture.h"
#include "e2e/test/service_device_keys.h"

using namespace velto;
using namespace velto::testing;

namespace sealed_transcripts {

constexpr qint64 friendId = 5;

class ChatSealedTranscriptsTest : public ChatEngineTest {
protected:
    ChatSealedTranscriptsTest() {
        // As the app's start-up wires it: sealed texts in every service answer are opened before
        // their reader sees them, with this device's keys.
        ApiClient::hooks.bodyHook = [this](Json& answer) { return mine.keys.prepare(answer); };
        realKeys = &mySeal;
        prepare = [this](Json value) { return mine.keys.prepare(std::move(value)); };
    }
    ~ChatSealedTranscriptsTest() override {
        if (chat) waitForTask(chat->stop());
        waitForCalls();
        mine.settle();
        theirs.settle();
        ApiClient::hooks.bodyHook = {};
    }

    ScopedRestore<ApiClient::Hooks> apiHooks{ApiClient::hooks};
    testing_support::ServiceDeviceKeys mine{service, 7, QStringLiteral("70")};
    testing_support::ServiceDeviceKeys theirs{service, friendId, QStringLiteral("50")};
    DeviceKeysSeal mySeal{mine.keys};
    DeviceKeysSeal theirSeal{theirs.keys};
    MessageService friendsMessages{theirs.api, theirSeal};
    std::unique_ptr<VeltoChat> chat;
};

}  // namespace sealed_transcripts

using sealed_transcripts::ChatSealedTranscriptsTest;
using sealed_transcripts::friendId;

TEST_F(ChatSealedTranscriptsTest, PiecesSealedOnBothDevicesReadBackIntoTheMergedTranscript) {
    ASSERT_TRUE(mine.settled && theirs.settled);
    chat = makeEngine();
    const QString key = QStringLiteral("u%1").arg(friendId);
    const qint64 id =
        waitForTask(chat->messageService().sendText(MessageTarget(friendId), QStringLiteral("voice"), QStringLiteral("token-7"))).id;
    ASSERT_GT(id, 0);
    ChatLine line = lineOf(QStringLiteral("v1"), 10, id, true);
    line.text.clear();
    ChatAudio audio;
    audio.seconds = 10;
    line.audio = audio;
    chat->conversationWith(friendId);
    putLines(*chat, key, {line});

    // This device writes the first piece, the friend's device the second; both go up sealed.
    const TranscriptState afterMine =
        waitForTask(chat->transcripts().setPiece(key, id, {}, 1, QStringLiteral("the weather is cold"), 5, 1));
    EXPECT_EQ(afterMine.transcript, "the weather is cold");
    waitForTask(friendsMessages.setTranscriptPiece({}, id, 2, QStringLiteral("call my brother"), MessageTarget(qint64(7)), 5,
                                                   1, theirs.token));
    const QList<LoggedRequest> uploads = service.requestsTo("PUT", QStringLiteral("/api/messages/%1/transcript").arg(id));
    ASSERT_EQ(uploads.size(), 2);
    for (const LoggedRequest& upload : uploads) {
        EXPECT_TRUE(upload.body.contains("BWE2E1 ")) << upload.body.toStdString();
        EXPECT_FALSE(upload.body.contains("weather") || upload.body.contains("brother")) << upload.body.toStdString();
    }

    // Both pieces open here, in the order of the recording, and the line takes the whole text.
    const TranscriptState merged = waitForTask(chat->transcripts().soFar(id));
    EXPECT_EQ(merged.transcript, "the weather is cold call my brother");
    chat->transcripts().startJoinPieces(key, id);
    waitForCalls();
    const Conversation* conversation = chat->conversation(key);
    ASSERT_TRUE(conversation);
    ASSERT_FALSE(conversation->lines().empty());
    EXPECT_EQ(conversation->lines().back().extras().transcript, "the weather is cold call my brother");
}
