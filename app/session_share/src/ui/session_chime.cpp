/*
 * Plays one of two sounds through a player made on first use. The player reports trouble by
 * throwing, and SessionChime catches it and writes a debug line, so callers never see an
 * exception.
 */
#include "session_share/src/ui/session_chime.h"

#include "platform/src/haptics.h"
#include "toolkit_core/src/debug_line.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <exception>
#include <stdexcept>

namespace velto {

namespace {

// The sounds from the package's resources through Qt Multimedia, one effect for each sound.
class EffectPlayer : public ChimePlayer {
public:
    void stop() override {
        // Both are stopped, as either may be the one still playing.
        for (QSoundEffect* effect : {&toast_, &doorbell_}) effect->stop();
    }
    void play(const QString& asset) override {
        // Thrown so that a missing device leaves a debug line instead of plain silence.
        if (QMediaDevices::defaultAudioOutput().isNull()) throw std::runtime_error("no sound device");
        // Any asset other than the doorbell goes through the toast effect.
        QSoundEffect& effect = asset == SessionChime::doorbellSound ? doorbell_ : toast_;
        const QUrl source(QStringLiteral("qrc:/") + SessionChime::assetPrefix + asset);
        // Set only on a difference, so repeated plays do not load the file again.
        if (effect.source() != source) effect.setSource(source);
        if (effect.status() == QSoundEffect::Error) throw std::runtime_error("cannot read " + asset.toStdString());
        effect.play();
    }

private:
    QSoundEffect toast_;
    QSoundEffect doorbell_;
};

}  // namespace

SessionChime& SessionChime::instance() {
    static SessionChime chime;
    return chime;
}

void SessionChime::toast() { play(toastSound); }

void SessionChime::doorbell() {
    // Caught on its own, so a failed vibration does not cost the sound.
    try {
        Haptics::vibrate();
    } catch (...) {
        debugLine(QStringLiteral("session haptics: ") + errorText(std::current_exception()));
    }
    play(doorbellSound);
}

void SessionChime::play(const QString& asset) {
    try {
        if (!player_) player_ = std::make_unique<EffectPlayer>();
        player_->stop();
        player_->play(asset);
    } catch (...) {
        debugLine(QStringLiteral("session chime: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto
