/*
 * Starts a task that nobody awaits and writes any exception escaping it to the debug log.
 */
#include "toolkit/src/tasks.h"

#include "toolkit/src/debug_line.h"

namespace velto {

namespace {

// The area is taken by value, since the coroutine can outlive the caller's string.
QCoro::Task<> runLogged(QString area, QCoro::Task<> task) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        debugLine(area + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    } catch (...) {
        debugLine(area + QStringLiteral(": unknown error"));
    }
}

}  // namespace

void startTask(const QString& area, QCoro::Task<> task) { runLogged(area, std::move(task)); }

}  // namespace velto
