#pragma once
// The registration functions of the platform plugins that live in libraries of their own. The
// program imports each by name from its library (the import libraries are made from the list
// in ../CMakeLists.txt), so Windows refuses to start the program when one of them is missing.
// A plugin takes the registrar that the engine made for it and sets up its channels on it.
#include "velto_engine.h"

extern "C" {

void AudioPlayerPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void BatteryStatePluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void CameraCapturePluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void FfmpegRunnerPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void FileDialogsPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void SecureStoragePluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void WebRtcPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void GeolocationPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void ClipboardPicturesPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void AudioRecorderPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void ScreenBrightnessPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void ShareSheetPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void SpeechToTextPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void UrlOpenerPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void VideoPlayerPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);
void ZstdPluginRegisterWithRegistrar(VeltoPluginRegistrar* registrar);

}  // extern "C"
