// On Windows the application library shares through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void ShareSheetPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
