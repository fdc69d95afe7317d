#pragma once
// A recording of a call in parts: this device's microphone in one file and what it plays of the
// other party (with their picture when video is recorded) in a second, each part mixed into one
// file where the media layer can, and handed over when the recording stops. The call engine
// holds the running recording and sends its parts into the chat when the call ends.
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MediaStreamTrack;

struct RecordedPart {
    QByteArray bytes;
    QString extension;  // after the file's last "." (the whole path when it has none)
};

// One of the platform's media recorders of a part.
class CallMediaRecorder {
public:
    enum class Source { microphone, playback };
    virtual ~CallMediaRecorder() = default;
    // Records `source` into the file at `path`, with the video track when one is given; throws
    // when it cannot.
    virtual QCoro::Task<> start(QString path, Source source, std::shared_ptr<MediaStreamTrack> video) = 0;
    // Ends the file; throws when it cannot.
    virtual QCoro::Task<> stop() = 0;
};

class CallRecording {
public:
    using MakeRecorder = std::function<std::unique_ptr<CallMediaRecorder>()>;
    // Answers the path of the mixed file, or none.
    using Mix = std::function<QCoro::Task<std::optional<QString>>(QString first, QString second)>;

    struct Hooks {
        // Both sides of a sound-only part (ours, theirs), and a video part with the other sound
        // (theirs, ours). Without one a part stays unmixed.
        Mix mixAudio;
        Mix mixVideo;
        VELTO_HOOK_FIELDS(mixAudio, mixVideo)
    };
    static inline Hooks hooks;

    // Part files go into `folder`.
    CallRecording(MakeRecorder makeRecorder, QString folder);
    ~CallRecording();

    // Starts a part; throws when a recorder cannot start (none then runs).
    QCoro::Task<> start(std::shared_ptr<MediaStreamTrack> video);
    // A part without video ends and one with the track starts; otherwise nothing. When the
    // picture cannot be recorded, a part without it starts again and the failure is thrown.
    QCoro::Task<> addVideo(std::shared_ptr<MediaStreamTrack> video);
    // Ends the running part and hands over every finished part, in order.
    QCoro::Task<std::vector<RecordedPart>> stop();

    bool running() const { return partStartedAt_.has_value(); }
    bool withVideo() const { return withVideo_; }
    // Since the first part started; zero before.
    std::chrono::milliseconds length() const;

    static QString extensionOf(const QString& path);

private:
    QCoro::Task<> finishPart();

    MakeRecorder makeRecorder_;
    QString folder_;
    std::unique_ptr<CallMediaRecorder> ours_;
    std::unique_ptr<CallMediaRecorder> theirs_;
    QString oursPath_;
    QString theirsPath_;
    bool withVideo_ = false;
    std::optional<qint64> partStartedAt_;
    std::optional<qint64> startedAt_;
    std::vector<RecordedPart> parts_;
};

}  // namespace velto
