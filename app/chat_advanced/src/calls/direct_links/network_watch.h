#pragma once
// Notices when the device's network changes: every 15 s it lists the network interfaces with
// their IPv4 addresses and compares that fingerprint with the last one. The route probes test
// again after a change.
#include "toolkit_core/src/timers.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class NetworkWatch {
public:
    static constexpr std::chrono::seconds every{15};

    struct Interface {
        QString name;
        QStringList addresses;  // IPv4 only
    };
    using Lister = std::function<std::vector<Interface>()>;

    // `lister`: the device's interfaces (QNetworkInterface's, without loopback and link-local
    // addresses, when none is given).
    explicit NetworkWatch(Lister lister = {});

    // Keeps `onChange`, looks at once and then every 15 s. The first look never counts as a change.
    void start(std::function<void()> onChange);
    void check();

    // "name=a+b" per interface, sorted, joined by ",".
    static QString fingerprint(const std::vector<Interface>& interfaces);
    static std::vector<Interface> deviceInterfaces();

private:
    Lister lister_;
    std::function<void()> onChange_;
    std::optional<QString> last_;
    Timer timer_;
};

}  // namespace velto
