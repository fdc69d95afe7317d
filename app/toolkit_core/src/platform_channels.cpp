/*
 * Keeps two tables keyed by channel name: handlers that answer the app's calls with a task, and
 * app handlers that take calls coming the other way and return nothing. Setting a handler replaces
 * the channel's earlier one, and an empty one erases the entry, so a lookup that gives an empty
 * function means nobody is registered.
 */
#include "toolkit_core/src/platform_channels.h"

namespace velto {

MissingPluginException::MissingPluginException(const QString& channel, const QString& method)
    : std::runtime_error(QStringLiteral("missing handler for %1 on channel %2").arg(method, channel).toStdString()),
      channel_(channel),
      method_(method) {}

PlatformChannels& PlatformChannels::instance() {
    static PlatformChannels shared;
    return shared;
}

QCoro::Task<Json> PlatformChannels::invoke(QString channel, QString method, Json arguments) {
    // A copy, so a handler removed or replaced while this call runs still finishes it.
    const Handler handler = handlers_.value(channel);
    // Thrown inside the coroutine, so it is kept in the task and reaches the caller at its
    // co_await, not at the call.
    if (!handler) throw MissingPluginException(channel, method);
    // Held in a local: g++ 12 may destroy temporaries of a co_await operand twice.
    QCoro::Task<Json> answer = handler(std::move(method), std::move(arguments));
    co_return co_await std::move(answer);
}

void PlatformChannels::setHandler(const QString& channel, Handler handler) {
    if (handler) handlers_.insert(channel, std::move(handler));
    else handlers_.remove(channel);
}

void PlatformChannels::removeHandler(const QString& channel) { handlers_.remove(channel); }

bool PlatformChannels::hasHandler(const QString& channel) const { return handlers_.contains(channel); }

void PlatformChannels::setAppHandler(const QString& channel, AppHandler handler) {
    if (handler) appHandlers_.insert(channel, std::move(handler));
    else appHandlers_.remove(channel);
}

void PlatformChannels::deliver(const QString& channel, const QString& method, const Json& arguments) {
    // A copy here too, so the handler may replace or remove itself while it runs.
    const AppHandler handler = appHandlers_.value(channel);
    if (handler) handler(method, arguments);
}

}  // namespace velto
