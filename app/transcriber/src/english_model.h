#pragma once
// The on-device English model: pocketsphinx's US English acoustic model, language model and
// pronunciation dictionary, installed with the pocketsphinx-en-us package. The transcriber reads
// recordings with it where no Whisper runtime is built in, and dictation listens with it.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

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
// not thread-safe, and its owner lets one thread use it at a time. Pocketsphinx and the numeric
// libraries it brings (BLAS, LAPACK, Fortran's) come with the decoder's module,
// libvelto_sphinx.so beside the application library, loaded at the first load(): no first page
// needs them.
class SphinxDecoder {
public:
    // None, with one debug line under `area`, when the model or the module cannot be loaded.
    static std::unique_ptr<SphinxDecoder> load(const QString& folder, const QString& area);
    virtual ~SphinxDecoder() = default;
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    // The decoder's frames per second: word times come in frames.
    static constexpr int framesPerSecond = 100;
    static constexpr int sampleRate = 16000;

    virtual bool startUtterance() = 0;
    // Back to the sound normalisation the model loaded with, so what comes next is read as if
    // nothing had been heard before it.
    virtual void resetNormalisation() = 0;
    // From the model's starting values, the normalisation that reading `samples` would leave,
    // without searching them for words: only the front end's work, on a front end of its own, so
    // that the decoder's is left as it was.
    virtual void normaliseFrom(const qint16* samples, qsizetype count) = 0;
    // 16 kHz mono signed 16-bit samples.
    virtual bool feed(const qint16* samples, qsizetype count) = 0;
    virtual bool endUtterance() = 0;
    // The best hypothesis so far (a partial one while the utterance runs); "" when none.
    virtual QString hypothesis() = 0;

    struct Word {
        int startFrame = 0;
        int endFrame = 0;
        QString text;
    };
    // The words of the last utterance, timed from its start, without silences, fillers and sentence marks, with
    // alternative pronunciations ("read(2)") named by their word.
    virtual std::vector<Word> words() = 0;

    // The frames searched since loading, at framesPerSecond.
    virtual int framesDecoded() const = 0;

protected:
    SphinxDecoder() = default;
};

}  // namespace velto

namespace velto {

// The parts of the English model in its folder.
struct SphinxModelFiles {
    QString folder;
    QString acousticModel;
    QString languageModel;
    QString dictionary;
};

}  // namespace velto

// The module's one entry: the decoder of the model in those files, or none with the reason in
// `failure`. The caller owns it.
extern "C" velto::SphinxDecoder* velto_load_sphinx_decoder(const velto::SphinxModelFiles& files, QString& failure);
