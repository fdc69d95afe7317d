#pragma once
// A sound or video player as the inline players drive it: open a source, play, pause, seek,
// volume, speed and looping, with one change signal. The app's players are Qt Multimedia's
// (QtMediaPlayer); tests install FakeMediaPlayer through the factory slot and run it on the
// virtual clock.
#include "toolkit_core/src/hooks.h"
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

// Where a player reads from, told by the text a loader answered.
struct MediaSource {
    enum class Kind { network, content, localFile };
    QString address;
    Kind kind = Kind::localFile;
    // Mix with other sound instead of taking it over (asked while a call is on).
    bool mixWithOthers = false;

    // "blob:" and "http" addresses are network sources, "content:" addresses content
    // sources, anything else a local file.
    static MediaSource of(const QString& text);
};

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;

    // A new player from the factory slot, else a Qt Multimedia one.
    static std::unique_ptr<MediaPlayer> create();
    struct Hooks {
        Factory factory;
        VELTO_HOOK_FIELDS(factory)
    };
    static inline Hooks hooks;

    // Completes once the source is open and its length is known (or known to be unknown);
    // throws with the player's error text when it cannot be opened.
    virtual QCoro::Task<> open(MediaSource source) = 0;

    // True once open has completed.
    virtual bool isInitialised() const = 0;
    virtual bool isPlaying() const = 0;
    virtual std::chrono::microseconds position() const = 0;
    // 0 while unknown.
    virtual std::chrono::microseconds length() const = 0;
    virtual double volume() const = 0;
    // The picture's size; empty for sound.
    virtual QSize videoSize() const = 0;
    // The picture now on screen; null for sound or before the first frame.
    virtual QImage frame() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(std::chrono::microseconds to) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setLooping(bool looping) = 0;

signals:
    // Any of position, length, playing, volume, size or frame changed.
    void changed();
    // Playback reached the end without looping.
    void completed();
};

// Who plays now: starting any inline player stops the one that played before.
class OnePlaying {
public:
    // Makes `owner` the one that plays, with `stop` as the way to stop it. The same owner
    // again only replaces its stop callback.
    static void take(const void* owner, std::function<void()> stop);
    // Forgets `owner` without stopping it, when it is the one that plays (a player going away).
    static void release(const void* owner);
    static const void* current();
};

}  // namespace velto
