// The sound subsystem's start-up: the record audio page goes into the route registry.
#include "one/src/service_wiring.h"
#include "sound_recorder/src/ui/record_audio_page.h"
#include "toolkit/src/route_registry.h"

namespace velto {

SubsystemWiring soundWiring() {
    return {QStringLiteral("sound"),
            {
                wiring::step(QStringLiteral("RouteRegistry::recordAudio"), registerSoundPages,
                             [] { return RouteRegistry::has(soundPages::recordAudio); }),
            }};
}

}  // namespace velto
