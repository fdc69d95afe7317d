#pragma once
// Recording the call here. No control of this system starts one; while one is held the other
// party is told, "rec" on and then off, and when the call ends its parts go into the chat with
// them and on to the transcriber. The call engine (velto_calls.h) owns one for its call; the
// call screens and the driver reach it through VeltoCalls::recorder().
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_events.h"
#include "chat_advanced/src/calls/call_recording.h"
#include "chat_advanced/src/calls/call_host.h"
#include "chat_advanced/src/calls/call_state.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CallRecorder {
public:
    // The parts are sent through `host`. Tasks end with `owner`.
    CallRecorder(const CallState& call, const CallConnection& connection, CallHost& host, CallEvents& events,
                 QObject* owner);

    // Answers a sentence when the recording could not start. Without recorders it records
    // from the call's own connection, its part files in the private temporary folder.
    QCoro::Task<std::optional<QString>> record();
    QCoro::Task<std::optional<QString>> record(CallRecording::MakeRecorder recorders, QString folder);
    bool recordingHere() const { return recording_ && recording_->running(); }
    bool recordingVideo() const { return recording_ && recording_->withVideo(); }
    // Adds the picture to the running recording; a sentence when that failed.
    QCoro::Task<std::optional<QString>> recordVideoToo();

    // A call begins: a recording of the last one is no longer held.
    void forget() { recording_.reset(); }
    // The call ended: the recording is taken out and its parts go into the chat.
    void finish();

private:
    std::shared_ptr<MediaStreamTrack> videoToRecord() const;
    void tellRecording(bool on);
    QCoro::Task<> sendRecording(std::shared_ptr<CallRecording> recording, qint64 peerUserId);
    // One part of the recording sent into the chat, then handed to the transcriber.
    QCoro::Task<> shareRecordingPart(qint64 peerUserId, RecordedPart part, QString name, QString caption);

    const CallState& call_;
    const CallConnection& connection_;
    CallHost& host_;
    CallEvents& events_;
    QObject* owner_;
    std::shared_ptr<CallRecording> recording_;
};

}  // namespace velto
