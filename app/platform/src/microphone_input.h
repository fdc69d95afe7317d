#pragma once
// The microphone as raw PCM through Qt Multimedia's QAudioSource on the default input device:
// signed 16-bit samples at the rate and channel count asked for, handed on in the chunks the
// device delivers. The sound recorder and dictation read it. Qt 6.4 has no microphone
// permission to ask for, so the microphone may be used whenever an input device exists.
#include <QByteArray>
#include <QObject>
#include <memory>

class QAudioSource;
class QIODevice;

namespace velto {

class MicrophoneInput : public QObject {
    Q_OBJECT
public:
    explicit MicrophoneInput(QObject* parent = nullptr);
    ~MicrophoneInput() override;

    // Whether this computer has an input device.
    static bool available();

    // Throws std::runtime_error when there is no input device, it refuses the format or it
    // does not start.
    void start(int sampleRate, int channels);
    void suspend();
    void resume();
    // Delivers what the device still holds, then stops; safe to call more than once.
    void stop();
    bool isRunning() const { return device_ != nullptr; }

signals:
    void heard(QByteArray chunk);

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> source_;
    QIODevice* device_ = nullptr;
};

}  // namespace velto
