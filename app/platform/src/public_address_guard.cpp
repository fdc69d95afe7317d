/*
 * Decides whether a URL may be fetched by judging the addresses behind its host. checked() first
 * looks for a match in the static allowances, then for a host that is itself an address, and only
 * then does a lookup through resolver or systemLookup. Addresses go to isPublic, which reduces
 * IPv6 forms that wrap an IPv4 address to that address and hands it to isPublicIPv4. Both statics
 * are read without a lock, so set them before checks run.
 */
#include "platform/src/public_address_guard.h"

#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <algorithm>
#include <memory>

namespace velto {

namespace {

// The IPv4 networks that are not public: "this network" (unspecified), private, the carriers'
// shared address space, loopback, link-local, the protocol assignments, benchmarking,
// multicast, and the reserved range with the broadcast address.
bool isPublicIPv4(const QHostAddress& address) {
    static const QList<QPair<QHostAddress, int>> closed = [] {
        QList<QPair<QHostAddress, int>> networks;
        for (const char* network : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16",
                                    "172.16.0.0/12", "192.0.0.0/24", "192.168.0.0/16", "198.18.0.0/15", "224.0.0.0/4",
                                    "240.0.0.0/4"})
            networks << QHostAddress::parseSubnet(QString::fromLatin1(network));
        return networks;
    }();
    return std::none_of(closed.begin(), closed.end(), [&](const auto& network) { return address.isInSubnet(network); });
}

int defaultPort(const QUrl& url) { return url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80; }

QCoro::Task<QList<QHostAddress>> systemLookup(QString host) {
    // Shared with the callback, so it stays alive even if this coroutine is destroyed before the
    // answer comes.
    auto answer = std::make_shared<Completion<QHostInfo>>();
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [answer](const QHostInfo& info) { answer->complete(info); });
    auto waiting = answer->wait();
    const QHostInfo info = co_await waiting;
    // A failed lookup becomes an empty list, which checked() refuses.
    if (info.error() != QHostInfo::NoError) co_return QList<QHostAddress>();
    co_return info.addresses();
}

}  // namespace

bool PublicAddressGuard::isPublic(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);  // also reads IPv4-mapped IPv6 addresses
    if (isIPv4) return isPublicIPv4(QHostAddress(v4));
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    // NAT64 (64:ff9b::/96) and 6to4 (2002::/16) reach the IPv4 address they carry.
    const auto carried = [&v6](int from) {
        return QHostAddress(quint32(v6[from]) << 24 | quint32(v6[from + 1]) << 16 | quint32(v6[from + 2]) << 8 | v6[from + 3]);
    };
    static const QPair<QHostAddress, int> nat64 = QHostAddress::parseSubnet(QStringLiteral("64:ff9b::/96"));
    if (address.isInSubnet(nat64)) return isPublicIPv4(carried(12));
    // Here it follows the prefix, in bytes 2 to 5: 2002:7f00:1:: carries 127.0.0.1.
    if (v6[0] == 0x20 && v6[1] == 0x02) return isPublicIPv4(carried(2));
    const bool unspecified = std::all_of(std::begin(v6.c), std::end(v6.c), [](quint8 byte) { return byte == 0; });
    const bool uniqueLocal = (v6[0] & 0xFE) == 0xFC;  // fc00::/7
    return !(unspecified || address.isLoopback() || address.isLinkLocal() || uniqueLocal || address.isMulticast());
}

QCoro::Task<std::optional<QUrl>> PublicAddressGuard::checked(QUrl url) {
    const QString host = url.host();
    if (host.isEmpty()) co_return std::nullopt;
    const int port = url.port(defaultPort(url));
    // The port must match too; a URL without one counts as 443 for https and 80 for other schemes.
    for (const Allowance& allowance : allowances)
        if (allowance.host.compare(host, Qt::CaseInsensitive) == 0 && allowance.port == port) co_return url;

    QHostAddress literal;
    if (literal.setAddress(host)) co_return isPublic(literal) ? std::optional<QUrl>(url) : std::nullopt;

    auto looking = resolver ? resolver(host) : systemLookup(host);
    const QList<QHostAddress> addresses = co_await looking;
    // std::all_of is true for an empty list, hence the separate test. One closed address among
    // several refuses the whole host.
    if (addresses.isEmpty() ||
        !std::all_of(addresses.begin(), addresses.end(), [](const QHostAddress& address) { return isPublic(address); }))
        co_return std::nullopt;
    QUrl target = url;
    target.setHost(addresses.front().toString());
    co_return target;
}

}  // namespace velto
