#pragma once
// Transcripts of whole recordings written on this device in one go, shared with no other
// device: recordings of conversations kept only here, "Transcribe again" of a recording whose
// words are written here (with a percent while it runs), and the words of a short voice note
// that its sender writes before they go out. It holds marks only while the work runs; the one
// lasting mark is the stopped mark of the transcript progress.
#include "chat_simple/src/models/chat_line.h"
#include "media/src/timed_words.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class TranscriptProgress;
class VideoCaptions;

// The on-device transcriber of whole recordings.
struct WholeTranscriber {
    using Cues = std::vector<TimedWords>;
    using Progress = std::function<void(int percent)>;
    // Why transcription cannot run now; none when it can.
    std::function<QCoro::Task<std::optional<QString>>()> problem;
    // The words of the whole file; `fresh` forgets what an earlier run kept and writes every
    // part again. Fails with a sentence that says why it could not.
    std::function<QCoro::Task<Cues>(QString path, bool fresh, Progress onProgress)> transcribe;
};

class LocalTranscripts : public Listenable {
    Q_OBJECT
public:
    using Cues = std::vector<TimedWords>;

    // What it reads and changes of the chat: the line's media file, and its transcript.
    class Chat {
    public:
        virtual QCoro::Task<QString> file(ChatLine line, bool voice) = 0;
        virtual QCoro::Task<> setTranscript(QString key, qint64 serverId, QString text) = 0;
        virtual QCoro::Task<> resetTranscript(QString key, qint64 serverId) = 0;

    protected:
        ~Chat() = default;
    };

    // Filled at start-up; empty ones turn off what needs them.
    struct Hooks {
        std::function<QCoro::Task<std::optional<double>>(QString path)> secondsOf;
        // The words of a stretch of a recording, in seconds; none when it could not be written down.
        std::function<QCoro::Task<std::optional<Cues>>(QString path, double start, double length)>
            transcribeRange;
        std::optional<WholeTranscriber> chunkedTranscriber;
        VELTO_HOOK_FIELDS(secondsOf, transcribeRange, chunkedTranscriber)
    };
    static inline Hooks hooks;

    // The chat outlives the transcripts.
    LocalTranscripts(TranscriptProgress& progress, VideoCaptions& captions, Chat& chat);
    static LocalTranscripts& instance();

    // The words of a whole recording, or an empty text (with a debug line) when none came.
    static QCoro::Task<QString> wordsOf(QString path, WholeTranscriber::Progress onProgress = {});

    void consider(const QString& key, const ChatLine& line);
    QCoro::Task<> writeAgain(QString key, ChatLine line);
    void cancel(const ChatLine& line);
    void noteWriting(qint64 serverId, bool on);
    bool dropped(qint64 serverId) const { return droppedIds_.contains(serverId); }

    bool wants(const ChatLine& line) const;
    bool writing(const ChatLine& line) const;
    bool rewriting(const ChatLine& line) const { return percents_.contains(line.id); }
    int percent(const ChatLine& line) const { return percents_.value(line.id, 0); }
    bool failed(const ChatLine& line) const { return failedLines_.contains(line.id); }
    bool stoppedHere(const ChatLine& line) const;

private:
    // Fired by a cancel; every wait of the line's transcription ends at once.
    using Stop = std::shared_ptr<Completion<>>;  // a StopSignal

    QCoro::Task<> considered(QString key, ChatLine line, Stop stop);
    QCoro::Task<> run(QString key, ChatLine line, Stop stop);
    QCoro::Task<> rewrite(QString key, ChatLine line, Stop stop);
    void dropStop(const QString& lineId, const Stop& stop);

    TranscriptProgress& progress_;
    VideoCaptions& captions_;
    Chat& chat_;
    QSet<QString> writingLines_;
    QSet<QString> triedLines_;
    QSet<qint64> senderWriting_;
    QHash<QString, Stop> stops_;
    QSet<qint64> droppedIds_;
    QHash<QString, int> percents_;
    QSet<QString> failedLines_;
};

}  // namespace velto
