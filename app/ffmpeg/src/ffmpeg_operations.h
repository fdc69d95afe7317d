#pragma once
// What every FFmpeg operation shares: how a run is judged and its log read, where results go,
// how times are written, and the short key that names work folders.
#include "ffmpeg/src/ffmpeg_runner.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

// True when FFmpeg ended with return code 0. On failure the whole log is appended to `log`
// when given. Only a missing program throws (FFmpegMissingException).
QCoro::Task<bool> runFFmpeg(QStringList arguments, QString* log = nullptr, std::function<void(qint64)> onTime = {},
                            FFmpegCancel* cancel = nullptr);

// The line of an FFmpeg log to show the member: the last line that speaks of an error (cut to
// 200 characters and "…"), else the last line, else "".
QString lastError(const QString& log);

// 64-bit FNV-1a of the UTF-8 bytes, as signed lower-case hexadecimal ("-340d631b7bdddcdb" for "").
QString fingerprint(const QString& text);

// A new result file {temp}/camera/{ms}-{pid}-{n}.{extension}, made empty and exclusively (a
// name already taken, or a link there, is skipped); the folder is made on every call. Throws
// CameraMediaException when no such file can be made, so the operation fails.
QString fresh(const QString& extension);

// Whole milliseconds as seconds with exactly three decimals ("61.500").
QString secondsText(std::chrono::milliseconds time);

}  // namespace velto
