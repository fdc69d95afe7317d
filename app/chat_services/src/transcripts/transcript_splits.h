#pragma once
// Long recordings in a chat (videos, video notes, call recordings, voice notes over a minute)
// are transcribed together by the devices that hold the line: the service cuts the transcript
// into units of a few seconds and hands out pieces, runs of consecutive units, one claim at a
// time; each device writes down the piece it claimed, uploads the words and gets back the
// transcript merged so far. A device stops when nothing is left to claim, when another device
// was faster, when the member stops it or when the battery stays low. Every step is told to
// the transcript progress, which the bubbles and menus read.
//
// Senders start it for what they just sent (asSender), the line list for a received recording
// it shows without a transcript (asReceiver), and the transcript commands to carry on, start
// again or stop. Lines kept only on this device go to the local transcripts instead.
#include "chat_services/src/transcripts/stop_signal.h"
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/transcript_records.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class TranscriptProgress;
class VeltoChat;
class VideoCaptions;

class SplitTranscripts : public QObject {
    Q_OBJECT
public:
    using Cues = std::vector<TimedWords>;

    // What it uses of the chat and the service: the transcript so far, the claim of the next
    // piece, the upload of a piece's words, the reset of the whole transcript, the recording's
    // bytes, and words already being written for bytes just recorded.
    struct Chat {
        std::function<QCoro::Task<TranscriptState>(qint64 serverId)> soFar;
        std::function<QCoro::Task<TranscriptClaim>(qint64 serverId, std::optional<qint64> seconds, qint64 units)> claim;
        std::function<QCoro::Task<TranscriptState>(QString key, qint64 serverId, QList<Json> cues, qint64 start,
                                                   QString text, qint64 unit, qint64 units)>
            upload;
        std::function<QCoro::Task<>(QString key, qint64 serverId)> reset;
        std::function<QCoro::Task<QByteArray>(ChatLine line, bool voice)> bytes;
        // None at once when nothing is being written for exactly these bytes.
        std::function<QCoro::Task<std::optional<QList<TimedWords>>>(std::shared_ptr<const QByteArray> bytes)> readyWords;

        // The transcript calls of the engine that `engine` gives at each call, signed with the
        // device token that `token` gives then.
        static Chat ofEngine(std::function<VeltoChat&()> engine, std::function<QString()> token,
                             decltype(bytes) bytes, decltype(readyWords) readyWords);
    };

    // Filled at start-up. Whether the battery allows transcribing now (allowed when unset or
    // when it fails); told the first time in the process that transcribing waits for the
    // battery; frees the on-device model, which start-up does on hide only while idle.
    struct Hooks {
        std::function<QCoro::Task<bool>()> batteryCheck;
        std::function<void()> onBatteryPause;
        std::function<void()> releaseModel;
        VELTO_HOOK_FIELDS(batteryCheck, onBatteryPause, releaseModel)
    };
    static inline Hooks hooks;

    SplitTranscripts(TranscriptProgress& progress, VideoCaptions& captions, Chat chat);
    static SplitTranscripts& instance();

    static bool splits(const ChatLine& line);
    // A video that is not a video note.
    static bool plainVideo(const ChatLine& line);

    // Each completes when this device's part has ended; callers do not wait for it.
    QCoro::Task<> asSender(QString key, qint64 serverId, std::shared_ptr<const QByteArray> bytes, QString extension,
                           bool videoMessage = false);
    QCoro::Task<> asReceiver(QString key, ChatLine line);
    // Throws the transcript so far away and writes the recording down again from the start.
    QCoro::Task<> again(QString key, ChatLine line);
    void carryOn(const QString& key, const ChatLine& line);
    void stop(qint64 serverId);

    // No piece loop runs on this device.
    bool idle() const { return running_.isEmpty(); }
    // Frees the on-device model unless a shared transcription runs; the lifecycle listener of
    // start-up calls it on the process-wide one when the app is hidden.
    void releaseModelWhenIdle() const;

    TranscriptProgress& progress() { return progress_; }
    VideoCaptions& captions() { return captions_; }

private:
    struct Piece {
        std::optional<Cues> parts;
        std::optional<TranscriptState> so;
    };

    bool begin(qint64 serverId);
    void end(qint64 serverId);
    bool shares() const;
    QCoro::Task<> take(QString key, ChatLine line);
    QCoro::Task<> takeBegun(QString key, ChatLine line, StopSignal stop);
    QCoro::Task<> run(QString key, qint64 serverId, QString path, std::optional<Cues> ready,
                      std::optional<qint64> serverSeconds, StopSignal stop);
    QCoro::Task<> loop(QString key, qint64 serverId, QString path, const std::optional<Cues>& ready,
                       std::optional<qint64> serverSeconds, StopSignal stop);
    QCoro::Task<bool> waitForBattery(qint64 serverId, StopSignal stop);
    QCoro::Task<Piece> transcribeUnlessBeaten(qint64 serverId, QString path, double from, double length, qint64 start,
                                              qint64 units, StopSignal stop);
    QCoro::Task<> watchForBeating(qint64 serverId, qint64 start, qint64 units, std::shared_ptr<Completion<Piece>> settled);

    TranscriptProgress& progress_;
    VideoCaptions& captions_;
    Chat chat_;
    QSet<qint64> busy_;
    QHash<qint64, StopSignal> stops_;
    QHash<qint64, std::shared_ptr<Completion<>>> runs_;
    QSet<qint64> running_;
    bool pauseTold_ = false;
};

}  // namespace velto
