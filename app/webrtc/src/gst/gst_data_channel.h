#pragma once
// A data channel on webrtcbin. The wrapper outlives the element underneath: when the connection
// is rebuilt for an ICE restart it re-creates the channel on the new element and attaches it
// here, so the channel opens again under the same object.
#include "webrtc/src/gst/gst_mailbox.h"
#include "webrtc/src/rtc_data_channel.h"

#include <QObject>
#include <memory>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace velto {

// What a channel of the element says (its states and messages), carried to the loop; held there
// until a wrapper has taken the channel and its owner has set the handlers.
struct GstChannelLink;
using GstChannelLinkRef = std::shared_ptr<GstChannelLink>;

class GstDataChannel : public QObject, public RtcDataChannel {
    Q_OBJECT
public:
    GstDataChannel(QString label, RtcDataChannelInit init);
    ~GstDataChannel() override;

    QString label() const override { return label_; }
    std::optional<int> id() const override;
    RtcDataChannelState readyState() const override { return state_; }
    void send(const QString& text) override;
    void sendBytes(const QByteArray& bytes) override;
    qint64 bufferedAmount() const override;
    void setBufferedAmountLowThreshold(qint64 bytes) override;
    void close() override;

    const RtcDataChannelInit& init() const { return init_; }
    // Starts listening to the element's channel, on any thread (webrtcbin announces a channel on
    // its own thread, and the far side may already be sending): what it says goes through
    // `mailbox`, the one of the element's build, and waits there for attach() and release().
    static GstChannelLinkRef listen(GstWebRTCDataChannel* channel, const GstMailboxRef& mailbox);
    // Takes the element's channel (a new reference) and what `link` heard of it so far, on the
    // loop; the channel it had before is let go without a word. What was heard is held until
    // release(), so that the owner can set its handlers first.
    void attach(GstWebRTCDataChannel* channel, GstChannelLinkRef link);
    // A channel this side makes: listens and attaches at once, nothing held.
    void attach(GstWebRTCDataChannel* channel, const GstMailboxRef& mailbox);
    // Hands on what was held, in the order it came; from then on it goes straight through.
    void release();
    void detach();
    // The element's ready state, on the UI loop.
    void stateReported(RtcDataChannelState state);

private:
    QString label_;
    RtcDataChannelInit init_;
    GstWebRTCDataChannel* channel_ = nullptr;
    GstChannelLinkRef link_;
    RtcDataChannelState state_ = RtcDataChannelState::connecting;
    qint64 lowThreshold_ = 0;
    bool closedByUs_ = false;
};

}  // namespace velto
