/*
 * Opens pages by their registered name: start hands the coroutine of open to startTask, open finds
 * the navigator and lets the registry push the page, and the small builders put together the
 * argument maps.
 */
#include "toolkit/src/app_routes.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

namespace velto::appRoutes {

// Route and arguments come by value because the coroutine can outlive the caller's own; context is
// read only before the co_await, so it need not last while the page is open.
QCoro::Task<> open(const QWidget* context, QString route, QVariantMap arguments) {
    QPointer<Navigator> navigator = Navigator::of(context);
    if (!navigator || !RouteRegistry::has(route)) co_return;
    co_await RouteRegistry::push(navigator, route, std::move(arguments));
}

void start(const QWidget* context, const QString& route, QVariantMap arguments) {
    startTask(QStringLiteral("open ") + route, open(context, route, std::move(arguments)));
}

namespace {
QVariantMap withThread(QVariantMap arguments, const QString& threadId) {
    if (!threadId.isEmpty()) arguments.insert(thread, threadId);
    return arguments;
}
}  // namespace

QVariantMap chatOf(const QString& chatKey, const QString& threadId) { return withThread({{key, chatKey}}, threadId); }

QVariantMap chatWith(qint64 user, const QString& threadId) { return withThread({{userId, user}}, threadId); }

QVariantMap memberOf(qint64 user, const std::optional<QString>& shownName, const std::optional<QString>& shownPin,
                     bool fromTheirChat) {
    QVariantMap arguments{{userId, user}};
    // A name that is set but empty still goes in; only nullopt leaves the key out.
    if (shownName) arguments.insert(name, *shownName);
    if (shownPin) arguments.insert(pin, *shownPin);
    if (fromTheirChat) arguments.insert(fromChat, true);
    return arguments;
}

}  // namespace velto::appRoutes
