/*
 * Drives a task that nobody awaits and turns its failure into a debug line.
 */
#include "toolkit_core/src/tasks.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

// `area` is a copy because the coroutine may outlast its caller's string.
QCoro::Task<> runLogged(QString area, QCoro::Task<> task) {
    try {
        co_await task;
    } catch (const OwnerGone&) {
    } catch (...) {
        debugLine(area + QStringLiteral(": ") + errorText(std::current_exception()));
    }
}

}  // namespace

void startTask(const QString& area, QCoro::Task<> task) { runLogged(area, std::move(task)); }

}  // namespace velto
