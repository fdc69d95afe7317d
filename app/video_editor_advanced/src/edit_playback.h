#pragma once
// The media editor's preview: every medium of the project plays at once (the video muted,
// each sound in a player of its own) and one 40 ms clock drives a playhead along the project
// timeline. Each tick starts, pauses or leaves alone each player so that what plays matches
// the playhead, and jumps the clock over cut sections. Photo layers and stills are drawn by
// the preview, not played. The editor page keeps one as a member declared after its project,
// which it reads on every tick, and redraws on changed().
#include "media/src/media_player.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"
#include "video_editor_advanced/src/edit_project.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace velto {

class EditPlayback : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tickEvery{40};

    explicit EditPlayback(const EditProject& project, QObject* parent = nullptr);
    ~EditPlayback() override;

    // The page's muted player of the video track; none for a still or before it is made. A
    // player that did not open is left alone.
    void setVideoPlayer(MediaPlayer* player);

    double playhead() const { return playhead_; }
    bool playing() const { return playing_; }

    void play();
    void stop();
    // Moves the playhead inside the project and, when playback ran, restarts it there.
    void seek(double time);

    // The sound players are kept per track until the track goes or the project is cleared.
    void dropPlayer(int trackId);
    void dropPlayers();
    MediaPlayer* playerOf(int trackId) const;

signals:
    void changed();

private:
    void tick();
    void sync();
    void syncVideo();
    void startSound(const EditTrack& sound);
    void pauseEveryPlayer();
    qint64 elapsedMillis() const;
    bool videoReady() const;

    const EditProject& project_;
    double playhead_ = 0;
    bool playing_ = false;
    Timer playTimer_;
    std::optional<Timestamp> clockStarted_;  // the stopwatch of the current pass
    double clockBase_ = 0;                   // the playhead when the clock started, plus skipped cuts
    std::set<int> started_;                  // tracks whose player runs in step in this pass
    struct SoundPlayer {
        std::unique_ptr<MediaPlayer> player;
        QString openedPath;
        int wish = 0;  // counts starts and pauses, so an open that ends late knows it is still wanted
    };
    std::map<int, SoundPlayer> players_;
    QPointer<MediaPlayer> videoPlayer_;
};

}  // namespace velto
