/*
 * Runs a peer connection on a webrtcbin element that can be thrown away and built anew, which is
 * how it restarts ICE and rolls back. Each build has its own pipeline, mailbox and signal links;
 * the configuration, tracks, receive flags and made channels outlive it and are put back by
 * build(). Callbacks on GStreamer's threads read what they need and carry it to the loop, where
 * the members are changed. Requests to the element go through ask(), which turns a promise into an
 * awaited reply. Any request still open fails when the connection is rebuilt or closed.
 */
#include "webrtc/src/gst/gst_peer_connection.h"

#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_data_channel.h"
#include "webrtc/src/gst/gst_translation.h"

#include <QSet>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace velto {

namespace {

using Self = QPointer<GstPeerConnection>;

// What each GLib callback of one build gets: the build's mailbox and the connection.
struct BuildLink {
    GstMailboxRef mailbox;
    Self connection;
};
void destroyBuildLink(gpointer data, GClosure*) { delete static_cast<BuildLink*>(data); }

// Posts work for the connection from any thread. Two things can stop it: a shut mailbox, when the
// build is over, and a null pointer, when the connection itself is gone. The work is copied, so it
// must hold values and no pointers into the signal's arguments.
template <typename Work>
void carry(gpointer data, Work work) {
    auto* link = static_cast<BuildLink*>(data);
    Self connection = link->connection;
    link->mailbox->post([connection, work] {
        if (connection) work(*connection);
    });
}

template <typename Callback>
void listen(GstElement* element, const char* signal, Callback callback, const GstMailboxRef& mailbox,
            GstPeerConnection* self) {
    // Every signal gets its own link, deleted by GLib together with that one connection.
    g_signal_connect_data(element, signal, G_CALLBACK(callback), new BuildLink{mailbox, self}, destroyBuildLink,
                          GConnectFlags(0));
}

// Enum properties are passed to g_object_get as int, so the value is read into one and converted
// afterwards.
template <typename State>
State propertyOf(GObject* object, const char* name) {
    int value = 0;
    g_object_get(object, name, &value, nullptr);
    return State(value);
}

void onFoundCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    const QString text = QString::fromUtf8(candidate ? candidate : "");
    const int index = int(mline);
    carry(data, [index, text](GstPeerConnection& self) { self.candidateFound(index, text); });
}

void onGathering(GObject* object, GParamSpec*, gpointer data) {
    const auto state = propertyOf<GstWebRTCICEGatheringState>(object, "ice-gathering-state");
    // Read on the signalling thread, so the state carried is the one at the time of the notice.
    // Whatever is neither complete nor gathering counts as new.
    const RtcIceGatheringState now = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE ? RtcIceGatheringState::complete
                                     : state == GST_WEBRTC_ICE_GATHERING_STATE_GATHERING
                                         ? RtcIceGatheringState::gathering
                                         : RtcIceGatheringState::newState;
    carry(data, [now](GstPeerConnection& self) { self.gatheringNow(now); });
}

void onConnectionState(GObject* object, GParamSpec*, gpointer data) {
    const auto state = propertyOf<GstWebRTCPeerConnectionState>(object, "connection-state");
    RtcPeerConnectionState now = RtcPeerConnectionState::newState;
    switch (state) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: now = RtcPeerConnectionState::connecting; break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: now = RtcPeerConnectionState::connected; break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: now = RtcPeerConnectionState::disconnected; break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: now = RtcPeerConnectionState::failed; break;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: now = RtcPeerConnectionState::closed; break;
        default: break;
    }
    carry(data, [now](GstPeerConnection& self) { self.connectionNow(now); });
}

void onIceState(GObject* object, GParamSpec*, gpointer data) {
    const auto state = propertyOf<GstWebRTCICEConnectionState>(object, "ice-connection-state");
    RtcIceConnectionState now = RtcIceConnectionState::newState;
    switch (state) {
        case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: now = RtcIceConnectionState::checking; break;
        case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: now = RtcIceConnectionState::connected; break;
        case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: now = RtcIceConnectionState::completed; break;
        case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: now = RtcIceConnectionState::failed; break;
        case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: now = RtcIceConnectionState::disconnected; break;
        case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: now = RtcIceConnectionState::closed; break;
        default: break;
    }
    carry(data, [now](GstPeerConnection& self) { self.iceNow(now); });
}

void onSignaling(GObject* object, GParamSpec*, gpointer data) {
    const auto state = propertyOf<GstWebRTCSignalingState>(object, "signaling-state");
    RtcSignalingState now = RtcSignalingState::stable;
    switch (state) {
        case GST_WEBRTC_SIGNALING_STATE_CLOSED: now = RtcSignalingState::closed; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: now = RtcSignalingState::haveLocalOffer; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: now = RtcSignalingState::haveRemoteOffer; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER: now = RtcSignalingState::haveLocalPranswer; break;
        case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER: now = RtcSignalingState::haveRemotePranswer; break;
        default: break;
    }
    carry(data, [now](GstPeerConnection& self) { self.signalingNow(now); });
}

void onAnnouncedChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
    // Listened to from here, on webrtcbin's thread: the far side may send the moment the channel
    // is open, long before the loop takes it, and what it sends waits for the owner.
    GstChannelLinkRef link = GstDataChannel::listen(channel, static_cast<BuildLink*>(data)->mailbox);
    // Held until the loop takes it, and let go when a shut mailbox drops the work.
    std::shared_ptr<GstWebRTCDataChannel> held(GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel)), g_object_unref);
    carry(data, [held, link](GstPeerConnection& self) {
        // The wrapper needs a reference it can own, and the one in held goes when this work is
        // destroyed, so a second is taken here and handed on.
        self.channelAnnounced(GST_WEBRTC_DATA_CHANNEL(g_object_ref(held.get())), link);
    });
}

// The loudest channel of a level report, as a linear level from 0 to 1; none for other messages.
std::optional<double> farLevelOf(GstMessage* message) {
    const GstStructure* report = gst_message_get_structure(message);
    if (!report || !gst_structure_has_name(report, "level")) return std::nullopt;
    // Other level elements in the pipeline may post the same kind of message; only the one with
    // this name measures the far side.
    if (qstrcmp(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), "far-level") != 0) return std::nullopt;
    const GValue* rms = gst_structure_get_value(report, "rms");
    if (!rms || !G_VALUE_HOLDS_BOXED(rms)) return std::nullopt;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const auto* channels = static_cast<const GValueArray*>(g_value_get_boxed(rms));
    std::optional<double> loudest;
    for (guint i = 0; channels && i < channels->n_values; ++i) {
        const double decibels = g_value_get_double(&channels->values[i]);
        // Decibels become a linear factor: 0 gives 1, -20 gives 0.1, and silence at minus infinity
        // gives 0. Values above 0 decibels are clamped to 1. With no channels in the report the
        // result stays empty and nothing is posted.
        loudest = std::max(loudest.value_or(0.0), std::clamp(std::pow(10.0, decibels / 20.0), 0.0, 1.0));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return loudest;
}

// Runs on the thread that posted the message, so it only reads and carries. Every message is
// dropped afterwards, which keeps the bus from filling up, but also means that nothing else can
// receive messages from this bus.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString why = QString::fromUtf8(error ? error->message : "unknown error");
        g_clear_error(&error);
        // Goes to the mailbox directly, since the line needs no connection object; errors of a
        // build already shut down are not written.
        static_cast<BuildLink*>(data)->mailbox->post([why] { debugLine(QStringLiteral("webrtc: ") + why); });
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        if (const std::optional<double> level = farLevelOf(message))
            carry(data, [level](GstPeerConnection& self) { self.farLevelNow(*level); });
    }
    return GST_BUS_DROP;
}

// The completion is held weakly: a request that was failed and forgotten in the meantime is not
// kept alive by an answer that comes late. The read function runs while the answer still exists
// and turns it into plain values.
struct PromiseLink {
    GstMailboxRef mailbox;
    std::weak_ptr<Completion<GstPeerConnection::Reply>> done;
    std::function<GstPeerConnection::Reply(const GstStructure*)> read;
};

void onPromise(GstPromise* promise, gpointer data) {
    auto* link = static_cast<PromiseLink*>(data);
    GstPeerConnection::Reply reply;
    // The promise has changed state by the time this is called, so the wait returns at once.
    // Interrupted or expired promises end up as an error, too.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
        reply.error = QStringLiteral("the connection did not answer");
    } else {
        const GstStructure* answer = gst_promise_get_reply(promise);
        GError* error = nullptr;
        // A reply can itself carry an error, which goes before reading the answer. Requests
        // without a read function, such as setting a description, succeed with an empty reply.
        if (answer && gst_structure_has_field(answer, "error")) gst_structure_get(answer, "error", G_TYPE_ERROR, &error, nullptr);
        if (error) {
            reply.error = QString::fromUtf8(error->message);
            g_clear_error(&error);
        } else if (link->read) {
            reply = link->read(answer);
        }
    }
    // Copied out, since the link is deleted with the promise and may be gone before the loop runs
    // the work.
    auto done = link->done;
    link->mailbox->post([done, reply] {
        if (auto completion = done.lock()) completion->complete(reply);
    });
}

void destroyPromiseLink(gpointer data) { delete static_cast<PromiseLink*>(data); }

QString textOf(const GstWebRTCSessionDescription* description) {
    if (!description || !description->sdp) return {};
    gchar* text = gst_sdp_message_as_text(description->sdp);
    QString sdp = QString::fromUtf8(text);
    g_free(text);
    return sdp;
}

// A rollback is not known here: setLocalDescription() deals with it earlier, and for a remote
// description it throws.
GstWebRTCSDPType sdpTypeOf(const QString& type) {
    if (type == QLatin1String("offer")) return GST_WEBRTC_SDP_TYPE_OFFER;
    if (type == QLatin1String("pranswer")) return GST_WEBRTC_SDP_TYPE_PRANSWER;
    if (type == QLatin1String("answer")) return GST_WEBRTC_SDP_TYPE_ANSWER;
    throw std::invalid_argument("unknown description type " + type.toStdString());
}

GstWebRTCSessionDescription* descriptionOf(const RtcSessionDescription& description) {
    // Checked before anything is allocated, so an unknown type leaves nothing to free. The
    // description made at the end owns the parsed SDP.
    const GstWebRTCSDPType type = sdpTypeOf(description.type);
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new_from_text(description.sdp.toUtf8().constData(), &sdp);
    if (!sdp) throw std::invalid_argument("the description is not SDP");
    return gst_webrtc_session_description_new(type, sdp);
}

GstPeerConnection::Reply descriptionReply(const GstStructure* answer, const char* field) {
    GstPeerConnection::Reply reply;
    GstWebRTCSessionDescription* description = nullptr;
    // Gives a copy of the description, which is freed below once its text is taken.
    if (answer) gst_structure_get(answer, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    if (!description) {
        reply.error = QStringLiteral("no description was made");
        return reply;
    }
    reply.sdp = textOf(description);
    gst_webrtc_session_description_free(description);
    return reply;
}

}  // namespace

GstPeerConnection::GstPeerConnection(RtcConfiguration configuration, Output output)
    : configuration_(std::move(configuration)), output_(std::move(output)) {
    build();
}

GstPeerConnection::~GstPeerConnection() { close(); }

// The order matters: policies, servers, addresses and signal links are in place before the
// pipeline plays, so no early notice is missed. Tracks, receive-only media and channels follow
// from what the connection remembers. On the first build these are still empty; after a rebuild
// they restore the same set.
void GstPeerConnection::build() {
    ++builds_;
    mailbox_ = std::make_shared<GstMailbox>(this);
    pipeline_ = gst_pipeline_new(nullptr);
    webrtc_ = gst_element_factory_make("webrtcbin", nullptr);
    if (!pipeline_ || !webrtc_) throw std::runtime_error("GStreamer has no webrtcbin");
    gst_bin_add(GST_BIN(pipeline_), webrtc_);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, onBusMessage, new BuildLink{mailbox_, this}, [](gpointer data) { destroyBuildLink(data, nullptr); });
    gst_object_unref(bus);

    g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    // Either side can insist on relays, the output's options or the configuration's policy;
    // neither can lift the other's demand.
    const bool relayOnly = output_.relayOnly || configuration_.iceTransportPolicy == QLatin1String("relay");
    g_object_set(webrtc_, "ice-transport-policy",
                 relayOnly ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL, nullptr);
    if (const auto stun = gst::stunServer(configuration_)) g_object_set(webrtc_, "stun-server", stun->toUtf8().constData(), nullptr);
    builtRelays_.clear();
    for (const RtcIceServer& server : configuration_.iceServers)
        for (const QString& url : server.urls)
            if (url.startsWith(QLatin1String("turn"), Qt::CaseInsensitive)) builtRelays_.append(url);
    for (const QString& turn : gst::turnServers(configuration_)) {
        gboolean added = false;
        g_signal_emit_by_name(webrtc_, "add-turn-server", turn.toUtf8().constData(), &added);
        if (!added) debugLine(QStringLiteral("webrtc: a relay server was not taken"));
    }
    if (!output_.localAddresses.isEmpty()) {
        GObject* ice = nullptr;
        // Both reads return references of their own, for the element's ICE object and for the
        // agent inside it, so both are released at the end of the block.
        g_object_get(webrtc_, "ice-agent", &ice, nullptr);
        NiceAgent* agent = nullptr;
        if (ice) g_object_get(ice, "agent", &agent, nullptr);
        // Kept to these addresses, a connection asks no router on the network for a port either.
        if (agent) g_object_set(agent, "upnp", FALSE, nullptr);
        for (const QString& address : output_.localAddresses) {
            NiceAddress local;
            // Text that does not parse as an address is skipped, and the others are still added.
            if (agent && nice_address_set_from_string(&local, address.toUtf8().constData()))
                nice_agent_add_local_address(agent, &local);
        }
        if (agent) g_object_unref(agent);
        if (ice) g_object_unref(ice);
    }

    listen(webrtc_, "on-ice-candidate", onFoundCandidate, mailbox_, this);
    listen(webrtc_, "notify::ice-gathering-state", onGathering, mailbox_, this);
    listen(webrtc_, "notify::connection-state", onConnectionState, mailbox_, this);
    listen(webrtc_, "notify::ice-connection-state", onIceState, mailbox_, this);
    listen(webrtc_, "notify::signaling-state", onSignaling, mailbox_, this);
    listen(webrtc_, "on-data-channel", onAnnouncedChannel, mailbox_, this);
    // Named apart from every other connection's probe, since the canceller finds it by name
    // among all the probes of the process; it starts before any microphone that uses it.
    static std::atomic<int> probes{0};
    // The counter is shared by all connections and goes up at every build, so the names run
    // far-echo-1, far-echo-2 and on, and a rebuilt connection gets a new one as well.
    const QByteArray probeName = "far-echo-" + QByteArray::number(++probes);
    echoProbe_ = gst_element_factory_make("webrtcechoprobe", probeName.constData());
    // Without the plugin the pointer stays null and the connection is built without a probe.
    if (echoProbe_) gst_bin_add(GST_BIN(pipeline_), echoProbe_);
    listenForRemoteMedia();

    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    for (LocalTrack& local : tracks_) addBranch(local);
    tapRecorders(RtcRecordedSound::sent);
    if (receiveAudio_) addReceiveOnly(QStringLiteral("audio"));
    if (receiveVideo_) addReceiveOnly(QStringLiteral("video"));
    // Channels are held weakly here: one that its owner has dropped is forgotten now and not made
    // again on the new element.
    std::erase_if(made_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : made_)
        if (auto channel = weak.lock()) attachChannel(*channel);
}

// Shutting the mailbox comes first, so nothing more the old element says reaches the loop's
// members. Channels made here are only detached, since build() attaches them again; announced ones
// are let go, as the far side's channels come with a new announcement. Does nothing when there is
// no pipeline.
void GstPeerConnection::teardown() {
    if (!pipeline_) return;
    mailbox_->shut();
    for (const auto& weak : made_)
        if (auto channel = weak.lock()) channel->detach();
    for (const auto& channel : announced_) channel->detach();
    announced_.clear();
    // Recorders let go of this build's pads; the next build's taps them again.
    for (const Recording& recording : recordings_) GstRecorder::tap(recording.feed, nullptr);
    // Stopping the pipeline joins its streaming threads; nothing of this build runs after it.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    for (LocalTrack& local : tracks_) {
        local.branch = nullptr;
        local.source = nullptr;
    }
    // The pipeline owns the elements added to it, so one release is enough and the other pointers
    // are simply cleared.
    gst_object_unref(std::exchange(pipeline_, nullptr));
    webrtc_ = nullptr;
    echoProbe_ = nullptr;
    // The far side's credentials belonged to the old element. Cleared, the next offer counts as a
    // first one and does not set off another rebuild.
    remoteUfrag_.reset();
    // Reset without calling the handlers. The new element's first real change then differs from
    // the stored state and is reported.
    signaling_ = RtcSignalingState::stable;
    connection_ = RtcPeerConnectionState::newState;
    ice_ = RtcIceConnectionState::newState;
    gathering_ = RtcIceGatheringState::newState;
}

void GstPeerConnection::rebuild() {
    rebuildDue_ = false;
    teardown();
    build();
    // What was asked of the old element fails once the new one stands, so a caller that asks
    // again finds a whole connection.
    failPending(QStringLiteral("the connection was rebuilt"));
}

void GstPeerConnection::close() {
    if (closed_) return;
    // Set before the teardown, so that a second call, from the destructor for instance, returns at
    // once and new requests are refused.
    closed_ = true;
    teardown();
    // The teardown has only detached these; close() marks them closed for good, so they would
    // refuse any later channel.
    for (const auto& weak : made_)
        if (auto channel = weak.lock()) channel->close();
    made_.clear();
    signaling_ = RtcSignalingState::closed;
    connection_ = RtcPeerConnectionState::closed;
    ice_ = RtcIceConnectionState::closed;
    failPending(QStringLiteral("the connection was closed"));
}

void GstPeerConnection::failPending(const QString& why) {
    // The list is taken out first, since failing a request may resume its caller at once, and that
    // caller may ask again and add to pending_.
    const auto pending = std::exchange(pending_, {});
    for (const auto& completion : pending) completion->fail(std::make_exception_ptr(std::runtime_error(why.toStdString())));
}

// Sends one request to the element and waits for its answer on the loop. The reply travels through
// the mailbox of the current build. If that build goes first, its mailbox drops the answer, and
// failPending() is what ends the wait, with an exception.
QCoro::Task<GstPeerConnection::Reply> GstPeerConnection::ask(const char* signal, std::function<void(GstPromise*)> send,
                                                              std::function<Reply(const GstStructure*)> read) {
    if (closed_ || !webrtc_) throw std::runtime_error("the connection is closed");
    auto done = std::make_shared<Completion<Reply>>();
    // Listed before the request is sent, so that a rebuild or close during the wait can find it
    // and fail it.
    pending_.push_back(done);
    GstPromise* promise = gst_promise_new_with_change_func(onPromise, new PromiseLink{mailbox_, done, std::move(read)},
                                                           destroyPromiseLink);
    send(promise);
    // Lets go of this function's own reference; the element holds one while it works on the
    // answer.
    gst_promise_unref(promise);
    const Reply reply = co_await done->wait();
    std::erase(pending_, done);
    // The request's name goes in front, as in "create-offer: the connection did not answer".
    if (!reply.error.isEmpty()) throw std::runtime_error(std::string(signal) + ": " + reply.error.toStdString());
    co_return reply;
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createOffer(RtcOfferOptions options) {
    if (closed_) throw std::runtime_error("the connection is closed");
    // A restart needs something to restart: before any remote description has been set,
    // remoteUfrag_ is empty and the present element will do. A rebuild that is due happens in any
    // case.
    if (rebuildDue_ || (options.iceRestart && remoteUfrag_)) rebuild();
    // The flag makes sure the media is added only once per element, and build() reads it to add it
    // again later. It is set after the rebuild above, or the media would be added twice.
    if (options.offerToReceiveAudio && !receiveAudio_) {
        receiveAudio_ = true;
        addReceiveOnly(QStringLiteral("audio"));
    }
    if (options.offerToReceiveVideo && !receiveVideo_) {
        receiveVideo_ = true;
        addReceiveOnly(QStringLiteral("video"));
    }
    // Read after a possible rebuild, which replaces the element.
    GstElement* webrtc = webrtc_;
    const Reply reply = co_await ask(
        "create-offer", [webrtc](GstPromise* promise) { g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise); },
        [](const GstStructure* answer) { return descriptionReply(answer, "offer"); });
    co_return RtcSessionDescription{QStringLiteral("offer"), reply.sdp};
}

// Leaves the check for a closed connection to ask(), which throws before the element is touched.
QCoro::Task<RtcSessionDescription> GstPeerConnection::createAnswer() {
    GstElement* webrtc = webrtc_;
    const Reply reply = co_await ask(
        "create-answer", [webrtc](GstPromise* promise) { g_signal_emit_by_name(webrtc, "create-answer", nullptr, promise); },
        [](const GstStructure* answer) { return descriptionReply(answer, "answer"); });
    co_return RtcSessionDescription{QStringLiteral("answer"), reply.sdp};
}

QCoro::Task<> GstPeerConnection::setLocalDescription(RtcSessionDescription description) {
    if (closed_) throw std::runtime_error("the connection is closed");
    if (description.type == QLatin1String("rollback")) {
        // webrtcbin's own rollback is unproven; a fresh element has no offer out either.
        rebuild();
        co_return;
    }
    // Parsed before the request goes out, so a bad type or text throws here and the element never
    // hears of it.
    GstWebRTCSessionDescription* local = descriptionOf(description);
    GstElement* webrtc = webrtc_;
    co_await ask(
        "set-local-description",
        [webrtc, local](GstPromise* promise) {
            g_signal_emit_by_name(webrtc, "set-local-description", local, promise);
            // The element keeps what it needs of the description during the signal, so this one
            // can be freed right after. The empty read function below means that only an error in
            // the reply matters.
            gst_webrtc_session_description_free(local);
        },
        {});
}

QCoro::Task<> GstPeerConnection::setRemoteDescription(RtcSessionDescription description) {
    if (closed_) throw std::runtime_error("the connection is closed");
    const std::optional<QString> ufrag = gst::iceUfrag(description.sdp);
    // New credentials in an offer: the far side restarted (rebuilt), and so must this side.
    if (description.type == QLatin1String("offer") && remoteUfrag_ && ufrag && *ufrag != *remoteUfrag_) rebuild();
    GstWebRTCSessionDescription* remote = descriptionOf(description);
    GstElement* webrtc = webrtc_;
    co_await ask(
        "set-remote-description",
        [webrtc, remote](GstPromise* promise) {
            g_signal_emit_by_name(webrtc, "set-remote-description", remote, promise);
            gst_webrtc_session_description_free(remote);
        },
        {});
    // Stored only once the element has accepted the description, so a refused one does not count
    // as the far side's credentials. A description without any leaves the known ones in place.
    if (ufrag) remoteUfrag_ = ufrag;
}

QCoro::Task<> GstPeerConnection::addIceCandidate(RtcIceCandidate candidate) {
    if (closed_ || !webrtc_) throw std::runtime_error("the connection is closed");
    QString line = candidate.candidate;
    // Accepts the line with or without its SDP prefix. Anything else, an empty line included,
    // throws. A negative line index is sent as 0, since the element takes an unsigned one.
    if (line.startsWith(QLatin1String("a="))) line = line.mid(2);
    if (!line.startsWith(QLatin1String("candidate:"))) throw std::invalid_argument("not a candidate line");
    g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(std::max(0, candidate.sdpMLineIndex)), line.toUtf8().constData());
    co_return;
}

std::optional<RtcSessionDescription> GstPeerConnection::localDescription() const {
    if (!webrtc_) return std::nullopt;
    GstWebRTCSessionDescription* local = nullptr;
    g_object_get(webrtc_, "local-description", &local, nullptr);
    if (!local) return std::nullopt;
    // Anything but an offer is reported as an answer.
    const QString type = local->type == GST_WEBRTC_SDP_TYPE_OFFER ? QStringLiteral("offer") : QStringLiteral("answer");
    RtcSessionDescription description{type, textOf(local)};
    gst_webrtc_session_description_free(local);
    return description;
}

void GstPeerConnection::candidateFound(int mline, const QString& candidate) {
    // The media line is named by its index alone; the text id stays empty.
    if (onIceCandidate) onIceCandidate(RtcIceCandidate{candidate, QString(), mline});
}

void GstPeerConnection::gatheringNow(RtcIceGatheringState state) {
    if (state == gathering_) return;
    gathering_ = state;
    if (onIceGatheringStateChange) onIceGatheringStateChange(state);
    // An empty candidate tells the owner that no more will come, after the state handler has been
    // called.
    if (state == RtcIceGatheringState::complete && onIceCandidate) onIceCandidate(std::nullopt);
}

void GstPeerConnection::connectionNow(RtcPeerConnectionState state) {
    // Notices can repeat a state; the owner hears only of changes.
    if (state == connection_) return;
    connection_ = state;
    if (onConnectionStateChange) onConnectionStateChange(state);
}

void GstPeerConnection::iceNow(RtcIceConnectionState state) {
    if (state == ice_) return;
    ice_ = state;
    if (onIceConnectionStateChange) onIceConnectionStateChange(state);
}

void GstPeerConnection::signalingNow(RtcSignalingState state) { signaling_ = state; }

std::shared_ptr<RtcDataChannel> GstPeerConnection::createDataChannel(const QString& label, RtcDataChannelInit init) {
    if (closed_) throw std::runtime_error("the connection is closed");
    auto channel = std::make_shared<GstDataChannel>(label, init);
    // Only a weak reference is kept, so the caller decides how long the channel lives. If
    // attaching throws, the channel dies with this call and the next build clears its entry.
    made_.push_back(channel);
    attachChannel(*channel);
    return channel;
}

// Used for a new channel and again after each rebuild, always from the same label and init, so the
// channel comes back with the options it was made with. Limits and id are passed only when they
// were given.
void GstPeerConnection::attachChannel(GstDataChannel& channel) {
    const RtcDataChannelInit& init = channel.init();
    GstStructure* options = gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN, gboolean(init.ordered),
                                              "negotiated", G_TYPE_BOOLEAN, gboolean(init.negotiated), nullptr);
    if (init.id) gst_structure_set(options, "id", G_TYPE_INT, *init.id, nullptr);
    if (init.maxRetransmits) gst_structure_set(options, "max-retransmits", G_TYPE_INT, *init.maxRetransmits, nullptr);
    if (init.maxPacketLifeTime) gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT, *init.maxPacketLifeTime, nullptr);
    GstWebRTCDataChannel* made = nullptr;
    g_signal_emit_by_name(webrtc_, "create-data-channel", channel.label().toUtf8().constData(), options, &made);
    gst_structure_free(options);
    if (!made) throw std::runtime_error("the data channel " + channel.label().toStdString() + " was not made");
    // The reference returned by the element passes to the wrapper, which drops it when it
    // detaches.
    channel.attach(made, mailbox_);
}

void GstPeerConnection::channelAnnounced(GstWebRTCDataChannel* channel, const GstChannelLinkRef& link) {
    gchar* label = nullptr;
    gboolean ordered = true;
    g_object_get(channel, "label", &label, "ordered", &ordered, nullptr);
    RtcDataChannelInit init;
    init.ordered = ordered;
    auto wrapper = std::make_shared<GstDataChannel>(QString::fromUtf8(label ? label : ""), init);
    g_free(label);
    // Attached before the owner sees it, so the owner gets a wrapper that already has its channel;
    // what was heard stays held until the release below.
    wrapper->attach(channel, link);
    // Held strongly until the teardown, so the channel goes on working even if the owner keeps no
    // reference of its own.
    announced_.push_back(wrapper);
    if (onDataChannel) onDataChannel(wrapper);
    // Only now, with the owner's handlers set, what the far side sent meanwhile goes on.
    wrapper->release();
}

}  // namespace velto
