// The English model's decoder on pocketsphinx, as a module of its own (libvelto_sphinx.so), which
// the app loads at the first decoder it needs.
#include "transcriber/src/english_model.h"

#include <QRegularExpression>
#include <ckd_alloc.h>
#include <cmn.h>
#include <fe.h>
#include <pocketsphinx.h>
#include <type_traits>

namespace velto {

namespace {

class PocketsphinxDecoder : public SphinxDecoder {
public:
    explicit PocketsphinxDecoder(ps_decoder_t* decoder);
    ~PocketsphinxDecoder() override;

    bool startUtterance() override;
    void resetNormalisation() override;
    void normaliseFrom(const qint16* samples, qsizetype count) override;
    bool feed(const qint16* samples, qsizetype count) override;
    bool endUtterance() override;
    QString hypothesis() override;
    std::vector<Word> words() override;
    int framesDecoded() const override { return framesSoFar_; }

private:
    ps_decoder_t* decoder_;
    fe_t* frontEnd_ = nullptr;  // the normalisation's own, made with the decoder's settings
    std::vector<float> loadedMeans_;
    int framesSoFar_ = 0;
};

static_assert(std::is_same_v<mfcc_t, float>, "the saved means are floats");

PocketsphinxDecoder::PocketsphinxDecoder(ps_decoder_t* decoder) : decoder_(decoder) {
    if (const cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct)
        loadedMeans_.assign(normalisation->cmn_mean, normalisation->cmn_mean + normalisation->veclen);
    // The front end takes over the reference it is given.
    frontEnd_ = fe_init_auto_r(cmd_ln_retain(ps_get_config(decoder_)));
}

PocketsphinxDecoder::~PocketsphinxDecoder() {
    if (frontEnd_) fe_free(frontEnd_);
    ps_free(decoder_);
}

void PocketsphinxDecoder::resetNormalisation() {
    // The live normalisation follows every utterance heard since loading; a tone or another
    // voice read before leaves it far from the next recording's.
    cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct;
    if (normalisation && !loadedMeans_.empty()) cmn_live_set(normalisation, loadedMeans_.data());
}

void PocketsphinxDecoder::normaliseFrom(const qint16* samples, qsizetype count) {
    resetNormalisation();
    cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct;
    if (!normalisation || !frontEnd_) return;
    // The decoder hands the live normalisation the front end's frames a buffer at a time and
    // updates it at the end of the utterance; the same steps here leave it much where a decode would.
    constexpr int32 blockFrames = 256;
    mfcc_t** cepstra = static_cast<mfcc_t**>(ckd_calloc_2d(blockFrames, fe_get_output_size(frontEnd_), sizeof(mfcc_t)));
    // A new stream as well, so that no noise level carries over from the last recording.
    fe_start_stream(frontEnd_);
    fe_start_utt(frontEnd_);
    const int16* next = samples;
    size_t left = size_t(count);
    while (left > 0) {
        const size_t before = left;
        int32 frames = blockFrames;
        int32 firstFrame = 0;
        if (fe_process_frames(frontEnd_, &next, &left, cepstra, &frames, &firstFrame) < 0) break;
        if (frames > 0) cmn_live(normalisation, cepstra, FALSE, frames);
        else if (left == before) break;
    }
    int32 last = 0;
    fe_end_utt(frontEnd_, cepstra[0], &last);
    if (last > 0) cmn_live(normalisation, cepstra, FALSE, last);
    cmn_live_update(normalisation);
    ckd_free_2d(cepstra);
}

bool PocketsphinxDecoder::startUtterance() {
    // Word frames count from the start of the stream, silences the decoder skips included; a new
    // stream for each utterance times its words from its own start.
    return ps_start_stream(decoder_) >= 0 && ps_start_utt(decoder_) >= 0;
}

bool PocketsphinxDecoder::feed(const qint16* samples, qsizetype count) {
    return ps_process_raw(decoder_, samples, size_t(count), FALSE, FALSE) >= 0;
}

bool PocketsphinxDecoder::endUtterance() {
    const bool ended = ps_end_utt(decoder_) >= 0;
    framesSoFar_ += ps_get_n_frames(decoder_);
    return ended;
}

QString PocketsphinxDecoder::hypothesis() {
    int32 score = 0;
    const char* text = ps_get_hyp(decoder_, &score);
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

std::vector<SphinxDecoder::Word> PocketsphinxDecoder::words() {
    static const QRegularExpression alternative(QStringLiteral("\\(\\d+\\)$"));
    std::vector<Word> words;
    for (ps_seg_t* segment = ps_seg_iter(decoder_); segment; segment = ps_seg_next(segment)) {
        QString text = QString::fromUtf8(ps_seg_word(segment));
        // "<s>", "</s>", "<sil>" and fillers such as "[NOISE]" are not words.
        if (text.startsWith(u'<') || text.startsWith(u'[')) continue;
        text.remove(alternative);
        Word word;
        ps_seg_frames(segment, &word.startFrame, &word.endFrame);
        word.text = text;
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

}  // namespace velto

extern "C" __attribute__((visibility("default"))) velto::SphinxDecoder* velto_load_sphinx_decoder(
    const velto::SphinxModelFiles& files, QString& failure) {
    const QByteArray hmm = files.acousticModel.toLocal8Bit();
    const QByteArray lm = files.languageModel.toLocal8Bit();
    const QByteArray dict = files.dictionary.toLocal8Bit();
    // The decoder's own log is long and goes to standard error by default.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!config) {
        failure = QStringLiteral("the English model's settings were refused");
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    if (!decoder) {
        failure = QStringLiteral("the English model could not be loaded from ") + files.folder;
        return nullptr;
    }
    return new velto::PocketsphinxDecoder(decoder);
}
