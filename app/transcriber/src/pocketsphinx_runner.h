#pragma once
// The production runner of this build: the on-device English model (pocketsphinx) in place of
// Whisper. It reads the 16 kHz mono 16-bit WAV the Whisper engine makes, answers the text and,
// for a timed request, the words grouped into short segments by the pauses between them. The
// model path of a request is the English model's folder. Runs decode one at a time on a thread
// of the runner's own, so that runs waiting their turn hold none of the shared thread pool; the
// loaded model is kept between runs until releaseModel.
#include "transcriber/src/whisper_runner.h"

#include <QThreadPool>
#include <memory>

namespace velto {

class PocketsphinxRunner : public WhisperRunner {
public:
    PocketsphinxRunner();
    ~PocketsphinxRunner() override;

    QCoro::Task<std::optional<WhisperResult>> run(WhisperRequest request) override;
    void releaseModel() override;
    // The frames the decoder searched over all runs, at 100 a second of sound: what a run costs.
    qint64 framesDecoded() const;

    struct Loaded;

private:
    std::shared_ptr<Loaded> loaded_;
    QThreadPool decoding_;  // one thread
};

// Groups decoded words into segments: a pause of more than 300 ms or an eighth word starts the
// next one. Each word is (start frame, end frame, text) at 100 frames a second.
struct SphinxWordTimes {
    int startFrame = 0;
    int endFrame = 0;
    QString text;
};
std::vector<WhisperSegment> segmentsOf(const std::vector<SphinxWordTimes>& words);

}  // namespace velto
