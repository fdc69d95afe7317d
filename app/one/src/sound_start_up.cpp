// The transcription model follows the app: installed a little after the first frame, so the
// first screens are not slowed, and freed whenever the app is hidden.
#include "one/src/service_wiring.h"

#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "transcriber/src/velto_transcriber.h"

#include <chrono>

namespace velto {

void followLifecycleWithTranscriber() {
    using namespace std::chrono_literals;
    AppLifecycle& lifecycle = AppLifecycle::instance();
    lifecycle.afterFirstFrame([] {
        Timer::singleShot(3s, [] { startTask(QStringLiteral("transcription model"), VeltoTranscriber::ensureModel()); },
                          &AppLifecycle::instance());
    });
    lifecycle.addListener([](AppLifecycleState state) {
        if (state == AppLifecycleState::hidden) VeltoTranscriber::releaseModel();
    });
}

}  // namespace velto
