// On Windows the application library makes its calls through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void WebRtcPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
