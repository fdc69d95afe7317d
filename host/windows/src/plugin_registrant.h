#pragma once
// Registers the platform plugins through which the application library reaches the system,
// on the engine, in a fixed order. EngineWindow calls it once the engine runs.
#include "velto_engine.h"

namespace velto {

// Asks the engine for each plugin's registrar by the plugin's registration name and hands it
// to the plugin.
void registerPlugins(VeltoEngine* engine);

}  // namespace velto
