#include "transcriber/src/pocketsphinx_runner.h"

#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/english_model.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <atomic>
#include <mutex>

namespace velto {

namespace {

constexpr int pauseFrames = 30;
constexpr size_t wordsPerSegment = 8;
// One second of samples per call keeps partial work small and progress smooth.
constexpr qint64 blockBytes = SphinxDecoder::sampleRate * 2;
// The decoder normalises the sound by the voice it heard last, and the model's starting values
// suit synthetic and close voices badly: the first recording read after loading lost half its
// words. The start of each recording sets the normalisation before it is read.
constexpr qint64 normalisingBytes = SphinxDecoder::sampleRate * 2 * 10;

std::chrono::microseconds frameTime(int frame) {
    return std::chrono::microseconds(qint64(frame) * 1000000 / SphinxDecoder::framesPerSecond);
}

// The byte range of the samples of a 16 kHz mono 16-bit PCM WAV; none for anything else.
struct WavData {
    qint64 offset = 0;
    qint64 size = 0;
};

std::optional<WavData> findSamples(QFile& file) {
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return std::nullopt;
    bool readable = false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8) return std::nullopt;
        const qint64 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray format = file.read(qMin<qint64>(size, 16));
            if (format.size() < 16) return std::nullopt;
            const auto* at = format.constData();
            readable = qFromLittleEndian<quint16>(at) == 1 && qFromLittleEndian<quint16>(at + 2) == 1 &&
                       qFromLittleEndian<quint32>(at + 4) == quint32(SphinxDecoder::sampleRate) &&
                       qFromLittleEndian<quint16>(at + 14) == 16;
            file.seek(file.pos() - format.size());
        } else if (chunk.startsWith("data")) {
            if (!readable) return std::nullopt;
            return WavData{file.pos(), qMin(size, file.size() - file.pos())};
        }
        if (!file.seek(file.pos() + size + (size & 1))) return std::nullopt;
    }
    return std::nullopt;
}

// From the model's own starting values each time, so the words do not hang on which recording
// ran before.
bool normaliseFromStart(SphinxDecoder& decoder, QFile& wav, const WavData& samples) {
    if (!wav.seek(samples.offset)) return false;
    const QByteArray start = wav.read(qMin(normalisingBytes, samples.size));
    decoder.normaliseFrom(reinterpret_cast<const qint16*>(start.constData()), start.size() / 2);
    return wav.seek(samples.offset);
}

}  // namespace

struct PocketsphinxRunner::Loaded {
    std::mutex lock;  // held by the decoding thread for the whole run
    std::unique_ptr<SphinxDecoder> decoder;
    QString folder;
    std::atomic<bool> releaseWhenDone = false;
    std::atomic<qint64> framesDecoded = 0;
};

std::vector<WhisperSegment> segmentsOf(const std::vector<SphinxWordTimes>& words) {
    std::vector<WhisperSegment> segments;
    size_t inSegment = 0;
    int lastEnd = 0;
    for (const SphinxWordTimes& word : words) {
        if (segments.empty() || inSegment == wordsPerSegment || word.startFrame - lastEnd > pauseFrames) {
            segments.push_back({frameTime(word.startFrame), frameTime(word.endFrame), word.text});
            inSegment = 1;
        } else {
            segments.back().end = frameTime(word.endFrame);
            segments.back().text += u' ' + word.text;
            ++inSegment;
        }
        lastEnd = word.endFrame;
    }
    return segments;
}

PocketsphinxRunner::PocketsphinxRunner() : loaded_(std::make_shared<Loaded>()) { decoding_.setMaxThreadCount(1); }

PocketsphinxRunner::~PocketsphinxRunner() = default;

QCoro::Task<std::optional<WhisperResult>> PocketsphinxRunner::run(WhisperRequest request) {
    // Progress is reported on the UI loop, where the caller's callback lives.
    auto report = [onProgress = request.onProgress](int percent) {
        if (!onProgress) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [onProgress, percent] { onProgress(percent); }, Qt::QueuedConnection);
    };
    auto decode = [loaded = loaded_, request, report]() -> std::optional<WhisperResult> {
        std::lock_guard guard(loaded->lock);
        if (!loaded->decoder || loaded->folder != request.modelPath) {
            loaded->decoder = SphinxDecoder::load(request.modelPath, QStringLiteral("english model"));
            loaded->folder = request.modelPath;
        }
        std::optional<WhisperResult> result;
        if (SphinxDecoder* decoder = loaded->decoder.get()) {
            const int framesBefore = decoder->framesDecoded();
            QFile wav(request.wavPath);
            std::optional<WavData> samples;
            if (wav.open(QIODevice::ReadOnly)) samples = findSamples(wav);
            if (!samples) {
                debugLine(QStringLiteral("english model: not a 16 kHz mono WAV: ") + request.wavPath);
            } else if (normaliseFromStart(*decoder, wav, *samples) && decoder->startUtterance()) {
                bool fed = true;
                int lastPercent = -1;
                for (qint64 done = 0; fed && done < samples->size;) {
                    const QByteArray block = wav.read(qMin(blockBytes, samples->size - done));
                    if (block.isEmpty()) break;
                    done += block.size();
                    fed = decoder->feed(reinterpret_cast<const qint16*>(block.constData()), block.size() / 2);
                    const int percent = int(done * 100 / samples->size);
                    if (percent != lastPercent) report(lastPercent = percent);
                }
                if (decoder->endUtterance() && fed) {
                    WhisperResult decoded{decoder->hypothesis(), {}};
                    if (request.timed) {
                        std::vector<SphinxWordTimes> words;
                        for (SphinxDecoder::Word& word : decoder->words())
                            words.push_back({word.startFrame, word.endFrame, std::move(word.text)});
                        decoded.segments = segmentsOf(words);
                    }
                    result = std::move(decoded);
                }
            }
            loaded->framesDecoded += decoder->framesDecoded() - framesBefore;
        }
        if (loaded->releaseWhenDone.exchange(false)) loaded->decoder.reset();
        return result;
    };
    // Named first: g++ 12 destroys a temporary inside a co_await twice.
    QFuture<std::optional<WhisperResult>> decoding = QtConcurrent::run(&decoding_, std::move(decode));
    co_return co_await decoding;
}

qint64 PocketsphinxRunner::framesDecoded() const { return loaded_->framesDecoded; }

void PocketsphinxRunner::releaseModel() {
    // A run in progress holds the lock for as long as it decodes; it frees the model when done,
    // so the UI loop never waits for it.
    std::unique_lock guard(loaded_->lock, std::try_to_lock);
    if (guard.owns_lock()) loaded_->decoder.reset();
    else loaded_->releaseWhenDone = true;
}

}  // namespace velto
