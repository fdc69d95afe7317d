#pragma once
// The microphone as raw PCM through Qt Multimedia's QAudioSource on the default input device:
// signed 16-bit samples at the rate and channel count asked for, handed on in the chunks the
// device delivers. A device that does not record that format itself records in its own, and
// the samples are converted here. The sound recorder and dictation read it. Qt 6.4 has no
// microphone permission to ask for, so the microphone may be used whenever an input device
// exists.
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class QAudioSource;
class QIODevice;

namespace velto {

// Turns PCM of one format into signed 16-bit samples at another rate and channel count, chunk
// by chunk: a frame split between chunks and the resampler's place carry over to the next.
// Channels are averaged down to mono, or the last one repeated; the rate changes by linear
// interpolation, which keeps speech whole.
class PcmConverter {
public:
    PcmConverter(const QAudioFormat& from, int sampleRate, int channels);

    QByteArray convert(const QByteArray& chunk);

private:
    QAudioFormat from_;
    int channels_;
    double step_;                 // input frames per output frame
    bool same_;                   // the input is already what is asked for
    QByteArray partial_;          // the start of a frame the last chunk split
    std::vector<float> last_;     // the last input frame, in output channels
    double at_ = 0;               // the next output frame's place, in input frames after last_
};

class MicrophoneInput : public QObject {
    Q_OBJECT
public:
    explicit MicrophoneInput(QObject* parent = nullptr);
    ~MicrophoneInput() override;

    // Whether this computer has an input device.
    static bool available();

    // Throws std::runtime_error when there is no input device, it has no format to record in
    // or it does not start.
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
    std::optional<PcmConverter> converter_;
    QIODevice* device_ = nullptr;
};

}  // namespace velto
