#pragma once
// Two devices for the live link tests: Bea views Ada's live location, Ada's device serves it, on
// the fake peer connection layer or on webrtcbin; the direct signals go across as the probe relay
// would carry them, and each device seals its proofs visibly for the other.
#include "api_client/src/api_exception.h"
#include "chat_advanced/src/calls/direct_links/direct_signals.h"
#include "chat_advanced/src/calls/direct_links/live_links.h"
#include "tests/support/fake_peer_connection.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velto::live_links_test {

using namespace std::chrono_literals;
using test::FakeRtcNetwork;

inline constexpr qint64 ada = 11;
inline constexpr qint64 bea = 22;
inline constexpr qint64 shared = 500;  // the server id of Ada's live location line

inline ChatLocation liveFor(Timestamp until, double lat = 48.1, double lng = 11.5) {
    return ChatLocation{.latitude = lat, .longitude = lng, .liveUntil = until, .live = true, .liveMinutes = 60};
}

struct Device : LiveLinkHost, LiveLinkChats, LiveLinkShares {
    // On the fake network, or with `real` on webrtcbin; its chats are its own, or `chatsFrom`.
    explicit Device(qint64 me, RtcDevice* real = nullptr, LiveLinkChats* chatsFrom = nullptr) : me(me), real(real) {
        // Each device's fake connections carry a fingerprint of its own.
        rtc.inDescription = {QStringLiteral("a=fingerprint:sha-256 0%1:AB:CD").arg(me)};
        links = std::make_unique<LiveLinks>(*this, chatsFrom ? *chatsFrom : *this, *this);
    }

    std::shared_ptr<RtcPeerConnection> connection() override {
        if (!peerConnections) return nullptr;
        return real ? real->createPeerConnection({}) : rtc.createPeerConnection({});
    }
    QCoro::Task<> send(qint64 to, QString id, QString type, QString sdp, QStringList lan) override {
        sent.push_back({to, id, type});
        if (refuseWith) throw ApiException(ApiError::server, "refused", refuseWith);
        Json probe{{"from", this->me}, {"id", id.toStdString()}, {"type", type.toStdString()}, {"sdp", sdp.toStdString()}};
        if (!lan.isEmpty()) probe["lan"] = lan.join(u'\n').toStdString();
        if (deliver) deliver(probe, to);
        co_return;
    }
    QCoro::Task<std::pair<QString, QStringList>> gather(std::shared_ptr<RtcPeerConnection> connection,
                                                        RtcSessionDescription description) override {
        if (real) return DirectSignals::gather(std::move(connection), std::move(description));
        return gatherHere(std::move(connection), std::move(description));
    }
    QCoro::Task<> addLan(std::shared_ptr<RtcPeerConnection> connection, Json lan) override {
        if (real) return DirectSignals::addLan(std::move(connection), std::move(lan));
        return nothing();
    }
    QCoro::Task<> fetch() override {
        ++fetches;
        co_return;
    }
    QCoro::Task<QString> seal(qint64 to, QString text) override {
        if (!proves) {
            // A device that knows no proofs: it stays on the link and never sends one.
            Completion<> never;
            auto waiting = never.wait(1h);
            co_await waiting;
        }
        if (alterProof) text = alterProof(text);
        co_return QStringLiteral("BWE2E1 %1>%2:").arg(sealAs).arg(to) + QString::fromLatin1(text.toUtf8().toBase64());
    }
    QCoro::Task<std::optional<QString>> unseal(qint64 from, QString sealed) override {
        // Opens only what `from` sealed for this member.
        const QString head = QStringLiteral("BWE2E1 %1>%2:").arg(from).arg(this->me);
        if (!sealed.startsWith(head)) co_return std::nullopt;
        co_return QString::fromUtf8(QByteArray::fromBase64(sealed.mid(head.size()).toLatin1()));
    }
    bool hidesFrom(qint64) const override { return false; }
    bool inFront() const override { return true; }
    bool signedIn() const override { return true; }

    QStringList shownChats() const override { return shown; }
    std::optional<LiveLinks::ShownChat> chat(const QString& key) const override {
        const auto found = chats.find(key);
        if (found == chats.end()) return std::nullopt;
        LiveLinks::ShownChat chat{key == QStringLiteral("g5") ? 0 : key.mid(1).toLongLong(), key == QStringLiteral("g5") ? 5 : 0,
                                  ChatLines(found->second), std::nullopt};
        for (const ChatLine& line : found->second)
            if (!line.fromMe && line.location && line.location->isLive(Clock::nowUtc())) chat.theirLive = line;
        return chat;
    }
    void updateLine(const QString& key, const QString& lineId, const std::function<std::optional<ChatLine>(const ChatLine&)>& change,
                    bool keep) override {
        for (ChatLine& line : chats[key])
            if (line.id == lineId)
                if (std::optional<ChatLine> changed = change(line)) line = *changed;
        if (keep) ++kept;
    }

    bool isSharing(qint64 id) const override { return sharing && id == shared; }
    std::optional<QString> keyOf(qint64 id) const override {
        if (!sharing || id != shared) return std::nullopt;
        return QStringLiteral("u") + QString::number(bea);
    }
    std::optional<LiveLocationSharer::Now> nowOf(qint64) const override { return now; }
    void linked(qint64 id, bool up) override { linkedCalls.push_back({id, up}); }
    bool anyWatched() const override { return false; }

    const ChatLine& line(const QString& key, const QString& id) {
        for (const ChatLine& line : chats[key])
            if (line.id == id) return line;
        throw std::runtime_error("no such line");
    }

    qint64 me;
    RtcDevice* real;
    // Its proofs: sealed as another member, changed before sealing, or none sent at all.
    qint64 sealAs = me;
    std::function<QString(QString)> alterProof;
    bool proves = true;
    FakeRtcNetwork rtc;
    bool peerConnections = true;
    int refuseWith = 0;
    std::function<void(const Json&, qint64 to)> deliver;
    struct Sent {
        qint64 to;
        QString id, type;
    };
    std::vector<Sent> sent;
    int fetches = 0;
    QStringList shown;
    std::map<QString, std::vector<ChatLine>> chats;
    int kept = 0;
    bool sharing = true;
    std::optional<LiveLocationSharer::Now> now;
    std::vector<std::pair<qint64, bool>> linkedCalls;
    std::unique_ptr<LiveLinks> links;

private:
    static QCoro::Task<std::pair<QString, QStringList>> gatherHere(std::shared_ptr<RtcPeerConnection> connection,
                                                                   RtcSessionDescription description) {
        co_await connection->setLocalDescription(description);
        co_return std::pair{description.sdp, QStringList()};
    }
    static QCoro::Task<> nothing() { co_return; }
};

// Bea shared her live location first; Ada's share began after it and runs.
inline void sampleChats(Device& viewer, Device& sharer) {
    const Timestamp start = Clock::nowUtc();
    const Timestamp until = start.plusMillis(3'600'000);
    const ChatLine beas{.id = "bea-live", .at = start.plusMillis(-120'000), .serverId = 400, .location = liveFor(until, 1, 2)};
    const ChatLine adas{.id = "ada-live", .at = start.plusMillis(-60'000), .serverId = shared, .location = liveFor(until)};
    // Each side holds its own line as sent by it.
    ChatLine adasOwn = adas;
    adasOwn.fromMe = true;
    ChatLine beasOwn = beas;
    beasOwn.fromMe = true;
    viewer.chats["u11"] = {beasOwn, adas};
    sharer.chats["u22"] = {beas, adasOwn};
    const LocationFix fix{.latitude = 52.5, .longitude = 13.4, .accuracy = 7.6, .speed = std::nullopt, .at = start};
    sharer.now = LiveLocationSharer::Now{fix, 1.25, std::nullopt};
}

}  // namespace velto::live_links_test
