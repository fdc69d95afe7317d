#pragma once
// This platform's side of the device speech channel, answered in-process: live writing runs on
// dictation's pocketsphinx decoder (LiveTranscriber), its words heard so far going back as
// "liveWords" calls. One-piece transcription answers none, so the chunked transcriber goes on
// with its own engine. The start-up sequence installs it.
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class LiveTranscriber;
class PlatformChannels;

class DeviceSpeechEngine {
public:
    DeviceSpeechEngine(PlatformChannels& channels, LiveTranscriber& live);
    ~DeviceSpeechEngine();
    DeviceSpeechEngine(const DeviceSpeechEngine&) = delete;
    DeviceSpeechEngine& operator=(const DeviceSpeechEngine&) = delete;

    // The process's engine, on the process's channels and dictation.
    static void install();

private:
    QCoro::Task<Json> answer(QString method, Json arguments);

    PlatformChannels& channels_;
    LiveTranscriber& live_;
};

}  // namespace velto
