#include "plugin_registrant.h"

namespace velto {
namespace {

struct PluginEntry {
    const char* registrationName;
    void (*registerWithRegistrar)(VeltoPluginRegistrar* registrar);
};

// The plugins' work is done behind their registrars, by the platform libraries; this program
// only hands each registrar over. Until those libraries are there, a registrar is taken and
// left as the engine made it, so the library's calls to the plugin find no handler and fall
// back as they do elsewhere.
void takeRegistrar(VeltoPluginRegistrar*) {}

constexpr PluginEntry kPlugins[] = {
    {"AudioPlayerPlugin", takeRegistrar},
    {"BatteryStatePlugin", takeRegistrar},
    {"CameraCapturePlugin", takeRegistrar},
    {"FfmpegRunnerPlugin", takeRegistrar},
    {"FileDialogsPlugin", takeRegistrar},
    {"FirebaseCorePlugin", takeRegistrar},
    {"SecureStoragePlugin", takeRegistrar},
    {"WebRtcPlugin", takeRegistrar},
    {"GeolocationPlugin", takeRegistrar},
    {"ClipboardPicturesPlugin", takeRegistrar},
    {"AudioRecorderPlugin", takeRegistrar},
    {"ScreenBrightnessPlugin", takeRegistrar},
    {"ShareSheetPlugin", takeRegistrar},
    {"SpeechToTextPlugin", takeRegistrar},
    {"UrlOpenerPlugin", takeRegistrar},
    {"VideoPlayerPlugin", takeRegistrar},
    {"ZstdPlugin", takeRegistrar},
};

}  // namespace

void registerPlugins(VeltoEngine* engine) {
    for (const PluginEntry& plugin : kPlugins) {
        plugin.registerWithRegistrar(veltoEngineGetPluginRegistrar(engine, plugin.registrationName));
    }
}

}  // namespace velto
