// On Windows the application library compresses with Zstandard through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void ZstdPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
