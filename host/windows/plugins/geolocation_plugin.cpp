// On Windows the application library asks for the location through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void GeolocationPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
