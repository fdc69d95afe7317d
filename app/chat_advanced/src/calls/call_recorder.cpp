/*
 * Runs one recording at a time for the connected call and delivers its parts once the call ends.
 * record creates the CallRecording, holds it in recording_ and signals "rec"; finish takes it out,
 * signals again, and an owned task stops it, sends the parts into the chat and passes the sent
 * ones to the transcriber. finish must run while call_ still holds the call's id and peer, which
 * the signal and the sending need.
 */
#include "chat_advanced/src/calls/call_recorder.h"

#include "platform/src/app_folders.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

namespace {

// One side of a part, recorded by the call's connection as it is when the part starts.
class ConnectionRecorder : public CallMediaRecorder {
public:
    explicit ConnectionRecorder(std::weak_ptr<RtcPeerConnection> connection) : connection_(std::move(connection)) {}
    QCoro::Task<> start(QString path, Source source, std::shared_ptr<MediaStreamTrack> video) override {
        const std::shared_ptr<RtcPeerConnection> connection = connection_.lock();
        if (!connection) throw std::runtime_error("the call has no connection");
        recorder_ = connection->record(path, source == Source::microphone ? RtcRecordedSound::sent : RtcRecordedSound::played,
                                       std::move(video));
        co_return;
    }
    QCoro::Task<> stop() override {
        // Moved out first, so the recorder lives through the wait in this coroutine and a second
        // stop finds none. A recorder whose start failed has nothing to stop.
        std::unique_ptr<RtcRecorder> recorder = std::move(recorder_);
        if (!recorder) co_return;
        auto stopping = recorder->stop();
        co_await stopping;
    }

private:
    // Weak, so that a recorder does not keep the connection of an ended call alive.
    std::weak_ptr<RtcPeerConnection> connection_;
    std::unique_ptr<RtcRecorder> recorder_;
};

}  // namespace

CallRecorder::CallRecorder(const CallState& call, const CallConnection& connection, CallHost& host,
                           CallEvents& events, QObject* owner)
    : call_(call), connection_(connection), host_(host), events_(events), owner_(owner) {}

QCoro::Task<std::optional<QString>> CallRecorder::record() {
    const QString folder = AppFolders::temporaryChild(QStringLiteral("call_recordings"));
    if (folder.isEmpty()) co_return QStringLiteral("The call could not be recorded: there is no place for its files.");
    // Each part takes the connection the call has when the part starts.
    auto recorders = [this]() -> std::unique_ptr<CallMediaRecorder> {
        return std::make_unique<ConnectionRecorder>(connection_.peerConnection());
    };
    auto recording = guarded(owner_, record(std::move(recorders), folder));
    co_return co_await recording;
}

std::shared_ptr<MediaStreamTrack> CallRecorder::videoToRecord() const {
    const std::shared_ptr<MediaStream>& theirs = connection_.theirStream();
    // Their picture comes first, this side's camera only when theirs is off or has no track; null
    // means sound only.
    if (call_.theirVideoOn && theirs && !theirs->getVideoTracks().isEmpty()) return theirs->getVideoTracks().first();
    if (connection_.videoOn() && connection_.videoTrack()) return connection_.videoTrack();
    return nullptr;
}

void CallRecorder::tellRecording(bool on) {
    if (!call_.callId || call_.peerUserId <= 0) return;
    CallSignal told = CallSignal::of(*call_.callId, QStringLiteral("rec"));
    told.reason = on ? QStringLiteral("on") : QStringLiteral("off");
    events_.signalLater(told);
}

QCoro::Task<std::optional<QString>> CallRecorder::record(CallRecording::MakeRecorder recorders, QString folder) {
    // recording_ is filled before the first wait below, so a second request during a slow start is
    // refused here too.
    if (call_.phase != CallPhase::connected || recording_) co_return QStringLiteral("There is no call to record.");
    const QString callId = call_.callId.value_or(QString());
    auto recording = std::make_shared<CallRecording>(std::move(recorders), std::move(folder));
    // Told before a byte is recorded, so the other party never is recorded unaware.
    recording_ = recording;
    tellRecording(true);
    const std::shared_ptr<MediaStreamTrack> video = videoToRecord();
    // attempt turns a thrown error into a value, so the retry below can be awaited outside a catch
    // handler, where co_await is not allowed.
    auto starting = attempt([&] { return guarded(owner_, recording->start(video)); });
    std::exception_ptr failure = (co_await starting).failure();
    // A picture that cannot be recorded leaves the sound to record.
    if (failure && video && call_.callId == callId && recording_ == recording) {
        debugLine(QStringLiteral("call recording: ") + errorText(failure));
        // start makes new recorders and paths each time, so it can be called again on the same
        // recording.
        auto soundOnly = attempt([&] { return guarded(owner_, recording->start(nullptr)); });
        failure = (co_await soundOnly).failure();
    }
    if (failure) {
        const QString error = errorText(failure);
        // finish or forget may have emptied recording_ during the wait. Only a recording still
        // held is dropped, which lets the next record begin, and "off" is told only if the same
        // call goes on.
        if (recording_ == recording) {
            recording_.reset();
            if (call_.callId == callId && call_.inProgress()) tellRecording(false);
        }
        events_.notify();
        co_return QStringLiteral("The call could not be recorded: ") + error;
    }
    events_.notify();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CallRecorder::recordVideoToo() {
    const std::shared_ptr<CallRecording> recording = recording_;
    const std::shared_ptr<MediaStreamTrack> track = videoToRecord();
    if (!recording || !track) co_return std::nullopt;
    auto adding = attempt([&] { return guarded(owner_, recording->addVideo(track)); });
    if (const Attempt<> added = co_await adding; !added)
        co_return QStringLiteral("The video was not added to the recording: ") + errorText(added.failure());
    events_.notify();
    co_return std::nullopt;
}

void CallRecorder::finish() {
    // Taken out before anything else, so a second finish does nothing and a new recording can be
    // held while this one is still being sent.
    std::shared_ptr<CallRecording> recording = std::exchange(recording_, nullptr);
    if (!recording) return;
    tellRecording(false);
    // Copied now, because call_ is shared state and may name another peer by the time the task
    // sends.
    const qint64 peer = call_.peerUserId;
    startOwnedTask(owner_, QStringLiteral("call recording"),
                   [this, recording, peer] { return sendRecording(recording, peer); });
}

QCoro::Task<> CallRecorder::sendRecording(std::shared_ptr<CallRecording> recording, qint64 peerUserId) {
    // Read before the stop, since length runs by the clock and would count that wait as well.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(recording->length()).count();
    auto stopping = guarded(owner_, recording->stop());
    const std::vector<RecordedPart> parts = co_await stopping;
    if (parts.empty() || peerUserId <= 0) co_return;
    // 125 seconds gives "2:05"; minutes run on past 60, so 3725 seconds gives "62:05".
    const QString length = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const qint64 now = Clock::nowUtc().millis();
    for (size_t i = 0; i < parts.size(); ++i) {
        const RecordedPart& part = parts[i];
        const QString name = QStringLiteral("call-recording-%1-%2.%3").arg(now).arg(i + 1).arg(part.extension);
        const QString caption = i == 0 ? QStringLiteral("Call recording · ") + length : QString();
        // Each part is attempted on its own: one that fails is logged and the next still goes.
        // Only the first carries the caption.
        auto sending = attempt(shareRecordingPart(peerUserId, part, name, caption));
        if (const Attempt<> sent = co_await sending; !sent)
            debugLine(QStringLiteral("call recording send: ") + errorText(sent.failure()));
    }
}

QCoro::Task<> CallRecorder::shareRecordingPart(qint64 peerUserId, RecordedPart part, QString name, QString caption) {
    auto sending = guarded(owner_, host_.sendRecording(peerUserId, part.bytes, name, caption));
    const std::optional<qint64> line = co_await sending;
    // The transcriber is given the chat line the part was sent as, so a send that answers none
    // ends here.
    if (line) host_.transcribeRecording(peerUserId, *line, part.bytes, part.extension);
}

}  // namespace velto
