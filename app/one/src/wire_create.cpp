// The create studio's slots: every local save and delete of a draft reaches the account copy
// of drafts, and the sound sheet records voice-overs on the record page.
#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "create/src/ui/create_sound_sheet.h"
#include "one/src/service_wiring.h"
#include "sound_recorder/src/ui/record_audio_page.h"

namespace velto {

SubsystemWiring createWiring() {
    using wiring::set;
    return {
        QStringLiteral("create studio"),
        {
            set(VELTO_SLOT(CreateDrafts::hooks.changed),
                std::function<void(const QString&)>([](const QString& id) { CreateCloud::instance().changed(id); })),
            set(VELTO_SLOT(CreateDrafts::hooks.deleted),
                std::function<void(const QString&)>([](const QString& id) { CreateCloud::instance().deleted(id); })),
            set(VELTO_SLOT(CreateSound::hooks.recordAudio), CreateSound::Recorder(recordAudio)),
        }};
}

}  // namespace velto
