// The transcription model follows the app: its settings load at start-up, the model is installed
// a little after the first frame, so the first screens are not slowed, and freed whenever the app
// is hidden while no shared transcription runs.
#include "one/src/account_listener.h"
#include "one/src/service_wiring.h"

#include "chat_ui/src/services/transcript_splits.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/velto_transcriber.h"

namespace velto {

void followLifecycleWithTranscriber() {
    startTask(QStringLiteral("transcription settings"), TranscriptionSettings::instance().load());
    afterStart([] { startTask(QStringLiteral("transcription model"), VeltoTranscriber::ensureModel()); });
    AppLifecycle::instance().addListener([](AppLifecycleState state) {
        if (state == AppLifecycleState::hidden) SplitTranscripts::instance().releaseModelWhenIdle();
    });
}

}  // namespace velto
