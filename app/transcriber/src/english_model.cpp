#include "transcriber/src/english_model.h"

#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmn.h>
#include <pocketsphinx.h>
#include <type_traits>

namespace velto {

namespace {

const QString packageFolder = QStringLiteral("/usr/share/pocketsphinx/model/en-us");

QString acousticModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us")); }
QString languageModel(const QString& folder) { return QDir(folder).filePath(QStringLiteral("en-us.lm.bin")); }
QString dictionary(const QString& folder) { return QDir(folder).filePath(QStringLiteral("cmudict-en-us.dict")); }

}  // namespace

QString EnglishModel::folder() {
    const QString chosen = qEnvironmentVariable("VELTO_ENGLISH_MODEL_DIR");
    return chosen.isEmpty() ? packageFolder : chosen;
}

bool EnglishModel::isPresent(const QString& folder) {
    return QFileInfo(acousticModel(folder)).isDir() && QFileInfo(languageModel(folder)).isFile() &&
           QFileInfo(dictionary(folder)).isFile();
}

std::unique_ptr<SphinxDecoder> SphinxDecoder::load(const QString& folder, const QString& area) {
    if (!EnglishModel::isPresent(folder)) {
        debugLine(area + QStringLiteral(": no English model in ") + folder);
        return nullptr;
    }
    const QByteArray hmm = acousticModel(folder).toLocal8Bit();
    const QByteArray lm = languageModel(folder).toLocal8Bit();
    const QByteArray dict = dictionary(folder).toLocal8Bit();
    // The decoder's own log is long and goes to standard error by default.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!config) {
        debugLine(area + QStringLiteral(": the English model's settings were refused"));
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    if (!decoder) {
        debugLine(area + QStringLiteral(": the English model could not be loaded from ") + folder);
        return nullptr;
    }
    return std::unique_ptr<SphinxDecoder>(new SphinxDecoder(decoder));
}

static_assert(std::is_same_v<mfcc_t, float>, "the saved means are floats");

SphinxDecoder::SphinxDecoder(ps_decoder_t* decoder) : decoder_(decoder) {
    if (const cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct)
        loadedMeans_.assign(normalisation->cmn_mean, normalisation->cmn_mean + normalisation->veclen);
}

SphinxDecoder::~SphinxDecoder() { ps_free(decoder_); }

void SphinxDecoder::resetNormalisation() {
    // The live normalisation follows every utterance heard since loading; a tone or another
    // voice read before leaves it far from the next recording's.
    cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct;
    if (normalisation && !loadedMeans_.empty()) cmn_live_set(normalisation, loadedMeans_.data());
}

bool SphinxDecoder::startUtterance() {
    utteranceStart_ = framesSoFar_;
    return ps_start_utt(decoder_) >= 0;
}

bool SphinxDecoder::feed(const qint16* samples, qsizetype count) {
    return ps_process_raw(decoder_, samples, size_t(count), FALSE, FALSE) >= 0;
}

bool SphinxDecoder::endUtterance() {
    const bool ended = ps_end_utt(decoder_) >= 0;
    framesSoFar_ += ps_get_n_frames(decoder_);
    return ended;
}

QString SphinxDecoder::hypothesis() {
    int32 score = 0;
    const char* text = ps_get_hyp(decoder_, &score);
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

std::vector<SphinxDecoder::Word> SphinxDecoder::words() {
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

}  // namespace velto
