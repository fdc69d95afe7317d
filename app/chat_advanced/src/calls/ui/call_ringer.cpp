/*
 * Derives two flags from the call engine's state, ringback_ and ringing_, and touches a sound only
 * when one of them flips. Signals from the engine and from the camera's recording indicator lead
 * to changed(), which works out what should sound now and hands the difference to the ringback
 * player or to the tones. The ringback player is owned and may be created late; the tones are only
 * borrowed. Errors from the ringback player end in this class, so the call never sees them.
 */
#include "chat_advanced/src/calls/ui/call_ringer.h"

#include "chat_advanced/src/calls/velto_calls.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/conversation.h"
#include "ringtones/src/velto_ringtones.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/recording_indicators.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <stdexcept>

namespace velto {

namespace {

// The ringback from the package's resources through Qt Multimedia.
class EffectPlayer : public RingbackPlayer {
public:
    void play(const QString& asset) override {
        // QSoundEffect throws nothing itself, so a missing device or an unreadable source is
        // turned into an exception here, which startRingback() catches.
        if (QMediaDevices::defaultAudioOutput().isNull()) throw std::runtime_error("no sound device");
        const QUrl source(QStringLiteral("qrc:/") + VeltoCallRinger::assetPrefix + asset);
        // The effect lives on between calls, so a later ringback reuses the source already set.
        if (effect_.source() != source) effect_.setSource(source);
        if (effect_.status() == QSoundEffect::Error) throw std::runtime_error("cannot read " + asset.toStdString());
        effect_.setLoopCount(QSoundEffect::Infinite);
        effect_.play();
    }
    void stop() override { effect_.stop(); }

private:
    QSoundEffect effect_;
};

// The chats' tones on the ringtone player.
class ChatRingtones final : public CallRingtones {
public:
    std::optional<QString> toneOf(qint64 userId, bool video) const override {
        // A member without a conversation has no tone; ring() is then still called, with nullopt.
        const Conversation* chat = VeltoChat::instance().conversation(Conversation::keyFor(userId));
        if (!chat) return std::nullopt;
        return video ? chat->fields().videoRingtone : chat->fields().callRingtone;
    }
    QCoro::Task<> ring(std::optional<QString> tone) override { return VeltoRingtones::ring(std::move(tone)); }
    void quiet() override { VeltoRingtones::stop(); }
};

}  // namespace

VeltoCallRinger::VeltoCallRinger(VeltoCalls& calls, CallRingtones& tones, std::unique_ptr<RingbackPlayer> player, QObject* parent)
    : QObject(parent), calls_(calls), tones_(tones), player_(std::move(player)) {
    connect(&calls_, &VeltoCalls::changed, this, &VeltoCallRinger::changed);
    connect(&RecordingNow::camera(), &Listenable::changed, this, &VeltoCallRinger::changed);
    // Signals tell only of later changes, so a call already under way is picked up by this first
    // run.
    changed();
}

VeltoCallRinger::~VeltoCallRinger() {
    // The flags say what was started, so only that is stopped.
    if (ringback_) stopRingback();
    if (ringing_) tones_.quiet();
}

void VeltoCallRinger::install() {
    // Static initialisation runs once, so a second install() does nothing. The engine is the
    // ringer's parent and deletes it.
    static VeltoCallRinger* ringer = [] {
        static ChatRingtones tones;
        return new VeltoCallRinger(VeltoCalls::instance(), tones, {}, &VeltoCalls::instance());
    }();
    Q_UNUSED(ringer);
}

void VeltoCallRinger::changed() {
    const CallState& call = calls_.state();
    // The ringing phase serves both directions, and `outgoing` decides which sound it means: an
    // outgoing call in it keeps the ringback, an incoming one gets the ringtone.
    const bool waiting = call.outgoing && (call.phase == CallPhase::calling || call.phase == CallPhase::ringing);
    if (waiting != ringback_) {
        // Set before the start, so a ringback that fails is not tried again at every change;
        // ringbackPlays() then still says true until the call stops waiting.
        ringback_ = waiting;
        waiting ? startRingback() : stopRingback();
    }
    // A recording that starts while the phone rings silences the tone, and if it ends while the
    // call still rings, the tone starts again.
    const bool ringing = call.phase == CallPhase::ringing && !call.outgoing && !RecordingNow::camera().value();
    if (ringing == ringing_) return;
    ringing_ = ringing;
    if (ringing) {
        const std::optional<QString> tone = tones_.toneOf(call.peerUserId, call.videoCall);
        startTask(QStringLiteral("call ringtone"), tones_.ring(tone));
    } else {
        tones_.quiet();
    }
}

void VeltoCallRinger::startRingback() {
    try {
        if (!player_) player_ = std::make_unique<EffectPlayer>();
        player_->play(ringbackSound);
    } catch (...) {
        debugLine(QStringLiteral("call ringback: ") + errorText(std::current_exception()));
    }
}

void VeltoCallRinger::stopRingback() {
    // Without a player nothing was ever started, as when creating it threw.
    if (!player_) return;
    try {
        player_->stop();
    } catch (...) {
        debugLine(QStringLiteral("call ringback: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto
