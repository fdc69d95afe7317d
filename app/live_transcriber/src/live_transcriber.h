#pragma once
// Dictation: the microphone at 16 kHz mono into the on-device English model's live decoder.
// The words heard so far come as partial results while the member speaks, and the final text
// when listening stops: by stop(), after 4 s in which the words did not change, or after
// 120 s. The chat composer's "Dictate" tool puts them into the message being written. Nothing
// here waits on the listener's thread: the model loads there, and the utterance ends there.
// The same decoder writes down a recording's live words (the device speech channel on this
// platform, fed by the recording's own PCM), never at once with dictation: a recording ends a
// dictation that listens, and dictation does not start while a recording runs.
#include "toolkit_core/src/listenable.h"
#include "transcriber/src/english_model.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MicrophoneInput;
class SphinxListener;

class LiveTranscriber : public Listenable {
    Q_OBJECT
public:
    using OnWords = std::function<void(const QString& words, bool final)>;
    enum class Trouble { noRecogniser, noMicrophone, busy };
    using OnTrouble = std::function<void(Trouble trouble)>;

    // `modelFolder` is asked when the model is first loaded.
    explicit LiveTranscriber(std::function<QString()> modelFolder, QObject* parent = nullptr);
    ~LiveTranscriber() override;
    static LiveTranscriber& instance();

    // False once the model could not be loaded; it is not tried again.
    virtual bool available() const { return !failed_; }
    // Listens from now on: the first time the model loads on the listener's thread, and the
    // microphone opens once it is ready. A model or microphone that fails ends listening and
    // goes to `onTrouble`. A second start while listening keeps the first callbacks.
    virtual void start(OnWords onWords, OnTrouble onTrouble = {});
    // Ends listening at once; the final words come to the callback once the decoder has read
    // what the microphone still held.
    virtual void stop();
    bool listening() const { return listening_; }
    const QString& words() const { return words_; }

    // A recording's live words: true once the model is loaded and the decoder listens to what
    // `feedRecording` brings. A dictation listening now ends first, its words going to it. Every
    // change of the words heard goes to `onWords`.
    QCoro::Task<bool> beginRecording(std::function<void(const QString& words)> onWords);
    // 16 kHz mono signed 16-bit PCM, decoded in order off the UI thread.
    void feedRecording(const QByteArray& pcm);
    struct Heard {
        QString text;
        std::vector<SphinxDecoder::Word> words;  // timed from the start of the recording
    };
    // The final words once the decoder has read all that was fed; none heard when no recording
    // runs.
    QCoro::Task<Heard> endRecording();
    void cancelRecording();
    bool recording() const { return recording_; }

protected:
    // Partial words while listening.
    void heard(const QString& words);
    // The final words of a listening that ended; `tell` is its callback.
    void finished(const QString& words, const OnWords& tell);

    bool listening_ = false;
    QString words_;
    OnWords onWords_;

private:
    void ready(int session, bool loaded);
    // The listener's words, for the dictation or the recording of that session.
    void listenerHeard(int session, const QString& words);
    void fail(Trouble trouble);

    std::function<QString()> modelFolder_;
    bool failed_ = false;
    int session_ = 0;
    bool recording_ = false;
    std::function<void(const QString&)> onRecordingWords_;
    OnTrouble onTrouble_;
    QThread thread_;
    SphinxListener* listener_ = nullptr;  // lives on thread_
    std::unique_ptr<MicrophoneInput> input_;
};

}  // namespace velto
