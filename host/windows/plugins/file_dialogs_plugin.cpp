// On Windows the application library opens its file dialogs through Qt in the engine: nothing to register.
#include "velto_plugins.h"

extern "C" void FileDialogsPluginRegisterWithRegistrar(VeltoPluginRegistrar*) {}
