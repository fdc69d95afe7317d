#pragma once
// The on-device English model: pocketsphinx's US English acoustic model, language model and
// pronunciation dictionary, installed with the pocketsphinx-en-us package. The transcriber reads
// recordings with it where no Whisper runtime is built in, and dictation listens with it.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct ps_decoder_s;
struct fe_s;

namespace velto {

// How screens name it; it understands English only.
inline const QString englishModelName = QStringLiteral("on-device English model");

class EnglishModel {
public:
    // The package's model folder, looked up on every call; VELTO_ENGLISH_MODEL_DIR replaces it
    // (tests point it elsewhere to see the model missing).
    static QString folder();
    // Whether `folder` holds the three parts the decoder loads.
    static bool isPresent(const QString& folder);
};

// One loaded pocketsphinx decoder. Loading reads some 40 MB, so it is made once and kept; it is
// not thread-safe, and its owner lets one thread use it at a time.
class SphinxDecoder {
public:
    // None, with one debug line under `area`, when the model cannot be loaded.
    static std::unique_ptr<SphinxDecoder> load(const QString& folder, const QString& area);
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    // The decoder's frames per second: word times come in frames.
    static constexpr int framesPerSecond = 100;
    static constexpr int sampleRate = 16000;

    bool startUtterance();
    // Back to the sound normalisation the model loaded with, so what comes next is read as if
    // nothing had been heard before it.
    void resetNormalisation();
    // From the model's starting values, the normalisation that reading `samples` would leave,
    // without searching them for words: only the front end's work, on a front end of its own, so
    // that the decoder's is left as it was.
    void normaliseFrom(const qint16* samples, qsizetype count);
    // 16 kHz mono signed 16-bit samples.
    bool feed(const qint16* samples, qsizetype count);
    bool endUtterance();
    // The best hypothesis so far (a partial one while the utterance runs); "" when none.
    QString hypothesis();

    struct Word {
        int startFrame = 0;
        int endFrame = 0;
        QString text;
    };
    // The words of the last utterance, timed from its start, without silences, fillers and sentence marks, with
    // alternative pronunciations ("read(2)") named by their word.
    std::vector<Word> words();

    // The frames searched since loading, at framesPerSecond.
    int framesDecoded() const { return framesSoFar_; }

private:
    explicit SphinxDecoder(ps_decoder_s* decoder);
    ps_decoder_s* decoder_;
    fe_s* frontEnd_ = nullptr;  // the normalisation's own, made with the decoder's settings
    std::vector<float> loadedMeans_;
    int framesSoFar_ = 0;
};

}  // namespace velto
