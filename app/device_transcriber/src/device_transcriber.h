#pragma once
// The client of a speech engine that the platform itself may offer (a phone's on-device
// recogniser), over the channel "veltosuite/device_transcriber": it writes down one recorded
// piece (tried first by the chunked transcriber when the member prefers the device engine) and
// writes down live while a voice note is recorded. On this platform the app answers the channel
// itself (DeviceSpeechEngine, live words only); a client made without an engine answers no and
// never touches the channel.
#include "media/src/timed_words.h"
#include "toolkit_core/src/listenable.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class PlatformChannels;

class DeviceTranscriber : public QObject {
    Q_OBJECT
public:
    using Cues = std::vector<TimedWords>;

    // `hasEngine`: whether the platform offers a device engine on the channel.
    DeviceTranscriber(PlatformChannels& channels, bool hasEngine, QObject* parent = nullptr);
    // With the engine the start-up sequence installs on the process's channels.
    static DeviceTranscriber& instance();

    bool available() const { return hasEngine_; }

    // The cues of a WAV piece, or none (no engine, no words, or any failure: the caller then
    // uses Whisper).
    QCoro::Task<std::optional<Cues>> piece(QString path, std::chrono::milliseconds length);

    // Live writing: start, feed 16-bit mono PCM at 16 kHz, then stop (the cues of what was fed,
    // `length` long) or cancel. While it runs, liveWords holds what the engine heard so far.
    QCoro::Task<bool> liveStart();
    void liveFeed(const QByteArray& pcm);
    QCoro::Task<std::optional<Cues>> liveStop(std::chrono::milliseconds length);
    void liveCancel();

    ValueNotifier<QString>& liveWords() { return liveWords_; }

private:
    QCoro::Task<Json> call(QString method, Json arguments);
    void installLiveWordsHandler();

    PlatformChannels& channels_;
    bool hasEngine_;
    bool liveWordsHandlerInstalled_ = false;
    ValueNotifier<QString> liveWords_;
};

}  // namespace velto
