/*
 * A coroutine starts the child, suspends until it ends and collects its exit code and error
 * output; the QProcess lives in the coroutine's frame and so outlasts both waits.
 */
#include "transcriber/src/program_run.h"

#include <QProcess>
#include <qcoro/qcoroprocess.h>

namespace velto {

QCoro::Task<ProgramRun> runProgram(QString program, QStringList arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    auto starting = qCoro(process).start(program, arguments);
    if (!co_await starting)
        throw ProgramNotRun(QStringLiteral("%1 could not be started: %2").arg(program, process.errorString()).toStdString());
    // The -1 turns off the timeout, so a long run is not cut short.
    auto finishing = qCoro(process).waitForFinished(-1);
    co_await finishing;
    ProgramRun run;
    run.errorOutput = process.readAllStandardError();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return run;
}

}  // namespace velto
