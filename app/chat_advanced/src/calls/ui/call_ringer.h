#pragma once
// The sounds of a call: the ringback, which loops while an outgoing call waits for an answer,
// and the ringtone of an incoming call, which rings while the call rings unless the camera
// records. Both follow the call engine; a sound that cannot play is only a debug line, so a
// machine without a sound device calls in silence.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class VeltoCalls;

// What plays the ringback; `play` throws when it cannot.
class RingbackPlayer {
public:
    virtual ~RingbackPlayer() = default;
    // A path under the package's asset prefix, played in a loop until stop().
    virtual void play(const QString& asset) = 0;
    virtual void stop() = 0;
};

// The ringtones of the chats, and the device that rings them.
class CallRingtones {
public:
    // The tone the conversation with the member rings with: its video tone for a video call.
    virtual std::optional<QString> toneOf(qint64 userId, bool video) const = 0;
    virtual QCoro::Task<> ring(std::optional<QString> tone) = 0;
    virtual void quiet() = 0;

protected:
    ~CallRingtones() = default;
};

class VeltoCallRinger : public QObject {
    Q_OBJECT
public:
    static inline const QString assetPrefix = QStringLiteral("packages/velto_chat_advanced/assets/");
    static inline const QString ringbackSound = QStringLiteral("sounds/ringback.wav");

    // `tones` outlives the ringer. Without a player the sound device's is made when the
    // ringback first plays.
    VeltoCallRinger(VeltoCalls& calls, CallRingtones& tones, std::unique_ptr<RingbackPlayer> player = {},
                    QObject* parent = nullptr);
    ~VeltoCallRinger() override;
    // The app's ringer, following the app's engine and the chats' tones; once per process.
    static void install();

    bool ringbackPlays() const { return ringback_; }
    bool rings() const { return ringing_; }

private:
    void changed();
    void startRingback();
    void stopRingback();

    VeltoCalls& calls_;
    CallRingtones& tones_;
    std::unique_ptr<RingbackPlayer> player_;
    bool ringback_ = false;
    bool ringing_ = false;
};

}  // namespace velto
