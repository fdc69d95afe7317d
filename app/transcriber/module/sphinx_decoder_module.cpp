// The English model's decoder on pocketsphinx, as a module of its own (libvelto_sphinx.so), which
// the app loads at the first decoder it needs.
#include "transcriber/src/english_model.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmn.h>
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
    bool feed(const qint16* samples, qsizetype count) override;
    bool endUtterance() override;
    QString hypothesis() override;
    std::vector<Word> words() override;

private:
    ps_decoder_t* decoder_;
    std::vector<float> loadedMeans_;
    // The decoder counts word frames from when it was loaded, across utterances.
    int framesSoFar_ = 0;
    int utteranceStart_ = 0;
};

static_assert(std::is_same_v<mfcc_t, float>, "the saved means are floats");

PocketsphinxDecoder::PocketsphinxDecoder(ps_decoder_t* decoder) : decoder_(decoder) {
    if (const cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct)
        loadedMeans_.assign(normalisation->cmn_mean, normalisation->cmn_mean + normalisation->veclen);
}

PocketsphinxDecoder::~PocketsphinxDecoder() { ps_free(decoder_); }

void PocketsphinxDecoder::resetNormalisation() {
    // The live normalisation follows every utterance heard since loading; a tone or another
    // voice read before leaves it far from the next recording's.
    cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct;
    if (normalisation && !loadedMeans_.empty()) cmn_live_set(normalisation, loadedMeans_.data());
}

bool PocketsphinxDecoder::startUtterance() {
    utteranceStart_ = framesSoFar_;
    return ps_start_utt(decoder_) >= 0;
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
        word.startFrame = std::max(0, word.startFrame - utteranceStart_);
        word.endFrame = std::max(word.startFrame, word.endFrame - utteranceStart_);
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
