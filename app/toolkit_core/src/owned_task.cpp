#include "toolkit_core/src/owned_task.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

QCoro::Task<> runOwned(QPointer<const QObject> owner, QString area, std::function<QCoro::Task<>()> work) {
    try {
        auto task = work();
        co_await task;
    } catch (const OwnerGone&) {
    } catch (...) {
        if (owner) debugLine(area + QStringLiteral(": ") + errorText(std::current_exception()));
    }
}

}  // namespace

void startOwnedTask(const QObject* owner, const QString& area, std::function<QCoro::Task<>()> work) {
    if (!owner) return;
    runOwned(QPointer<const QObject>(owner), area, std::move(work));
}

}  // namespace velto
