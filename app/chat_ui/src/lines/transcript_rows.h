#pragma once
// What the rows of one line list draw of transcripts and start by being shown: the transcripts
// written on this device, and the shared transcription with its progress. Rows are painted, so
// this keeps which lines' progress the list watches, from the first time a row is laid out
// until the list goes, and joins the shared transcription of a recording once per list.
#include "chat_simple/src/models/chat_line.h"

#include <QObject>
#include <QSet>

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

    // The row of a line on the service whose transcript is shared is laid out.
    void watch(const ChatLine& line);
    // Starts what a shown line wants of its transcript: this device's transcript of a line
    // kept only here, or joining the shared transcription of a received recording.
    void shown(const QString& key, const ChatLine& line);

signals:
    void changed();

private:
    bool wantsShared(const ChatLine& line) const;

    LocalTranscripts& local_;
    SplitTranscripts& splits_;
    QSet<qint64> watched_;
    QSet<QString> joined_;
};

}  // namespace velto
