#pragma once
// The address a hosting device writes into its session code: its Wi-Fi address when it has
// one, else the best private IPv4 address of a real (not virtual) adapter.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct NetworkAdapter {
    QString name;
    QStringList addresses;  // IPv4, dotted; no loopback or link-local ones
};

// Where the addresses come from: the machine's interfaces, or a test's lists.
struct NetworkSource {
    std::function<std::optional<QString>()> wifiAddress;
    std::function<QList<NetworkAdapter>()> adapters;

    // Up interfaces only; Wi-Fi is an up interface of the Wi-Fi type.
    static NetworkSource system();
};

class LocalNetwork {
public:
    static inline NetworkSource source = NetworkSource::system();

    // None when the device has no usable address; never fails.
    static QCoro::Task<std::optional<QString>> currentAddress();
    // The choice itself, from what the source reported.
    static std::optional<QString> choose(const std::optional<QString>& wifi, const QList<NetworkAdapter>& adapters);

    static bool isPrivate(const QString& address);
    static bool isVirtual(const QString& adapterName);
};

}  // namespace velto
