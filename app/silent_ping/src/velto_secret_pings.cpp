#include "silent_ping/src/velto_secret_pings.h"

#include "account/src/services/account_store.h"
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_service.h"
#include "e2e/src/device_keys.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "silent_ping/src/secret_ping.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "words/src/velto_when.h"

namespace velto {

namespace {

constexpr std::chrono::seconds ownClientTimeout{10};

QString askedAt(Timestamp at) { return QStringLiteral("Checked if online at ") + velto_when::chatClock(at); }

QString answeredText(Timestamp asked, Timestamp answered) {
    return askedAt(asked) + QStringLiteral(": their phone is on (it answered at ") + velto_when::chatClock(answered) +
           QStringLiteral(").");
}

}  // namespace

VeltoSecretPings::VeltoSecretPings(Setup setup, SecretPingsHost& host) : setup_(std::move(setup)), host_(host) {}

VeltoSecretPings& VeltoSecretPings::instance() {
    // The app's account, and what a background push reads of it before the app has loaded.
    struct AppHost final : SecretPingsHost {
        std::optional<DeviceAccount> account() override { return VeltoAccount::instance().account(); }
        std::unique_ptr<ApiClient> ownClient() override { return std::make_unique<ApiClient>(ownClientTimeout); }
        QCoro::Task<> loadDeviceId() override { co_await DeviceId::load(); }
        QCoro::Task<std::optional<DeviceAccount>> storedAccount() override {
            AccountStore store(Preferences::instance(), secureStorage());
            co_return co_await store.read();
        }
        QCoro::Task<bool> hiddenStored(qint64 accountId, qint64 userId) override {
            return AppearOffline::hidesFromStored(Preferences::instance(), accountId, userId);
        }
    };
    static VeltoSecretPings* pings = [] {
        static DeviceKeysSeal seal(DeviceKeys::instance());
        static AppHost host;
        Setup setup;
        setup.chat = &VeltoChat::instance();
        setup.prefs = &Preferences::instance();
        setup.keys = &seal;
        return new VeltoSecretPings(std::move(setup), host);
    }();
    return *pings;
}

QString VeltoSecretPings::token() const {
    const auto account = host_.account();
    return account ? account->deviceToken : QString();
}

QCoro::Task<std::optional<QString>> VeltoSecretPings::send(QString chatKey, qint64 userId) {
    const QString nonce = SecretPing::newNonce();
    asking_.insert(nonce, std::nullopt);
    SentMessage sent;
    try {
        sent = co_await setup_.chat->messageService().sendPing(userId, SecretPing::ping(nonce), token());
    } catch (const ApiException& error) {
        asking_.remove(nonce);
        if (error.status == 403) co_return QStringLiteral("Check if online is only for Velto One friends who take pokes.");
        co_return error.message;
    } catch (...) {
        asking_.remove(nonce);
        co_return errorText(std::current_exception());
    }
    const std::optional<Timestamp> answeredAt = asking_.take(nonce);
    ChatLine line;
    line.id = SecretPing::lineId(nonce);
    line.at = Clock::nowUtc();
    line.fromMe = true;
    line.status = ChatStatus::sent;
    line.notice = true;
    line.text = askedAt(line.at) + (sent.held ? QStringLiteral(": held, they have No pokes on. Their phone was not asked.")
                                              : QStringLiteral(": no answer yet. Their phone answers by itself while it is on."));
    if (answeredAt) line.text = answeredText(line.at, *answeredAt);
    setup_.chat->addLine(chatKey, line);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> VeltoSecretPings::sendToOwn(qint64 deviceId) {
    const auto account = host_.account();
    if (!account || account->deviceToken.isEmpty()) co_return QStringLiteral("Log in first.");
    try {
        const std::unique_ptr<ApiClient> client = host_.ownClient();
        MessageService service(*client, *setup_.keys);
        co_await service.sendPing(account->userId, SecretPing::ping(SecretPing::newNonce()), account->deviceToken, deviceId);
    } catch (const ApiException& error) {
        co_return error.message;
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    co_return std::nullopt;
}

bool VeltoSecretPings::take(const ServerMessage& message) {
    const qint64 sender = message.fromUserId;
    if (sender <= 0 || sender == setup_.chat->me()) return false;
    if (const std::optional<QString> nonce = SecretPing::nonceOf(message.body)) {
        if (!(VeltoChat::hooks.hidesFrom && VeltoChat::hooks.hidesFrom(sender))) {
            startTask(QStringLiteral("secret ping answer"),
                      answer(sender, *nonce, token(), setup_.chat->messageService(), hooks.batteryAnswer));
        }
        return true;
    }
    if (const std::optional<PingAnswer> answered = SecretPing::decodeAnswer(message.body)) {
        if (hooks.onAnswer) hooks.onAnswer(sender, answered->extras);
        const Timestamp at = answered->at;
        // The ping's line is made once the service took the ping; an answer that came first waits for it.
        if (auto asking = asking_.find(answered->nonce); asking != asking_.end()) *asking = at;
        setup_.chat->updateLine(Conversation::keyFor(sender), SecretPing::lineId(answered->nonce),
                                [at](const ChatLine& line) -> std::optional<ChatLine> {
                                    ChatLine changed = line;
                                    changed.text = answeredText(line.at, at);
                                    return changed;
                                });
        return true;
    }
    // A malformed ping or answer is consumed and shows nothing.
    return SecretPing::isSignal(message.body);
}

bool VeltoSecretPings::takeOwn(const ServerMessage& message) {
    const std::optional<QString> nonce = SecretPing::nonceOf(message.body);
    if (!nonce) return SecretPing::isSignal(message.body);
    startTask(QStringLiteral("own silent ping"), answerOwn(*nonce, token(), hooks.ownPingAnswer));
    return true;
}

QCoro::Task<bool> VeltoSecretPings::answerFromPush(Json data) {
    const std::optional<Json> message = ChatNotifications::messageOf(data);
    if (!message) co_return false;
    const QString body = json::text(*message, "body");
    const std::optional<QString> nonce = SecretPing::nonceOf(body);
    if (!nonce) co_return SecretPing::isSignal(body);
    const qint64 sender = chatjson::truncated(*message, "fromUserId").value_or(0);
    try {
        co_await host_.loadDeviceId();
        const std::optional<DeviceAccount> account = co_await host_.storedAccount();
        if (!account || sender < 1) co_return true;
        ApiClient::accountId = account->userId;
        if (sender == account->userId) {
            co_await answerOwn(*nonce, account->deviceToken, hooks.ownPingAnswer);
            co_return true;
        }
        if (co_await host_.hiddenStored(account->userId, sender)) co_return true;
        const std::unique_ptr<ApiClient> client = host_.ownClient();
        MessageService service(*client, *setup_.keys);
        co_await answer(sender, *nonce, account->deviceToken, service, hooks.batteryAnswer);
    } catch (...) {
        debugLine(QStringLiteral("secret ping answer: ") + errorText(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<> VeltoSecretPings::answer(qint64 userId, QString nonce, QString token, MessageService& via,
                                       std::function<Json(qint64)> extrasHook) {
    if (token.isEmpty() || !firstTime(nonce)) co_return;
    Json extras = Json::object();
    if (extrasHook) {
        try {
            extras = extrasHook(userId);
        } catch (...) {
            debugLine(QStringLiteral("secret ping answer extras: ") + errorText(std::current_exception()));
        }
    }
    try {
        co_await via.send(userId, SecretPing::answer(nonce, extras), token);
    } catch (...) {
        debugLine(QStringLiteral("secret ping answer: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> VeltoSecretPings::answerOwn(QString nonce, QString token, std::function<QCoro::Task<>(QString)> hook) {
    if (!hook || token.isEmpty() || !firstTime(nonce)) co_return;
    try {
        co_await hook(token);
    } catch (...) {
        debugLine(QStringLiteral("own silent ping: ") + errorText(std::current_exception()));
    }
}

bool VeltoSecretPings::firstTime(const QString& nonce) {
    // Read from storage again: the push handler may have answered the same nonce meanwhile.
    setup_.prefs->reload();
    QStringList answered = setup_.prefs->getTextList(answeredKey).value_or(QStringList());
    if (answered.contains(nonce)) return false;
    answered.append(nonce);
    if (answered.size() > answeredKept) answered = answered.mid(answered.size() - answeredKept);
    if (!setup_.prefs->setTextList(answeredKey, answered)) debugLine(QStringLiteral("secret pings: the answered list could not be written"));
    return true;
}

}  // namespace velto
