// On Windows the application library plays sound through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void AudioPlayerPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
