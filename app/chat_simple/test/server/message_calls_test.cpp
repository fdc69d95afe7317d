// The calls on stored messages and chats against the local test service.
#include "chat_simple/src/models/locked_media.h"
#include "chat_simple/src/server/message_service.h"
#include "chat_simple/test/server/server_test_support.h"
#include "routes/message_store.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto::test {
namespace {

using namespace std::chrono_literals;

const QString friendToken = QStringLiteral("token-friend");

// The service client holds no token here; each call is given one. A test can therefore act as
// either user, though most use a second client for the friend's side.
class MessageCallsTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        service.devices().add(ServiceDevice{friendToken, friendId, "5"});
        messages = std::make_unique<MessageService>(*api, keys);
    }
    // Returns the id that the service gave the stored message, which later calls refer to.
    qint64 sendToFriend(const QString& text) { return runToEnd(messages->sendText(friendId, text, token)).id; }

    // Declared before the client that refers to it, and so destroyed after it.
    FakeMessageKeys keys;
    std::unique_ptr<MessageService> messages;
};

TEST_F(MessageCallsTest, ReactionsAreSealedForATargetThatCanBeSealed) {
    const qint64 id = sendToFriend("hi");
    const QMap<QString, qint64> times{{"B", 2}};
    // The friend's id is 22, and a numeric target is one that can be sealed. The whole list then
    // goes out as a single sealed text, with the count written behind its emoji: "B" used twice
    // becomes "B×2", while "A" has no count and stays bare.
    runToEnd(messages->setReactions({"A", "B"}, id, times, friendId, token));
    const QString sealed = QStringLiteral("BWE2E1 u22:") + QString::fromUtf8(json::dump(Json::array({"A", "B\u00d72"})));
    EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/messages/%1/reactions").arg(id)), (Json{{"emojis", {sealed.toStdString()}}}));

    // The text target is not sealed for, so emojis and counts travel openly as two lists in step.
    // "A" is missing from the map and is sent as 1.
    runToEnd(messages->setReactions({"A", "B"}, id, times, "AB12CD", token));
    EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/messages/%1/reactions").arg(id)),
              (Json{{"emojis", {"A", "B"}}, {"times", {1, 2}}}));
    const auto kept = runToEnd(messages->reactions(id, token));
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[1].times, 2);
    // Clearing the reactions sends an empty list; there is nothing to seal even for the friend.
    runToEnd(messages->setReactions({}, id, {}, friendId, token));
    EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/messages/%1/reactions").arg(id)), (Json{{"emojis", Json::array()}}));
}

TEST_F(MessageCallsTest, PinsKeepTheServicesOrder) {
    const qint64 a = sendToFriend("a"), b = sendToFriend("b"), c = sendToFriend("c");
    for (qint64 id : {a, b, c}) runToEnd(messages->setPinned(id, true, token));
    // A reference into the service's own store, so the times written below are what it sorts by.
    // Setting them by hand keeps the order from depending on how fast the three pins were made.
    Json& stored = service.store("messages");
    stored[0]["pinnedAt"] = "2024-05-01T10:00:05.000Z";
    stored[1]["pinnedAt"] = "2024-05-01T10:00:09.000Z";
    stored[2]["pinnedAt"] = "2024-05-01T10:00:07.000Z";
    const auto pins = runToEnd(messages->pins(friendId, std::nullopt, token));
    ASSERT_EQ(pins.size(), 3);
    // Latest pin first: b at 9 seconds, c at 7, a at 5, which is neither the order of sending nor
    // that of pinning.
    EXPECT_EQ(pins[0].messageId, b);
    EXPECT_EQ(pins[1].messageId, c);
    EXPECT_EQ(pins[2].messageId, a);
    EXPECT_EQ(pins[0].pinnedBy, me);
    EXPECT_EQ(service.requestsTo("GET", "/api/messages/pins").last().query.toString(), "with=22");
    runToEnd(messages->setPinned(b, false, token));
    EXPECT_EQ(runToEnd(messages->pins(friendId, std::nullopt, token)).size(), 2);

    answerNext("GET", "/api/messages/pins",
               Json{{"pins", {Json{{"messageId", "17"}}, Json{{"messageId", "x"}}, 4}}});
    // An id given as text is read as a number, unreadable entries are skipped, and a missing
    // pinnedBy becomes 0.
    const auto lenient = runToEnd(messages->pins(std::nullopt, 3, token));
    ASSERT_EQ(lenient.size(), 1);
    EXPECT_EQ(lenient[0].messageId, 17);
    EXPECT_EQ(lenient[0].pinnedBy, 0);
}

TEST_F(MessageCallsTest, ASealedFileReadsBackWithItsOwnSize) {
    const QByteArray plain(5000, 'p');
    const SealedFile sealed = runToEnd(VeltoE2e::sealFile(plain));
    // The file's real name, type and key go into the encoded text.
    LockedMedia media;
    media.text = QStringLiteral("the plan");
    media.fileKey = sealed.key;
    media.kind = QStringLiteral("file");
    media.name = QStringLiteral("plan.pdf");
    media.mime = QStringLiteral("application/pdf");
    // The upload itself carries a neutral name and the sealed bytes.
    runToEnd(messages->files().sendAttachment(friendId, media.encode(), sealed.bytes, "locked.bin", "c-1", token));

    MessageService friendSide(*api, keys);
    const MessagePage page = runToEnd(friendSide.poll(0, std::nullopt, friendToken));
    ASSERT_EQ(page.messages.size(), 1);
    const ServerMessage& message = page.messages[0];
    EXPECT_EQ(message.body, "the plan");
    ASSERT_TRUE(message.attachment);
    // The reader sees the stored length less 36 bytes, not the length the service holds.
    EXPECT_EQ(message.attachment->bytes, sealed.bytes.size() - 36);
    EXPECT_EQ(message.attachment->name, "plan.pdf");
    // The download is still sealed. It takes the key from the message to open it.
    const QByteArray downloaded = runToEnd(friendSide.files().attachment(message.id, friendToken));
    EXPECT_EQ(runToEnd(VeltoE2e::openFile(downloaded, message.attachment->fileKey)), plain);
}

TEST_F(MessageCallsTest, DownloadsAndPostersReportRefusals) {
    const qint64 id = sendToFriend("video");
    // A try block instead of EXPECT_THROW, because the status of the exception is checked too.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        runToEnd(messages->files().attachment(id, token));
        ADD_FAILURE() << "a missing file downloaded";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 404);
    }
    // A missing poster is an ordinary answer, an empty optional, where a missing attachment
    // throws.
    EXPECT_EQ(runToEnd(messages->files().poster(id, token)), std::nullopt);

    runToEnd(messages->files().setPoster("frame", id, token));
    EXPECT_EQ(runToEnd(messages->files().poster(id, token)), QByteArray("frame"));
    // A refused poster is a failure, never a poster reported as kept.
    EXPECT_THROW(runToEnd(messages->files().setPoster(QByteArray((1 << 20) + 1, 'x'), id, token)), ApiException);
    MessageService friendSide(*api, keys);
    EXPECT_THROW(runToEnd(friendSide.files().setPoster("other", id, friendToken)), ApiException);
    // Neither the image one byte over 1 MiB nor the one sent by the friend has replaced the first.
    EXPECT_EQ(runToEnd(messages->files().poster(id, token)), QByteArray("frame"));
}

TEST_F(MessageCallsTest, ADownloadThatDoesNotStartWithin30sIsUnreachable) {
    const qint64 id = sendToFriend("file");
    // Set up before the download starts, so that its time limit runs on the virtual clock and the
    // test need not wait 30 real seconds.
    VirtualTime time;
    DebugLineCapture lines;
    // Longer than the limit under test, so the client gives up before the answer comes.
    service.injectFault("GET", "/api/messages/:id/attachment", ServiceFault::delayed(60s));
    std::optional<ApiException> failure;
    bool done = false;
    // Everything is passed as a parameter and nothing is captured. The lambda is a temporary that
    // is gone after this statement while its coroutine is still suspended, and captures would go
    // with it. The id and token are copied into the coroutine; the references point to objects
    // declared earlier in the test.
    [](MessageService& messages, qint64 id, QString token, std::optional<ApiException>& failure, bool& done) -> QCoro::Task<> {
        try {
            co_await messages.files().attachment(id, token);
        } catch (const ApiException& error) {
            failure = error;
        }
        done = true;
    }(*messages, id, token, failure, done);
    // Time may only move once the request is with the service, or the step forward could come
    // before the limit has begun to count.
    ASSERT_TRUE(waitUntil([&] { return !service.requestsTo("GET", QStringLiteral("/api/messages/%1/attachment").arg(id)).isEmpty(); }));
    // One step to just before the limit and one onto it: still waiting at 29 seconds, given up at
    // 30.
    time.advance(29s);
    EXPECT_FALSE(done);
    time.advance(1s);
    // The coroutine resumes through the event loop, so its end has to be awaited even after the
    // clock has moved.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, ApiError::unreachable);
    EXPECT_TRUE(lines.contains("download: "));
}

TEST_F(MessageCallsTest, RequestShapesOfTheSmallCalls) {
    const qint64 id = sendToFriend("hello");
    runToEnd(messages->editSent("changed", id, friendId, token));
    // An edit is sealed for the friend just as a first message is; the store holds the sealed
    // form.
    EXPECT_EQ(json::text(service.store("messages")[0], "body"), "BWE2E1 u22:changed");

    const qint64 note = json::integerOr(runToEnd(messages->files().sendVoiceNote(friendId, "", "OggS", "n.m4a", "c-9", token)), "id");
    // The new name is trimmed and cut to 100 characters, and the call returns the name as kept,
    // not as asked for.
    EXPECT_EQ(runToEnd(messages->renameVoiceNote(note, QString(150, 'v') + " ", token)), QString(100, 'v'));

    runToEnd(messages->moveToThread(id, std::nullopt, "", token));
    // Leaving a thread is sent as an explicit null, and the empty thread name is not sent at all.
    EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/messages/%1/thread").arg(id)), (Json{{"thread", nullptr}}));

    // The self chat has no messages, so the id returned is 0. Arguments passed as nullopt do not
    // appear in the body.
    EXPECT_EQ(runToEnd(messages->clearChat(false, std::nullopt, true, std::nullopt, token)), 0);
    EXPECT_EQ(lastBody("POST", "/api/chats/clear"), (Json{{"self", true}, {"delete", false}}));
    // For the friend's chat the answer is the id of its newest message, the voice note.
    EXPECT_EQ(runToEnd(messages->clearChat(true, std::nullopt, false, friendId, token)), note);

    MessageService friendSide(*api, keys);
    runToEnd(friendSide.markRead(me, id, friendToken));
    EXPECT_TRUE(runToEnd(messages->info(id, token)).readAt);
    // An answer without a sending time is filled in with the current time, hence the comparison
    // with a moment taken just before.
    answerNext("GET", QStringLiteral("/api/messages/%1/info").arg(id), Json::object());
    const Timestamp before = Clock::nowUtc();
    EXPECT_GE(runToEnd(messages->info(id, token)).sentAt, before);

    EXPECT_EQ(runToEnd(messages->reveal(id, token)).body, "changed");
    // A body that is no text fails the call instead of reading as empty.
    answerNext("GET", QStringLiteral("/api/messages/%1/reveal").arg(id), Json{{"body", 5}});
    EXPECT_THROW(runToEnd(messages->reveal(id, token)), ApiException);

    const qint64 request = runToEnd(messages->deleteFromServer(friendId, token));
    EXPECT_GT(request, 0);
    // The friend answers with the id that the request returned, which goes into the path while the
    // decision goes into the body.
    runToEnd(friendSide.answerDeleteRequest(true, request, friendToken));
    EXPECT_EQ(lastBody("POST", QStringLiteral("/api/chats/delete-requests/%1/answer").arg(request)), (Json{{"delete", true}}));
    EXPECT_EQ(runToEnd(messages->devicesOf(friendId, token)).size(), 1);
    runToEnd(messages->deleteSent(id, token));
    // Looks into the service's store directly, so the deletion is confirmed without another client
    // call.
    EXPECT_EQ(messagestore::find(service, id), nullptr);
}

TEST_F(MessageCallsTest, PlacesAndChatSettings) {
    LocationSendOptions live;
    live.liveMinutes = 30;
    const qint64 id = runToEnd(messages->sendLocation(friendId, "", 1, 2, "c-2", token, live)).id;
    // Speeds are sent with one decimal. 1.25 is exact in binary and so a true tie, and it must go
    // up to 1.3; 1.24 goes down to 1.2.
    const std::pair<double, double> speeds[] = {{1.25, 1.3}, {1.24, 1.2}};
    for (const auto& [speed, sent] : speeds) {
        LocationUpdate update;
        update.speed = speed;
        const MessageLocation place = runToEnd(messages->updateLocation(id, 3, 4, token, update));
        EXPECT_EQ(place.latitude, 3);
        EXPECT_EQ(lastBody("POST", QStringLiteral("/api/messages/%1/location").arg(id))["speed"], sent);
    }
    // Stopping ends the sharing but keeps the last place, so the longitude 4 from the updates can
    // still be read.
    EXPECT_FALSE(runToEnd(messages->stopLocation(id, token)).live);
    EXPECT_EQ(runToEnd(messages->location(id, token)).longitude, 4);
    const qint64 text = sendToFriend("no place");
    // A message that never had a place is a failure, not a place at zero.
    EXPECT_THROW(runToEnd(messages->location(text, token)), ApiException);

    const ConversationLimits limits = runToEnd(messages->setSettings(Json{{"appearOffline", true}}, friendId, token));
    EXPECT_TRUE(limits.appearOffline);
    // Just the setting given is sent, so the others are left alone.
    EXPECT_EQ(lastBody("PUT", "/api/conversations/22/settings"), (Json{{"appearOffline", true}}));
    answerNext("GET", "/api/conversations/22/settings", Json{{"disappearHours", 24}, {"noCallsUntil", "2024-05-01T10:00:00Z"}});
    const ConversationLimits read = runToEnd(messages->settings(friendId, token));
    EXPECT_EQ(read.disappearHours, 24);
    EXPECT_TRUE(read.noCallsUntil);
    // An answer that leaves out the unread count reads as 0.
    EXPECT_EQ(read.unread, 0);
}

}  // namespace
}  // namespace velto::test
