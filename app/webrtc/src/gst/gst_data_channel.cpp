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
    if (!gst_webrtc_data_channel_send_string_full(channel_, text.toUtf8().constData(), &error)) {
        const std::string why = error ? error->message : "the text was not sent";
        g_clear_error(&error);
        throw std::runtime_error(why);
    }
}

void GstDataChannel::close() {
    closedByUs_ = true;
    onOpen = nullptr;
    onClose = nullptr;
    onMessage = nullptr;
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
    g_object_unref(std::exchange(channel_, nullptr));
}

void GstDataChannel::stateReported(RtcDataChannelState state) {
    if (state == state_ || closedByUs_) return;
    state_ = state;
    if (state == RtcDataChannelState::open && onOpen) onOpen();
    if (state == RtcDataChannelState::closed && onClose) onClose();
}

}  // namespace velto
