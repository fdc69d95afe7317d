// On Windows the application library reads the battery state through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void BatteryStatePluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
