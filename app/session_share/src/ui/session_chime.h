#pragma once
// The sounds of the story game: a short toast when a story is announced and a doorbell, with a
// vibration, when the member is asked to tell. A new sound stops the one playing; failures are
// only debug lines, so a sound never holds a dialog.
#include <QString>
#include <memory>

namespace velto {

// What plays the package's sounds; `play` throws when it cannot.
class ChimePlayer {
public:
    virtual ~ChimePlayer() = default;
    virtual void stop() = 0;
    // A path under the package's asset prefix, such as "sounds/toast.wav".
    virtual void play(const QString& asset) = 0;
};

class SessionChime {
public:
    static inline const QString assetPrefix = QStringLiteral("packages/velto_session_share/assets/");
    static inline const QString toastSound = QStringLiteral("sounds/toast.wav");
    static inline const QString doorbellSound = QStringLiteral("sounds/doorbell.wav");

    static SessionChime& instance();

    void toast();
    void doorbell();

    // The player in use from now on (tests put a fake one here); the real one is made at the
    // first sound when none was given.
    void usePlayer(std::unique_ptr<ChimePlayer> player) { player_ = std::move(player); }

private:
    void play(const QString& asset);
    std::unique_ptr<ChimePlayer> player_;
};

}  // namespace velto
