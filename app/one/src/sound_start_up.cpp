// The transcription model follows the app: its settings load at start-up, the caption settings
// load and the model is installed a little after the first frame, so the first screens are not
// slowed, and the model is freed whenever the app is hidden while no shared transcription runs.
#include "one/src/account_listener.h"
#include "one/src/service_wiring.h"

#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/velto_transcriber.h"

namespace velto {

AfterStartSteps AfterStartSteps::app() {
    return {
        .loadCaptions = [] { return VideoCaptions::instance().load(); },
        .installModel = [] { return VeltoTranscriber::ensureModel(); },
    };
}

void followLifecycleWithTranscriber(AppLifecycle& lifecycle, AfterStartSteps steps) {
    startTask(QStringLiteral("transcription settings"), TranscriptionSettings::instance().load());
    afterStart(lifecycle, [steps = std::move(steps)] {
        startTask(QStringLiteral("video captions"), steps.loadCaptions());
        startTask(QStringLiteral("transcription model"), steps.installModel());
    });
    lifecycle.addListener([](AppLifecycleState state) {
        if (state == AppLifecycleState::hidden) SplitTranscripts::instance().releaseModelWhenIdle();
    });
}

void followLifecycleWithTranscriber() { followLifecycleWithTranscriber(AppLifecycle::instance(), AfterStartSteps::app()); }

}  // namespace velto
