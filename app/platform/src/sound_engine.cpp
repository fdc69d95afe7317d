#include "platform/src/sound_engine.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/timers.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>
#include <SoundTouch.h>
#include <xmmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <qcoro/qcorofuture.h>
#include <stdexcept>
#include <vector>

namespace velto {

namespace {

// Debian's SoundTouch is built for fast maths, whose start-up code turns on flush-to-zero and
// denormals-are-zero for the whole process when the library loads. The rest of the app wants
// plain IEEE arithmetic (a sheet shows 5e-324, not 0), so both are turned off again once it has
// loaded: this runs after the libraries this code links, and threads started later inherit it.
[[maybe_unused]] const bool plainArithmetic = [] {
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() & ~(flushToZero | denormalsAreZero));
    return true;
}();

using Handle = SoundEngine::Handle;

constexpr int outRate = 44100;
constexpr int outChannels = 2;
constexpr int chunkFrames = 512;
using std::chrono::milliseconds;
constexpr milliseconds silentPeriod{10};
constexpr milliseconds devicePeriod{5};
constexpr milliseconds sinkDrain{250};  // a little over what the sink holds

// One loaded WAV: its samples interleaved as they were in the file. They are mapped from the
// file rather than copied, so an hour of sound costs address space and the pages that play, not
// hundreds of megabytes; the editor never writes a file it has loaded.
struct Sound {
    int channels = 1;
    int rate = outRate;
    qint64 frames = 0;
    const qint16* samples = nullptr;
    std::unique_ptr<QFile> mapped;  // held open: its mapping lives as long as it does
    std::vector<qint16> copy;       // where the data cannot be mapped as 16-bit samples
    bool pitchFilter = false;

    // The frame at `at` as a stereo pair: mono plays on both sides, further channels are left out.
    void stereoAt(qint64 at, float* pair) const {
        const qint16* frame = samples + at * channels;
        pair[0] = frame[0] / 32768.0f;
        pair[1] = channels > 1 ? frame[1] / 32768.0f : pair[0];
    }
};

quint32 u32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 u16(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint16(b[0] | b[1] << 8);
}

std::shared_ptr<Sound> readSound(const QString& path) {
    auto opened = std::make_unique<QFile>(path);
    QFile& file = *opened;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        throw std::runtime_error("not a WAV file");
    auto sound = std::make_shared<Sound>();
    int bits = 0;
    qint64 offset = 12;
    while (offset + 8 <= file.size()) {
        if (!file.seek(offset)) break;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8) break;
        const qint64 size = u32(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray format = file.read(16);
            if (format.size() < 16) break;
            sound->channels = u16(format.constData() + 2);
            sound->rate = int(u32(format.constData() + 4));
            bits = u16(format.constData() + 14);
        } else if (chunk.startsWith("data")) {
            if (bits != 16 || sound->channels == 0 || sound->rate <= 0)
                throw std::runtime_error("not 16-bit PCM sound");
            const qint64 bytes = std::min(size, file.size() - offset - 8);
            sound->frames = bytes / (qint64(sound->channels) * 2);
            const qint64 wanted = sound->frames * sound->channels * 2;
            if (wanted == 0) return sound;
            uchar* map = file.map(offset + 8, wanted);
            if (map && reinterpret_cast<quintptr>(map) % alignof(qint16) == 0) {
                sound->samples = reinterpret_cast<const qint16*>(map);
                // Made on a worker; freed on the loop with the last voice that plays it.
                if (QCoreApplication* app = QCoreApplication::instance()) opened->moveToThread(app->thread());
                sound->mapped = std::move(opened);
                return sound;
            }
            if (map) file.unmap(map);
            sound->copy.resize(size_t(sound->frames * sound->channels));
            if (!file.seek(offset + 8) || file.read(reinterpret_cast<char*>(sound->copy.data()), wanted) != wanted)
                throw std::runtime_error(file.errorString().toStdString());
            sound->samples = sound->copy.data();
            return sound;
        }
        offset += 8 + size + (size % 2);
    }
    throw std::runtime_error("the WAV file has no sound in it");
}

struct Voice {
    std::shared_ptr<Sound> sound;
    Handle source = 0;
    double at = 0;  // frames into the sound
    double speed = 1;
    float volume = 1;
    bool paused = true;
    bool ended = false;
    double shift = 1;
    std::unique_ptr<soundtouch::SoundTouch> pitch;
    bool drained = false;  // everything of the sound went into the pitch filter

    bool shifting() const { return pitch && std::abs(shift - 1) > 1e-3; }

    // Resamples up to `frames` frames at the voice's speed into `into` (stereo); gives how many.
    int resample(float* into, int frames) {
        const double step = speed * sound->rate / outRate;
        int made = 0;
        while (made < frames && at < double(sound->frames)) {
            const auto first = qint64(at);
            const qint64 second = std::min(first + 1, sound->frames - 1);
            const float share = float(at - double(first));
            float a[2], b[2];
            sound->stereoAt(first, a);
            sound->stereoAt(second, b);
            into[made * 2] = a[0] + (b[0] - a[0]) * share;
            into[made * 2 + 1] = a[1] + (b[1] - a[1]) * share;
            at += step;
            ++made;
        }
        return made;
    }

    void mixInto(float* mix, int frames, std::vector<float>& scratch) {
        if (paused || ended) return;
        scratch.resize(size_t(std::max(frames, chunkFrames)) * outChannels);
        int got = 0;
        if (!shifting()) {
            got = resample(scratch.data(), frames);
        } else {
            while (int(pitch->numSamples()) < frames && !drained) {
                const int made = resample(scratch.data(), chunkFrames);
                if (made > 0) pitch->putSamples(scratch.data(), uint(made));
                if (at >= double(sound->frames)) {
                    pitch->flush();
                    drained = true;
                }
            }
            got = int(pitch->receiveSamples(scratch.data(), uint(frames)));
        }
        for (int i = 0; i < got * outChannels; ++i) mix[i] += scratch[size_t(i)] * volume;
        if (got < frames && (!shifting() || (drained && pitch->numSamples() == 0))) ended = true;
    }

    void restartFilter() {
        drained = false;
        if (pitch) pitch->clear();
    }
};

// The pull device of the sink: every read mixes the voices.
class MixDevice : public QIODevice {
public:
    explicit MixDevice(std::function<void(float*, int)> mix) : mix_(std::move(mix)) {}
    bool isSequential() const override { return true; }
    // Endless: the sink takes as much as it asks for.
    qint64 bytesAvailable() const override { return (qint64(1) << 20) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 size) override {
        const int frames = int(size / (outChannels * 2));
        if (frames <= 0) return 0;
        buffer_.assign(size_t(frames) * outChannels, 0.0f);
        mix_(buffer_.data(), frames);
        auto* out = reinterpret_cast<qint16*>(data);
        for (size_t i = 0; i < buffer_.size(); ++i)
            out[i] = qint16(std::lround(std::clamp(buffer_[i], -1.0f, 1.0f) * 32767.0f));
        return qint64(frames) * outChannels * 2;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::function<void(float*, int)> mix_;
    std::vector<float> buffer_;
};

}  // namespace

struct SoundEngine::State {
    Output output;
    bool initialised = false;
    bool silent = false;
    mutable QMutex lock;  // the sink may pull on a thread of its own
    Handle next = 1;
    std::map<Handle, std::shared_ptr<Sound>> sources;
    std::map<Handle, Voice> voices;
    std::vector<float> scratch;
    qint64 framesOut = 0;
    std::unique_ptr<MixDevice> device;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* speakerIn = nullptr;
    // The mix runs only while a voice plays: with none, the clock stops and the sink is
    // suspended, so an idle editor neither shows as playing nor wakes the UI loop.
    Timer clock;
    Timestamp idleSince;
    bool sinkSuspended = false;

    bool anyPlaying() const {
        QMutexLocker locked(&lock);
        return std::any_of(voices.begin(), voices.end(),
                           [](const auto& entry) { return !entry.second.paused && !entry.second.ended; });
    }

    void mix(float* into, int frames) {
        QMutexLocker locked(&lock);
        for (auto& [handle, voice] : voices) voice.mixInto(into, frames, scratch);
        framesOut += frames;
    }

    std::function<void(const float*, int)> silentTap;

    void tickSilent() {
        std::vector<float> nothing(size_t(outRate / 100) * outChannels, 0.0f);
        mix(nothing.data(), outRate / 100);
        if (silentTap) silentTap(nothing.data(), outRate / 100);
        if (!anyPlaying()) clock.cancel();
    }

    void tickDevice() {
        if (!anyPlaying()) {
            // Nothing more is written; once what the sink holds has played out, it rests.
            if (idleSince.micros() == 0) idleSince = Clock::nowUtc();
            if (Clock::nowUtc().micros() - idleSince.micros() < sinkDrain.count() * 1000) return;
            sink->suspend();
            sinkSuspended = true;
            clock.cancel();
            return;
        }
        idleSince = Timestamp();
        const qint64 free = sink->bytesFree() / (outChannels * 2) * (outChannels * 2);
        if (free <= 0) return;
        QByteArray bytes(free, Qt::Uninitialized);
        device->read(bytes.data(), free);
        speakerIn->write(bytes);
    }

    // Starts the mix again at once when a voice plays and it was resting.
    void wake() {
        if (!initialised || clock.isActive() || !anyPlaying()) return;
        if (sink) {
            if (sinkSuspended) sink->resume();
            sinkSuspended = false;
            idleSince = Timestamp();
            clock = Timer::periodic(devicePeriod, [this] { tickDevice(); });
            tickDevice();
        } else if (silent) {
            clock = Timer::periodic(silentPeriod, [this] { tickSilent(); });
        }
    }

    Voice& voice(Handle handle) {
        const auto found = voices.find(handle);
        if (found == voices.end()) throw std::invalid_argument("no such voice");
        return found->second;
    }
};

SoundEngine::SoundEngine(Output output, QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {
    state_->output = output;
}

SoundEngine::~SoundEngine() {
    if (state_->sink) state_->sink->stop();
}

SoundEngine& SoundEngine::instance() {
    static SoundEngine engine;
    return engine;
}

bool SoundEngine::isInitialised() const { return state_->initialised; }
bool SoundEngine::isSilent() const { return state_->silent; }

QCoro::Task<> SoundEngine::init() {
    if (state_->initialised) co_return;
    state_->initialised = true;
    State* state = state_.get();
    state->device = std::make_unique<MixDevice>([state](float* into, int frames) { state->mix(into, frames); });
    state->device->open(QIODevice::ReadOnly);
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (state->output == Output::device && !speaker.isNull()) {
        QAudioFormat format;
        format.setSampleRate(outRate);
        format.setChannelCount(outChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        state->sink = std::make_unique<QAudioSink>(speaker, format);
        state->sink->setBufferSize(outRate * outChannels * 2 / 5);  // 200 ms: the play line stays close
        // Pushed rather than pulled: every few milliseconds the mix fills what the sink has free.
        state->speakerIn = state->sink->start();
        if (state->speakerIn && state->sink->error() == QAudio::NoError) {
            // Nothing plays yet: the sink rests until the first voice does.
            state->sink->suspend();
            state->sinkSuspended = true;
            state->wake();
            co_return;
        }
        debugLine(QStringLiteral("sound engine: the output did not start, playing silently"));
        state->sink.reset();
        state->speakerIn = nullptr;
    }
    state->silent = true;
    state->wake();
}

QCoro::Task<SoundEngine::Handle> SoundEngine::load(QString path) {
    struct Outcome {
        std::shared_ptr<Sound> sound;
        std::exception_ptr error;
    };
    QFuture<Outcome> work = QtConcurrent::run([path] {
        try {
            return Outcome{readSound(path), nullptr};
        } catch (...) {
            return Outcome{nullptr, std::current_exception()};
        }
    });
    Outcome outcome = co_await work;
    if (outcome.error) std::rethrow_exception(outcome.error);
    QMutexLocker locked(&state_->lock);
    const Handle handle = state_->next++;
    state_->sources[handle] = outcome.sound;
    co_return handle;
}

void SoundEngine::free(Handle source) {
    QMutexLocker locked(&state_->lock);
    std::erase_if(state_->voices, [source](const auto& entry) { return entry.second.source == source; });
    state_->sources.erase(source);
}

void SoundEngine::activatePitchFilter(Handle source) {
    QMutexLocker locked(&state_->lock);
    const auto found = state_->sources.find(source);
    if (found != state_->sources.end()) found->second->pitchFilter = true;
}

void SoundEngine::setPitchShift(Handle source, Handle voice, double factor) {
    QMutexLocker locked(&state_->lock);
    if (!std::isfinite(factor) || factor <= 0) throw std::invalid_argument("the pitch shift must be above 0");
    Voice& playing = state_->voice(voice);
    if (playing.source != source || !playing.sound->pitchFilter)
        throw std::invalid_argument("the source has no pitch filter");
    if (!playing.pitch) {
        playing.pitch = std::make_unique<soundtouch::SoundTouch>();
        playing.pitch->setSampleRate(outRate);
        playing.pitch->setChannels(outChannels);
    }
    const bool was = playing.shifting();
    playing.shift = factor;
    playing.pitch->setPitch(factor);
    if (was != playing.shifting()) playing.restartFilter();
}

SoundEngine::Handle SoundEngine::play(Handle source, double volume, bool paused) {
    QMutexLocker locked(&state_->lock);
    const auto found = state_->sources.find(source);
    if (found == state_->sources.end()) throw std::invalid_argument("no such source");
    const Handle handle = state_->next++;
    Voice& voice = state_->voices[handle];
    voice.sound = found->second;
    voice.source = source;
    voice.volume = float(volume);
    voice.paused = paused;
    voice.ended = voice.sound->frames == 0;
    locked.unlock();
    state_->wake();
    return handle;
}

bool SoundEngine::isValid(Handle voice) const {
    QMutexLocker locked(&state_->lock);
    const auto found = state_->voices.find(voice);
    return found != state_->voices.end() && !found->second.ended;
}

void SoundEngine::setPaused(Handle voice, bool paused) {
    QMutexLocker locked(&state_->lock);
    state_->voice(voice).paused = paused;
    locked.unlock();
    state_->wake();
}

void SoundEngine::seek(Handle voice, double ms) {
    QMutexLocker locked(&state_->lock);
    Voice& playing = state_->voice(voice);
    playing.at = std::clamp(ms * playing.sound->rate / 1000.0, 0.0, double(playing.sound->frames));
    playing.ended = playing.at >= double(playing.sound->frames);
    playing.restartFilter();
    locked.unlock();
    state_->wake();
}

double SoundEngine::position(Handle voice) const {
    QMutexLocker locked(&state_->lock);
    const auto found = state_->voices.find(voice);
    if (found == state_->voices.end()) return 0;
    return found->second.at * 1000.0 / found->second.sound->rate;
}

void SoundEngine::setSpeed(Handle voice, double speed) {
    QMutexLocker locked(&state_->lock);
    if (!std::isfinite(speed) || speed <= 0) throw std::invalid_argument("the speed must be above 0");
    state_->voice(voice).speed = speed;
}

void SoundEngine::setVolume(Handle voice, double volume) {
    QMutexLocker locked(&state_->lock);
    state_->voice(voice).volume = float(volume);
}

void SoundEngine::stop(Handle voice) {
    QMutexLocker locked(&state_->lock);
    state_->voices.erase(voice);
}

double SoundEngine::pitchShift(Handle voice) const {
    QMutexLocker locked(&state_->lock);
    const auto found = state_->voices.find(voice);
    return found == state_->voices.end() || !found->second.pitch ? 1.0 : found->second.shift;
}

void SoundEngine::setSilentTap(std::function<void(const float* stereo, int frames)> tap) {
    state_->silentTap = std::move(tap);
}

qint64 SoundEngine::framesOut() const {
    QMutexLocker locked(&state_->lock);
    return state_->framesOut;
}

}  // namespace velto
