#pragma once
// What the chat tools and the transcripts ask the app's transcribers of a recording: how long it
// is, and the timed words of a stretch of it.
#include "chunked_transcriber/src/chunked_transcriber.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto::recordingWords {

// None when the file is no recording the transcriber can read.
QCoro::Task<std::optional<double>> secondsOf(QString path);
// The cues of the stretch from `start` for `length` seconds; none when nothing could be read.
QCoro::Task<std::optional<ChunkedTranscriber::Cues>> cuesOf(QString path, double start, double length);

}  // namespace velto::recordingWords
