// The map's slots: the still map that the chat's location cards show.
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "map/src/velto_map_preview.h"
#include "one/src/service_wiring.h"

namespace velto {

namespace {

// Close enough to tell the street, wide enough to show where it is.
constexpr double kCardZoom = 15;

}  // namespace

SubsystemWiring mapWiring() {
    using wiring::set;
    return {
        QStringLiteral("map"),
        {
            set(VELTO_SLOT(VeltoChatHooks::hooks.mapPreview),
                std::function<QWidget*(QWidget*, QPointF, std::optional<double>)>(
                    [](QWidget* parent, QPointF position, std::optional<double> accuracy) -> QWidget* {
                        return new VeltoMapPreview(position, accuracy, kCardZoom, parent);
                    })),
        }};
}

}  // namespace velto
