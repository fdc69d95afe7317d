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

struct Device {
    // On the fake network, or with `real` on webrtcbin.
    // `adjust` may change the setup before the links are made.
    explicit Device(qint64 me, RtcDevice* real = nullptr, const std::function<void(LiveLinks::Setup&)>& adjust = {}) : me(me) {
        // Each device's fake connections carry a fingerprint of its own.
        rtc.inDescription = {QStringLiteral("a=fingerprint:sha-256 0%1:AB:CD").arg(me)};
        LiveLinks::Setup setup;
        setup.connection = [this, real]() -> std::shared_ptr<RtcPeerConnection> {
            if (!peerConnections) return nullptr;
            return real ? real->createPeerConnection({}) : rtc.createPeerConnection({});
        };
        setup.send = [this](qint64 to, QString id, QString type, QString sdp, QStringList lan) -> QCoro::Task<> {
            sent.push_back({to, id, type});
            if (refuseWith) throw ApiException(ApiError::server, "refused", refuseWith);
            Json probe{{"from", this->me}, {"id", id.toStdString()}, {"type", type.toStdString()}, {"sdp", sdp.toStdString()}};
            if (!lan.isEmpty()) probe["lan"] = lan.join(u'\n').toStdString();
            if (deliver) deliver(probe, to);
            co_return;
        };
        if (real) {
            setup.gather = DirectSignals::gather;
            setup.addLan = DirectSignals::addLan;
        } else {
            setup.gather = [](std::shared_ptr<RtcPeerConnection> connection, RtcSessionDescription description)
                -> QCoro::Task<std::pair<QString, QStringList>> {
                co_await connection->setLocalDescription(description);
                co_return std::pair{description.sdp, QStringList()};
            };
            setup.addLan = [](std::shared_ptr<RtcPeerConnection>, Json) -> QCoro::Task<> { co_return; };
        }
        setup.fetch = [this]() -> QCoro::Task<> {
            ++fetches;
            co_return;
        };
        setup.seal = [this](qint64 to, QString text) -> QCoro::Task<QString> {
            if (!proves) {
                // A device that knows no proofs: it stays on the link and never sends one.
                Completion<> never;
                auto waiting = never.wait(1h);
                co_await waiting;
            }
            if (alterProof) text = alterProof(text);
            co_return QStringLiteral("BWE2E1 %1>%2:").arg(sealAs).arg(to) + QString::fromLatin1(text.toUtf8().toBase64());
        };
        setup.unseal = [this](qint64 from, QString sealed) -> QCoro::Task<std::optional<QString>> {
            // Opens only what `from` sealed for this member.
            const QString head = QStringLiteral("BWE2E1 %1>%2:").arg(from).arg(this->me);
            if (!sealed.startsWith(head)) co_return std::nullopt;
            co_return QString::fromUtf8(QByteArray::fromBase64(sealed.mid(head.size()).toLatin1()));
        };
        setup.shownChats = [this] { return shown; };
        setup.chat = [this](const QString& key) -> std::optional<LiveLinks::ShownChat> {
            if (!chats.contains(key)) return std::nullopt;
            LiveLinks::ShownChat chat{key == QStringLiteral("g5") ? 0 : key.mid(1).toLongLong(), key == QStringLiteral("g5") ? 5 : 0,
                                      ChatLines(chats[key]), std::nullopt};
            for (const ChatLine& line : chats[key])
                if (!line.fromMe && line.location && line.location->isLive(Clock::nowUtc())) chat.theirLive = line;
            return chat;
        };
        setup.updateLine = [this](const QString& key, const QString& lineId, const std::function<std::optional<ChatLine>(const ChatLine&)>& change,
                                  bool keep) {
            for (ChatLine& line : chats[key])
                if (line.id == lineId)
                    if (std::optional<ChatLine> changed = change(line)) line = *changed;
            if (keep) ++kept;
        };
        setup.hidesFrom = [](qint64) { return false; };
        setup.inFront = [] { return true; };
        setup.signedIn = [] { return true; };
        setup.isSharing = [this](qint64 id) { return sharing && id == shared; };
        setup.keyOf = [this](qint64 id) -> std::optional<QString> {
            if (!sharing || id != shared) return std::nullopt;
            return QStringLiteral("u") + QString::number(bea);
        };
        setup.nowOf = [this](qint64) -> std::optional<LiveLocationSharer::Now> { return now; };
        setup.linked = [this](qint64 id, bool up) { linkedCalls.push_back({id, up}); };
        setup.anyWatched = [] { return false; };
        if (adjust) adjust(setup);
        links = std::make_unique<LiveLinks>(std::move(setup));
    }
    const ChatLine& line(const QString& key, const QString& id) {
        for (const ChatLine& line : chats[key])
            if (line.id == id) return line;
        throw std::runtime_error("no such line");
    }

    qint64 me;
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
