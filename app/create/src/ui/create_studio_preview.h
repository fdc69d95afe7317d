#pragma once
// The studio's quick look: the frame clock moves the play head through the post, the song plays
// from its place and the video clip under the play head plays in a player of its own, its
// picture on the canvas. It shows only the frame and the play row while it runs; the studio
// stops it at every action of the member.
#include "create/src/create_project.h"
#include "create/src/create_studio_edits.h"
#include "create/src/ui/create_frame_clock.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class CreateStudioCanvas;
class CreateStudioPlayRow;
class MediaPlayer;

class CreateStudioPreview : public QObject {
public:
    // Reads the studio's project and folder and moves its play head; `page` is the studio, shown
    // or not.
    CreateStudioPreview(const QWidget& page, const CreateProject& project, const QString& folder, CreateStudioPlace& place,
                        CreateStudioCanvas& canvas, CreateStudioPlayRow& playRow);

    // Runs from the play head, or from the start when the play head is at the end.
    void play();
    // Stops where it is.
    void stop();
    bool playing() const { return playing_; }
    MediaPlayer* musicPlayer() const { return music_.get(); }
    MediaPlayer* videoPlayer() const { return video_.get(); }
    const QString& videoKey() const { return videoKey_; }
    // The canvas shows the video player's own picture now.
    bool showsLiveVideo() const;

private:
    class LiveVideo;

    void tick(std::chrono::microseconds elapsed);
    void showPlaying();
    void followVideo();
    QCoro::Task<> startMusic(double at);
    QCoro::Task<> openVideo(QString key, QString path, double volume, double at);

    const QWidget& page_;
    const CreateProject& project_;
    const QString& folder_;
    CreateStudioPlace& place_;
    CreateStudioCanvas& canvas_;
    CreateStudioPlayRow& playRow_;
    bool playing_ = false;
    double playFrom_ = 0;
    CreateFrameClock clock_;
    std::shared_ptr<MediaPlayer> music_;
    std::shared_ptr<MediaPlayer> video_;
    QString videoKey_;
    LiveVideo* live_ = nullptr;
};

}  // namespace velto
