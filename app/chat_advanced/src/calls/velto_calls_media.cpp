// What the member sends and hears during a call: muting, the speaker, the camera and video on
// or off, the presets of sound and picture that both parties agree on, and Music mode.
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QRegularExpression>

namespace velto {

namespace {

// The two words that the mute, video and music signals carry. On receipt theirQuality() compares
// with "on", so any other music value counts as off.
QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// The error as one sentence.
QString asSentence(QString text) {
    // For example "  device busy " becomes "Device busy."; an empty text stays empty, and the
    // check keeps text[0] from being read on it.
    text = text.trimmed();
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

}  // namespace

// Mutes locally first and needs no call for that; the other side is told only when there is a call
// id. The signal is queued, not awaited.
void VeltoCalls::setMuted(bool on) {
    state_.muted = on;
    connection_.setMuted(on);
    if (state_.callId) {
        CallSignal mute = CallSignal::of(*state_.callId, QStringLiteral("mute"));
        mute.reason = onOff(on);
        signalLater(mute);
    }
    notify();
}

void VeltoCalls::setSpeaker(bool on) {
    // A desktop plays through its one output: the choice is kept for the call screens.
    state_.speakerOn = on;
    notify();
}

void VeltoCalls::switchCamera() {
    const std::shared_ptr<MediaStreamTrack> camera = connection_.videoTrack();
    if (!camera || !device_) return;
    try {
        // An empty result leaves frontCamera as it was, and so does a failure, which goes only to
        // the debug log.
        if (const std::optional<bool> front = device_->switchCamera(*camera)) {
            state_.frontCamera = *front;
            notify();
        }
    } catch (...) {
        debugLine(QStringLiteral("switch camera: ") + errorText(std::current_exception()));
    }
}

// Switches the camera and tells the other side, by one of two ways. Errors are left to setVideo(),
// which turns them into a sentence.
QCoro::Task<> VeltoCalls::switchVideo(QString id, bool on) {
    CallSignal word = CallSignal::of(id, QStringLiteral("video"));
    word.reason = onOff(on);
    // True means the switch is done on the existing connection, so the word "video" with on or off
    // is enough. Otherwise the video has to be opened, which may produce a new offer.
    if (connection_.turnVideo(on)) {
        auto sending = guarded(this, signalFast(word));
        co_await sending;
        co_return;
    }
    auto opening = guarded(this, connection_.turnVideoOn());
    const std::optional<QString> offer = co_await opening;
    // Only opening the video turns the speaker on; switching the video off later does not turn it
    // back.
    if (!state_.speakerOn) setSpeaker(true);
    // The call may have ended or given way to another during the wait, so the id is compared
    // again. An offer made for a call that is gone is dropped; without an offer, the same call
    // still gets the plain word.
    if (offer && state_.callId == id) {
        CallSignal videoOffer = CallSignal::of(id, QStringLiteral("video-offer"), *offer);
        videoOffer.reason = QStringLiteral("on");
        auto sending = guarded(this, signalFast(videoOffer));
        co_await sending;
    } else if (state_.callId == id && state_.inProgress()) {
        auto sending = guarded(this, signalFast(word));
        co_await sending;
    }
}

// Returns a sentence to show the member, or nothing when the switch worked or there was nothing to
// do. A second press while a switch is under way is ignored through switchingVideo.
QCoro::Task<std::optional<QString>> VeltoCalls::setVideo(bool on) {
    if (!connection_.peerConnection() || !state_.callId || state_.switchingVideo || on == connection_.videoOn())
        co_return std::nullopt;
    // Tested before switchingVideo is set, so this return has nothing to undo. Switching off is
    // not held back by it, nor is a call that began as a video call.
    if (on && !state_.videoCall && !state_.theyAddVideo)
        co_return state_.peerName + QStringLiteral("'s Velto app cannot add video to a call yet, so this stays a voice call.");
    // A copy, because state_.callId can change while the switch is awaited.
    const QString id = *state_.callId;
    state_.switchingVideo = true;
    notify();
    std::optional<QString> answer;
    // The attempt holds a failure as a value, so the code below is reached either way and
    // switchingVideo is cleared; left set, it would block later switches.
    auto switching = attempt(switchVideo(id, on));
    if (const Attempt<> switched = co_await switching; !switched) {
        const QString error = errorText(switched.failure());
        // Errors are told apart by their text: "Permission denied" gives the camera permission
        // sentence, other texts are appended to the general one.
        static const QRegularExpression refused(QStringLiteral("NotAllowed|Permission|denied"),
                                                QRegularExpression::CaseInsensitiveOption);
        answer = refused.match(error).hasMatch()
                     ? cameraNotAllowed
                     : QStringLiteral("Could not turn the camera on. ") + asSentence(error);
    }
    state_.switchingVideo = false;
    notify();
    co_return answer;
}

// A direct call offers every preset; through the server only the first three of audioPresets
// count, so the order of that table matters. Callers use last() as the fallback, so the list must
// not be empty.
QList<AudioQuality> VeltoCalls::audioQualityChoices() const {
    QList<AudioQuality> choices;
    for (const AudioPreset& preset : audioPresets)
        if (state_.direct || choices.size() < 3) choices.append(preset.quality);
    return choices;
}

// The order matters here too: last() is what theirQuality() falls back to, which is automatic
// through the server and superSaver when serverSaver is set.
QList<CallVideoQuality> VeltoCalls::videoQualityChoices() const {
    if (state_.direct) {
        QList<CallVideoQuality> all;
        for (const VideoPreset& preset : videoPresets) all.append(preset.quality);
        return all;
    }
    if (state_.serverSaver) return {CallVideoQuality::superSaver};
    return {CallVideoQuality::superSaver, CallVideoQuality::low, CallVideoQuality::automatic};
}

void VeltoCalls::applyQualities() {
    connection_.applyVideoQuality();
    connection_.applyAudioQuality();
}

// A quality outside the current choices is ignored without a word. With fromThem set, the choice
// is applied here but neither sent nor announced; setMusicMode() uses that as well.
void VeltoCalls::setAudioQuality(AudioQuality quality, bool fromThem) {
    if (!audioQualityChoices().contains(quality)) return;
    state_.audioQuality = quality;
    // From now on Music mode leaves the sound quality alone. This is also set when Music mode
    // itself picked the quality.
    state_.audioChosen = true;
    connection_.applyAudioQuality();
    notify();
    // Without this return, a choice received from the other side would be sent straight back to
    // them.
    if (fromThem) return;
    const AudioPreset& preset = presetOf(quality);
    // Before the call is connected the choice still applies here, but nothing is sent and so no
    // notice claims it holds for both.
    if (tellQuality(QStringLiteral("audio:") + QLatin1String(preset.name))) {
        state_.qualityNotice = QStringLiteral("Audio quality set to ") + QLatin1String(preset.label) + QStringLiteral(" for both of you.");
        notify();
    }
}

void VeltoCalls::setVideoQuality(CallVideoQuality quality, bool fromThem) {
    if (!videoQualityChoices().contains(quality)) return;
    state_.videoQuality = quality;
    connection_.applyVideoQuality();
    notify();
    if (fromThem) return;
    const VideoPreset& preset = presetOf(quality);
    if (tellQuality(QStringLiteral("video:") + QLatin1String(preset.name))) {
        state_.qualityNotice = QStringLiteral("Video quality set to ") + QLatin1String(preset.label) + QStringLiteral(" for both of you.");
        notify();
    }
}

// True means the signal was queued, not that it arrived.
bool VeltoCalls::tellQuality(const QString& text) {
    if (!state_.callId || state_.phase != CallPhase::connected) return false;
    CallSignal quality = CallSignal::of(*state_.callId, QStringLiteral("quality"));
    quality.reason = text;
    signalLater(quality);
    return true;
}

// The text is kind and value split at the first colon: "music:on" gives "music" and "on". Text
// without a colon, an unknown kind or an unknown preset name changes nothing and shows no notice.
void VeltoCalls::theirQuality(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return;
    const QString kind = text.left(colon);
    const QString value = text.mid(colon + 1);
    const QString name = state_.peerName.isEmpty() ? QStringLiteral("They") : state_.peerName;
    if (kind == QLatin1String("music")) {
        const bool on = value == QLatin1String("on");
        setMusicMode(on, true);
        state_.qualityNotice = name + (on ? QStringLiteral(" turned Music mode on. Use headphones to keep it clear.")
                                          : QStringLiteral(" turned Music mode off."));
    } else if (kind == QLatin1String("video")) {
        const std::optional<CallVideoQuality> theirs = videoQualityNamed(value);
        if (!theirs) return;
        const QList<CallVideoQuality> allowed = videoQualityChoices();
        // The two sides may have different choices. If they pick a preset offered only on direct
        // calls while this side goes through the server without serverSaver, automatic is used and
        // the notice names both.
        const CallVideoQuality used = allowed.contains(*theirs) ? *theirs : allowed.last();
        if (used != state_.videoQuality) setVideoQuality(used, true);
        const QString usedLabel = QLatin1String(presetOf(used).label);
        state_.qualityNotice = used == *theirs ? name + QStringLiteral(" set the video quality to ") + usedLabel + QLatin1Char('.')
                                               : name + QStringLiteral(" chose ") + QLatin1String(presetOf(*theirs).label) +
                                                     QStringLiteral(" video; through the server it stays at ") + usedLabel +
                                                     QLatin1Char('.');
    } else if (kind == QLatin1String("audio")) {
        const std::optional<AudioQuality> theirs = audioQualityNamed(value);
        if (!theirs) return;
        const QList<AudioQuality> choices = audioQualityChoices();
        const AudioQuality used = choices.contains(*theirs) ? *theirs : choices.last();
        // Even an unchanged quality goes through when none was chosen yet, so that audioChosen is
        // set and Music mode will not override their pick.
        if (used != state_.audioQuality || !state_.audioChosen) setAudioQuality(used, true);
        const QString usedLabel = QLatin1String(presetOf(used).label);
        state_.qualityNotice = used == *theirs ? name + QStringLiteral(" set the audio quality to ") + usedLabel + QLatin1Char('.')
                                               : name + QStringLiteral(" chose ") + QLatin1String(presetOf(*theirs).label) +
                                                     QStringLiteral(" sound; through the server it stays at ") + usedLabel +
                                                     QLatin1Char('.');
    } else {
        return;
    }
    // The setters notified before the notice was written, so the screens need this second signal
    // to show it.
    notify();
}

// An unchanged mode returns at once, so a repeated signal does not reopen the microphone.
void VeltoCalls::setMusicMode(bool on, bool fromThem) {
    if (on == state_.musicMode) return;
    state_.musicMode = on;
    leveler_.held = on;
    notify();
    // Started after the new mode is in state_, and as a task of its own, so the signal to the
    // other side does not wait for the microphone.
    startOwnedTask(this, QStringLiteral("call microphone"), [this] { return reviveMicrophone(); });
    // Raises the sound to high, or to the best offered, unless a quality was chosen or is already
    // that good. It passes true to send no audio signal: "music:on" makes the other side do its
    // own raise. Turning the mode off does not lower the quality again.
    if (on && !state_.audioChosen && state_.audioQuality < AudioQuality::high) {
        const QList<AudioQuality> choices = audioQualityChoices();
        setAudioQuality(choices.contains(AudioQuality::high) ? AudioQuality::high : choices.last(), true);
    }
    if (fromThem) return;
    if (tellQuality(QStringLiteral("music:") + onOff(on))) {
        state_.qualityNotice = on ? QStringLiteral("Music mode on for both of you. Use headphones: without echo cancelling, your "
                                                   "speaker can echo back.")
                                  : QStringLiteral("Music mode off: back to call sound.");
        notify();
    }
}

// Outside Music mode or a call, the microphone is left as it is.
void VeltoCalls::stereoChanged() {
    if (state_.musicMode && inProgress())
        startOwnedTask(this, QStringLiteral("call microphone"), [this] { return reviveMicrophone(); });
}

QCoro::Task<> VeltoCalls::reviveMicrophone() {
    auto reviving = guarded(this, connection_.reviveMicrophone());
    co_await reviving;
    // Read only after the microphone is back, since the count may differ from before.
    state_.channelCount = connection_.readChannels();
    notify();
}

}  // namespace velto
