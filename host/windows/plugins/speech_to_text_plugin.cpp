// On Windows the application library recognises speech through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void SpeechToTextPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
