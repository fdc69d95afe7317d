// On Windows the application library copies pictures through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void ClipboardPicturesPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
