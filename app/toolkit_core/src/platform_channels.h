#pragma once
// The registry of named platform channels through which the app asks the platform side for
// what only it can do (a shared store, ringing the phone, the lock screen). This platform's host
// registers no handler on any of them, so every `invoke` fails with MissingPluginException, which
// each caller catches and falls back from; tests register a handler to play the platform side.
// The platform side may also call the app: the app installs an app handler on a channel, and
// the platform side (or a test playing it) calls `deliver`.
#include "toolkit_core/src/json_value.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <stdexcept>

namespace velto {

// A call on a channel that has no handler. Its message reads
// "missing handler for <method> on channel <channel>".
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(const QString& channel, const QString& method);

    const QString& channel() const { return channel_; }
    const QString& method() const { return method_; }

private:
    QString channel_;
    QString method_;
};

class PlatformChannels {
public:
    using Handler = std::function<QCoro::Task<Json>(QString method, Json arguments)>;
    using AppHandler = std::function<void(const QString& method, const Json& arguments)>;

    // The app's own channels.
    static inline const QString sharedStore = QStringLiteral("veltosuite/shared_store");
    static inline const QString findDevice = QStringLiteral("veltosuite/find_device");
    static inline const QString lockScreen = QStringLiteral("veltosuite/lock_screen");
    static inline const QString deviceTranscriber = QStringLiteral("veltosuite/device_transcriber");
    static inline const QString mediaSave = QStringLiteral("brimwell/media_save");
    static inline const QString sharedFrequency = QStringLiteral("brimwell/shared_frequency");

    static PlatformChannels& instance();

    // Calls `method` on `channel` and gives the handler's answer (null when it has none).
    // Throws MissingPluginException when the channel has no handler, and whatever the handler
    // throws.
    QCoro::Task<Json> invoke(QString channel, QString method, Json arguments = Json());

    // An empty handler removes the channel's handler.
    void setHandler(const QString& channel, Handler handler);
    void removeHandler(const QString& channel);
    bool hasHandler(const QString& channel) const;

    // Calls from the platform side: a call on a channel without an app handler is dropped.
    void setAppHandler(const QString& channel, AppHandler handler);
    void deliver(const QString& channel, const QString& method, const Json& arguments);

private:
    QHash<QString, Handler> handlers_;
    QHash<QString, AppHandler> appHandlers_;
};

}  // namespace velto
