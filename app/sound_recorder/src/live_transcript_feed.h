#pragma once
// What a microphone recording needs of a live transcript while its PCM tap runs: start live
// words, take 16 kHz PCM, end or drop them, and turn the tap's WAV into the file to keep.
// LiveRecordingTranscript (live_transcriber) is the one the app gives.
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class LiveTranscriptFeed {
public:
    virtual ~LiveTranscriptFeed() = default;
    // Whether live words started.
    virtual QCoro::Task<bool> begin() = 0;
    // 16 kHz mono signed 16-bit little-endian PCM; never waits.
    virtual void add(const QByteArray& pcm) = 0;
    // Neither is waited for by the recording.
    virtual void finish() = 0;
    virtual void cancel() = 0;
    // The path of the file to keep made from the tap's WAV (the WAV itself when that fails).
    virtual QCoro::Task<QString> keep(QString wavPath) = 0;
};

}  // namespace velto
