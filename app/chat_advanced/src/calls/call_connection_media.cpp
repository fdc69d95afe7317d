// What the call sends: the microphone's settings, the stereo edit of local descriptions, the
// senders' encodings for the presets, muting, a reopened microphone and the camera turned on
// or off during the call.
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_option.h"
#include "chat_advanced/src/calls/call_tries.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

namespace {

// The sender's parameters with at least one encoding.
RtcRtpParameters withEncoding(const RtcRtpSender& sender) {
    // The loops in applyVideoQuality and applyAudioQuality write only to encodings that exist, so
    // with an empty list their limits would be set nowhere.
    RtcRtpParameters parameters = sender.parameters();
    if (parameters.encodings.empty()) parameters.encodings.push_back(RtcRtpEncoding{});
    return parameters;
}

// The audio presets that a call keeps even when it is not direct.
bool inFirstThree(AudioQuality quality) {
    return quality == AudioQuality::superSaver || quality == AudioQuality::saver || quality == AudioQuality::standard;
}

}  // namespace

MediaConstraints CallConnection::micSettings(bool musicMode) {
    MediaConstraints constraints;
    constraints.audio = true;
    constraints.video = false;
    constraints.voiceProcessing = !musicMode;
    // Two channels need both music mode and the stereo setting; a call with voice processing asks
    // for one channel even when stereo is on.
    constraints.channelCount = musicMode && CallStereo::on().value() ? 2 : 1;
    return constraints;
}

RtcSessionDescription CallConnection::stereo(RtcSessionDescription description) {
    if (description.sdp.isEmpty()) return description;
    return RtcSessionDescription{description.type, CallStereo::allowStereo(description.sdp)};
}

void CallConnection::applyVideoQuality() {
    if (!videoSender_) return;
    // A direct call uses the chosen preset. Any other call gets low, or superSaver when that was
    // chosen or serverSaver is set: high becomes low without serverSaver and superSaver with it.
    const CallVideoQuality used = call_.direct ? call_.videoQuality
                              : call_.serverSaver || call_.videoQuality == CallVideoQuality::superSaver ? CallVideoQuality::superSaver
                                                                                                    : CallVideoQuality::low;
    const VideoPreset& preset = presetOf(used);
    try {
        RtcRtpParameters parameters = withEncoding(*videoSender_);
        for (RtcRtpEncoding& encoding : parameters.encodings) {
            encoding.maxBitrate = preset.bitRate;
            encoding.scaleResolutionDownBy = preset.scaleDown;
            encoding.priority = QStringLiteral("low");
            encoding.networkPriority = QStringLiteral("low");
        }
        // Only high asks to keep the resolution when bandwidth runs short; every other preset lets
        // resolution and frame rate give way together.
        parameters.degradationPreference =
            used == CallVideoQuality::high ? QStringLiteral("maintain-resolution") : QStringLiteral("balanced");
        videoSender_->setParameters(parameters);
    } catch (...) {
        debugLine(QStringLiteral("call video quality: ") + errorText(std::current_exception()));
    }
}

void CallConnection::applyAudioQuality() {
    if (!audioSender_) return;
    // Without a direct route a choice outside the first three presets is lowered to standard,
    // while a lower choice such as saver stays as it is.
    const AudioQuality used = call_.direct || inFirstThree(call_.audioQuality) ? call_.audioQuality : AudioQuality::standard;
    try {
        RtcRtpParameters parameters = withEncoding(*audioSender_);
        for (RtcRtpEncoding& encoding : parameters.encodings) {
            encoding.maxBitrate = presetOf(used).bitRate;
            encoding.priority = QStringLiteral("high");
            encoding.networkPriority = QStringLiteral("high");
        }
        audioSender_->setParameters(parameters);
    } catch (...) {
        debugLine(QStringLiteral("call audio quality: ") + errorText(std::current_exception()));
    }
}

void CallConnection::setMuted(bool muted) {
    if (!localStream_) return;
    // A disabled track stays on its sender, so unmuting needs neither a new microphone request nor
    // a new offer.
    for (const auto& track : localStream_->getAudioTracks()) track->setEnabled(!muted);
}

int CallConnection::readChannels() {
    if (!localStream_ || localStream_->getAudioTracks().isEmpty()) return 1;
    // A track that reports 0 channels counts as 1, and one that reports 2 gives 2.
    return std::max(1, localStream_->getAudioTracks().first()->channelCount());
}

QCoro::Task<> CallConnection::reviveMicrophone() {
    if (!audioSender_ || !localStream_ || !device_) co_return;
    // A failure comes back as a value and ends as a debug line. If the microphone request itself
    // fails, the old track has not been touched and goes on sending.
    auto reopening = attempt(reopenMicrophone());
    if (const Attempt<> reopened = co_await reopening; !reopened)
        debugLine(QStringLiteral("call: microphone not reopened: ") + errorText(reopened.failure()));
}

QCoro::Task<> CallConnection::reopenMicrophone() {
    auto opening = guarded(owner_, device_->getUserMedia(micSettings(call_.musicMode)));
    const std::shared_ptr<MediaStream> stream = co_await opening;
    const auto tracks = stream->getAudioTracks();
    // The call may have ended or lost its sender while the microphone was opening, so this is
    // checked again after the wait. The new tracks are stopped here because nothing else holds
    // them, and the device would stay in use.
    if (tracks.isEmpty() || !call_.inProgress() || !audioSender_ || !localStream_) {
        for (const auto& track : stream->getTracks()) track->stop();
        co_return;
    }
    const std::shared_ptr<MediaStreamTrack> fresh = tracks.first();
    // The mute state is read after the wait, so a mute made while the microphone was opening also
    // holds for the new track.
    fresh->setEnabled(!call_.muted);
    audioSender_->replaceTrack(fresh);
    // The old tracks are listed before the fresh one joins the stream; listed afterwards, the loop
    // below would remove and stop the fresh one too.
    const auto old = localStream_->getAudioTracks();
    localStream_->addTrack(fresh);
    for (const auto& track : old) {
        localStream_->removeTrack(track);
        track->stop();
    }
    debugLine(QStringLiteral("call: microphone opened again"));
}

bool CallConnection::turnVideo(bool on) {
    if (!on) {
        // The track is disabled but kept, which is what lets a later call with true turn the
        // picture on again without opening the camera.
        if (videoTrack_) videoTrack_->setEnabled(false);
        videoOn_ = false;
        return true;
    }
    if (!videoTrack_) return false;
    videoTrack_->setEnabled(true);
    if (videoSender_) videoSender_->replaceTrack(videoTrack_);
    videoOn_ = true;
    return true;
}

QCoro::Task<std::optional<QString>> CallConnection::turnVideoOn() {
    MediaConstraints constraints;
    constraints.audio = false;
    constraints.video = true;
    constraints.facingMode = QStringLiteral("user");
    auto opening = guarded(owner_, device().getUserMedia(constraints));
    const std::shared_ptr<MediaStream> stream = co_await opening;
    const auto tracks = stream->getVideoTracks();
    if (tracks.isEmpty()) throw MediaUnavailable("the camera gave no picture");
    // Checked after the wait, since the call can end while the camera opens; the camera is then
    // released and no offer is returned.
    if (!call_.inProgress() || !connection_) {
        for (const auto& track : stream->getTracks()) track->stop();
        co_return std::nullopt;
    }
    videoTrack_ = tracks.first();
    if (localStream_) localStream_->addTrack(videoTrack_);
    videoOn_ = true;
    // Swapping the track on an existing sender needs no renegotiation, so there is no offer to
    // send.
    if (videoSender_) {
        videoSender_->replaceTrack(videoTrack_);
        co_return std::nullopt;
    }
    // This copy keeps the connection alive through the waits below, even if connection_ is let go
    // meanwhile.
    const std::shared_ptr<RtcPeerConnection> connection = connection_;
    videoSender_ = connection->addTrack(videoTrack_, localStream_ ? localStream_ : stream);
    // Runs only now because it does nothing until videoSender_ is set.
    applyVideoQuality();
    auto offering = guarded(owner_, connection->createOffer(RtcOfferOptions{}));
    // The stereo edit comes before the description is set, so the text set locally is the edited
    // one.
    const RtcSessionDescription made = stereo(co_await offering);
    auto setting = guarded(owner_, connection->setLocalDescription(made));
    co_await setting;
    const std::optional<RtcSessionDescription> local = connection->localDescription();
    // The connection's own local description is preferred, and the offer made above serves when
    // that is absent or empty.
    co_return CallTries::wrap(candidates_.publicPart(local && !local->sdp.isEmpty() ? local->sdp : made.sdp), tryKind_);
}

}  // namespace velto
