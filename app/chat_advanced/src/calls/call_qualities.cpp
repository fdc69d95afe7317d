/*
 * Applies a change of sound, picture or Music mode to the shared call state and the connection,
 * then tells the other party if it was made here. Their changes come in through theirQuality,
 * which calls the same setters with fromThem set, so they are not signalled back. The audio and
 * video setters ignore a preset that the route's choices lack. The sentence for the banner is left
 * in call_.qualityNotice, followed by a notify.
 */
#include "chat_advanced/src/calls/call_qualities.h"

#include "toolkit_core/src/owned_task.h"

namespace velto {

CallQualities::CallQualities(CallState& call, CallConnection& connection, CallLeveler& leveler, CallEvents& events,
                             QObject* owner)
    : call_(call), connection_(connection), leveler_(leveler), events_(events), owner_(owner) {}

QList<AudioQuality> CallQualities::audioQualityChoices() const {
    QList<AudioQuality> choices;
    // The table runs from the lowest bit rate up, so through the server the first three remain:
    // superSaver, saver and standard. Callers take last() as the best allowed, which needs this
    // order.
    for (const AudioPreset& preset : audioPresets)
        if (call_.direct || choices.size() < 3) choices.append(preset.quality);
    return choices;
}

QList<CallVideoQuality> CallQualities::videoQualityChoices() const {
    if (call_.direct) {
        QList<CallVideoQuality> all;
        for (const VideoPreset& preset : videoPresets) all.append(preset.quality);
        return all;
    }
    if (call_.serverSaver) return {CallVideoQuality::superSaver};
    // automatic stands last because theirQuality falls back to the last entry: their "high"
    // becomes automatic here, or superSaver under serverSaver.
    return {CallVideoQuality::superSaver, CallVideoQuality::low, CallVideoQuality::automatic};
}

void CallQualities::setAudioQuality(AudioQuality quality, bool fromThem) {
    if (!audioQualityChoices().contains(quality)) return;
    call_.audioQuality = quality;
    // Set for their choice and for Music mode's own raise as well; while it is set, Music mode
    // leaves the audio preset alone.
    call_.audioChosen = true;
    connection_.applyAudioQuality();
    events_.notify();
    if (fromThem) return;
    const AudioPreset& preset = presetOf(quality);
    if (tellQuality(QStringLiteral("audio:") + QLatin1String(preset.name))) {
        call_.qualityNotice = QStringLiteral("Audio quality set to ") + QLatin1String(preset.label) + QStringLiteral(" for both of you.");
        events_.notify();
    }
}

void CallQualities::setVideoQuality(CallVideoQuality quality, bool fromThem) {
    if (!videoQualityChoices().contains(quality)) return;
    call_.videoQuality = quality;
    connection_.applyVideoQuality();
    events_.notify();
    if (fromThem) return;
    const VideoPreset& preset = presetOf(quality);
    if (tellQuality(QStringLiteral("video:") + QLatin1String(preset.name))) {
        call_.qualityNotice = QStringLiteral("Video quality set to ") + QLatin1String(preset.label) + QStringLiteral(" for both of you.");
        events_.notify();
    }
}

bool CallQualities::tellQuality(const QString& text) {
    // True means the signal was handed over for sending, not that it arrived. Before the call is
    // connected the preset still changes here, but nothing is told and no notice is written.
    if (!call_.callId || call_.phase != CallPhase::connected) return false;
    CallSignal quality = CallSignal::of(*call_.callId, QStringLiteral("quality"));
    quality.reason = text;
    events_.signalLater(quality);
    return true;
}

void CallQualities::theirQuality(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return;
    const QString kind = text.left(colon);
    const QString value = text.mid(colon + 1);
    const QString name = call_.peerName.isEmpty() ? QStringLiteral("They") : call_.peerName;
    if (kind == QLatin1String("music")) {
        const bool on = value == QLatin1String("on");
        // Any word but "on" counts as off. When the mode already matches, the setter returns at
        // once, yet the notice is still written.
        setMusicMode(on, true);
        call_.qualityNotice = name + (on ? QStringLiteral(" turned Music mode on. Use headphones to keep it clear.")
                                         : QStringLiteral(" turned Music mode off."));
    } else if (kind == QLatin1String("video")) {
        const std::optional<CallVideoQuality> theirs = videoQualityNamed(value);
        if (!theirs) return;
        const QList<CallVideoQuality> allowed = videoQualityChoices();
        const CallVideoQuality used = allowed.contains(*theirs) ? *theirs : allowed.last();
        if (used != call_.videoQuality) setVideoQuality(used, true);
        const QString usedLabel = QLatin1String(presetOf(used).label);
        call_.qualityNotice = used == *theirs ? name + QStringLiteral(" set the video quality to ") + usedLabel + QLatin1Char('.')
                                              : name + QStringLiteral(" chose ") + QLatin1String(presetOf(*theirs).label) +
                                                    QStringLiteral(" video; through the server it stays at ") + usedLabel +
                                                    QLatin1Char('.');
    } else if (kind == QLatin1String("audio")) {
        const std::optional<AudioQuality> theirs = audioQualityNamed(value);
        if (!theirs) return;
        const QList<AudioQuality> choices = audioQualityChoices();
        // Through the server their "best" is not among the choices, so standard is used and the
        // notice names both.
        const AudioQuality used = choices.contains(*theirs) ? *theirs : choices.last();
        // An equal preset is set again if none was chosen yet, so that audioChosen is set and a
        // later Music mode does not raise it.
        if (used != call_.audioQuality || !call_.audioChosen) setAudioQuality(used, true);
        const QString usedLabel = QLatin1String(presetOf(used).label);
        call_.qualityNotice = used == *theirs ? name + QStringLiteral(" set the audio quality to ") + usedLabel + QLatin1Char('.')
                                              : name + QStringLiteral(" chose ") + QLatin1String(presetOf(*theirs).label) +
                                                    QStringLiteral(" sound; through the server it stays at ") + usedLabel +
                                                    QLatin1Char('.');
    } else {
        return;
    }
    events_.notify();
}

void CallQualities::setMusicMode(bool on, bool fromThem) {
    // A repeat stops here, so the microphone is not reopened for nothing.
    if (on == call_.musicMode) return;
    call_.musicMode = on;
    leveler_.held = on;
    events_.notify();
    startOwnedTask(owner_, QStringLiteral("call microphone"), [this] { return reviveMicrophone(); });
    // Compares by the enum's order, lowest first. With nothing chosen, standard rises to high on a
    // direct call; through the server the last choice, standard, is the ceiling. fromThem is
    // passed as true so that no "audio:" signal goes out: a side running this code makes its own
    // raise on "music:on". Turning the mode off does not bring the old preset back.
    if (on && !call_.audioChosen && call_.audioQuality < AudioQuality::high) {
        const QList<AudioQuality> choices = audioQualityChoices();
        setAudioQuality(choices.contains(AudioQuality::high) ? AudioQuality::high : choices.last(), true);
    }
    if (fromThem) return;
    if (tellQuality(QStringLiteral("music:") + (on ? QStringLiteral("on") : QStringLiteral("off")))) {
        call_.qualityNotice = on ? QStringLiteral("Music mode on for both of you. Use headphones: without echo cancelling, your "
                                                  "speaker can echo back.")
                                 : QStringLiteral("Music mode off: back to call sound.");
        events_.notify();
    }
}

void CallQualities::stereoChanged() {
    if (call_.musicMode && call_.inProgress())
        startOwnedTask(owner_, QStringLiteral("call microphone"), [this] { return reviveMicrophone(); });
}

QCoro::Task<> CallQualities::reviveMicrophone() {
    auto reviving = guarded(owner_, connection_.reviveMicrophone());
    co_await reviving;
    // Read only after the microphone has been revived, as the count may have changed.
    call_.channelCount = connection_.readChannels();
    events_.notify();
}

}  // namespace velto
