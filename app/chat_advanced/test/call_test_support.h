#pragma once
// What the call tests share: device keys that seal visibly ("BWE2E1 <from>><to>:" and the text
// in Base64, which like a real sealed body holds no space) and
// open only what was sealed for this member by the claimed sender, and a small network of
// call engines that hands every posted chat text to the engines of its receiver.
#include "chat_advanced/src/calls/call_signal_codec.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/server_message.h"
#include "tests/support/fake_peer_connection.h"
#include "toolkit_core/src/clock.h"

#include <QMap>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velto::test {

// The two members of the calls that the tests place.
inline constexpr qint64 ada = 11;
inline constexpr qint64 bea = 22;

class FakeCallKeys : public MessageKeys {
public:
    static inline const QString unreadable = QStringLiteral("[cannot be opened here]");

    explicit FakeCallKeys(qint64 me) : me_(me) {}

    QCoro::Task<QString> lockFor(qint64 userId, QString text) override {
        co_return QStringLiteral("BWE2E1 %1>%2:").arg(me_).arg(userId) + QString::fromLatin1(text.toUtf8().toBase64());
    }
    QCoro::Task<QString> lockForGroup(qint64, QString) override { throw std::runtime_error("no groups here"); }
    QString open(const QString& text, std::optional<qint64> from = std::nullopt) const override {
        if (!text.startsWith(QLatin1String("BWE2E1 "))) return text;
        const qsizetype colon = text.indexOf(u':');
        const QStringList ends = text.mid(7, colon - 7).split(u'>');
        if (colon < 0 || ends.size() != 2 || ends[1].toLongLong() != me_) return unreadable;
        if (from && ends[0].toLongLong() != *from) return unreadable;
        return QString::fromUtf8(QByteArray::fromBase64(text.mid(colon + 1).toLatin1()));
    }
    QString openWithin(const QString& line, std::optional<qint64>) const override { return line; }
    bool isUnreadable(const QString& text) const override { return text == unreadable; }

private:
    qint64 me_;
};

// Call engines of several members (a member may have more than one device), joined by a
// chat that delivers each posted text 10 ms later to every engine of its receiver.
class CallNetwork {
public:
    static constexpr std::chrono::milliseconds latency{10};

    class Host;

    struct Device {
        qint64 userId = 0;
        std::unique_ptr<FakeCallKeys> keys;
        FakeRtcNetwork rtc;
        std::unique_ptr<Host> host;  // before the engine, which it outlives
        std::unique_ptr<VeltoCalls> calls;
        std::optional<std::chrono::milliseconds> quickPoll;
        std::optional<CallRoute> storedRoute;
        int routesForgotten = 0;
        std::vector<RtcIceServer> relays;
        std::vector<Json> logged;
        std::vector<ChatLine> lines;
        // What the route probe answers during a call, and how often it was asked.
        std::optional<CallRoute> probeAnswer;
        int probes = 0;
    };

    // The rest of the app as one device's engine sees it: its texts go into the network, and
    // what the engine stores, logs and asks lands in the device. A test may change the STUN URLs
    // and how a recording part is sent before the engine is made.
    class Host final : public CallHost {
    public:
        Host(CallNetwork& network, Device& device) : network_(network), device_(device) {}

        QStringList stun = CallConnection::builtInStun;
        std::function<QCoro::Task<std::optional<qint64>>(qint64, QByteArray, QString, QString)> sendsRecording;
        std::function<void(qint64, qint64, QByteArray, QString)> transcribes;

        MessageKeys& keys() override { return *device_.keys; }
        QCoro::Task<> prepare(Json) override { co_return; }
        qint64 me() const override { return device_.userId; }
        QCoro::Task<> post(qint64 to, QString body) override { return network_.deliver(device_.userId, to, body); }
        QStringList stunServers() const override { return stun; }
        QString nameOf(qint64 userId) const override { return network_.names.value(userId); }
        bool hidesFrom(qint64) const override { return false; }
        void quickPoll(std::optional<std::chrono::milliseconds> every) override { device_.quickPoll = every; }
        void busyWithCall(std::function<bool()>) override {}
        std::optional<CallRoute> storedRoute(qint64) const override { return device_.storedRoute; }
        void forgetRoute(qint64) override {
            device_.storedRoute.reset();
            ++device_.routesForgotten;
        }
        QCoro::Task<std::vector<RtcIceServer>> relayServers() override {
            const std::vector<RtcIceServer> relays = device_.relays;  // named: co_return would move the member out
            co_return relays;
        }
        QCoro::Task<> logCall(Json record) override {
            if (network_.serviceDown) throw std::runtime_error("the service cannot be reached");
            device_.logged.push_back(record);
            co_return;
        }
        void addCallLine(qint64, const ChatLine& line) override { device_.lines.push_back(line); }
        void callEnded() override {}
        QCoro::Task<std::optional<CallRoute>> probe(qint64) override {
            ++device_.probes;
            const std::optional<CallRoute> answer = device_.probeAnswer;
            co_return answer;
        }
        QCoro::Task<std::optional<qint64>> sendRecording(qint64 to, QByteArray bytes, QString name, QString caption) override {
            if (!sendsRecording) return nothingSent();
            return sendsRecording(to, std::move(bytes), std::move(name), std::move(caption));
        }
        void transcribeRecording(qint64 to, qint64 serverId, QByteArray bytes, QString extension) override {
            if (transcribes) transcribes(to, serverId, std::move(bytes), std::move(extension));
        }

    private:
        static QCoro::Task<std::optional<qint64>> nothingSent() { co_return std::nullopt; }

        CallNetwork& network_;
        Device& device_;
    };

    // `adjust` may change the engine's host before the engine is made; `rtc` stands for the
    // device's own fake network.
    VeltoCalls& add(qint64 userId, const std::function<void(Host&)>& adjust = {}, RtcDevice* rtc = nullptr) {
        auto device = std::make_unique<Device>();
        device->userId = userId;
        device->keys = std::make_unique<FakeCallKeys>(userId);
        Device* raw = device.get();
        raw->host = std::make_unique<Host>(*this, *raw);
        if (adjust) adjust(*raw->host);
        device->calls = std::make_unique<VeltoCalls>(*raw->host, rtc ? rtc : &raw->rtc);
        devices.push_back(std::move(device));
        return *raw->calls;
    }

    // The types of the signals a member posted so far, in order.
    QStringList postedTypes(qint64 from) const {
        QStringList types;
        for (qsizetype i = 0; i < posted.size(); ++i)
            if (postedFrom[i] == from) types.append(posted[i].section(u' ', 1, 1).section(u'.', 1, 1));
        return types;
    }

    Device& device(const VeltoCalls& calls) {
        for (auto& device : devices)
            if (device->calls.get() == &calls) return *device;
        throw std::logic_error("no such device");
    }

    ServerMessage message(qint64 from, const QString& body, Timestamp sentAt) const {
        ServerMessage message;
        message.fromUserId = from;
        message.body = body;
        message.sentAt = sentAt;
        return message;
    }

    QMap<qint64, QString> names;
    bool serviceDown = false;  // the call log cannot be posted
    bool chatDown = false;     // no chat text can be posted
    QList<QString> posted;  // every text, in the order it was posted
    QList<qint64> postedFrom;
    // Texts on their way; a test on the real clock lets them land before the network goes.
    int inFlight = 0;
    std::vector<std::unique_ptr<Device>> devices;

    // A signal the member's app posts that their engine has no operation for (a screen that a
    // platform layer shares, say), sealed with the member's keys.
    QCoro::Task<> postAs(qint64 from, qint64 to, CallSignal signal) {
        Device* sender = nullptr;
        for (auto& device : devices)
            if (device->userId == from) sender = device.get();
        if (!sender) throw std::logic_error("no such member");
        CallSignalCodec codec(*sender->keys, [](Json) -> QCoro::Task<> { co_return; });
        const QString nonce = QStringLiteral("%1").arg(++postedAs_, 16, 16, QLatin1Char('0'));
        const QStringList texts = co_await codec.encode(signal.withNonce(nonce), to);
        for (const QString& text : texts) co_await deliver(from, to, text);
    }

private:
    int postedAs_ = 0;

    QCoro::Task<> deliver(qint64 from, qint64 to, QString body) {
        if (chatDown) throw std::runtime_error("the chat cannot be reached");
        posted.append(body);
        postedFrom.append(from);
        ++inFlight;
        co_await delay(latency);
        --inFlight;
        const ServerMessage sent = message(from, body, Clock::nowUtc());
        for (auto& device : devices) {
            if (device->userId == to) {
                EXPECT_TRUE(device->calls->take(sent));
            }
        }
    }
};

// The call screens read `host` for as long as this lives, then the app's again.
class ScreensReading {
public:
    explicit ScreensReading(CallScreenHost* host) { CallScreens::use(host); }
    ~ScreensReading() { CallScreens::use(nullptr); }
    ScreensReading(const ScreensReading&) = delete;
    ScreensReading& operator=(const ScreensReading&) = delete;
};

}  // namespace velto::test
