// On Windows the application library sets the screen brightness through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void ScreenBrightnessPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
