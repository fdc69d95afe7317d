/*
 * Sends requests to a speech engine over a platform channel and turns its answers into cues.
 * piece() and liveStop() check an answer's shape with segmentsOf and its content with cuesOrNone,
 * so a failed call, a malformed answer and an answer without words end alike as none; the first
 * two also leave a debug line. Live writing goes from liveStart through liveFeed calls to liveStop
 * or liveCancel, while the host's "liveWords" messages set liveWords_.
 */
#include "device_transcriber/src/device_transcriber.h"

#include "device_transcriber/src/device_cues.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"

#include <stdexcept>

namespace velto {

namespace {

using std::chrono::milliseconds;

// Told to the host at the start, because the fed blocks carry bare samples without a rate.
constexpr int liveRate = 16000;

// The "segments" of an answer: none when the engine answered nothing; an answer of another
// shape is a failure.
std::optional<Json> segmentsOf(const Json& answer) {
    if (answer.is_null()) return std::nullopt;
    if (!answer.is_object()) throw std::runtime_error("the answer is not a map");
    const Json* segments = json::member(answer, "segments");
    if (!segments || segments->is_null()) return Json::array();
    if (!segments->is_array()) throw std::runtime_error("\"segments\" is not a list");
    return *segments;
}

// An empty list becomes none, which leaves callers a single outcome to test for.
std::optional<DeviceTranscriber::Cues> cuesOrNone(const Json& segments, milliseconds length) {
    DeviceTranscriber::Cues cues = cuesFromSegments(segments, length);
    if (cues.empty()) return std::nullopt;
    return cues;
}

}  // namespace

DeviceTranscriber::DeviceTranscriber(PlatformChannels& channels, bool hasEngine, QObject* parent)
    : QObject(parent), channels_(channels), hasEngine_(hasEngine) {}

DeviceTranscriber& DeviceTranscriber::instance() {
    static DeviceTranscriber transcriber(PlatformChannels::instance(), true);
    return transcriber;
}

QCoro::Task<Json> DeviceTranscriber::call(QString method, Json arguments) {
    return channels_.invoke(PlatformChannels::deviceTranscriber, std::move(method), std::move(arguments));
}

QCoro::Task<std::optional<DeviceTranscriber::Cues>> DeviceTranscriber::piece(QString path, milliseconds length) {
    if (!available()) co_return std::nullopt;
    try {
        Json arguments = {{"path", path.toStdString()}, {"lengthMs", length.count()}};
        auto transcribing = call(QStringLiteral("transcribe"), std::move(arguments));
        const Json answer = co_await transcribing;
        // A null answer counts as an empty list, which ends as none without a debug line.
        co_return cuesOrNone(segmentsOf(answer).value_or(Json::array()), length);
    } catch (...) {
        debugLine(QStringLiteral("device transcriber: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

void DeviceTranscriber::installLiveWordsHandler() {
    // One handler serves repeated starts. It captures this, so the object has to stay alive as
    // long as the handler may be called.
    if (liveWordsHandlerInstalled_) return;
    liveWordsHandlerInstalled_ = true;
    channels_.setAppHandler(PlatformChannels::deviceTranscriber, [this](const QString& method, const Json& argument) {
        if (method == QStringLiteral("liveWords") && argument.is_string()) liveWords_.setValue(json::toText(argument));
    });
}

QCoro::Task<bool> DeviceTranscriber::liveStart() {
    if (!available()) co_return false;
    try {
        // Cleared before the engine is asked to start: clearing afterwards could wipe words it had
        // already sent.
        liveWords_.setValue(QString());
        installLiveWordsHandler();
        auto starting = call(QStringLiteral("liveStart"), Json{{"rate", liveRate}});
        const Json answer = co_await starting;
        // A null or non-boolean answer counts as not started.
        co_return answer.is_boolean() && answer.get<bool>();
    } catch (...) {
        debugLine(QStringLiteral("device transcriber live start: ") + errorText(std::current_exception()));
    }
    co_return false;
}

void DeviceTranscriber::liveFeed(const QByteArray& pcm) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.constData());
    // The samples are copied here, so the caller may reuse its buffer once liveFeed returns.
    Json block = Json::binary(std::vector<std::uint8_t>(bytes, bytes + pcm.size()));
    // The inputs are parameters, which a coroutine keeps in its own frame. Captures would live in
    // the lambda object, which is gone once liveFeed returns, possibly while the call is still
    // waiting.
    auto feeding = [](DeviceTranscriber* self, Json block) -> QCoro::Task<> {
        auto sent = self->call(QStringLiteral("liveFeed"), std::move(block));
        co_await sent;
    };
    startTask(QStringLiteral("device transcriber live feed"), feeding(this, std::move(block)));
}

QCoro::Task<std::optional<DeviceTranscriber::Cues>> DeviceTranscriber::liveStop(milliseconds length) {
    try {
        auto stopping = call(QStringLiteral("liveStop"), Json());
        const Json answer = co_await stopping;
        const std::optional<Json> segments = segmentsOf(answer);
        if (!segments) co_return std::nullopt;
        co_return cuesOrNone(*segments, length);
    } catch (...) {
        debugLine(QStringLiteral("device transcriber live stop: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

void DeviceTranscriber::liveCancel() {
    auto cancelling = [](DeviceTranscriber* self) -> QCoro::Task<> {
        // Caught inside the task, so a failed cancel writes no debug line, unlike a failed feed,
        // which reaches startTask.
        try {
            auto cancelled = self->call(QStringLiteral("liveCancel"), Json());
            co_await cancelled;
        } catch (...) {
            // Nothing to fall back to: live writing is dropped either way.
        }
    };
    startTask(QStringLiteral("device transcriber live cancel"), cancelling(this));
}

}  // namespace velto
