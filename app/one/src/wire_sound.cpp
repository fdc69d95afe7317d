// The sound subsystem's start-up: the record audio page and the audio editor go into the route
// registry.
#include "audio_editor/src/ui/audio_edit_page.h"
#include "one/src/service_wiring.h"
#include "sound_recorder/src/ui/record_audio_page.h"
#include "toolkit/src/route_registry.h"

namespace velto {

SubsystemWiring soundWiring() {
    return {QStringLiteral("sound"),
            {
                wiring::step(QStringLiteral("RouteRegistry::recordAudio"), registerSoundPages,
                             [] { return RouteRegistry::has(soundPages::recordAudio); }),
                wiring::step(QStringLiteral("RouteRegistry::audioEdit"), registerAudioEditPages,
                             [] { return RouteRegistry::has(audioEditPages::audioEdit); }),
            }};
}

}  // namespace velto
