#pragma once
// What the rows of one line list draw of transcripts and start by being shown: the transcripts
// written on this device, and the shared transcription with its progress. Rows are painted, so
// the list tells this which lines are on screen after each frame: their progress is watched
// while they are, and received recordings shown without a transcript queue to be joined, at
// most two at a time and only once a line has stayed on screen for a moment, once per list.
#include "chat_simple/src/models/chat_line.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QSet>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class LocalTranscripts;
class SplitTranscripts;
class TranscriptProgress;

class TranscriptRows : public QObject {
    Q_OBJECT
public:
    TranscriptRows(LocalTranscripts& local, SplitTranscripts& splits, QObject* parent = nullptr);
    ~TranscriptRows() override;

    LocalTranscripts& local() const { return local_; }
    SplitTranscripts& splits() const { return splits_; }
    TranscriptProgress& progress() const;

    // The lines of the rows on screen in the chat with that key, after a frame.
    void onScreen(const QString& key, const std::vector<const ChatLine*>& lines);
    // A line kept only here is laid out: this device writes its transcript.
    void shown(const QString& key, const ChatLine& line);
    // Receivers begun by this list and not yet ended.
    int joining() const { return joining_; }

signals:
    void changed();

private:
    struct Waiting {
        QString key;
        ChatLine line;
        Timestamp since;
    };

    bool wantsShared(const ChatLine& line) const;
    void joinNext();
    QCoro::Task<> join(QString key, ChatLine line);

    LocalTranscripts& local_;
    SplitTranscripts& splits_;
    QSet<qint64> watched_;
    QSet<QString> joined_;
    std::vector<Waiting> waiting_;  // oldest first
    int joining_ = 0;
    Timer settle_;
};

}  // namespace velto
