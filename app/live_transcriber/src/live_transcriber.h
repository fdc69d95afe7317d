#pragma once
// Dictation: the microphone at 16 kHz mono into the on-device English model's live decoder.
// The words heard so far come as partial results while the member speaks, and the final text
// when listening stops: by stop(), after 4 s in which the words did not change, or after
// 120 s. The chat composer's "Dictate" tool puts them into the message being written.
#include "toolkit_core/src/listenable.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace velto {

class MicrophoneInput;
class SphinxListener;

class LiveTranscriber : public Listenable {
    Q_OBJECT
public:
    using OnWords = std::function<void(const QString& words, bool final)>;

    // `modelFolder` is asked when the recogniser is first set up.
    explicit LiveTranscriber(std::function<QString()> modelFolder, QObject* parent = nullptr);
    ~LiveTranscriber() override;
    static LiveTranscriber& instance();

    // Sets the recogniser up on the first call (loading the model) and remembers the answer.
    virtual bool available();
    // True when listening; a second start while listening keeps the first callback.
    virtual bool start(OnWords onWords);
    virtual void stop();
    bool listening() const { return listening_; }
    const QString& words() const { return words_; }

protected:
    // Hands the words to the callback and tells the listeners.
    void heard(const QString& words, bool final);

    bool listening_ = false;
    QString words_;
    OnWords onWords_;

private:
    std::function<QString()> modelFolder_;
    bool tried_ = false;
    bool works_ = false;
    QThread thread_;
    SphinxListener* listener_ = nullptr;  // lives on thread_
    std::unique_ptr<MicrophoneInput> input_;
};

}  // namespace velto
