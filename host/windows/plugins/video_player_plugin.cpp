// On Windows the application library plays video through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void VideoPlayerPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
