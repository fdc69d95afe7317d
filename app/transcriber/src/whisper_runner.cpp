/*
 * Answers each run at once with no result and logs the path, which the engine turns into an error.
 */
#include "transcriber/src/whisper_runner.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

QCoro::Task<std::optional<WhisperResult>> UnavailableWhisperRunner::run(WhisperRequest request) {
    debugLine(QStringLiteral("whisper runner: no Whisper runtime in this build, %1 not read").arg(request.wavPath));
    co_return std::nullopt;
}

}  // namespace velto
