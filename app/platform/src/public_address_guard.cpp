#include "platform/src/public_address_guard.h"

#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <algorithm>
#include <memory>

namespace velto {

namespace {

bool isPublicIPv4(quint32 address) {
    const auto within = [address](quint32 network, int bits) { return (address >> (32 - bits)) == (network >> (32 - bits)); };
    return !(within(0x00000000, 8)       // unspecified, "this network"
             || within(0x0A000000, 8)    // 10/8 private
             || within(0x7F000000, 8)    // 127/8 loopback
             || within(0xA9FE0000, 16)   // 169.254/16 link-local
             || within(0xAC100000, 12)   // 172.16/12 private
             || within(0xC0A80000, 16)   // 192.168/16 private
             || within(0xE0000000, 4));  // 224/4 multicast
}

int defaultPort(const QUrl& url) { return url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80; }

}  // namespace

bool PublicAddressGuard::isPublic(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);  // also reads IPv4-mapped IPv6 addresses
    if (isIPv4) return isPublicIPv4(v4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    const bool unspecified = std::all_of(std::begin(v6.c), std::end(v6.c), [](quint8 byte) { return byte == 0; });
    const bool uniqueLocal = (v6[0] & 0xFE) == 0xFC;  // fc00::/7
    return !(unspecified || address.isLoopback() || address.isLinkLocal() || uniqueLocal || address.isMulticast());
}

QCoro::Task<bool> PublicAddressGuard::allows(QUrl url) {
    const QString host = url.host();
    if (host.isEmpty()) co_return false;
    const int port = url.port(defaultPort(url));
    for (const Allowance& allowance : allowances)
        if (allowance.host.compare(host, Qt::CaseInsensitive) == 0 && allowance.port == port) co_return true;

    QHostAddress literal;
    if (literal.setAddress(host)) co_return isPublic(literal);

    auto answer = std::make_shared<Completion<QHostInfo>>();
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [answer](const QHostInfo& info) { answer->complete(info); });
    auto waiting = answer->wait();
    const QHostInfo info = co_await waiting;
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) co_return false;
    co_return std::all_of(addresses.begin(), addresses.end(), [](const QHostAddress& address) { return isPublic(address); });
}

}  // namespace velto
