// On Windows the application library runs FFmpeg and FFprobe through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void FfmpegRunnerPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
