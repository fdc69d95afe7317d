#pragma once
// A recording of a connection's sound into an MP4 file with AAC sound. The recorder runs a pipeline of its own, fed with
// copies of the buffers that pass one pad of the call's pipeline: the tap moves to the new pad
// when a restart builds the call's pipeline again, and the file is finished (the muxer writes
// its index at the end of the stream) when the recording stops, whatever became of the call.
#include "webrtc/src/gst/gst_mailbox.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace velto {

class GstRecorder : public RtcRecorder {
public:
    struct Feed;

    // Starts writing at `path`; throws when the file's pipeline cannot be made or started, and
    // for a video track (pictures are not recorded here).
    GstRecorder(const QString& path, RtcRecordedSound sound, std::shared_ptr<MediaStreamTrack> video);
    ~GstRecorder() override;

    QCoro::Task<> stop() override;

    RtcRecordedSound sound() const { return sound_; }
    // What the connection keeps to tap again after a rebuild; it goes with the recorder.
    std::weak_ptr<Feed> feed() const { return feed_; }

    // On the UI loop: the feed takes the sound from the raw audio passing `pad` (a source pad)
    // and lets go of the pad it took from before; with none it only lets go. Nothing once the
    // recorder went or stopped.
    static void tap(const std::weak_ptr<Feed>& feed, GstPad* pad);

private:
    void finish();

    RtcRecordedSound sound_;
    QString path_;
    std::shared_ptr<Feed> feed_;
    GstElement* pipeline_ = nullptr;
    QObject anchor_;  // the file pipeline's end of stream is carried to it
    GstMailboxRef mailbox_;
    struct Ending;
    std::shared_ptr<Ending> ending_;
};

}  // namespace velto
