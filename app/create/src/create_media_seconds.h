#pragma once
// How long a picked or recorded media file plays, as the studio keeps it: seconds in whole
// milliseconds, read by a player that is released again at once.
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace velto {

// A player that has not opened the file by then counts as unable to.
inline constexpr std::chrono::seconds createLengthWait{10};

// The file's length, or 0 (with one debug line) when it cannot be read in time. A "blob:"
// reference is opened at its address before the first "#".
QCoro::Task<double> createMediaSeconds(QString path, bool isVideo);

}  // namespace velto
