// On Windows the application library opens URLs through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void UrlOpenerPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
