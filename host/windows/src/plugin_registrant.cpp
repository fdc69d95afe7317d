#include "plugin_registrant.h"
#include "velto_plugins.h"

namespace velto {
namespace {

struct PluginEntry {
    const char* registrationName;
    void (*registerWithRegistrar)(VeltoPluginRegistrar* registrar);
};

// The Firebase core plugin is linked into the program. Push messaging is not offered on this
// platform, so it sets nothing up on its registrar and the library's Firebase calls find no
// handler and fall back.
void firebaseCoreRegisterWithRegistrar(VeltoPluginRegistrar*) {}

constexpr PluginEntry kPlugins[] = {
    {"AudioPlayerPlugin", AudioPlayerPluginRegisterWithRegistrar},
    {"BatteryStatePlugin", BatteryStatePluginRegisterWithRegistrar},
    {"CameraCapturePlugin", CameraCapturePluginRegisterWithRegistrar},
    {"FfmpegRunnerPlugin", FfmpegRunnerPluginRegisterWithRegistrar},
    {"FileDialogsPlugin", FileDialogsPluginRegisterWithRegistrar},
    {"FirebaseCorePlugin", firebaseCoreRegisterWithRegistrar},
    {"SecureStoragePlugin", SecureStoragePluginRegisterWithRegistrar},
    {"WebRtcPlugin", WebRtcPluginRegisterWithRegistrar},
    {"GeolocationPlugin", GeolocationPluginRegisterWithRegistrar},
    {"ClipboardPicturesPlugin", ClipboardPicturesPluginRegisterWithRegistrar},
    {"AudioRecorderPlugin", AudioRecorderPluginRegisterWithRegistrar},
    {"ScreenBrightnessPlugin", ScreenBrightnessPluginRegisterWithRegistrar},
    {"ShareSheetPlugin", ShareSheetPluginRegisterWithRegistrar},
    {"SpeechToTextPlugin", SpeechToTextPluginRegisterWithRegistrar},
    {"UrlOpenerPlugin", UrlOpenerPluginRegisterWithRegistrar},
    {"VideoPlayerPlugin", VideoPlayerPluginRegisterWithRegistrar},
    {"ZstdPlugin", ZstdPluginRegisterWithRegistrar},
};

}  // namespace

void registerPlugins(VeltoEngine* engine) {
    for (const PluginEntry& plugin : kPlugins) {
        plugin.registerWithRegistrar(veltoEngineGetPluginRegistrar(engine, plugin.registrationName));
    }
}

}  // namespace velto
