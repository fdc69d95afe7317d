// On Windows the application library captures from the camera through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void CameraCapturePluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
