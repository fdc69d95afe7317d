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
        if (QMediaDevices::defaultAudioOutput().isNull()) throw std::runtime_error("no sound device");
        const QUrl source(QStringLiteral("qrc:/") + VeltoCallRinger::assetPrefix + asset);
        if (effect_.source() != source) effect_.setSource(source);
        if (effect_.status() == QSoundEffect::Error) throw std::runtime_error("cannot read " + asset.toStdString());
        effect_.setLoopCount(QSoundEffect::Infinite);
        effect_.play();
    }
    void stop() override { effect_.stop(); }

private:
    QSoundEffect effect_;
};

}  // namespace

VeltoCallRinger::VeltoCallRinger(VeltoCalls& calls, Sources sources, std::unique_ptr<RingbackPlayer> player, QObject* parent)
    : QObject(parent), calls_(calls), sources_(std::move(sources)), player_(std::move(player)) {
    connect(&calls_, &VeltoCalls::changed, this, &VeltoCallRinger::changed);
    connect(&RecordingNow::camera(), &Listenable::changed, this, &VeltoCallRinger::changed);
    changed();
}

VeltoCallRinger::~VeltoCallRinger() {
    if (ringback_) stopRingback();
    if (ringing_ && sources_.quiet) sources_.quiet();
}

void VeltoCallRinger::install() {
    static VeltoCallRinger* ringer = [] {
        Sources sources;
        sources.toneOf = [](qint64 userId, bool video) -> std::optional<QString> {
            const Conversation* chat = VeltoChat::instance().conversation(Conversation::keyFor(userId));
            if (!chat) return std::nullopt;
            return video ? chat->fields().videoRingtone : chat->fields().callRingtone;
        };
        sources.ring = [](std::optional<QString> tone) { return VeltoRingtones::ring(std::move(tone)); };
        sources.quiet = [] { VeltoRingtones::stop(); };
        return new VeltoCallRinger(VeltoCalls::instance(), std::move(sources), {}, &VeltoCalls::instance());
    }();
    Q_UNUSED(ringer);
}

void VeltoCallRinger::changed() {
    const CallState& call = calls_.state();
    const bool waiting = call.outgoing && (call.phase == CallPhase::calling || call.phase == CallPhase::ringing);
    if (waiting != ringback_) {
        ringback_ = waiting;
        waiting ? startRingback() : stopRingback();
    }
    const bool ringing = call.phase == CallPhase::ringing && !call.outgoing && !RecordingNow::camera().value();
    if (ringing == ringing_) return;
    ringing_ = ringing;
    if (ringing) {
        const std::optional<QString> tone = sources_.toneOf ? sources_.toneOf(call.peerUserId, call.videoCall) : std::nullopt;
        if (sources_.ring) startTask(QStringLiteral("call ringtone"), sources_.ring(tone));
    } else if (sources_.quiet) {
        sources_.quiet();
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
    if (!player_) return;
    try {
        player_->stop();
    } catch (...) {
        debugLine(QStringLiteral("call ringback: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto
