/*
 * Wraps one data channel of webrtcbin behind an object that can change the channel underneath.
 * GLib signals arrive on other threads; each is turned into an event, carried through the build's
 * mailbox to the loop, and there either held in the link or given to the wrapper. The usual order
 * is listen(), attach(), the owner setting its handlers, then release(). Sending goes straight to
 * the element's channel and needs the open state to have reached the wrapper first.
 */
#include "webrtc/src/gst/gst_data_channel.h"

#include <QPointer>
#include <deque>
#include <functional>
#include <gst/webrtc/webrtc.h>
#include <stdexcept>

namespace velto {

// Lives as long as the element's channel has our signals or the mailbox has work for it.
struct GstChannelLink {
    // Touched on the loop only.
    QPointer<GstDataChannel> channel;
    // Until the owner has taken the channel, what it says waits here in its order.
    bool holding = true;
    std::deque<std::function<void(GstDataChannel&)>> held;
};

namespace {

// Anything that is not open, closing or closed counts as still connecting.
RtcDataChannelState stateOf(GstWebRTCDataChannelState state) {
    switch (state) {
        case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return RtcDataChannelState::open;
        case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return RtcDataChannelState::closing;
        case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return RtcDataChannelState::closed;
        default: return RtcDataChannelState::connecting;
    }
}

using Event = std::function<void(GstDataChannel&)>;

// What each GLib signal of a channel gets: the build's mailbox and the link it reports to. The
// link holds no mailbox, so work waiting in a mailbox never keeps that mailbox alive.
struct Listener {
    GstMailboxRef mailbox;
    GstChannelLinkRef link;
};

// GLib calls this when a signal's connection goes, which also lets go of the listener's hold on
// mailbox and link.
void destroyListener(gpointer data, GClosure*) { delete static_cast<Listener*>(data); }

// Called on whichever thread the signal came on. The link is looked at only inside the posted
// work, on the loop, which is why it needs no lock. If the wrapper is gone by then, the guarded
// pointer is null and the event is dropped.
void carry(const Listener& listener, Event event) {
    listener.mailbox->post([link = listener.link, event = std::move(event)] {
        if (link->holding) {
            link->held.push_back(event);
            return;
        }
        if (link->channel) event(*link->channel);
    });
}

void onStateNotify(GObject* object, GParamSpec*, gpointer data) {
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    // Read at once and carried as a value: by the time the loop runs, the element may have moved
    // on, and an intermediate state would be lost.
    g_object_get(object, "ready-state", &state, nullptr);
    const RtcDataChannelState now = stateOf(state);
    carry(*static_cast<Listener*>(data), [now](GstDataChannel& channel) { channel.stateReported(now); });
}

void onMessageString(GstWebRTCDataChannel*, gchar* text, gpointer data) {
    const QString message = QString::fromUtf8(text ? text : "");
    carry(*static_cast<Listener*>(data), [message](GstDataChannel& channel) {
        if (channel.onMessage) channel.onMessage(message);
    });
}

void onMessageData(GstWebRTCDataChannel*, GBytes* data, gpointer listener) {
    gsize size = 0;
    const auto* bytes = data ? static_cast<const char*>(g_bytes_get_data(data, &size)) : nullptr;
    // Copies the bytes, which belong to GLib and may be gone before the loop gets to them. Missing
    // data gives an empty message.
    const QByteArray message(bytes, qsizetype(size));
    carry(*static_cast<Listener*>(listener), [message](GstDataChannel& channel) {
        if (channel.onBinary) channel.onBinary(message);
    });
}

void onLowSignal(GstWebRTCDataChannel*, gpointer listener) {
    carry(*static_cast<Listener*>(listener), [](GstDataChannel& channel) {
        if (channel.onBufferedAmountLow) channel.onBufferedAmountLow();
    });
}

// Matches by function alone, so these handlers go whichever link they report to. Events already
// posted are not touched by this.
void stopListening(GstWebRTCDataChannel* channel) {
    g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onStateNotify), nullptr);
    g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onMessageString), nullptr);
    g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onMessageData), nullptr);
    g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, gpointer(onLowSignal), nullptr);
}

// Takes over the error: its text is copied before the error is freed, and only then is the
// exception thrown.
void throwUnlessSent(gboolean sent, GError* error, const char* otherwise) {
    if (sent) return;
    const std::string why = error ? error->message : otherwise;
    g_clear_error(&error);
    throw std::runtime_error(why);
}

}  // namespace

GstDataChannel::GstDataChannel(QString label, RtcDataChannelInit init) : label_(std::move(label)), init_(init) {}

GstDataChannel::~GstDataChannel() { detach(); }

// The element reports a negative id until one is settled; until then, and while nothing is
// attached, the id asked for at creation is the answer.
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
    // Released before the check below, which may throw.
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
    // Remembered as well as set, since the next channel attached after a rebuild has to get the
    // same threshold.
    lowThreshold_ = bytes;
    if (channel_) g_object_set(channel_, "buffered-amount-low-threshold", guint64(bytes), nullptr);
}

// The flag goes up first, so a state report still on its way is ignored, and the handlers are
// cleared, so late messages find nobody. With reports ignored, the closed state has to be set by
// hand at the end, and onClose is not called for a close from this side.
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

GstChannelLinkRef GstDataChannel::listen(GstWebRTCDataChannel* channel, const GstMailboxRef& mailbox) {
    auto link = std::make_shared<GstChannelLink>();
    // Each connection gets a listener of its own, because each one deletes its user data when it
    // goes.
    const auto connect = [&](const char* signal, GCallback callback) {
        g_signal_connect_data(channel, signal, callback, new Listener{mailbox, link}, destroyListener, GConnectFlags(0));
    };
    connect("notify::ready-state", G_CALLBACK(onStateNotify));
    connect("on-message-string", G_CALLBACK(onMessageString));
    connect("on-message-data", G_CALLBACK(onMessageData));
    connect("on-buffered-amount-low", G_CALLBACK(onLowSignal));
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    // Read after connecting, not before: an opening between the two would otherwise go unnoticed.
    // If both report it, stateReported() ignores the second.
    g_object_get(channel, "ready-state", &state, nullptr);
    if (stateOf(state) == RtcDataChannelState::open) {
        // Opened before we listened (a channel is announced open): say so, as a listener would
        // have heard it.
        carry(Listener{mailbox, link}, [](GstDataChannel& self) { self.stateReported(RtcDataChannelState::open); });
    }
    return link;
}

void GstDataChannel::attach(GstWebRTCDataChannel* channel, GstChannelLinkRef link) {
    detach();
    // A wrapper closed by its owner takes no new channel, but it was handed the reference and must
    // drop it. With holding off and no wrapper set in the link, work still in the mailbox comes to
    // nothing.
    if (closedByUs_) {
        stopListening(channel);
        link->holding = false;
        link->held.clear();
        g_object_unref(channel);
        return;
    }
    channel_ = channel;
    link_ = std::move(link);
    link_->channel = this;
    // Back to connecting, so that the new channel's opening counts as a change and onOpen is
    // called again after a rebuild.
    state_ = RtcDataChannelState::connecting;
    g_object_set(channel_, "buffered-amount-low-threshold", guint64(lowThreshold_), nullptr);
}

void GstDataChannel::attach(GstWebRTCDataChannel* channel, const GstMailboxRef& mailbox) {
    attach(channel, listen(channel, mailbox));
    release();
}

void GstDataChannel::release() {
    if (!link_) return;
    // A handler may close, detach or drop this channel meanwhile; what it heard still goes in
    // order, to whatever handlers are left.
    const GstChannelLinkRef link = link_;
    while (!link->held.empty() && link->channel) {
        // Taken off the queue before it runs, so a handler that calls release() again goes on with
        // the next event and does not repeat this one.
        const Event event = std::move(link->held.front());
        link->held.pop_front();
        event(*link->channel);
    }
    link->held.clear();
    // Turned off only once the queue is empty. Events that arrive while a handler turns the loop
    // are therefore still appended behind the older ones and do not overtake them.
    link->holding = false;
}

// Leaves state_ and the owner's handlers alone and reports nothing, so a rebuild can attach a new
// channel to the same wrapper. A second call does nothing.
void GstDataChannel::detach() {
    if (!channel_) return;
    // Work already carried for the old channel still reaches this one, as it did before.
    stopListening(channel_);
    link_.reset();
    g_object_unref(std::exchange(channel_, nullptr));
}

void GstDataChannel::stateReported(RtcDataChannelState state) {
    // Repeats are dropped, so onOpen and onClose are called once per change. Connecting and
    // closing only update the state.
    if (state == state_ || closedByUs_) return;
    state_ = state;
    if (state == RtcDataChannelState::open && onOpen) onOpen();
    if (state == RtcDataChannelState::closed && onClose) onClose();
}

}  // namespace velto
