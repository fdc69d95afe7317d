#pragma once
// A chat engine on its own store file and preferences in a fresh folder, signed in as a
// member the test can change, and small makers of lines and conversations.
#include "api_client/src/server_reachability.h"
#include "api_client/src/shared_http.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/test/server/server_test_support.h"
#include "notifications/src/velto_notifications.h"
#include "platform/src/preferences.h"
#include "routes/message_form.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "wait_for_calls.h"
// After the headers that name gtest's ::testing from inside namespace velto.
#include "chat_simple/test/engine/fake_message_transport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace velto::testing {

inline Timestamp at(qint64 seconds) { return Timestamp::fromMillis(1704067200000 + seconds * 1000); }

inline ChatLine lineOf(const QString& id, qint64 seconds, qint64 serverId = 0, bool fromMe = false) {
    ChatLine line;
    line.id = id;
    line.text = QStringLiteral("text of ") + id;
    line.at = at(seconds);
    line.serverId = serverId;
    line.fromMe = fromMe;
    return line;
}

class ChatEngineTest : public ::testing::Test {
protected:
    ChatEngineTest()
        : prefs(folder.filePath(QStringLiteral("preferences.json"))), notices(prefs), notifications(prefs, notices) {
        EXPECT_TRUE(service.start());
        service.devices().add(ServiceDevice{QStringLiteral("token-7"), 7, QStringLiteral("70")});
    }
    // Nothing of this test reaches the next one: its calls end against its own service, and a
    // call that gave up leaves the service marked unreachable for no one after it.
    ~ChatEngineTest() override {
        waitForCalls();
        ServerReachability::instance().answered();
    }

    // An engine on the test's store, signed in as `account` (whatever it holds when asked).
    std::unique_ptr<VeltoChat> makeEngine() {
        VeltoChat::Setup setup;
        setup.account = [this] { return account; };
        setup.storePath = storePath();
        setup.notifications = &notifications;
        setup.api = std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(10));
        setup.keys = realKeys ? realKeys : &keys;
        setup.transport = transport;
        setup.calls = calls;
        setup.scheduledCalls = scheduledCalls;
        setup.groupCalls = groupCalls;
        setup.inFront = [this] { return inFront; };
        setup.prepare = prepare;
        setup.showNotice = [this](QString title, QString body) -> QCoro::Task<> {
            shownNotices.append(title + QStringLiteral(": ") + body);
            co_return;
        };
        return std::make_unique<VeltoChat>(std::move(setup));
    }

    // An engine that has read the test's store and started nothing else: its first start
    // finds no device token.
    std::unique_ptr<VeltoChat> restoredEngine() {
        account->deviceToken.clear();
        auto chat = makeEngine();
        waitForTask(chat->start());
        account->deviceToken = QStringLiteral("token-7");
        return chat;
    }

    QString storePath() const { return folder.filePath(QStringLiteral("velto_chat.json")); }

    QByteArray storeText() const {
        QFile file(storePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeStore(const QByteArray& text) const {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The fields and files of the last multipart post of a message.
    QMap<QString, FormPart> lastForm() const {
        const LoggedRequest request = service.requestsTo("POST", "/api/messages").last();
        QByteArray type;
        for (const auto& [name, value] : request.headers) {
            if (name.toLower() == "content-type") type = value;
        }
        return parseForm(type, request.body).value_or(QMap<QString, FormPart>());
    }

    // The local service's next answer to that request: the status with the body.
    void answerNext(const QString& method, const QString& path, int status, Json body = Json::object()) {
        service.injectFault(method, path, ServiceFault::answer(status, std::move(body)).times(1));
    }
    // Puts a conversation with these lines into the engine through its own operations.
    static void putLines(VeltoChat& chat, const QString& key, const std::vector<ChatLine>& lines) {
        chat.updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(lines);
            return conversation.copyWith(changes);
        });
    }

    // Whatever a test puts into the engine's hooks is gone after it.
    ScopedRestore<VeltoChat::Hooks> hookScope{VeltoChat::hooks};
    TestService service;
    test::FakeMessageKeys keys;
    // The keys the engine seals and opens with instead of the fake's, when set.
    MessageKeys* realKeys = nullptr;
    // Where the sync and the sender meet the service, and where the engine's other calls, its scheduled sends and its group calls do;
    // the message service over `service` when none.
    MessageTransport* transport = nullptr;
    ChatCalls* calls = nullptr;
    ScheduledCalls* scheduledCalls = nullptr;
    GroupCalls* groupCalls = nullptr;
    std::optional<bool> inFront = true;
    // Readies the bodies of each page before the engine reads it; none when empty.
    std::function<QCoro::Task<>(Json)> prepare;
    QTemporaryDir dir;
    QDir folder{dir.path()};
    Preferences prefs;
    VeltoNotifications notices;
    ChatNotifications notifications;
    std::optional<DeviceAccount> account = DeviceAccount{7, 70, QStringLiteral("token-7"), QString()};
    QStringList shownNotices;
};

// An engine whose every call meets the fake service, on the virtual clock: a socket opens, a
// frame arrives and a send is answered within the clock step that makes it, and the engine's
// other calls are answered once the event loop turns. Nothing goes to the local service.
class ChatEngineFakeTest : public ChatEngineTest {
protected:
    ChatEngineFakeTest() {
        transport = &fake;
        calls = &fake;
        scheduledCalls = &fake;
        groupCalls = &fake;
        fake.keys = &keys;
        fake.me = account->userId;
    }
    // The answers still on their way reach their callers while the fake is there.
    ~ChatEngineFakeTest() override { settleEventLoop(); }

    // Starts the engine and lets its socket open and the start's calls be answered.
    void startOnFake(VeltoChat& chat) {
        waitForTask(chat.start());
        settle();
    }
    // Lets what is due now run, and the calls under way be answered.
    void settle() {
        time.advance(std::chrono::milliseconds(0));
        waitForCalls();
    }
    // The fake's next answer to that call: a 200 with the body, or a refusal.
    void answerNext(const QString& call, int status, Json body = Json()) {
        fake.answerNext(call, status == 200 ? FakeMessageTransport::Outcome::answering(std::move(body))
                                            : FakeMessageTransport::Outcome::refused(status, std::move(body)));
    }
    // The arguments of the last call of that name to the fake service, none when there was none.
    Json lastCall(const QString& name) const {
        const auto found = fake.callsTo(name);
        return found.isEmpty() ? Json() : found.last().args;
    }

    VirtualTime time;
    FakeMessageTransport fake;
};

}  // namespace velto::testing
