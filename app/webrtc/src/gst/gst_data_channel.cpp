#include "webrtc/src/gst/gst_data_channel.h"

#include <QPointer>
#include <gst/webrtc/webrtc.h>
#include <stdexcept>

namespace velto {

namespace {

RtcDataChannelState stateOf(GstWebRTCDataChannelState state) {
    switch (state) {
        case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return RtcDataChannelState::open;
        case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return RtcDataChannelState::closing;
        case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return RtcDataChannelState::closed;
        default: return RtcDataChannelState::connecting;
    }
}

struct ChannelLink {
    GstMailboxRef mailbox;
    QPointer<GstDataChannel> channel;
};

void destroyLink(gpointer data, GClosure*) { delete static_cast<ChannelLink*>(data); }

void onStateNotify(GObject* object, GParamSpec*, gpointer data) {
    auto* link = static_cast<ChannelLink*>(data);
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    g_object_get(object, "ready-state", &state, nullptr);
    const RtcDataChannelState now = stateOf(state);
    QPointer<GstDataChannel> channel = link->channel;
    link->mailbox->post([channel, now] {
        if (channel) channel->stateReported(now);
    });
}

void onMessageString(GstWebRTCDataChannel*, gchar* text, gpointer data) {
    auto* link = static_cast<ChannelLink*>(data);
    const QString message = QString::fromUtf8(text ? text : "");
    QPointer<GstDataChannel> channel = link->channel;
    link->mailbox->post([channel, message] {
        if (channel && channel->onMessage) channel->onMessage(message);
    });
}

void onMessageData(GstWebRTCDataChannel*, GBytes* data, gpointer link) {
    gsize size = 0;
    const auto* bytes = data ? static_cast<const char*>(g_bytes_get_data(data, &size)) : nullptr;
    const QByteArray message(bytes, qsizetype(size));
    QPointer<GstDataChannel> channel = static_cast<ChannelLink*>(link)->channel;
    static_cast<ChannelLink*>(link)->mailbox->post([channel, message] {
        if (channel && channel->onBinary) channel->onBinary(message);
    });
}

void onLowSignal(GstWebRTCDataChannel*, gpointer link) {
    QPointer<GstDataChannel> channel = static_cast<ChannelLink*>(link)->channel;
    static_cast<ChannelLink*>(link)->mailbox->post([channel] {
        if (channel && channel->onBufferedAmountLow) channel->onBufferedAmountLow();
    });
}

void throwUnlessSent(gboolean sent, GError* error, const char* otherwise) {
    if (sent) return;
    const std::string why = error ? error->message : otherwise;
    g_clear_error(&error);
    throw std::runtime_error(why);
}

}  // namespace

GstDataChannel::GstDataChannel(QString label, RtcDataChannelInit init) : label_(std::move(label)), init_(init) {}

GstDataChannel::~GstDataChannel() { detach(); }

std::optional<int> GstDataChannel::id() const {
    if (!channel_) return init_.id;
    int id = -1;
    g_object_get(channel_, "id", &id, nullptr);
    return id >= 0 ? std::optional<int>(id) : init_.id;
}

void GstDataChannel::send(const QString& text) {
    if (!channel_ || state_ != RtcDataChannelState::open) throw std::runtime_error("the data channel is not open");
    GError* error = nullptr;
    const gboolean sent = gst_webrtc_data_channel_send_string_full(channel_, text.toUtf8().constData(), &error);
    throwUnlessSent(sent, error, "the text was not sent");
}

void GstDataChannel::sendBytes(const QByteArray& bytes) {
    if (!channel_ || state_ != RtcDataChannelState::open) throw std::runtime_error("the data channel is not open");
    GBytes* data = g_bytes_new(bytes.constData(), gsize(bytes.size()));
    GError* error = nullptr;
    const gboolean sent = gst_webrtc_data_channel_send_data_full(channel_, data, &error);
    g_bytes_unref(data);
    throwUnlessSent(sent, error, "the bytes were not sent");
}

qint64 GstDataChannel::bufferedAmount() const {
    if (!channel_) return 0;
    guint64 amount = 0;
    g_object_get(channel_, "buffered-amount", &amount, nullptr);
    return qint64(amount);
}

void GstDataChannel::setBufferedAmountLowThreshold(qint64 bytes) {
    lowThreshold_ = bytes;
    if (channel_) g_object_set(channel_, "buffered-amount-low-threshold", guint64(bytes), nullptr);
}

void GstDataChannel::close() {
    closedByUs_ = true;
    onOpen = nullptr;
    onClose = nullptr;
    onMessage = nullptr;
    onBinary = nullptr;
    onBufferedAmountLow = nullptr;
    if (channel_) gst_webrtc_data_channel_close(channel_);
    detach();
    state_ = RtcDataChannelState::closed;
}

void GstDataChannel::attach(GstWebRTCDataChannel* channel, const GstMailboxRef& mailbox) {
    detach();
    if (closedByUs_) {
        g_object_unref(channel);
        return;
    }
    channel_ = channel;
    state_ = RtcDataChannelState::connecting;
    g_signal_connect_data(channel_, "notify::ready-state", G_CALLBACK(onStateNotify), new ChannelLink{mailbox, this},
                          destroyLink, GConnectFlags(0));
    g_signal_connect_data(channel_, "on-message-string", G_CALLBACK(onMessageString), new ChannelLink{mailbox, this},
                          destroyLink, GConnectFlags(0));
    g_signal_connect_data(channel_, "on-message-data", G_CALLBACK(onMessageData), new ChannelLink{mailbox, this},
                          destroyLink, GConnectFlags(0));
    g_signal_connect_data(channel_, "on-buffered-amount-low", G_CALLBACK(onLowSignal),
                          new ChannelLink{mailbox, this}, destroyLink, GConnectFlags(0));
    g_object_set(channel_, "buffered-amount-low-threshold", guint64(lowThreshold_), nullptr);
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    g_object_get(channel_, "ready-state", &state, nullptr);
    if (stateOf(state) == RtcDataChannelState::open) {
        // Opened before we listened: say so on the loop, as a listener would have heard it.
        QPointer<GstDataChannel> self = this;
        mailbox->post([self] {
            if (self) self->stateReported(RtcDataChannelState::open);
        });
    }
}

void GstDataChannel::detach() {
    if (!channel_) return;
    g_signal_handlers_disconnect_matched(channel_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onStateNotify), nullptr);
    g_signal_handlers_disconnect_matched(channel_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onMessageString), nullptr);
    g_signal_handlers_disconnect_matched(channel_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onMessageData), nullptr);
    g_signal_handlers_disconnect_matched(channel_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onLowSignal),
                                         nullptr);
    g_object_unref(std::exchange(channel_, nullptr));
}

void GstDataChannel::stateReported(RtcDataChannelState state) {
    if (state == state_ || closedByUs_) return;
    state_ = state;
    if (state == RtcDataChannelState::open && onOpen) onOpen();
    if (state == RtcDataChannelState::closed && onClose) onClose();
}

}  // namespace velto
