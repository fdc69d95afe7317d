// The create studio's slots: every local save and delete of a draft reaches the account copy
// of drafts, the sound sheet records voice-overs on the record page, and the Create place shows
// the Create tab.
#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "create/src/ui/create_sound_sheet.h"
#include "create/src/ui/create_tab_page.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "sound_recorder/src/ui/record_audio_page.h"
#include "toolkit/src/route_registry.h"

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
            wiring::step(
                QStringLiteral("the Create tab"),
                [] {
                    // The home screen hands its app-bar actions over as {"actions": list of widgets}.
                    RouteRegistry::add(VeltoOne::pageName(QStringLiteral("create")), [](const RouteSettings& settings, QWidget* parent) {
                        const auto actions = settings.arguments.toMap().value(QStringLiteral("actions")).value<QList<QWidget*>>();
                        return VeltoCreatePage::place(parent, actions, nullptr);
                    });
                },
                [] { return RouteRegistry::has(VeltoOne::pageName(QStringLiteral("create"))); }),
        }};
}

}  // namespace velto
