/*
 * Answers calls on the device speech channel by passing them to a LiveTranscriber. liveStart
 * begins a recording there, whose partial words travel back over the same channel; liveFeed hands
 * on PCM, and liveStop turns the decoder's frame-timed words into one JSON segment. A liveFeed,
 * liveStop or liveCancel with no recording running changes nothing and is answered with null.
 */
#include "live_transcriber/src/device_speech_engine.h"

#include "live_transcriber/src/live_transcriber.h"
#include "platform/src/json.h"
#include "toolkit_core/src/platform_channels.h"

namespace velto {

DeviceSpeechEngine::DeviceSpeechEngine(PlatformChannels& channels, LiveTranscriber& live) : channels_(channels), live_(live) {
    channels_.setHandler(PlatformChannels::deviceTranscriber,
                         [this](QString method, Json arguments) { return answer(std::move(method), std::move(arguments)); });
}

// The callback given to beginRecording holds this engine's pointer; cancelling drops it, so no
// later words reach a destroyed engine.
DeviceSpeechEngine::~DeviceSpeechEngine() {
    live_.cancelRecording();
    channels_.removeHandler(PlatformChannels::deviceTranscriber);
}

void DeviceSpeechEngine::install() {
    static DeviceSpeechEngine engine(PlatformChannels::instance(), LiveTranscriber::instance());
}

QCoro::Task<Json> DeviceSpeechEngine::answer(QString method, Json arguments) {
    if (method == QLatin1String("liveStart")) {
        // The decoder hears 16 kHz only; the caller's rate is that one.
        if (json::integerOr(arguments, "rate", 16000) != SphinxDecoder::sampleRate) co_return Json(false);
        auto beginning = live_.beginRecording([this](const QString& words) {
            channels_.deliver(PlatformChannels::deviceTranscriber, QStringLiteral("liveWords"), Json(words.toStdString()));
        });
        co_return Json(co_await beginning);
    }
    if (method == QLatin1String("liveFeed")) {
        if (arguments.is_binary()) {
            const auto& bytes = arguments.get_binary();
            live_.feedRecording(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        }
        co_return Json();
    }
    if (method == QLatin1String("liveStop")) {
        // Null means that no recording ran; a recording in which nothing was heard still answers
        // one segment, with empty text.
        if (!live_.recording()) co_return Json();
        auto ending = live_.endRecording();
        const LiveTranscriber::Heard heard = co_await ending;
        Json words = Json::array();
        // The frame number is widened before the multiplication so that long recordings cannot
        // overflow an int. At 100 frames per second, frame 250 would give 2500 ms.
        for (const SphinxDecoder::Word& word : heard.words)
            words.push_back(Json{{"text", word.text.toStdString()},
                                 {"ms", qint64(word.startFrame) * 1000 / SphinxDecoder::framesPerSecond}});
        co_return Json{{"segments", Json::array({Json{{"text", heard.text.toStdString()}, {"words", std::move(words)}}})}};
    }
    if (method == QLatin1String("liveCancel")) {
        live_.cancelRecording();
        co_return Json();
    }
    // "transcribe" and anything else: no engine writes a whole piece down here.
    co_return Json();
}

}  // namespace velto
