#include "one/src/recording_words.h"

#include "transcriber/src/minute_transcriber.h"

#include <chrono>
#include <cmath>

namespace velto::recordingWords {

QCoro::Task<std::optional<double>> secondsOf(QString path) {
    auto measuring = MinuteTranscriber::instance().secondsOf(std::move(path));
    co_return co_await measuring;
}

QCoro::Task<std::optional<ChunkedTranscriber::Cues>> cuesOf(QString path, double start, double length) {
    using std::chrono::milliseconds;
    const auto from = milliseconds(std::llround(start * 1000));
    const auto span = milliseconds(qint64(std::ceil(length * 1000)));
    auto transcribing = ChunkedTranscriber::instance().transcribeRange(std::move(path), from, span);
    co_return co_await transcribing;
}

}  // namespace velto::recordingWords
