#pragma once
// A scriptable stand-in for the peer connection layer. Connections find each other through
// their descriptions (each names its connection, by a number unique in the process), so data
// channels of two call engines in one test carry texts across. A connection connects at the
// next instant of the project clock once it has both descriptions, unless the test turned
// autoConnect off; then the test drives its states. Tests script the candidates a description
// holds or gathering finds later, the statistics, and whether media is refused, and read back
// what each connection went through.
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velto::test {

class FakeDataChannel : public RtcDataChannel {
public:
    FakeDataChannel(QString label, RtcDataChannelInit init) : label_(std::move(label)), init_(init) {}

    QString label() const override { return label_; }
    std::optional<int> id() const override { return init_.id; }
    RtcDataChannelState readyState() const override { return state_; }
    void send(const QString& text) override {
        if (state_ != RtcDataChannelState::open) throw std::runtime_error("the data channel is not open");
        sent.append(text);
        std::weak_ptr<FakeDataChannel> far = peer;
        deliveries_.push_back(Timer::singleShot(std::chrono::milliseconds(0), [far, text] {
            auto channel = far.lock();
            // As over SCTP, what is sent before the far end opened reaches it once it opens.
            if (channel && channel->state_ == RtcDataChannelState::connecting) channel->early_.push_back({false, text.toUtf8()});
            if (channel && channel->state_ == RtcDataChannelState::open && channel->onMessage) channel->onMessage(text);
        }));
    }
    void sendBytes(const QByteArray& bytes) override {
        if (state_ != RtcDataChannelState::open) throw std::runtime_error("the data channel is not open");
        sentBytes.push_back(bytes);
        std::weak_ptr<FakeDataChannel> far = peer;
        deliveries_.push_back(Timer::singleShot(std::chrono::milliseconds(0), [far, bytes] {
            auto channel = far.lock();
            if (channel && channel->state_ == RtcDataChannelState::connecting) channel->early_.push_back({true, bytes});
            if (channel && channel->state_ == RtcDataChannelState::open && channel->onBinary) channel->onBinary(bytes);
        }));
    }
    qint64 bufferedAmount() const override { return buffered; }
    void setBufferedAmountLowThreshold(qint64 bytes) override { lowThreshold = bytes; }
    void close() override { state_ = RtcDataChannelState::closed; }

    const RtcDataChannelInit& init() const { return init_; }
    void open() {
        if (state_ == RtcDataChannelState::open) return;
        state_ = RtcDataChannelState::open;
        if (onOpen) onOpen();
        for (const auto& [binary, data] : std::exchange(early_, {})) {
            if (state_ != RtcDataChannelState::open) break;
            if (binary && onBinary) onBinary(data);
            if (!binary && onMessage) onMessage(QString::fromUtf8(data));
        }
    }

    std::weak_ptr<FakeDataChannel> peer;
    QStringList sent;
    std::vector<QByteArray> sentBytes;
    qint64 buffered = 0;  // what bufferedAmount() answers
    qint64 lowThreshold = 0;

private:
    QString label_;
    RtcDataChannelInit init_;
    RtcDataChannelState state_ = RtcDataChannelState::connecting;
    std::vector<std::pair<bool, QByteArray>> early_;  // arrived before it opened: binary?, data
    std::vector<Timer> deliveries_;
};

class FakeRtcConnection : public RtcPeerConnection, public std::enable_shared_from_this<FakeRtcConnection> {
public:
    explicit FakeRtcConnection(RtcConfiguration configuration) : number_(++made()) {
        configurations.push_back(std::move(configuration));
    }
    ~FakeRtcConnection() override {
        std::erase_if(all(), [](const auto& held) { return held.expired(); });
    }

    // Every connection alive in the process, to find the far side of a description. It lives as
    // long as the process: a connection held by a static object goes after every static list.
    static std::vector<std::weak_ptr<FakeRtcConnection>>& all() {
        static auto* connections = new std::vector<std::weak_ptr<FakeRtcConnection>>;
        return *connections;
    }
    static std::shared_ptr<FakeRtcConnection> byNumber(int number) {
        for (const auto& held : all())
            if (auto connection = held.lock(); connection && connection->number_ == number) return connection;
        return nullptr;
    }

    QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) override {
        if (closed) throw std::runtime_error("the connection is closed");
        if (options.iceRestart || restartDue_) ++generation_;
        restartDue_ = false;
        co_return RtcSessionDescription{QStringLiteral("offer"),
                                        description(QStringLiteral("fake-offer video=%1").arg(options.offerToReceiveVideo ? 1 : 0))};
    }
    QCoro::Task<RtcSessionDescription> createAnswer() override {
        if (remote.isEmpty()) throw std::runtime_error("no offer to answer");
        co_return RtcSessionDescription{QStringLiteral("answer"), description(QStringLiteral("fake-answer"))};
    }
    QCoro::Task<> setLocalDescription(RtcSessionDescription made) override {
        if (closed) throw std::runtime_error("the connection is closed");
        if (made.type == QLatin1String("rollback")) {
            ++rollbacks;
            signaling_ = RtcSignalingState::stable;
            co_return;
        }
        local = made.sdp;
        signaling_ = made.type == QLatin1String("offer") ? RtcSignalingState::haveLocalOffer : RtcSignalingState::stable;
        gather();
        connectWhenReady();
    }
    QCoro::Task<> setRemoteDescription(RtcSessionDescription given) override;
    QCoro::Task<> addIceCandidate(RtcIceCandidate candidate) override {
        if (closed) throw std::runtime_error("the connection is closed");
        added.append(candidate.candidate);
        co_return;
    }
    std::optional<RtcSessionDescription> localDescription() const override {
        if (local.isEmpty()) return std::nullopt;
        // What gathering found after the description was made is in it now.
        QString withFound = local;
        for (const QString& line : foundLater) withFound += QStringLiteral("a=") + line + QStringLiteral("\r\n");
        return RtcSessionDescription{QStringLiteral("offer"), withFound};
    }

    RtcSignalingState signalingState() const override { return signaling_; }
    RtcPeerConnectionState connectionState() const override { return connection_; }
    RtcIceConnectionState iceConnectionState() const override { return ice_; }
    RtcIceGatheringState iceGatheringState() const override { return gathering_; }

    std::shared_ptr<RtcRtpSender> addTrack(std::shared_ptr<MediaStreamTrack> track, std::shared_ptr<MediaStream>) override {
        tracks.push_back(track);
        senders.push_back(std::make_shared<RtcRtpSender>(std::move(track)));
        return senders.back();
    }
    std::shared_ptr<RtcDataChannel> createDataChannel(const QString& label, RtcDataChannelInit init) override {
        auto channel = std::make_shared<FakeDataChannel>(label, init);
        channels.push_back(channel);
        if (connection_ == RtcPeerConnectionState::connected) openChannels();
        return channel;
    }
    QCoro::Task<RtcStatsReport> getStats() override {
        if (statsFailure) throw std::runtime_error(statsFailure->toStdString());
        const RtcStatsReport report = stats;  // named: co_return would move the member out
        co_return report;
    }

    RtcConfiguration getConfiguration() const override { return configurations.back(); }
    void setConfiguration(RtcConfiguration configuration) override { configurations.push_back(std::move(configuration)); }
    void restartIce() override {
        ++restarts;
        restartDue_ = true;
    }
    void close() override {
        closed = true;
        connecting_.cancel();
        gathering_timer_.cancel();
        for (const auto& channel : channels) channel->close();
    }

    // The test drives the states; the callbacks hear it as from a real connection.
    void report(RtcPeerConnectionState connection, RtcIceConnectionState ice) {
        connection_ = connection;
        ice_ = ice;
        if (onIceConnectionStateChange) onIceConnectionStateChange(ice);
        if (onConnectionStateChange) onConnectionStateChange(connection);
        if (connection == RtcPeerConnectionState::connected) openChannels();
    }

    int number() const { return number_; }
    std::shared_ptr<FakeRtcConnection> peer() const { return peer_.lock(); }

    // Scripts.
    bool autoConnect = true;
    QStringList inDescription;  // "a=candidate:…" lines of every description it makes
    QStringList foundLater;     // candidate texts gathering reports after the description
    RtcStatsReport stats;
    std::optional<QString> statsFailure;

    // What it went through.
    QString local;
    QString remote;
    QStringList remoteTypes;
    QStringList added;
    std::vector<RtcConfiguration> configurations;
    std::vector<std::shared_ptr<MediaStreamTrack>> tracks;
    std::vector<std::shared_ptr<RtcRtpSender>> senders;
    std::vector<std::shared_ptr<FakeDataChannel>> channels;
    int restarts = 0;
    int rollbacks = 0;
    bool closed = false;

private:
    QString description(const QString& mark) const {
        QString sdp = QStringLiteral("v=0\r\na=fake-connection:%1\r\na=ice-ufrag:u%1g%2\r\nm=audio 9 UDP 111\r\na=mid:0\r\na=%3\r\n")
                          .arg(number_)
                          .arg(generation_)
                          .arg(mark);
        for (const QString& line : inDescription) sdp += line + QStringLiteral("\r\n");
        return sdp;
    }
    void gather() {
        gathering_ = RtcIceGatheringState::gathering;
        gathering_timer_ = Timer::singleShot(std::chrono::milliseconds(0), [this] {
            for (const QString& line : foundLater)
                if (onIceCandidate) onIceCandidate(RtcIceCandidate{line, QStringLiteral("0"), 0});
            gathering_ = RtcIceGatheringState::complete;
            if (onIceGatheringStateChange) onIceGatheringStateChange(gathering_);
            if (onIceCandidate) onIceCandidate(std::nullopt);
        });
    }
    void connectWhenReady() {
        if (!autoConnect || local.isEmpty() || remote.isEmpty() || closed) return;
        connecting_ = Timer::singleShot(std::chrono::milliseconds(0), [this] {
            if (connection_ != RtcPeerConnectionState::connected)
                report(RtcPeerConnectionState::connected, RtcIceConnectionState::connected);
        });
    }
    void openChannels();
    static int& made() {
        static int count = 0;
        return count;
    }

    int number_;
    int generation_ = 0;
    bool restartDue_ = false;
    std::weak_ptr<FakeRtcConnection> peer_;
    RtcSignalingState signaling_ = RtcSignalingState::stable;
    RtcPeerConnectionState connection_ = RtcPeerConnectionState::newState;
    RtcIceConnectionState ice_ = RtcIceConnectionState::newState;
    RtcIceGatheringState gathering_ = RtcIceGatheringState::newState;
    Timer connecting_;
    Timer gathering_timer_;
};

// Media and connections of every device in a test; connections are kept in the order made.
class FakeRtcNetwork : public RtcDevice {
public:
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) override {
        asked.push_back(constraints);
        if (mediaRefusal) throw MediaUnavailable(mediaRefusal->toStdString());
        if (constraints.video && cameraRefusal) throw MediaUnavailable(cameraRefusal->toStdString());
        auto stream = std::make_shared<MediaStream>();
        if (constraints.audio) {
            auto microphone = std::make_shared<MediaStreamTrack>(QStringLiteral("audio"), QStringLiteral("fake"));
            microphone->setChannelCount(constraints.channelCount);
            stream->addTrack(microphone);
        }
        if (constraints.video) stream->addTrack(std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("fake")));
        streams.push_back(stream);
        co_return stream;
    }
    std::shared_ptr<RtcPeerConnection> createPeerConnection(RtcConfiguration configuration) override {
        auto connection = std::make_shared<FakeRtcConnection>(std::move(configuration));
        FakeRtcConnection::all().push_back(connection);
        connection->autoConnect = autoConnect;
        connection->inDescription = inDescription;
        connections.push_back(connection);
        return connection;
    }

    bool anyConnected() const {
        for (const auto& connection : connections)
            if (connection->connectionState() == RtcPeerConnectionState::connected) return true;
        return false;
    }

    // For connections made from now on.
    bool autoConnect = true;
    QStringList inDescription;
    std::optional<QString> mediaRefusal;
    // Refuses only streams that ask for a camera, as a computer without one does.
    std::optional<QString> cameraRefusal;
    std::vector<MediaConstraints> asked;
    std::vector<std::shared_ptr<FakeRtcConnection>> connections;
    std::vector<std::shared_ptr<MediaStream>> streams;
};

inline QCoro::Task<> FakeRtcConnection::setRemoteDescription(RtcSessionDescription given) {
    if (closed) throw std::runtime_error("the connection is closed");
    if (!given.sdp.startsWith(QLatin1String("v=0"))) throw std::runtime_error("not a description");
    remote = given.sdp;
    remoteTypes.append(given.type);
    signaling_ = given.type == QLatin1String("offer") ? RtcSignalingState::haveRemoteOffer : RtcSignalingState::stable;
    const qsizetype at = given.sdp.indexOf(QLatin1String("a=fake-connection:"));
    if (at >= 0) {
        const int number = given.sdp.mid(at + 18).section(QLatin1Char('\r'), 0, 0).toInt();
        if (auto far = byNumber(number)) {
            peer_ = far;
            far->peer_ = weak_from_this();
        }
    }
    connectWhenReady();
    co_return;
}

inline void FakeRtcConnection::openChannels() {
    auto far = peer_.lock();
    for (const auto& channel : channels) {
        if (channel->readyState() != RtcDataChannelState::connecting) continue;
        std::shared_ptr<FakeDataChannel> partner;
        if (far) {
            for (const auto& theirs : far->channels)
                if (theirs->label() == channel->label() && channel->init().negotiated) partner = theirs;
            if (!partner && !channel->init().negotiated) {
                // An announced channel appears on the far side.
                partner = std::make_shared<FakeDataChannel>(channel->label(), channel->init());
                far->channels.push_back(partner);
                partner->peer = channel;
                channel->peer = partner;
                if (far->onDataChannel) far->onDataChannel(partner);
                partner->open();
            }
        }
        if (!partner) continue;
        channel->peer = partner;
        partner->peer = channel;
        channel->open();
        if (far->connectionState() == RtcPeerConnectionState::connected) partner->open();
    }
}

}  // namespace velto::test
