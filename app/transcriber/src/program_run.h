#pragma once
// Runs one child program with an argument list (never through a shell) and waits for it
// without blocking the event loop. The transcribers run `ffmpeg` from the PATH this way: they
// read the exit code and the error output, where FFmpeg writes its log.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

struct ProgramRun {
    int exitCode = -1;  // -1 also when the program crashed
    QByteArray errorOutput;
};

// The program could not be started (not found, not executable).
class ProgramNotRun : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Its standard input is the null device, so a program that reads keys never waits on us.
QCoro::Task<ProgramRun> runProgram(QString program, QStringList arguments);

}  // namespace velto
