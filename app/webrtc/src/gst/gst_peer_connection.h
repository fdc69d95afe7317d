#pragma once
// A peer connection on GStreamer's webrtcbin (1.22), with libnice for ICE.
//
// What webrtcbin 1.22 is like, and how this class deals with it:
// - It has no ICE restart (a later offer keeps the old credentials), so a restart is a rebuild:
//   a new element with fresh credentials and the current configuration, the media branches
//   built again, the channels this side made re-created, and a full fresh offer. The far side
//   sees new credentials in that offer and rebuilds too before it answers. Whatever the old
//   element still reports (late candidates, states) is dropped with its mailbox.
// - A rollback of a local offer is done the same way (a rebuild leaves no local offer out).
// - It takes one STUN server (the first one is used) and TURN servers as URIs.
// - "add-ice-candidate" takes no promise: a candidate is handed over and not confirmed.
// - Its statistics report only the selected candidate pair, without a state, and nothing of
//   the pair on a connection without media; the pair is completed from the ICE state, and for
//   data-only connections read from the ICE agent. It types its local candidate report
//   "remote-candidate" and the far one "local-candidate" (the ids are right), and never says how
//   a relay was reached: the transport the relay addresses name is added.
// - Every callback comes on a streaming thread; the work is carried to the UI loop.
#include "webrtc/src/gst/gst_data_channel.h"
#include "webrtc/src/gst/gst_mailbox.h"
#include "webrtc/src/gst/gst_recorder.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPromise GstPromise;
typedef struct _GstStructure GstStructure;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace velto {

template <typename T>
class Completion;
class GstDataChannel;

class GstPeerConnection : public QObject, public RtcPeerConnection {
    Q_OBJECT
public:
    // Where received sound goes (pictures go to the far video track), which local addresses
    // ICE may use (all when empty; with some given it maps no port on a router either), and
    // whether ICE keeps to relay candidates whatever the configuration says (tests: a path other
    // than the relay cannot connect).
    struct Output {
        QString audioSink = QStringLiteral("autoaudiosink");
        QStringList localAddresses;
        bool relayOnly = false;
    };

    GstPeerConnection(RtcConfiguration configuration, Output output);
    ~GstPeerConnection() override;

    QCoro::Task<RtcSessionDescription> createOffer(RtcOfferOptions options) override;
    QCoro::Task<RtcSessionDescription> createAnswer() override;
    QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
    QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
    QCoro::Task<> addIceCandidate(RtcIceCandidate candidate) override;
    std::optional<RtcSessionDescription> localDescription() const override;

    RtcSignalingState signalingState() const override { return signaling_; }
    RtcPeerConnectionState connectionState() const override { return connection_; }
    RtcIceConnectionState iceConnectionState() const override { return ice_; }
    RtcIceGatheringState iceGatheringState() const override { return gathering_; }

    std::shared_ptr<RtcRtpSender> addTrack(std::shared_ptr<MediaStreamTrack> track,
                                           std::shared_ptr<MediaStream> stream) override;
    std::shared_ptr<RtcDataChannel> createDataChannel(const QString& label, RtcDataChannelInit init) override;
    QCoro::Task<RtcStatsReport> getStats() override;

    RtcConfiguration getConfiguration() const override { return configuration_; }
    void setConfiguration(RtcConfiguration configuration) override { configuration_ = std::move(configuration); }
    void restartIce() override { rebuildDue_ = true; }
    // webrtcbin refuses a local rollback in have-local-offer, so a rollback builds the element again.
    bool rollbackKeepsSession() const override { return false; }
    void close() override;
    std::unique_ptr<RtcRecorder> record(const QString& path, RtcRecordedSound sound,
                                        std::shared_ptr<MediaStreamTrack> video) override;

    // How many elements this connection has had (1 before any restart).
    int builds() const { return builds_; }
    // The capture and the encoder of a local track in the current build (tests read them).
    std::pair<GstElement*, GstElement*> branchesOf(const MediaStreamTrack& track) const;

    // Reports of the current element, carried to the UI loop (GLib callbacks call these).
    void candidateFound(int mline, const QString& candidate);
    void gatheringNow(RtcIceGatheringState state);
    void connectionNow(RtcPeerConnectionState state);
    void iceNow(RtcIceConnectionState state);
    void signalingNow(RtcSignalingState state);
    // A channel the far side announced, listened to since then through `link`.
    void channelAnnounced(GstWebRTCDataChannel* channel, const GstChannelLinkRef& link);
    void remoteTrack(const QString& kind);
    // The loudness of the far side's audio, 0 to 1, as it came (before the playback volume).
    void farLevelNow(double level) { farLevel_ = level; }
    // A decoded picture of the far side's video, for its track.
    void remoteFrame(const VideoFrame& frame);

    struct Reply {
        QString error;
        QString sdp;
        RtcStatsReport stats;
    };

private:
    struct LocalTrack {
        std::shared_ptr<MediaStreamTrack> track;
        std::shared_ptr<MediaStream> stream;
        std::shared_ptr<RtcRtpSender> sender;
        // The current build's capture (swapped when the sender takes another track) and encoder.
        GstElement* source = nullptr;
        GstElement* branch = nullptr;
        QString opened;  // the source description the capture was made from
    };

    void build();
    void teardown();
    void rebuild();
    void addBranch(LocalTrack& local);
    void addReceiveOnly(const QString& kind);
    void listenForRemoteMedia();
    void attachChannel(GstDataChannel& channel);
    void applyEnabled(const LocalTrack& local);
    void applyParameters(const LocalTrack& local);
    // The capture of a local track, built from its source; a camera's also shows its pictures
    // on the track.
    GstElement* sourceOf(const std::shared_ptr<MediaStreamTrack>& track);
    // The sender took another track: its capture goes in place of the old one.
    void replaceSource(LocalTrack& local);
    void watchTrack(const std::shared_ptr<MediaStreamTrack>& track);
    void setFarVolume(double volume);
    // The recorders of that sound take it from this build's pad (none: they let go).
    void tapRecorders(RtcRecordedSound sound);
    GstPad* soundPad(RtcRecordedSound sound) const;
    // Emits an action signal of the element that takes a promise, and waits for its reply.
    QCoro::Task<Reply> ask(const char* signal, std::function<void(GstPromise*)> send,
                           std::function<Reply(const GstStructure*)> read);
    void failPending(const QString& why);

    RtcConfiguration configuration_;
    // The TURN URLs the current element was given.
    QStringList builtRelays_;
    Output output_;
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    // Where the canceller of this build's microphone hears what the connection plays; none
    // without GStreamer's echo probe.
    GstElement* echoProbe_ = nullptr;
    GstMailboxRef mailbox_;
    int builds_ = 0;
    bool closed_ = false;
    bool rebuildDue_ = false;
    bool receiveAudio_ = false;
    bool receiveVideo_ = false;
    std::optional<QString> remoteUfrag_;
    std::optional<double> farLevel_;
    std::weak_ptr<MediaStreamTrack> farVideo_;
    std::vector<LocalTrack> tracks_;
    struct Recording {
        RtcRecordedSound sound;
        std::weak_ptr<GstRecorder::Feed> feed;  // while its recorder is held
    };
    std::vector<Recording> recordings_;
    std::vector<std::weak_ptr<GstDataChannel>> made_;
    std::vector<std::shared_ptr<GstDataChannel>> announced_;
    std::vector<std::shared_ptr<Completion<Reply>>> pending_;

    RtcSignalingState signaling_ = RtcSignalingState::stable;
    RtcPeerConnectionState connection_ = RtcPeerConnectionState::newState;
    RtcIceConnectionState ice_ = RtcIceConnectionState::newState;
    RtcIceGatheringState gathering_ = RtcIceGatheringState::newState;
};

}  // namespace velto
