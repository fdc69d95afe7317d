#pragma once
// FFmpeg operations on sound: the audio editor's cut with speed, pitch and volume, its filter
// graphs and preview copy, and the call recorder's mix of both sides of an audio call.
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class FFmpegCancel;

struct AudioEdit {
    QString path;
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    bool keepPitch = true;
    double semitones = 0;
    double speed = 1;
    double volume = 1;
};

// The editor's runs take an optional cancel, which stops that run alone (a stopped run fails).

// A new "m4a" (AAC) of the range with the settings applied; throws CameraMediaException.
QCoro::Task<QString> editAudio(AudioEdit edit, FFmpegCancel* cancel = nullptr);

// The pitch ratio of the result: 2^(semitones/12), divided by the speed when the pitch is
// kept, multiplied by it when not.
double audioPitchFactor(bool keepPitch, double semitones, double speed);

// The "atempo" filters for a tempo change of `value` (each stage within 0.5 to 2). Throws
// CameraMediaException for a value that is not a finite number above zero.
QStringList tempoChain(double value);
// The filters that play a sound of `rate` Hz at `speed` with the pitch ratio `factor`.
QStringList speedFilters(int rate, double speed, double factor);
// The filter list of an edit of a sound of `rate` Hz; empty for a plain cut.
QStringList audioEditFilters(double volume, double speed, double factor, int rate);

// Runs a filter graph whose last pad is [out] over `inputs` into 16-bit 44.1 kHz WAV at `output`.
// A run that fails or is cancelled leaves no file at `output`.
QCoro::Task<> runAudioGraph(QStringList inputs, QString graph, QString output, FFmpegCancel* cancel = nullptr);

// A 16-bit 44.1 kHz WAV copy for the waveform and the preview.
QCoro::Task<QString> audioPreviewWav(QString path, FFmpegCancel* cancel = nullptr);

// Both sides of an audio call mixed at full level into one mono Opus file, or none.
QCoro::Task<std::optional<QString>> mixCallRecording(QString first, QString second);

}  // namespace velto
