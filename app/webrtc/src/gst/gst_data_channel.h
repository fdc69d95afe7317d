#pragma once
// A data channel on webrtcbin. The wrapper outlives the element underneath: when the connection
// is rebuilt for an ICE restart it re-creates the channel on the new element and attaches it
// here, so the channel opens again under the same object.
#include "webrtc/src/gst/gst_mailbox.h"
#include "webrtc/src/rtc_data_channel.h"

#include <QObject>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace velto {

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
    // Takes the element's channel (a new reference) and reports through `mailbox`, the one of
    // the element's build; the channel it had before is let go without a word.
    void attach(GstWebRTCDataChannel* channel, const GstMailboxRef& mailbox);
    void detach();
    // The element's ready state, on the UI loop.
    void stateReported(RtcDataChannelState state);

private:
    QString label_;
    RtcDataChannelInit init_;
    GstWebRTCDataChannel* channel_ = nullptr;
    RtcDataChannelState state_ = RtcDataChannelState::connecting;
    qint64 lowThreshold_ = 0;
    bool closedByUs_ = false;
};

}  // namespace velto
