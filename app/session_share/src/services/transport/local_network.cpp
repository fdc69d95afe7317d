#include "session_share/src/services/transport/local_network.h"

#include "toolkit_core/src/debug_line.h"

#include <QNetworkInterface>

namespace velto {

namespace {

QStringList ipv4Addresses(const QNetworkInterface& interface) {
    QStringList addresses;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        const QHostAddress address = entry.ip();
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
            continue;
        addresses.append(address.toString());
    }
    return addresses;
}

bool isUp(const QNetworkInterface& interface) {
    return interface.flags().testFlag(QNetworkInterface::IsUp) &&
           !interface.flags().testFlag(QNetworkInterface::IsLoopBack);
}

}  // namespace

NetworkSource NetworkSource::system() {
    NetworkSource source;
    source.wifiAddress = []() -> std::optional<QString> {
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            if (!isUp(interface) || interface.type() != QNetworkInterface::Wifi) continue;
            const QStringList addresses = ipv4Addresses(interface);
            if (!addresses.isEmpty()) return addresses.first();
        }
        return std::nullopt;
    };
    source.adapters = [] {
        QList<NetworkAdapter> adapters;
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
            if (isUp(interface)) adapters.append({interface.humanReadableName(), ipv4Addresses(interface)});
        return adapters;
    };
    return source;
}

QCoro::Task<std::optional<QString>> LocalNetwork::currentAddress() {
    std::optional<QString> wifi;
    try {
        if (source.wifiAddress) wifi = source.wifiAddress();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("local network: wifi address: ") + QString::fromUtf8(error.what()));
    }
    try {
        const QList<NetworkAdapter> adapters = source.adapters ? source.adapters() : QList<NetworkAdapter>();
        co_return choose(wifi, adapters);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("local network: adapters: ") + QString::fromUtf8(error.what()));
    }
    co_return choose(wifi, {});
}

std::optional<QString> LocalNetwork::choose(const std::optional<QString>& wifi, const QList<NetworkAdapter>& adapters) {
    if (wifi && !wifi->isEmpty() && *wifi != QLatin1String("0.0.0.0")) return wifi;
    QList<NetworkAdapter> real;
    for (const NetworkAdapter& adapter : adapters)
        if (!isVirtual(adapter.name)) real.append(adapter);
    const QLatin1String switchRange("172.");
    // 10.x and 192.168.x first: 172.16-31.x often belongs to a virtual switch.
    for (const NetworkAdapter& adapter : real)
        for (const QString& address : adapter.addresses)
            if (isPrivate(address) && !address.startsWith(switchRange)) return address;
    for (const NetworkAdapter& adapter : real)
        for (const QString& address : adapter.addresses)
            if (isPrivate(address) && address.startsWith(switchRange)) return address;
    for (const NetworkAdapter& adapter : real)
        if (!adapter.addresses.isEmpty()) return adapter.addresses.first();
    return std::nullopt;
}

bool LocalNetwork::isPrivate(const QString& address) {
    if (address.startsWith(QLatin1String("10.")) || address.startsWith(QLatin1String("192.168."))) return true;
    if (!address.startsWith(QLatin1String("172."))) return false;
    bool whole = false;
    int second = address.section(QLatin1Char('.'), 1, 1).toInt(&whole);
    if (!whole) second = 0;
    return second >= 16 && second <= 31;
}

bool LocalNetwork::isVirtual(const QString& adapterName) {
    static const QStringList words = {
        QStringLiteral("vethernet"), QStringLiteral("hyper-v"),   QStringLiteral("wsl"),
        QStringLiteral("virtualbox"), QStringLiteral("vmware"),   QStringLiteral("docker"),
        QStringLiteral("loopback"),  QStringLiteral("bluetooth"), QStringLiteral("tailscale"),
        QStringLiteral("zerotier"),  QStringLiteral("vpn")};
    // The names Linux gives its bridges, virtual pairs and tunnels.
    static const QStringList linuxBeginnings = {QStringLiteral("virbr"), QStringLiteral("veth"),
                                                QStringLiteral("br-"),   QStringLiteral("tun"),
                                                QStringLiteral("tap"),   QStringLiteral("wg")};
    const QString name = adapterName.toLower();
    for (const QString& word : words)
        if (name.contains(word)) return true;
    for (const QString& beginning : linuxBeginnings)
        if (name.startsWith(beginning)) return true;
    return false;
}

}  // namespace velto
