/*
 * Decodes one utterance at a time between begin and end, measuring time by the samples fed and not
 * by a clock.
 */
#include "live_transcriber/src/sphinx_listener.h"

namespace velto {

bool SphinxListener::load(const QString& folder) {
    if (!decoder_) decoder_ = SphinxDecoder::load(folder, QStringLiteral("live transcriber init"));
    return decoder_ != nullptr;
}

void SphinxListener::begin(int session) {
    session_ = session;
    words_.clear();
    timed_.clear();
    samples_ = 0;
    lastChange_ = 0;
    running_ = decoder_ && decoder_->startUtterance();
}

void SphinxListener::feed(const QByteArray& pcm) {
    if (!running_ || pcm.size() < 2) return;
    // An odd last byte is dropped: 3201 bytes give 1600 samples.
    const qsizetype count = pcm.size() / 2;
    decoder_->feed(reinterpret_cast<const qint16*>(pcm.constData()), count);
    samples_ += count;
    const QString words = decoder_->hypothesis();
    if (words != words_) {
        words_ = words;
        lastChange_ = samples_;
        emit heard(session_, words);
    }
    // lastChange_ starts at 0, so silence from the outset also counts: at 16 kHz it is enough
    // after 64000 samples.
    if (samples_ - lastChange_ >= silenceSamples || samples_ >= longestSamples) emit enough();
}

QString SphinxListener::end() {
    // A repeated end, or one after a failed begin, returns the stored words without touching the
    // decoder.
    if (!running_) return words_;
    running_ = false;
    decoder_->endUtterance();
    words_ = decoder_->hypothesis();
    timed_ = decoder_->words();
    return words_;
}

}  // namespace velto
