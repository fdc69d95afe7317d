// The add-on's voice notes through the real chat engine against the test service.
#include "parody_voice_fixture.h"

#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "notifications/src/velto_notifications.h"
#include "routes/message_store.h"
#include "wait_for_calls.h"

namespace velto::testing_support {
namespace {

using namespace std::chrono_literals;

// Seals visibly and opens what it sealed: the test reads what the service keeps.
class VisibleKeys : public MessageKeys {
public:
    // Text "hi" for user 7 becomes "BWE2E1 u7:hi", still readable in the service's store.
    QCoro::Task<QString> lockFor(qint64 userId, QString text) override {
        co_return QStringLiteral("BWE2E1 u%1:").arg(userId) + text;
    }
    QCoro::Task<QString> lockForGroup(qint64 groupId, QString text) override {
        co_return QStringLiteral("BWE2E1 g%1:").arg(groupId) + text;
    }
    // Cuts after the first colon only, so "BWE2E1 u7:a:b" opens to "a:b". Text without the mark
    // comes back unchanged.
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override {
        return text.startsWith(QLatin1String("BWE2E1 ")) ? text.mid(text.indexOf(u':') + 1) : text;
    }
    // Keeps what stands before the mark and opens the rest: "Sam: BWE2E1 u7:hi" becomes "Sam: hi".
    QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const override {
        const qsizetype at = line.indexOf(QLatin1String("BWE2E1 "));
        return at < 0 ? line : line.left(at) + open(line.mid(at), from);
    }
    bool isUnreadable(const QString&) const override { return false; }
};

// Joins the add-on to a real VeltoChat for voice notes only: lines heard still come from the
// fixture's listeners, and recording notices are just recorded in its list.
class ParodyVoiceChatTest : public ParodyVoiceTest {
protected:
    void SetUp() override {
        ParodyVoiceTest::SetUp();
        otherMember(friendId, "sam");
        // Without a real member id the later steps would address nobody; a failure here stops the
        // test before its body runs.
        ASSERT_GT(friendId, 0);
        VeltoChat::Setup setup;
        setup.account = [this] { return account->account(); };
        setup.storePath = dir.filePath("velto_chat.json");
        setup.notifications = &notifications;
        setup.api = newClient();
        setup.keys = &keys;
        setup.inFront = [] { return std::optional<bool>(true); };
        setup.showNotice = [](QString, QString) -> QCoro::Task<> { co_return; };
        engine = std::make_unique<VeltoChat>(std::move(setup));
        // The conversation has to exist first, since a voice note for an unknown key is not sent
        // and yields 0.
        engine->conversationWith(friendId);
        realChat = ParodyVoice::Chat{};
        realChat->listeners = &chat.listeners;
        realChat->sendNow = [this](QString key, QString text) -> QCoro::Task<std::optional<QString>> {
            chat.sent.append({QStringLiteral("notice"), key, text, {}, 0, {}, chat.now()});
            co_return QStringLiteral("line");
        };
        realChat->sendVoiceNote = [this](QString key, QByteArray bytes, QString fileName, qint64 seconds, QString title,
                                         QString clientId) -> QCoro::Task<qint64> {
            // Passing on the client id is what this test rests on: both tries of a note carry the
            // same one, by which a repeat can be told from a new note.
            auto sending = engine->voiceAndLocations().sendVoiceNote(key, bytes, fileName, seconds, title, QString(),
                                                                     std::nullopt, clientId);
            co_return co_await sending;
        };
    }
    void TearDown() override {
        // Lets queued answers and a running watch finish first. The add-on is null when setup
        // stopped early.
        if (addOn) settle([&] { return addOn->isIdle(); }, 400s);
        // The add-on goes before the engine because its sendVoiceNote callback reaches into the
        // engine; calls still under way are waited for in between.
        addOn.reset();
        velto::testing::waitForCalls();
        engine.reset();
        ParodyVoiceTest::TearDown();
    }
    // Counts in the service's own store, not in the engine's view, so a second copy kept there
    // would show up. Text lines have no "audio" and are left out.
    int notesToFriend() {
        int count = 0;
        for (const Json& message : messagestore::messages(service))
            count += json::integerOr(message, "toUserId") == friendId && message.contains("audio");
        return count;
    }

    qint64 friendId = 0;
    // Declaration order matters from here on: the notifications are built from these preferences,
    // and the engine, declared last, holds pointers to the notifications and the keys.
    Preferences chatPrefs{dir.filePath("chat-preferences.json")};
    VeltoNotifications notices{chatPrefs};
    ChatNotifications notifications{chatPrefs, notices};
    VisibleKeys keys;
    std::unique_ptr<VeltoChat> engine;
};

TEST_F(ParodyVoiceChatTest, ATryWhoseAnswerWasLostAfterTheNoteWasKeptSendsNoSecondNote) {
    // The first upload is kept at once, but its answer stays away past the upload's time limit.
    service.injectFault("POST", "/api/messages", ServiceFault::late(std::chrono::minutes(30)).times(1));
    make();
    hear(QStringLiteral("hi"), friendId);
    ASSERT_TRUE(settle([&] { return logHas(QStringLiteral("  voice note sent to u")); }, 300s, 1s));
    // These two log lines prove that the first try failed and the second succeeded; without them a
    // single note could just mean that no retry took place.
    EXPECT_TRUE(logHas(QStringLiteral("  upload try 1 failed (")));
    EXPECT_TRUE(logHas(QStringLiteral(", on try 2")));
    EXPECT_EQ(notesToFriend(), 1);
}

}  // namespace
}  // namespace velto::testing_support
