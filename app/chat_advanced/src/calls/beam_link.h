#pragma once
// The beam's own peer connection: made with the STUN servers and relays on hand, its data
// channels "bw-file" and "bw-choose", the gathering of its descriptions, and its closing once
// the handler that ended the beam has returned. The file beam reads the channel and answers
// connected() and failed().
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <utility>

namespace velto {

// The "bw-file" channel, keeping what arrives before its handlers are set. The kept messages
// go on in their order once both handlers are there: a sender that writes the header, the bytes
// and the end the moment the channel opens must not have its end read before its bytes.
class BeamChannel {
public:
    explicit BeamChannel(std::shared_ptr<RtcDataChannel> channel);
    ~BeamChannel() { close(); }

    void setOnText(std::function<void(const QString&)> handler);
    void setOnBinary(std::function<void(const QByteArray&)> handler);
    bool open() const { return channel_->readyState() == RtcDataChannelState::open; }
    RtcDataChannel& channel() { return *channel_; }
    void close();

    std::function<void()> onLow;

private:
    void handOn();

    std::shared_ptr<RtcDataChannel> channel_;
    std::deque<std::pair<bool, QByteArray>> early_;  // binary?, its bytes
    std::function<void(const QString&)> onText_;
    std::function<void(const QByteArray&)> onBinary_;
};

class BeamLink : public QObject {
    Q_OBJECT
public:
    static inline const QString fileLabel = QStringLiteral("bw-file");
    static inline const QString chooseLabel = QStringLiteral("bw-choose");

    // The connection opens on `device`; without one open() throws.
    explicit BeamLink(RtcDevice* device, QObject* parent = nullptr) : QObject(parent), device_(device) {}
    ~BeamLink() override;

    // A new beam: the channels of the last one are let go and the link is not yet up.
    void forget();
    void open(RtcConfiguration configuration);
    // The sender announces both channels; the receiver takes "bw-file" as it appears.
    void announce();
    RtcPeerConnection& connection() { return *connection_; }
    // The description set as the local one, with what was gathered within a short wait.
    QCoro::Task<QString> gatherOn(RtcSessionDescription description);
    // "use" on "bw-choose" once it opens, for a receiver that reads it.
    QCoro::Task<> sayUse();
    const std::shared_ptr<BeamChannel>& channel() const { return channel_; }
    // The channel once it is open (waited for up to 10 s), none when it did not open in time or
    // `transferring` stopped holding.
    QCoro::Task<std::shared_ptr<BeamChannel>> waitForChannel(std::function<bool()> transferring);
    bool linked() const { return linked_; }
    // Everything closed once the handler that ended the beam has returned: it may be the channel's own.
    void closeSoon();

Q_SIGNALS:
    // The connection came up, the first time for this beam.
    void connected();
    void failed();

private:
    void stateChanged(RtcPeerConnectionState state);

    RtcDevice* device_;
    std::shared_ptr<RtcPeerConnection> connection_;
    std::shared_ptr<RtcDataChannel> choose_;
    std::shared_ptr<BeamChannel> channel_;
    bool linked_ = false;
    Timer closing_;
};

}  // namespace velto
