// On Windows the application library records sound through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void AudioRecorderPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
