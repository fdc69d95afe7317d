#pragma once
// The low-latency sound engine of the audio editor's preview: WAV files mapped from disk as
// sources (a loaded file must not change), voices that play them through one mixing QAudioSink,
// each with its own position, volume and relative speed (played by resampling), and a
// pitch-shift filter per source (SoundTouch) whose shift is set per voice. With the silent
// output, or where there is no sound device, the same mixing is pulled by the project clock into
// nothing, so a test on virtual time sees voices move and end as they would on a speaker. The
// mix runs only while a voice plays: with none, its clock stops and the sink is suspended until
// the next play or un-pausing.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class SoundEngine : public QObject {
    Q_OBJECT
public:
    enum class Output { device, silent };
    using Handle = quint32;  // 0 is never a valid handle

    explicit SoundEngine(Output output = Output::device, QObject* parent = nullptr);
    ~SoundEngine() override;
    static SoundEngine& instance();

    bool isInitialised() const;
    // Opens the output once; without a sound device the engine plays silently.
    QCoro::Task<> init();
    bool isSilent() const;

    // Opens a 16-bit PCM WAV on a worker and maps its samples; throws std::runtime_error.
    QCoro::Task<Handle> load(QString path);
    // Stops the source's voices and forgets it.
    void free(Handle source);
    void activatePitchFilter(Handle source);
    // The pitch ratio the source's filter puts on this voice; throws std::invalid_argument for
    // an unknown source or voice, a source without the filter, or a ratio that is not above 0.
    void setPitchShift(Handle source, Handle voice, double factor);

    // Throws std::invalid_argument for an unknown source.
    Handle play(Handle source, double volume, bool paused);
    // False for an unknown voice and for one that played to its end.
    bool isValid(Handle voice) const;
    void setPaused(Handle voice, bool paused);
    void seek(Handle voice, double ms);
    // Milliseconds into the source; 0 for an unknown voice.
    double position(Handle voice) const;
    void setSpeed(Handle voice, double speed);
    void setVolume(Handle voice, double volume);
    void stop(Handle voice);

    // The pitch ratio on the voice; 1 without a shift.
    double pitchShift(Handle voice) const;
    // Frames of the mix handed to the output so far (at 44,100 a second).
    qint64 framesOut() const;
    // Tests: each piece of the silent output's mix, as interleaved stereo at 44,100 a second.
    void setSilentTap(std::function<void(const float* stereo, int frames)> tap);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace velto
