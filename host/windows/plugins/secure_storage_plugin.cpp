// On Windows the application library keeps its keys through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void SecureStoragePluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
